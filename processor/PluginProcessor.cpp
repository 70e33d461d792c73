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
    m_includeCompensateShown = m_plugin.getParamValue (BDP.delta_include_compensate) > 0.5f;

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

SolvrinProcessor::~SolvrinProcessor()
{
    // First, while the engine and every member a finished write or its host
    // notice reaches (processParameterChange) still stand: a host may let go
    // of the instance on a thread of its own while the message thread tells
    // it of a save.
    endQueuedWork();
}

ParamManager* SolvrinProcessor::initParameters()
{
    return SolvrinParameters::createParamManager();
}

std::atomic<SolvrinProcessor::EditorFactory> SolvrinProcessor::editorFactory { nullptr };

juce::AudioProcessorEditor* SolvrinProcessor::createEditor()
{
    // An editor stores the settings it finds missing as it opens (a fresh
    // data folder lacks them all): they go to the file on the file write
    // queue, those chosen until a write begins in one, and the opening
    // waits for no lock.
    if (auto factory = editorFactory.load())
        return factory (*this);
    return new juce::GenericAudioProcessorEditor (*this);
}

//==============================================================================
void SolvrinProcessor::requestDeltaIncludeCompensate (bool on) noexcept
{
    m_pendingIncludeCompensate.store (on ? 1 : 0);

    // Nothing is waited for: a block that holds the lock now takes the request
    // at the start of the next one.
    auto& callbackLock = getCallbackLock();
    if (callbackLock.tryEnter())
    {
        applyPendingDeltaIncludeCompensate();
        callbackLock.exit();
    }
}

bool SolvrinProcessor::getDeltaIncludeCompensate() const noexcept
{
    const int pending = m_pendingIncludeCompensate.load();
    return pending >= 0 ? pending == 1 : m_includeCompensateShown.load();
}

void SolvrinProcessor::applyPendingDeltaIncludeCompensate() noexcept
{
    const int pending = m_pendingIncludeCompensate.exchange (-1);
    if (pending < 0)
        return;

    // The engine's rule: unsmoothed into the main stack, then smoothed into the
    // audible instances unless the entry switches instances.
    m_plugin.setParam (BDP.delta_include_compensate, (float) pending);
    m_includeCompensateShown = pending == 1;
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
    const bool latencyMoved = latency != m_latencySamples;
    m_latencySamples = latency;
    setNewLatencySamples (latency);
    // Raised after the latency is reported, so an editor tick that takes the
    // flag reads the new latency.
    if (latencyMoved)
        m_latencyChanged.exchange (true);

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
    if (index == BDP.delta_include_compensate)
        m_includeCompensateShown = m_plugin.getParamValue (index) > 0.5f;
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
    // The editor's Include Compensate toggle first: a value of the parameter
    // model delivered in this block replaces it, as every delivery does.
    applyPendingDeltaIncludeCompensate();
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
        // The editor announces it, as it does after a preparation.
        m_latencyChanged.exchange (true);
        // The dry delay follows a Quality change made while playing (within the
        // capacity reserved at preparation).
        m_dryBuffer.setSize (juce::jmax (m_latencySamples + 1, 2), m_preparedChannels);
        m_dryBuffer.setDelay (m_latencySamples);
        m_dryBuffer.flush();
    }

    // Also refuses a block that arrives before the first preparation sized the dry delay.
    if (s0 <= 0.0f || numSamples == 0 || n <= 0 || m_dryBuffer.getNumChannels() < n)
        return;

    // Stretches of the block: while the engine runs one instance alone the
    // whole stretch goes through it at once (the same samples as frame by
    // frame, see BD_Plugin::processStereoBlock); otherwise sample by sample.
    for (int begin = 0; begin < numSamples; begin += stretchLength)
    {
        const int length = juce::jmin (stretchLength, numSamples - begin);

        // The delta value is read once per stretch there: it only holds still
        // while the leading instance stays the same and its entry does not ramp.
        if (m_plugin.runsAlone() && ! m_plugin.isParamRamping (BDP.delta))
            processStretch (inputs, outputs, n, begin, length, isBypassed);
        else
            processFrames (inputs, outputs, n, begin, length, isBypassed);
    }
}

