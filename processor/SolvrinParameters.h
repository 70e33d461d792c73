#pragma once

#include "ParamManager.h"
#include "UberParamManager.h"

/**
    The product's parameter table: the eleven host parameters at their index
    table positions (BDP), the six factory presets from the embedded
    "presets.xml", and the knob maps and snap lists.

    The processor calls createParamManager() from initParameters() (the
    caller owns the result and hands it to the locked front) and
    registerKnobMaps() from its constructor once the front exists. Message
    thread or the thread that builds the processor; both allocate.
*/
struct SolvrinParameters
{
    /** Preset table sizes: 26 slots, of which 20 user slots, so 6 factory presets. */
    static constexpr int numPresets = 26;
    static constexpr int numUserPresets = 20;

    static constexpr const char* freqMap =
        "50,70,90,120,150,200,250,350,450,625,800,1.05k,1.3k,1.8k,2.3k,3.15k,4k,5.5k,7k,9.5k,12k";
    static constexpr const char* qMap = "0.1,0.2,0.3,0.4,0.5,0.7,1.0,1.5,2,3.5,5,7.5,10";
    static constexpr const char* depthSnap = "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20";

    /** A new ParamManager with the eleven parameters, committed, with the
        factory presets loaded (every default taken from "Default"). */
    static ParamManager* createParamManager();

    /** The factory preset document as embedded. */
    static juce::String getFactoryPresetDocument();

    /** Freq and Q interpolation maps (also their snap lists, overridable in
        section "snap" of the configuration file) and the Depth snap list. */
    static void registerKnobMaps (UberParamManager& front);
};
