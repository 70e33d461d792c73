#pragma once

#include "FileWriteQueue.h"

#include "DataInterface.h"
#include "GlobalParamList.h"
#include "HostPrograms.h"
#include "UberParamManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace juce
{
class ReaperExtensions;
}

/**
    The maker's audio processor base: the juce::AudioProcessor that JUCE's VST3
    client talks to.

    Owns the locked parameter front (and through it the product's ParamManager),
    wraps every parameter as a host parameter, presents the presets as programs,
    saves and restores the host state, delivers changed parameters to the
    product (processParameterChange) and reports them to the host, reports
    latency, wraps the host's play head, names the instance and keeps it in the
    process-wide registry of live processors, and owns the shared preferences.

    Threads: constructed and destroyed on the host's message thread; the block
    path and its delivery run on the audio thread under the callback lock; the
    message thread delivers only after a successful try of that lock. Locks are
    always taken callback lock first, then the front's lock.
*/
class QuillonBraeLabsAudioProcessor : public juce::AudioProcessor, public DataInterface, public HostPrograms
{
public:
    /** The product this framework copy is built for. */
    static constexpr const char* PRODUCT_NAME = "Solvrin";

    /** Code passed to processParameterChange when the number of dynamic bands changed. */
    static constexpr int BAND_COUNT_CHANGED = 20000;

    //==============================================================================
    /**
        One ParamManager parameter presented to the host. Holds no value of its
        own: queries read the Parameter, host changes go through the front. The
        wrapper of the parameter with the host-bypass flag keeps the host's bypass
        apart from the product's own Bypass Master.
    */
    class QuillonBraeLabsAudioProcessorParameter : public juce::AudioProcessorParameter
    {
    public:
        QuillonBraeLabsAudioProcessorParameter (QuillonBraeLabsAudioProcessor& owner, int wrappedIndex);

        float getValue() const override;
        void setValue (float newValue) override;
        float getDefaultValue() const override;
        juce::String getName (int maximumStringLength) const override;
        juce::String getLabel() const override;
        int getNumSteps() const override;
        bool isDiscrete() const override;
        bool isBoolean() const override;
        juce::String getText (float normalisedValue, int maximumStringLength) const override;
        float getValueForText (const juce::String& text) const override;
        bool isOrientationInverted() const override;
        bool isAutomatable() const override;
        bool isMetaParameter() const override;
        Category getCategory() const override { return genericParameter; }
        juce::String getCurrentValueAsText() const override;
        juce::StringArray getAllValueStrings() const override;

        int getParamIndex() const noexcept { return paramIndex; }
        bool isBypassWrapper() const;

    private:
        const Parameter& parameter() const;

