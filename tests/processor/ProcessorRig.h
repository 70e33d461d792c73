#pragma once

#include "PluginProcessor.h"
#include "parameters/TempDataFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>
#include <vector>

/**
    Shared pieces of the processor tests: a data folder of their own (HOME and
    XDG_CONFIG_HOME point at it before the first processor is built), a host-like
    preparation, host parameter changes in logical units, a settable play head
    and a test signal with loud bursts in the treated band.
*/
namespace ProcessorRig
{
/** Layout, rate and block size the way a host sets them, then prepareToPlay. */
inline void prepare (SolvrinProcessor& p, double rate, int blockSize, int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p.setBusesLayout (layout);
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);
}

inline Parameter& param (SolvrinProcessor& p, int index)
{
    return *p.getUberParamManager().getParamManager()[index];
}

/** A host automation write through the parameter's wrapper. */
inline void setFromHost (SolvrinProcessor& p, int index, double logical)
{
    p.getHostParameter (index)->setValue (param (p, index).logicalToNormalized (logical));
}

/** Bypass Master itself (its host wrapper only carries the host's bypass). */
inline void setBypassMaster (SolvrinProcessor& p, bool on)
{
    p.getUberParamManager().setParameterFromHost (BDP.bypass_master, on ? 1.0f : 0.0f);
}

/** The DSP value of an entry in the engine's main stack. */
inline float mainStackValue (SolvrinProcessor& p, int index)
{
    return p.getEngine().getMainStack().valueOr (index, -1.0f);
}

/** Quiet noise with 20 ms bursts of a loud 3150 Hz tone every 100 ms. */
inline double signalSample (long long i, int channel, double rate)
{
    const double t = (double)i / rate;
    auto x = (juce::uint32) (i * 2654435761LL + channel * 40503LL);
    x ^= x >> 15;
    x *= 0x2c1b3c6du;
    x ^= x >> 12;
    const double noise = 0.02 * ((double)x / 2147483648.0 - 1.0);
    const bool burst = std::fmod (t, 0.1) < 0.02;
    const double tone = burst ? 0.7 * std::sin (2.0 * juce::MathConstants<double>::pi * 3150.0 * t + channel) : 0.0;
    return noise + tone + 0.05 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t);
}

template <typename Sample> void fill (juce::AudioBuffer<Sample>& buffer, long long start, double rate)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, (Sample)signalSample (start + i, ch, rate));
}

/** A host play head whose transport the test sets before each block. */
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (timeInSamples);
        info.setBpm (bpm);
        return info;
    }

    bool playing = false;
    juce::int64 timeInSamples = 0;
    double bpm = 120.0;
};

/** Every processor test runs in a data folder of its own. */
struct ProcessorTest : ::testing::Test
{
    TempDataFolder temp;
    juce::MidiBuffer midi;
};
} // namespace ProcessorRig
