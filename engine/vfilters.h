#pragma once

/*
    The engine's general filter library in one include: first-, second- and
    third-order IIR bases with their designs, the FIR dot-product kernels, the
    delay lines with running maximum and minimum, and the 32-sample blocks,
    each for mono (double) and stereo (S_Sample) samples.
*/

#include "F_Sample.h"
#include "S_Sample.h"
#include "SampleOps.h"

#include "SampleLineBase.h"

#include "Filter1Base.h"
#include "Filter2Base.h"
#include "Filter3Base.h"
#include "FilterDesigns.h"

#include "ButHPFilter1.h"
#include "ButLPFilter1.h"

#include "APFilter2.h"
#include "HPFilter2.h"
#include "HSFilter2.h"
#include "LPBessel2.h"
#include "LPFilter2.h"
#include "LSFilter2.h"
#include "PeakFilter2.h"
#include "TiltFilter2.h"

#include "LPBessel3.h"

#include "FirFilterBase.h"

#include "DelayLineBase.h"
#include "DelayLineMaxBase.h"
#include "DelayLineMinBase.h"
#include "LongDelayLineMaxBase.h"
#include "LongDelayLineMinBase.h"
