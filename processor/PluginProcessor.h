#pragma once

#include "BD_Plugin.h"
#include "BD_ProcessorBase.h"
#include "BD_Solvrin_Algorithm.h"

#include <atomic>

/**
    The processor the host creates: owns the engine and its DSP parameter
    stacks, fills them from the parameter model, prepares everything for a
    sample rate and turns each changed host parameter into DSP stack values.

    processParameterChange runs with the callback lock held (audio thread, the
    preparing thread, or the message thread after a successful try). The block
    path allocates nothing except the dry delay after a latency change.
*/
class SolvrinProcessor : public BD_ProcessorBase<SolvrinProcessor>
{
public:
    SolvrinProcessor();
    ~SolvrinProcessor() override;

    /** Builds the product's parameter model; the caller owns it. */
    static ParamManager* initParameters();

    /** Oversampling factor for a Quality step at a host rate (integer Hz). */
    static int oversamplingFactorFor (int qualityStep, int sampleRate) noexcept;

    //==============================================================================
    /** Builds the product editor for a processor. The editor lives in a library
        above this one, so whoever links it installs its factory here (the
        plug-in's entry point does); without one createEditor gives JUCE's
        generic editor. */
    using EditorFactory = juce::AudioProcessorEditor* (*) (SolvrinProcessor&);
    static std::atomic<EditorFactory> editorFactory;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        return isBusesLayoutSupportedSimple (layout);
    }

    using QuillonBraeLabsAudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool hostBypassed) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool hostBypassed) override;
    void processParameterChange (int index) override;

    //==============================================================================
    // Called by the brand template
    void initAlgoSpecific (int numChannels);
    template <typename Sample>
    void processBlockInner (Sample** inputs, Sample** outputs, int numChannels, int numSamples, double peak,
                            bool isBypassed, bool hasSidechain) noexcept;
    float getEngineParamValue (int index) const noexcept { return m_plugin.getParamValue (index); }
    void flushEngine() noexcept { m_plugin.flush(); }

    //==============================================================================
    BD_Plugin<BD_Solvrin_Algorithm>& getEngine() noexcept { return m_plugin; }
    /** Read and cleared by the editor's tick (atomic exchange). */
    std::atomic<bool> m_latencyChanged { false };

    //==============================================================================
    /** Message thread: sets Delta Include Compensate on the DSP side only (the
        host parameter, the undo history and the host are not involved). The
        value is handed over lock-free and written into the DSP stacks at the
        start of the next block, before that block's parameter delivery (so a
        value of the host parameter delivered then replaces it), or at once
        when no block is running. */
    void requestDeltaIncludeCompensate (bool on) noexcept;

    /** The DSP side's Delta Include Compensate, a pending request included. */
    bool getDeltaIncludeCompensate() const noexcept;

private:
    /** One stereo "Input" and one stereo "Output" bus, both enabled. */
    static BusesProperties solvrinBuses();

    /** Samples of one stretch of the block path (the engine takes a stretch at once while it can). */
    static constexpr int stretchLength = 64;

    template <typename Sample>
    void processFrames (Sample* const* inputs, Sample* const* outputs, int n, int begin, int length,
                        bool isBypassed) noexcept;
    template <typename Sample>
    void processStretch (Sample* const* inputs, Sample* const* outputs, int n, int begin, int length,
                         bool isBypassed) noexcept;
    /** Fades, mix and delta of sample i, after the engine made its wet frame. */
    template <typename Sample>
    void mixSample (Sample* const* outputs, int n, int i, const double* wet, const double* dry, double d) noexcept;

    /** Writes a pending Delta Include Compensate request into the DSP stacks;
        with the callback lock held (audio thread, or the message thread after a
        successful try). */
    void applyPendingDeltaIncludeCompensate() noexcept;

    BD_Plugin<BD_Solvrin_Algorithm> m_plugin;
    /** -1 none, else 0 or 1: the editor's request for the next block. */
    std::atomic<int> m_pendingIncludeCompensate { -1 };
    /** What the DSP stacks hold for Delta Include Compensate, readable from any thread. */
    std::atomic<bool> m_includeCompensateShown { false };
    /** One input frame for the dry delay (room for as many channels as the frames above). */
    double m_dryIn[4] {};
    /** One stretch of input, delayed dry and wet samples per channel. */
    double m_stretchIn[2][stretchLength] {};
    double m_stretchDry[2][stretchLength] {};
    double m_stretchWet[2][stretchLength] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SolvrinProcessor)
};
