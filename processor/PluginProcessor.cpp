#include "PluginProcessor.h"

#include "BD_Solvrin_DspEntries.h"
#include "SampleOps.h"
#include "SolvrinParameters.h"

juce::AudioProcessor::BusesProperties SolvrinProcessor::solvrinBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

//==============================================================================
SolvrinProcessor::SolvrinProcessor() : BD_ProcessorBase<SolvrinProcessor> (initParameters(), solvrinBuses())
{
    m_reportLatency = true;

    bd_addSolvrinDspEntries (m_plugin.getMainStack());
    SolvrinParameters::registerKnobMaps (uberParamManager);
    m_plugin.init (m_instanceId);

    // A new instance starts at the Quality the user stored as the default.
    juce::String stored;
    if (uberParamManager.getConfigValue ("oversampling", "default", stored))
    {
        const int step = stored.getIntValue(); // the leading integer, 0 when there is none
        if (step >= 0 && step <= 2)
        {
            auto* quality = uberParamManager.getParamManager()[BDP.oversampling];
            uberParamManager.setParameterFromHost (BDP.oversampling, quality->logicalToNormalized (step));
        }
    }
}

SolvrinProcessor::~SolvrinProcessor() = default;

ParamManager* SolvrinProcessor::initParameters()
{
    return SolvrinParameters::createParamManager();
}

juce::AudioProcessorEditor* SolvrinProcessor::createEditor()
{
    // JUCE's generic editor until the product editor exists.
    return new juce::GenericAudioProcessorEditor (*this);
}

int SolvrinProcessor::oversamplingFactorFor (int step, int rate) noexcept
{
    static constexpr int table[4][3] = { { 1, 1, 1 }, { 2, 1, 1 }, { 4, 2, 1 }, { 8, 4, 2 } };
    const int column = rate <= 48000 ? 0 : (rate <= 96000 ? 1 : 2);
    const int row = (step >= 1 && step <= 3) ? step : 0;
    return table[row][column];
}

//==============================================================================
void SolvrinProcessor::initAlgoSpecific (int numChannels)
{
    auto& mainStack = m_plugin.getMainStack();
    mainStack.set (BDP.numChannels, (float) numChannels, true);
    mainStack.set (BDP.hostSampleRate, (float) m_sampleRate, true);

    auto* quality = uberParamManager.getParamManager()[BDP.oversampling];
    quality->isChangedReset (Parameter::changedForDsp);
    const int step = (int) quality->getValue();
    const int factor = (isNonRealtime() && getAlwaysHighestQuality()) ? oversamplingFactorFor (2, m_sampleRate)
                                                                       : oversamplingFactorFor (step, m_sampleRate);
    mainStack.set (BDP.oversampling, (float) factor, true);
    mainStack.setProcessingRate ((float) (factor * m_sampleRate));

    m_plugin.flush();

    const int latency = m_plugin.getLatency();
    if (latency != m_latencySamples)
        m_latencyChanged.exchange (true);
    m_latencySamples = latency;
    setNewLatencySamples (latency);

    m_plugin.setCrossfadeTimes (50.0f, (float) (2.0 * latency * m_msPerSample));

    // Sized once for the longest latency the engine can report, so that a
    // Quality change while playing resizes the delay without allocating.
    m_dryBuffer.setSize (BD_Plugin<BD_Solvrin_Algorithm>::latencyForFactor (8) + 1, numChannels);
    m_dryBuffer.setSize (juce::jmax (latency + 1, 2), numChannels);
    m_dryBuffer.setDelay (latency);
    m_dryBuffer.flush();
}

void SolvrinProcessor::processParameterChange (int index)
{
    if (index < 0 || index >= (int) m_plugin.getMainStack().entries.size())
        return;

    auto& pm = uberParamManager.getParamManager();

    if (index == BDP.active || index == BDP.bypass_master)
    {
        const bool on = pm[BDP.active]->getValue() > 0.0 && pm[BDP.bypass_master]->getValue() == 0.0;
        m_plugin.setParam (BDP.active, on ? 1.0f : 0.0f);
        return;
    }

    if (index == BDP.oversampling)
    {
        auto* quality = pm[BDP.oversampling];
        quality->isChangedReset (Parameter::changedForDsp);
        m_plugin.setParam (BDP.oversampling, (float) oversamplingFactorFor ((int) quality->getValue(), m_sampleRate));
        return;
    }

    // The engine routes it: unsmoothed into the main stack, smoothed into the
    // audible instances unless the entry switches instances.
    m_plugin.setParam (index, (float) pm[index]->getValue());
}

