#pragma once

#include "BD_ParameterStack.h"

/**
    Registers the product's DSP parameter entries (host parameters and DSP-only
    values, with their smoothing times and change categories) in a main stack,
    in the order the processor registers them. Allocates; call at construction.
*/
void bd_addSolvrinDspEntries (BD_ParameterStack& mainStack);
