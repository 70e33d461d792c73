#pragma once

#include "BD_LinearFade.h"
#include "BD_SampleBuffer.h"
#include "BDPStruct.h"
#include "QuillonBraeLabsProcessor.h"

#include <atomic>
#include <cmath>

/**
    The brand's processor template: the per-block machinery shared by the
    maker's products (bypass and sleep fades, the latency-aligned dry delay,
    play-head tracking, channel pointer lists), its preparation, and the host's
    layout and tail questions. P is the product class; it supplies
    initAlgoSpecific(int), processBlockInner(...) and getEngineParamValue(int).

    prepareToPlay runs on a host thread while no block is processed and may
    allocate; the block path runs on the audio thread and allocates nothing
    except the dry delay on a latency change.

    It runs no timer, and is none: a JUCE timer's teardown takes the lock of
    JUCE's timer thread, which a host that lets go of the instance from a
    static destructor of its own at exit meets destroyed.
*/
template <class P>
class BD_ProcessorBase : public QuillonBraeLabsAudioProcessor
{
public:
    BD_ProcessorBase (ParamManager* manager, const juce::AudioProcessor::BusesProperties& buses)
        : QuillonBraeLabsAudioProcessor (manager, 0, 0, {}, buses, {}), m_instanceId (nextInstanceId())
    {
        m_adaptiveLoadFade.setName ("AdaptiveLoad");
    }

    /** The product closes its writes first in its own destructor; this is
        for one that does not, while the members here still stand. */
    ~BD_ProcessorBase() override { endQueuedWork(); }

    //==============================================================================
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override
    {
        QuillonBraeLabsAudioProcessor::prepareToPlay (newSampleRate, maximumBlockSize);
        processAllParametersChange();

        m_sampleRate = (int) sampleRate;
        m_msPerSample = 1000.0 / (double) juce::jmax (1, m_sampleRate);

        const double tail = readTailFromEngine();
        m_tailSeconds.store (tail);
        m_holdSamples = (2.0 * tail * 1000.0 + 50.0) * (double) m_sampleRate / 1000.0;
        m_silentSamples = m_holdSamples;
        m_silenceThreshold = 9.999992688954899e-08;
        m_flushRequested = false;
        m_awake = true;

        m_adaptiveLoadFade.beginFade (1.0f, 0.0f, 50.0f, 0.0f);
        m_adaptiveLoadEnabled = true;
        m_bypassFade.beginFade (1.0f, 0.0f, 200.0f, 0.0f);

        int n = 2;
        if (getBusCount (true) > 0)
            n = getChannelCountOfBus (true, 0);
        m_hasSidechain = getBusCount (true) == 2;
        // The layout check admits one or two channels; anything else is clamped
        // so the engine and the dry delay are never smaller than what a block uses.
        n = juce::jlimit (1, 2, n);
        m_preparedChannels = n;

        product().initAlgoSpecific (n);

        m_inputPointersDouble.resize (4);
        m_outputPointersDouble.resize (4);
        m_inputPointersFloat.resize (4);
        m_outputPointersFloat.resize (4);

        uberParamManager.setSampleRate (sampleRate);
        m_processedSamples = 0;
    }

    /** The latency entry of the leading instance as a time, as of the last preparation
        (hosts ask from their own threads; the entry only changes there). */
    double getTailLengthSeconds() const override { return m_tailSeconds.load(); }

    /** The tail read live from the engine: callers hold the callback lock or prepare. */
    double readTailFromEngine() const noexcept
    {
        const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
        return (double) product().getEngineParamValue (BDP.latencySamples) / rate;
    }

    /** Main input and output both mono or both stereo; anything else is refused. */
    bool isBusesLayoutSupportedSimple (const BusesLayout& layout) const
    {
        if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
            return false;
        const auto in = layout.getMainInputChannelSet();
        const auto out = layout.getMainOutputChannelSet();
        if (in != out)
            return false;
        return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
    }