        QuillonBraeLabsAudioProcessor* processor;
        int paramIndex;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillonBraeLabsAudioProcessorParameter)
    };

    /**
        The host's play head as the product sees it. The transport operations
        drive the host's transport through the host extension API when the
        processor is connected to it, and do nothing otherwise. Message thread.

        The processor owns exactly one, for its whole life: setPlayHead only
        swaps the host play head inside it (atomically, as the audio thread may
        be reading the position meanwhile), so no call allocates.
    */
    class QuillonBraeLabsAudioPlayHead : public juce::AudioPlayHead
    {
    public:
        QuillonBraeLabsAudioPlayHead (QuillonBraeLabsAudioProcessor& owner, juce::AudioPlayHead* host)
            : processor (&owner), hostPlayHead (host)
        {
        }

        void setHostPlayHead (juce::AudioPlayHead* host) noexcept { hostPlayHead.store (host); }

        juce::Optional<PositionInfo> getPosition() const override;
        bool canControlTransport() override;
        void transportPlay (bool shouldStartPlaying) override;
        void transportRecord (bool shouldStartRecording) override;
        void transportRewind() override;
        /** Moves the host's edit cursor (and the view and playback with it). */
        void transportSetCursorPosition (double seconds);

        juce::AudioPlayHead* getHostPlayHead() const noexcept { return hostPlayHead.load(); }

    private:
        QuillonBraeLabsAudioProcessor* processor;
        std::atomic<juce::AudioPlayHead*> hostPlayHead;
    };

    //==============================================================================
    QuillonBraeLabsAudioProcessor (ParamManager* manager, int numDataSlots, int ignoredCount,
                                   std::initializer_list<DataInterface::MeterInfo> meterList,
                                   const juce::AudioProcessor::BusesProperties& buses,
                                   const std::vector<int>& dawTranslationTable);
    ~QuillonBraeLabsAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return PRODUCT_NAME; }
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    bool supportsDoublePrecisionProcessing() const override { return true; }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    bool isLiveStateItsProgram() const override;
    void noteStateRestoredByHost() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void updateTrackProperties (const TrackProperties& properties) override;

    //==============================================================================
    /** The product's double-precision block path; hostBypassed tells whether the host bypasses the block. */
    virtual void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool hostBypassed);
    /** Single precision: converted through the double-precision path unless the product overrides it. */
    virtual void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool hostBypassed);
    /** Applies one changed parameter (or a band code) to the product's signal processing. */
    virtual void processParameterChange (int index) = 0;

    //==============================================================================
    // Parameter delivery and host notification
    void processParametersChange (bool fromAudio);
    void processAllParametersChange();
    void processMetaParametersChange();
    void processBandsChanged();
    void processParametersChangeFast (int numSamples);
    void setParameterNotifyingHost (int index, float value);
    void updateHostDisplay();
    void notifyHost();

    /** What the host is told once a write handed to writeLater has run. */
    enum HostNotice
    {
        noticeNone = 0,
        noticeValues = 1, ///< notifyHost: the parameters the write changed
        noticeDisplay = 2 ///< updateHostDisplay: the program list and names
    };

    /** Hands a preset write of the editor's to the file write queue
        (FileWriteQueue), so that the editor never waits for the file's lock
        or the disk: fileWork (a store, a delete, a revert, prepared by the
        caller; it touches nothing of this instance) runs there, then, right
        after it on the queue's thread, finish, which takes the outcome into
        the model and returns the HostNotice flags the host is told on the
        message thread. finish runs, and the host is told, only while this
        instance is there: its teardown waits for its own writes
        (endQueuedWork), and what one that outlived the wait stores still
        reaches the disk. Any thread but the audio thread. */
    void writeLater (FileWriteQueue::Job fileWork, std::function<int()> finish);

    /** The whole write on the queue, model included (finish with no file
        work of its own). */
    void writeLater (std::function<int()> write) { writeLater (nullptr, std::move (write)); }

    /** Waits (bounded) for this instance's writes on the queue, then lets
        none of them, nor a host notice they asked for, reach it any more;
        a notice being told now on another thread ends first. The final
        class calls it first thing in its destructor, while everything they
        use is still there; called again later, it does nothing. */
    void endQueuedWork();

    void beginParameterChangeGesture (int index);
    void endParameterChangeGesture (int index);
    void setParameterFromDSP (int index, float value);
    void sendParamUpdateToHost (int hostIndex, float value);
    /** Reports a latency to the host (JUCE's setLatencySamples, on whichever
        thread re-initialises the engine, the audio thread included: JUCE's VST3
        client hands its notice to the host on the message thread) and keeps
        it in reportedLatency for everybody else. */
    void setNewLatencySamples (int samples);
    bool isLatencyChanged (bool clear);

    //==============================================================================
    // Instance registry and names
    void setInstanceName (const juce::String& name, bool makeUnique);
    bool isInstanceNameUnique (const juce::String& name) const;
    juce::String getInstanceName() const;
    bool isAutoInstanceName() const;
    static juce::StringArray enumerateInstances();
    bool executeForInstance (const juce::String& name, std::function<bool (QuillonBraeLabsAudioProcessor&)> function);
    const juce::var& getVarInstance (const juce::String& name, int slot) const;
    bool dataReadyInstance (const juce::String& name, int slot) const;
    bool requestDataSyncInstance (const juce::String& name, int slot);
    void setControlParamBroadcast (int id, const juce::var& value);

    //==============================================================================
    bool isNonRealtime() const noexcept { return juce::AudioProcessor::isNonRealtime(); }
    /** Whether the host's audio engine runs when the host extension says so, else whether blocks arrived since preparing. */
    bool isAudioStarted() const noexcept;
    UberParamManager& getUberParamManager() noexcept { return uberParamManager; }
    GlobalParamList& getGlobalParams() noexcept { return globalParams; }
    double getStoredSampleRate() const noexcept { return sampleRate; }
    /** The latency last reported, from any thread. Editors read this rather
        than getLatencySamples, JUCE's plain int that the audio thread writes. */
    int getReportedLatency() const noexcept { return reportedLatency.load(); }
    /** The play head the product reads: the host's (possibly none), through the wrapper;
        null before the first setPlayHead. */
    QuillonBraeLabsAudioPlayHead* getProductPlayHead() const noexcept { return playHead.load(); }
    /** Read by the block path while the settings dialog writes it: atomic. */
    bool getAlwaysHighestQuality() const noexcept { return alwaysHighestQuality.load (std::memory_order_relaxed); }
    void setAlwaysHighestQuality (bool shouldUse) noexcept
    {
        alwaysHighestQuality.store (shouldUse, std::memory_order_relaxed);
    }
    bool isHostBypassed() const noexcept { return hostBypass.load(); }
    /** Raised by an editor's switchToInstance; nothing in this product reads
        it or switches an editor. Message thread. */
    void setInstanceSwitched (bool switched) noexcept { instanceSwitched = switched; }
    bool isInstanceSwitched() const noexcept { return instanceSwitched; }
    juce::AudioProcessorParameter* getHostParameter (int hostIndex) const;

    static double stringVersionToDouble (const juce::String& version);

    //==============================================================================
    // Host extension hooks: reach the host's own API when the host hands it
    // out. Nothing connects them in this product, so every one of them takes
    // its fallback. Message thread.

    /** A project marker as the host lists it. */
    struct extension_Marker
    {
        double position = 0.0; // seconds
        juce::String name;
        int number = 0;
    };

    /** A project region as the host lists it. */
    struct extension_Region
    {
        double start = 0.0, end = 0.0; // seconds
        juce::String name;
        int number = 0;
    };

    /** Connects to the host extension API through the host's application object (a VST3 host interface). */
    void extension_VST3_setIHostApplication (void* hostApplication);
    bool extension_isMarkerAPIAvailable() const;
    bool extension_isRegionAPIAvailable() const;
    /** The new marker's number, or -1. A colour of ARGB 0 leaves the host's default colour. */
    int extension_AddProjectMarker (double position, const juce::String& name, int wantIndex, juce::Colour colour);
    bool extension_SetProjectMarker (int index, double position, const juce::String& name, juce::Colour colour);
    bool extension_DeleteProjectMarker (int index);
    /** The new region's number, or -1. */
    int extension_AddProjectRegion (double start, double end, const juce::String& name, int wantIndex,
                                    juce::Colour colour);
    bool extension_DeleteProjectRegion (int index);
    std::vector<extension_Marker> extension_EnumProjectMarkers() const;
    std::vector<extension_Region> extension_EnumProjectRegions() const;

    /** The live processors of the module, and their lock. Never destroyed:
        a host may let go of an instance from a static destructor of its own
        at exit, after the module's statics have gone. */
    static std::set<QuillonBraeLabsAudioProcessor*>& m_valid_processors;
    static juce::CriticalSection& m_valid_processors_lock;

