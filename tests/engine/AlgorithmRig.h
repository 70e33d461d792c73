#pragma once

#include "BDPStruct.h"
#include "BD_Algorithm_GUI_Bridge.h"
#include "BD_Solvrin_Algorithm.h"
#include "BD_Solvrin_DspEntries.h"

#include <cmath>
#include <utility>

/**
    One algorithm instance driven the way the engine host drives it: a main stack
    written unsmoothed, the instance stack written smoothed and stepped before
    every sub-sample, re-initialisation through setParameters.
*/
struct AlgorithmRig
{
    static constexpr double pi = 3.14159265358979323846;

    explicit AlgorithmRig (int rate = 44100, int channels = 2, int factor = 1)
    {
        bd_addSolvrinDspEntries (main);
        main.set (BDP.hostSampleRate, (float) rate, false);
        main.set (BDP.numChannels, (float) channels, false);
        main.set (BDP.oversampling, (float) factor, false);
        main.set (BDP.active, 1.0f, false);
        main.set (BDP.compensate, 0.0f, false);
        main.set (BDP.ch_mode, 0.0f, false);
        algo.setParameters (main);
        main.clearChanges();
        algo.linkGuiBridge (&bridge);
    }

    /** A category-0 change as the engine host delivers it. */
    void set (int index, float value)
    {
        main.set (index, value, false);
        algo.stack.set (index, value, true);
    }

    /** A change that needs a switch or a re-initialisation: the instance takes the main stack over. */
    void setAndReload (int index, float value)
    {
        main.set (index, value, false);
        algo.setParameters (main);
        main.clearChanges();
    }

    std::pair<double, double> stereo (double l, double r)
    {
        algo.stack.smoothAll();
        double outL = 0, outR = 0;
        algo.processStereo (l, r, outL, outR);
        return { outL, outR };
    }

    double mono (double x)
    {
        algo.stack.smoothAll();
        double out = 0;
        algo.processMono (x, out);
        return out;
    }

    static double sine (double freq, double amplitude, long n, double rate = 44100.0)
    {
        return amplitude * std::sin (2.0 * pi * freq * (double) n / rate);
    }

    BD_ParameterStack main;
    BD_Solvrin_Algorithm algo;
    BD_Algorithm_GUI_Bridge bridge;
};