template <typename Sample>
void SolvrinProcessor::processFrames (Sample* const* inputs, Sample* const* outputs, int n, int begin, int length,
                                      bool isBypassed) noexcept
{
    for (int i = begin; i < begin + length; ++i)
    {
        // A non-finite sample from upstream counts as silence on both the wet
        // and the dry road, so the output stays finite as well.
        for (int c = 0; c < n; ++c)
        {
            m_dryIn[c] = finiteOrZero ((double) inputs[c][i]);
            m_frameIn[c] = m_dryIn[c];
        }

        double dry[4] {};
        m_dryBuffer.pushAndReadDelayed (m_dryIn, dry);
        for (int c = 0; c < n; ++c)
        {
            m_frameDry[c] = dry[c];
            m_frameOut[c] = m_frameDry[c];
        }

        if (n == 1)
            m_plugin.processMono (m_frameIn[0], m_frameOut[0]);
        else
            m_plugin.processStereo (m_frameIn[0], m_frameIn[1], m_frameOut[0], m_frameOut[1]);

        const double d = isBypassed ? 0.0 : (double) m_plugin.getParamValue (BDP.delta);
        mixSample (outputs, n, i, m_frameOut, m_frameDry, d);
    }
}

template <typename Sample>
void SolvrinProcessor::processStretch (Sample* const* inputs, Sample* const* outputs, int n, int begin, int length,
                                       bool isBypassed) noexcept
{
    for (int c = 0; c < n; ++c)
    {
        const Sample* in = inputs[c] + begin;
        double* x = m_stretchIn[c];
        for (int i = 0; i < length; ++i)
            x[i] = finiteOrZero ((double) in[i]); // silence in place of a non-finite sample, wet and dry alike
    }

    if (m_dryBuffer.getNumChannels() == n)
    {
        const double* in[2] = { m_stretchIn[0], m_stretchIn[1] };
        double* const dry[2] = { m_stretchDry[0], m_stretchDry[1] };
        m_dryBuffer.pushAndReadDelayed (in, dry, length);
    }
    else
    {
        // Fewer channels than the dry delay was prepared for: its frames still take m_dryIn's others.
        for (int i = 0; i < length; ++i)
        {
            for (int c = 0; c < n; ++c)
                m_dryIn[c] = m_stretchIn[c][i];
            double dry[4] {};
            m_dryBuffer.pushAndReadDelayed (m_dryIn, dry);
            for (int c = 0; c < n; ++c)
                m_stretchDry[c][i] = dry[c];
        }
    }
    for (int c = 0; c < n; ++c)
        m_dryIn[c] = m_stretchIn[c][length - 1];

    if (n == 1)
        m_plugin.processMonoBlock (m_stretchIn[0], m_stretchWet[0], length);
    else
        m_plugin.processStereoBlock (m_stretchIn[0], m_stretchIn[1], m_stretchWet[0], m_stretchWet[1], length);

    const double d = isBypassed ? 0.0 : (double) m_plugin.getParamValue (BDP.delta);

    // Awake, the bypass fade at rest and no delta silence (the sample count
    // only grows, so it cannot begin within the stretch): the gain holds still
    // and the mix is one plain loop per channel, with the same arithmetic as
    // mixSample.
    const bool deltaSilenced = d > 0.0 && m_processedSamples < (juce::uint64) juce::jmax (0, m_latencySamples);
    if (m_awake && m_bypassFade.isFinished() && ! m_bypassFade.isWaiting() && ! deltaSilenced)
    {
        const double g = 1.0 * (double) m_bypassFade.getValue();
        for (int c = 0; c < n; ++c)
        {
            const double* wet = m_stretchWet[c];
            const double* dry = m_stretchDry[c];
            Sample* out = outputs[c] + begin;
            for (int i = 0; i < length; ++i)
            {
                double y = g * wet[i] + (1.0 - g) * dry[i];
                y -= dry[i] * d;
                out[i] = (Sample) y;
            }
        }
        m_processedSamples += (juce::uint64) length;
        return;
    }

    for (int i = 0; i < length; ++i)
    {
        const double wet[2] = { m_stretchWet[0][i], m_stretchWet[1][i] };
        const double dry[2] = { m_stretchDry[0][i], m_stretchDry[1][i] };
        mixSample (outputs, n, begin + i, wet, dry, d);
    }
}

template <typename Sample>
inline void SolvrinProcessor::mixSample (Sample* const* outputs, int n, int i, const double* wet, const double* dry,
                                         double d) noexcept
{
    const double s = m_awake ? 1.0 : (double) m_adaptiveLoadFade.update ((float) m_msPerSample);
    const double b = (double) m_bypassFade.update ((float) m_msPerSample);
    const double g = s * b;
    const bool silenceDelta = d > 0.0 && m_processedSamples < (juce::uint64) juce::jmax (0, m_latencySamples);

    for (int c = 0; c < n; ++c)
    {
        double out = g * wet[c] + (1.0 - g) * dry[c];
        out -= dry[c] * d;
        if (silenceDelta)
            out = 0.0;
        outputs[c][i] = (Sample) out;
    }
    ++m_processedSamples;
}

template void SolvrinProcessor::processBlockInner<float> (float**, float**, int, int, double, bool, bool) noexcept;
template void SolvrinProcessor::processBlockInner<double> (double**, double**, int, int, double, bool, bool) noexcept;