    //==============================================================================
    /** Block entry for either sample type: main bus in place, restart check, peak, then the product's block. */
    template <typename Sample>
    void processBlockTemplate (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer&, bool isBypassed) noexcept
    {
        // The main bus starts at channel 0 of the host buffer. Never more channels
        // than the buffer holds, nor than the engine and dry delay were prepared for.
        const int busChannels = getBusCount (true) > 0 ? getChannelCountOfBus (true, 0) : 0;
        const int numSamples = buffer.getNumSamples();
        m_numChannels = juce::jmin (busChannels, buffer.getNumChannels(), m_preparedChannels);
        m_numSamples = numSamples;

        if (hasPlaybackJustStarted (numSamples))
        {
            product().flushEngine();
            m_dryBuffer.flush();
            m_processedSamples = 0;
        }

        auto& inputs = pointersIn<Sample>();
        auto& outputs = pointersOut<Sample>();
        for (int ch = 0; ch < m_numChannels && ch < (int) inputs.size(); ++ch)
        {
            inputs[(size_t) ch] = buffer.getWritePointer (ch);
            outputs[(size_t) ch] = buffer.getWritePointer (ch);
        }

        Sample peak = 0;
        for (int ch = 0; ch < m_numChannels; ++ch)
            peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, numSamples));

        product().processBlockInner (inputs.data(), outputs.data(), m_numChannels, numSamples, (double) peak,
                                     isBypassed, m_hasSidechain);
    }

    /** True when the transport started or jumped forward; updates the play-head state. */
    bool hasPlaybackJustStarted (int numSamples) noexcept
    {
        auto* head = getProductPlayHead();
        if (head == nullptr)
            return false;
        const auto position = head->getPosition();
        if (! position.hasValue())
            return false;

        const double bpm = position->getBpm().orFallback (120.0);
        const juce::int64 time = position->getTimeInSamples().orFallback (0);
        const bool playing = position->getIsPlaying();

        m_maxBlockSize = juce::jmax (m_maxBlockSize, numSamples);
        bool result = playing && ! m_wasPlaying;

        if (playing && m_lastTimeInSamples >= 0)
        {
            const juce::int64 expected = m_lastTimeInSamples + numSamples;
            const juce::int64 tolerance = 2 * (juce::int64) juce::jmax (m_latencySamples, m_maxBlockSize);
            const bool steadyTempo = std::abs (bpm - m_lastBpm) <= 0.01;
            if (time >= m_lastTimeInSamples && steadyTempo && std::llabs (time - expected) > tolerance)
                result = true;
        }

        m_lastBpm = bpm;
        m_wasPlaying = playing;
        m_lastTimeInSamples = time;
        return result;
    }

    //==============================================================================
    int getInstanceId() const noexcept { return m_instanceId; }
    bool isAwake() const noexcept { return m_awake; }
    float getBypassFadeValue() const noexcept { return m_bypassFade.getValue(); }
    float getSleepFadeValue() const noexcept { return m_adaptiveLoadFade.getValue(); }
    int getLatencySamplesReported() const noexcept { return m_latencySamples; }

protected:
    /** Instance numbers: 1 for the first processor of the process, never reused. */
    static int nextInstanceId() noexcept
    {
        static std::atomic<int> counter { 0 };
        return ++counter;
    }

    template <typename Sample>
    std::vector<Sample*>& pointersIn() noexcept
    {
        if constexpr (std::is_same_v<Sample, float>)
            return m_inputPointersFloat;
        else
            return m_inputPointersDouble;
    }

    template <typename Sample>
    std::vector<Sample*>& pointersOut() noexcept
    {
        if constexpr (std::is_same_v<Sample, float>)
            return m_outputPointersFloat;
        else
            return m_outputPointersDouble;
    }

    P& product() noexcept { return static_cast<P&> (*this); }
    const P& product() const noexcept { return static_cast<const P&> (*this); }

    int m_instanceId;
    int m_sampleRate = 44100;
    int m_numChannels = 2;
    int m_preparedChannels = 2;
    int m_numSamples = 0;
    double m_msPerSample = 1000.0 / 44100.0;
    int m_latencySamples = 0;
    bool m_reportLatency = false;
    std::vector<double*> m_inputPointersDouble = std::vector<double*> (4),
                         m_outputPointersDouble = std::vector<double*> (4);
    std::vector<float*> m_inputPointersFloat = std::vector<float*> (4),
                        m_outputPointersFloat = std::vector<float*> (4);
    double m_frameIn[4] {};
    double m_frameDry[4] {};
    double m_frameOut[4] {};
    bool m_awake = true;
    bool m_adaptiveLoadEnabled = true;
    bool m_flushRequested = false;
    double m_holdSamples = 0.0;
    double m_silenceThreshold = 9.999992688954899e-08;
    double m_silentSamples = 0.0;
    BD_LinearFade m_adaptiveLoadFade;
    BD_LinearFade m_bypassFade;
    BD_SampleBuffer m_dryBuffer;
    bool m_isHostBypassed = false;
    bool m_hasSidechain = false;
    bool m_wasPlaying = false;
    juce::int64 m_lastTimeInSamples = -1;
    int m_maxBlockSize = 1024;
    double m_lastBpm = 0.0;
    juce::uint64 m_processedSamples = 0;
    std::atomic<double> m_tailSeconds { 0.0 };
};