//==============================================================================
void SolvrinProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool hostBypassed)
{
    processBlockTemplate (buffer, midi, hostBypassed);
}

void SolvrinProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool hostBypassed)
{
    processBlockTemplate (buffer, midi, hostBypassed);
}

template <typename Sample>
void SolvrinProcessor::processBlockInner (Sample** inputs, Sample** outputs, int numChannels, int numSamples,
                                          double peak, bool isBypassed, bool) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    processParametersChange (true);
    // A Quality change re-initialises the engine here rather than in the first
    // frame: the host hears of the new latency in this block, also when the
    // block is passed through asleep and no frame runs at all.
    m_plugin.applyPendingReinitialisation();

    m_isHostBypassed = isBypassed;
    const int n = juce::jmin (m_numChannels, numChannels);

    const bool on = m_plugin.getParamValue (BDP.active) > 0.5f;
    const float delta = m_plugin.getParamValue (BDP.delta);
    const float focus = m_plugin.getParamValue (BDP.focus_listen);
    const float bypassTarget = (! isBypassed && (on || (focus > 0.5f && delta <= 0.5f))) ? 1.0f : 0.0f;
    m_bypassFade.retarget (bypassTarget, 200.0f, 0.0f);

    if (peak < m_silenceThreshold && m_adaptiveLoadEnabled)
    {
        if (m_silentSamples < m_holdSamples)
        {
            m_awake = true;
            m_silentSamples += numSamples;
            m_adaptiveLoadFade.setValue (1.0f);
        }
        else
        {
            m_awake = false;
        }
    }
    else
    {
        m_awake = true;
        m_adaptiveLoadFade.restart();
        m_adaptiveLoadFade.setValue (1.0f);
        m_silentSamples = 0.0;
    }

    if (m_flushRequested)
    {
        m_flushRequested = false;
        m_plugin.flush();
        m_dryBuffer.flush();
        m_processedSamples = 0;
        if (bypassTarget == 0.0f)
            m_bypassFade.restart();
    }

    const float s0 = m_adaptiveLoadFade.getValue();

    if (m_reportLatency && m_plugin.getLatency() != m_latencySamples)
    {
        m_latencySamples = m_plugin.getLatency();
        setNewLatencySamples (m_latencySamples);
        // The dry delay follows a Quality change made while playing (within the
        // capacity reserved at preparation).
        m_dryBuffer.setSize (juce::jmax (m_latencySamples + 1, 2), m_preparedChannels);
        m_dryBuffer.setDelay (m_latencySamples);
        m_dryBuffer.flush();
    }

    // Also refuses a block that arrives before the first preparation sized the dry delay.
    if (s0 <= 0.0f || numSamples == 0 || n <= 0 || m_dryBuffer.getNumChannels() < n)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        // A non-finite sample from upstream counts as silence on both the wet
        // and the dry road, so the output stays finite as well.
        for (int c = 0; c < n; ++c)
            m_dryIn[(size_t) c] = finiteOrZero ((double) inputs[c][i]);
        for (int c = 0; c < n; ++c)
            m_frameIn[c] = m_dryIn[(size_t) c];

        m_dryBuffer.addValue (m_dryIn);
        const auto& dry = m_dryBuffer.getDelayedSample();
        for (int c = 0; c < n; ++c)
        {
            m_frameDry[c] = dry[(size_t) c];
            m_frameOut[c] = m_frameDry[c];
        }

        if (n == 1)
            m_plugin.processMono (m_frameIn[0], m_frameOut[0]);
        else
            m_plugin.processStereo (m_frameIn[0], m_frameIn[1], m_frameOut[0], m_frameOut[1]);

        const double s = m_awake ? 1.0 : (double) m_adaptiveLoadFade.update ((float) m_msPerSample);
        const double b = (double) m_bypassFade.update ((float) m_msPerSample);
        const double g = s * b;

        const double d = isBypassed ? 0.0 : (double) m_plugin.getParamValue (BDP.delta);
        const bool silenceDelta = d > 0.0 && m_processedSamples < (juce::uint64) juce::jmax (0, m_latencySamples);

        for (int c = 0; c < n; ++c)
        {
            double out = g * m_frameOut[c] + (1.0 - g) * m_frameDry[c];
            out -= m_frameDry[c] * d;
            if (silenceDelta)
                out = 0.0;
            outputs[c][i] = (Sample) out;
        }
        ++m_processedSamples;
    }
}

template void SolvrinProcessor::processBlockInner<float> (float**, float**, int, int, double, bool, bool) noexcept;
template void SolvrinProcessor::processBlockInner<double> (double**, double**, int, int, double, bool, bool) noexcept;

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SolvrinProcessor();
}
