#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The built-in demo signal: a voiced tone (a 150 Hz fundamental with falling
    harmonics, vibrato and syllable-like envelopes) with short harsh bursts in
    the 4-8 kHz band, the kind of edge Solvrin is made to tame. Deterministic
    (fixed seed), so renders and benchmarks repeat exactly.
*/
struct TestSignal
{
    static juce::AudioBuffer<float> make (double sampleRate, double seconds, int channels = 2);
};