protected:
    UberParamManager uberParamManager;
    GlobalParamList globalParams;
    double sampleRate = 44100.0;

private:
    /** This instance's writes on the file write queue, and what of them
        may still reach it. */
    FileWriteQueue::Owner writes;

    /**
        The host told on the message thread what the writes on the queue
        asked for, while the instance is there. Each notice is a message
        that keeps the gate of `writes`, not the instance: it runs holding
        the gate while it is open, so the teardown, which closes the gate
        first, waits for one under way, and one delivered later touches
        nothing. On the message thread it never runs while another thread
        holds the message manager's lock (as JUCE's client does when it lets
        go of the processor), and it takes the callback lock itself where it
        needs it; no other lock is held around it, so the teardown waits for
        nothing that waits for the teardown.
    */
    class HostNotices final
    {
    public:
        explicit HostNotices (QuillonBraeLabsAudioProcessor& p) : processor (p) {}

        /** On the queue's thread, within the gate. */
        void add (int notices);

    private:
        /** On the message thread, within the gate. */
        void tell();

        QuillonBraeLabsAudioProcessor& processor;
        std::atomic<int> pending { noticeNone };
    };

    HostNotices hostNotices { *this };

private:
    friend class QuillonBraeLabsAudioProcessorParameter;

    void deliverImmediately();
    void sendChangedValuesToHost();
    void sendToHost (int index, float normalizedValue, bool withGesture);
    void readRenderingSetting (bool writeWhenMissing);
    QuillonBraeLabsAudioProcessor* findInstanceLocked (const juce::String& name) const;

    QuillonBraeLabsAudioProcessorParameter* bypassParameter = nullptr;
    std::vector<juce::AudioProcessorParameter*> hostParameters;
    std::atomic<bool> audioStarted { false };
    int fastDeliveryCounter = 0;
    std::vector<int> metaParameterIndices;
    std::atomic<int> reportedLatency { 0 };
    std::atomic<bool> latencyChanged { false };
    std::atomic<bool> alwaysHighestQuality { false };
    juce::String instanceName;
    bool autoInstanceName = true;
    /** Owned; null unless the host extension API is connected. */
    std::atomic<juce::ReaperExtensions*> reaperExtensions { nullptr };
    /** The one wrapper; published through playHead at the first setPlayHead. */
    const std::unique_ptr<QuillonBraeLabsAudioPlayHead> ownPlayHead =
        std::make_unique<QuillonBraeLabsAudioPlayHead> (*this, nullptr);
    std::atomic<QuillonBraeLabsAudioPlayHead*> playHead { nullptr };
    std::atomic<bool> hostBypass { false };
    int numBands = 0;
    bool instanceSwitched = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillonBraeLabsAudioProcessor)
};
