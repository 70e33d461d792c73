#include "QuillonBraeLabsProcessor.h"

#include "FileWriteQueue.h"
#include "FontManager.h"
#include "NeverDestroyed.h"
#include "OutsideText.h"
#include "ReaperExtensions.h"

#include <cmath>
#include <optional>

namespace
{
    NeverDestroyed<std::set<QuillonBraeLabsAudioProcessor*>> liveProcessors;
    NeverDestroyed<juce::CriticalSection> liveProcessorsLock;

    /** JUCE set up for good (see KeepJuceForLateTeardowns). */
    NeverDestroyed<std::optional<juce::ScopedJuceInitialiser_GUI>> juceKept;

    /** As the module goes with a processor still alive (a host that lets go
        of it from a static destructor of its own, at exit): JUCE stays set
        up for good, so that the end of that teardown (the client's own
        ScopedJuceInitialiser_GUI) does not shut JUCE down after the statics
        its shutdown uses have gone. A host unloads the module only once it
        has let go of every instance: nothing is kept then. */
    struct KeepJuceForLateTeardowns
    {
        ~KeepJuceForLateTeardowns()
        {
            const juce::ScopedLock sl (liveProcessorsLock.value);

            // Only JUCE as it is set up now (a message manager there), never
            // set up anew at exit.
            if (! liveProcessors.value.empty() && ! juceKept.value.has_value()
                && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
                juceKept.value.emplace();
        }
    };

    const KeepJuceForLateTeardowns keepJuceForLateTeardowns {};
}

std::set<QuillonBraeLabsAudioProcessor*>& QuillonBraeLabsAudioProcessor::m_valid_processors = liveProcessors.value;
juce::CriticalSection& QuillonBraeLabsAudioProcessor::m_valid_processors_lock = liveProcessorsLock.value;

namespace
{
    /** The file write queue's jobs, while it can start no thread, run on
        the message thread, where no lock of ours is held. */
    bool handToMessageThread (std::function<void()> call)
    {
        return juce::MessageManager::callAsync (std::move (call));
    }

    struct JobsToTheMessageThread
    {
        JobsToTheMessageThread() { FileWriteQueue::setHandOver (&handToMessageThread); }
    };

    const JobsToTheMessageThread jobsToTheMessageThread {};

    /** The shared preferences of all of the maker's plug-ins live in this file of the data folder. */
    constexpr const char* globalConfigFile = "global.conf";
    constexpr int numGlobalPreferences = 7;
}

//==============================================================================
QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessor (ParamManager* manager, int numDataSlots,
                                                              int ignoredCount,
                                                              std::initializer_list<DataInterface::MeterInfo> meterList,
                                                              const juce::AudioProcessor::BusesProperties& buses,
                                                              const std::vector<int>& dawTranslationTable)
    : juce::AudioProcessor (buses),
      DataInterface (numDataSlots, ignoredCount, getCallbackLock(), meterList, 8192),
      uberParamManager (manager, juce::String (PRODUCT_NAME) + ".conf"),
      globalParams (numGlobalPreferences)
{
    if (! dawTranslationTable.empty())
        uberParamManager.setDAWTranslationTable (dawTranslationTable);

    // The user presets stored in the product's file, so that every instance
    // lists them (as presets and as the host's programs) from the start. Only
    // the user slots are read: the live values stay the factory default's,
    // and a state the host restores afterwards sets them and the current preset.
    uberParamManager.refreshUserPresetsFromFile();

    auto& pm = uberParamManager.getParamManager();
    const int n = pm.getNumParameters();
    hostParameters.resize ((size_t) n, nullptr);
    for (int j = 0; j < n; ++j)
    {
        const int index = dawTranslationTable.empty() ? j : dawTranslationTable[(size_t) j];
        auto* wrapper = new QuillonBraeLabsAudioProcessorParameter (*this, index);
        addParameter (wrapper);
        hostParameters[(size_t) j] = wrapper;
        if ((pm[index]->getFlags() & Parameter::hostBypass) != 0)
            bypassParameter = wrapper;
    }

    for (int i = 0; i < n; ++i)
        if ((pm[i]->getFlags() & Parameter::metaParameter) != 0)
            metaParameterIndices.push_back (i);

    audioStarted = false;
    sampleRate = 44100.0;

    globalParams.addSharedPreferences (juce::Random().nextInt (100000000));
    globalParams.commit();
    globalParams.setConfigFileName (globalConfigFile);

    readRenderingSetting (true);

    // Named and registered under one holding of the registry lock: instances
    // built at once on several host threads would otherwise pick the same
    // free name before either is registered.
    const juce::ScopedLock sl (m_valid_processors_lock);
    setInstanceName ({}, true);
    m_valid_processors.insert (this);
}

QuillonBraeLabsAudioProcessor::~QuillonBraeLabsAudioProcessor()
{
    // Done by the final class already, while its members stood; nothing then.
    endQueuedWork();

    {
        // Really the last: one built meanwhile on another thread is
        // registered by now, or registers after this. Nothing here waits.
        const juce::ScopedLock sl (m_valid_processors_lock);
        m_valid_processors.erase (this);
        if (m_valid_processors.empty())
        {
            // The last processor of the process takes the process-wide font
            // manager and configuration tree with it; the next one rebuilds them.
            FontManager::deleteInstance();
            uberParamManager.cleanupLastInstance();
        }
    }

    delete reaperExtensions.exchange (nullptr);

    juce::AudioProcessor::setPlayHead (nullptr);
    playHead.store (nullptr);
}

void QuillonBraeLabsAudioProcessor::readRenderingSetting (bool writeWhenMissing)
{
    juce::String value;
    const bool found = uberParamManager.getConfigValue ("rendering", "always_highest_quality", {}, value)
                       && value.isNotEmpty();
    if (found)
    {
        alwaysHighestQuality = (value == "yes");
        return;
    }
    alwaysHighestQuality = false;
    if (writeWhenMissing)
        uberParamManager.setConfigValue ("rendering", "always_highest_quality", "no");
}

//==============================================================================
void QuillonBraeLabsAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    audioStarted = false;
    sampleRate = newSampleRate;
    uberParamManager.setSampleRate (newSampleRate);
    readRenderingSetting (false);
    fastDeliveryCounter = 0;
}

void QuillonBraeLabsAudioProcessor::releaseResources()
{
    audioStarted = false;
    uberParamManager.getSmoother().reset();
}

void QuillonBraeLabsAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // JUCE's VST3 client never calls processBlockBypassed for a plug-in with its
    // own bypass parameter: the bypass wrapper's value decides here instead.
    processBlock (buffer, midi, bypassParameter != nullptr && bypassParameter->getValue() >= 0.5f);
}

void QuillonBraeLabsAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processBlock (buffer, midi, bypassParameter != nullptr && bypassParameter->getValue() >= 0.5f);
}

void QuillonBraeLabsAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlock (buffer, midi, true);
}

void QuillonBraeLabsAudioProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processBlock (buffer, midi, true);
}

void QuillonBraeLabsAudioProcessor::processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&, bool) {}

void QuillonBraeLabsAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                                  bool hostBypassed)
{
    // Only reached by a product that does not process single precision itself
    // (this allocates; the product here overrides it).
    const int inputs = getTotalNumInputChannels();
    const int outputs = getTotalNumOutputChannels();
    juce::AudioBuffer<double> temp (juce::jmax (inputs, outputs), buffer.getNumSamples());
    temp.clear();
    for (int ch = 0; ch < juce::jmin (buffer.getNumChannels(), inputs); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            temp.setSample (ch, i, buffer.getSample (ch, i));
    processBlock (temp, midi, hostBypassed);
    for (int ch = 0; ch < juce::jmin (buffer.getNumChannels(), outputs); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, (float) temp.getSample (ch, i));
}

//==============================================================================
int QuillonBraeLabsAudioProcessor::getNumPrograms()
{
    return uberParamManager.getParamManager().getNumPresets();
}

int QuillonBraeLabsAudioProcessor::getCurrentProgram()
{
    return uberParamManager.getParamManager().current_preset;
}

bool QuillonBraeLabsAudioProcessor::isLiveStateItsProgram() const
{
    return uberParamManager.isLiveStateTheStoredPreset();
}

void QuillonBraeLabsAudioProcessor::noteStateRestoredByHost()
{
    uberParamManager.noteHostRestore();
}

void QuillonBraeLabsAudioProcessor::setCurrentProgram (int index)
{
    // A host may send anything here: a program outside the list is refused.
    if (index < 0 || index >= getNumPrograms())
        return;
    uberParamManager.selectPresetFromHost (index);
    deliverImmediately();
    // The preset's values go to the host's side now, within the host's call,
    // so its automation lanes and generic views do not keep showing the
    // previous ones: the VST3 client's controller takes them as the values
    // the program set, not as edits of the musician's, and tells the host
    // once its call has returned (plugin/Vst3Client.cpp).
    sendChangedValuesToHost();
}

const juce::String QuillonBraeLabsAudioProcessor::getProgramName (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return {};
    return uberParamManager.getPresetName (index);
}

void QuillonBraeLabsAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    // A name from the host that is not UTF-8 text renames nothing.
    if (index < 0 || index >= getNumPrograms() || !OutsideText::isValid (newName))
        return;
    uberParamManager.renamePresetFromHost (index, newName);
}

//==============================================================================
void QuillonBraeLabsAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root (juce::String (PRODUCT_NAME).removeCharacters (" "));
    uberParamManager.saveState (root);
    copyXmlToBinary (root, destData);
}

void QuillonBraeLabsAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The restored state's presets are placed against what the file holds
    // now, not when this instance last looked (see ParamManager::loadState).
    uberParamManager.refreshUserPresetsFromFile();
    uberParamManager.loadStateFromBlock (data, sizeInBytes, juce::String (PRODUCT_NAME).removeCharacters (" "));
}

//==============================================================================
juce::Optional<juce::AudioPlayHead::PositionInfo> QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioPlayHead::getPosition() const
{
    if (auto* host = hostPlayHead.load())
        return host->getPosition();
    return {};
}

void QuillonBraeLabsAudioProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    // JUCE's VST3 client clears the play head at teardown only when it still
    // finds its own pointer there, so JUCE keeps the host's play head and the
    // product reads it through the wrapper. The wrapper lives as long as the
    // processor (the audio thread may be reading it); only its host changes.
    ownPlayHead->setHostPlayHead (newPlayHead);
    juce::AudioProcessor::setPlayHead (newPlayHead);
    playHead.store (ownPlayHead.get());
}

//==============================================================================
// Host extension hooks

bool QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioPlayHead::canControlTransport()
{
    return processor->reaperExtensions.load() != nullptr;
}

void QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioPlayHead::transportPlay (bool shouldStartPlaying)
{
    const auto& api = juce::ReaperExtensions::native;
    if (processor->reaperExtensions.load() == nullptr || api.OnPlayButton == nullptr || api.OnStopButton == nullptr)
        return;
    if (shouldStartPlaying)
        api.OnPlayButton();
    else
        api.OnStopButton();
}

void QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioPlayHead::transportRecord (bool shouldStartRecording)
{
    const auto& api = juce::ReaperExtensions::native;
    if (processor->reaperExtensions.load() == nullptr || api.CSurf_OnRecord == nullptr || api.CSurf_OnStop == nullptr)
        return;
    if (shouldStartRecording)
        api.CSurf_OnRecord();
    else
        api.CSurf_OnStop();
}

void QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioPlayHead::transportRewind()
{
    const auto& api = juce::ReaperExtensions::native;
    if (processor->reaperExtensions.load() != nullptr && api.CSurf_GoStart != nullptr)
        api.CSurf_GoStart();
}

void QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioPlayHead::transportSetCursorPosition (double seconds)
{
    const auto& api = juce::ReaperExtensions::native;
    if (processor->reaperExtensions.load() != nullptr && api.SetEditCurPos != nullptr)
        api.SetEditCurPos (seconds, true, true);
}

bool QuillonBraeLabsAudioProcessor::isAudioStarted() const noexcept
{
    // Also asked on the audio thread: reads one atomic and calls the host only.
    const auto isRunning = juce::ReaperExtensions::native.Audio_IsRunning;
    if (reaperExtensions.load() != nullptr && isRunning != nullptr)
        return isRunning() != 0;
    return audioStarted.load();
}

void QuillonBraeLabsAudioProcessor::extension_VST3_setIHostApplication (void* hostApplication)
{
    if (hostApplication == nullptr)
        return;

    void* answer = nullptr;
    auto* unknown = static_cast<ReaperHost::Unknown*> (hostApplication);
    if (unknown->queryInterface (IReaperHostApplication::iid.data(), &answer) != ReaperHost::resultOk
        || answer == nullptr)
        return;

    auto* extensions = new juce::ReaperExtensions (static_cast<IReaperHostApplication*> (answer),
                                                   juce::ReaperExtensions::getAPI_VST3);
    juce::ReaperExtensions::Native::REAPERAPI_LoadAPI (*extensions);

    // A second connection replaces the first, whose host reference goes with it.
    delete reaperExtensions.exchange (extensions);

    // A host without the cursor query is not one whose API these hooks know.
    if (juce::ReaperExtensions::native.GetCursorPosition == nullptr)
        delete reaperExtensions.exchange (nullptr);
}

bool QuillonBraeLabsAudioProcessor::extension_isMarkerAPIAvailable() const
{
    return reaperExtensions.load() != nullptr && juce::ReaperExtensions::native.hasMarkerAPI();
}

bool QuillonBraeLabsAudioProcessor::extension_isRegionAPIAvailable() const
{
    return extension_isMarkerAPIAvailable();
}

int QuillonBraeLabsAudioProcessor::extension_AddProjectMarker (double position, const juce::String& name, int wantIndex,
                                                               juce::Colour colour)
{
    const auto& api = juce::ReaperExtensions::native;
    if (reaperExtensions.load() == nullptr || api.EnumProjects == nullptr || api.ColorToNative == nullptr
        || api.AddProjectMarker2 == nullptr)
        return -1;
    return api.AddProjectMarker2 (juce::ReaperExtensions::currentProject(), false, position, 0.0, name.toRawUTF8(),
                                  wantIndex, juce::ReaperExtensions::toNativeColour (colour));
}

bool QuillonBraeLabsAudioProcessor::extension_SetProjectMarker (int index, double position, const juce::String& name,
                                                                juce::Colour colour)
{
    const auto& api = juce::ReaperExtensions::native;
    if (reaperExtensions.load() == nullptr || api.EnumProjects == nullptr || api.ColorToNative == nullptr
        || api.SetProjectMarker3 == nullptr)
        return false;
    return api.SetProjectMarker3 (juce::ReaperExtensions::currentProject(), index, false, position, 0.0,
                                  name.toRawUTF8(), juce::ReaperExtensions::toNativeColour (colour));
}

bool QuillonBraeLabsAudioProcessor::extension_DeleteProjectMarker (int index)
{
    const auto& api = juce::ReaperExtensions::native;
    if (reaperExtensions.load() == nullptr || api.EnumProjects == nullptr || api.DeleteProjectMarker == nullptr)
        return false;
    return api.DeleteProjectMarker (juce::ReaperExtensions::currentProject(), index, false);
}

int QuillonBraeLabsAudioProcessor::extension_AddProjectRegion (double start, double end, const juce::String& name,
                                                               int wantIndex, juce::Colour colour)
{
    const auto& api = juce::ReaperExtensions::native;
    if (reaperExtensions.load() == nullptr || api.EnumProjects == nullptr || api.ColorToNative == nullptr
        || api.AddProjectMarker2 == nullptr)
        return -1;
    return api.AddProjectMarker2 (juce::ReaperExtensions::currentProject(), true, start, end, name.toRawUTF8(),
                                  wantIndex, juce::ReaperExtensions::toNativeColour (colour));
}

bool QuillonBraeLabsAudioProcessor::extension_DeleteProjectRegion (int index)
{
    const auto& api = juce::ReaperExtensions::native;
    if (reaperExtensions.load() == nullptr || api.EnumProjects == nullptr || api.DeleteProjectMarker == nullptr)
        return false;
    return api.DeleteProjectMarker (juce::ReaperExtensions::currentProject(), index, true);
}

namespace
{
    /**
        Calls visit (isRegion, start, end, name, number) for each marker and
        region of the host's current project, in the host's order. An entry the
        host no longer has (the list shrank while it was read) ends the walk
        rather than being reported with made-up values.
    */
    template <typename Visitor>
    void forEachProjectMarker (Visitor&& visit)
    {
        const auto& api = juce::ReaperExtensions::native;
        if (api.EnumProjects == nullptr || api.CountProjectMarkers == nullptr || api.EnumProjectMarkers2 == nullptr)
            return;

        auto* project = juce::ReaperExtensions::currentProject();
        int markers = 0, regions = 0;
        api.CountProjectMarkers (project, &markers, &regions);

        for (int i = 0; i < markers + regions; ++i)
        {
            bool isRegion = false;
            double position = 0.0, end = 0.0;
            const char* name = nullptr;
            int number = 0;
            if (api.EnumProjectMarkers2 (project, i, &isRegion, &position, &end, &name, &number) == 0)
                break;
            // The host's bytes, shown as names: what is not UTF-8 becomes U+FFFD.
            visit (isRegion, position, end, OutsideText::decodeForDisplay (name), number);
        }
    }
} // namespace

std::vector<QuillonBraeLabsAudioProcessor::extension_Marker> QuillonBraeLabsAudioProcessor::extension_EnumProjectMarkers() const
{
    std::vector<extension_Marker> list;
    if (reaperExtensions.load() != nullptr)
        forEachProjectMarker ([&list] (bool isRegion, double position, double, const juce::String& name, int number)
                              {
                                  if (! isRegion)
                                      list.push_back ({ position, name, number });
                              });
    return list;
}

std::vector<QuillonBraeLabsAudioProcessor::extension_Region> QuillonBraeLabsAudioProcessor::extension_EnumProjectRegions() const
{
    std::vector<extension_Region> list;
    if (reaperExtensions.load() != nullptr)
        forEachProjectMarker ([&list] (bool isRegion, double start, double end, const juce::String& name, int number)
                              {
                                  if (isRegion)
                                      list.push_back ({ start, end, name, number });
                              });
    return list;
}

juce::AudioProcessorParameter* QuillonBraeLabsAudioProcessor::getHostParameter (int hostIndex) const
{
    return hostIndex >= 0 && hostIndex < (int) hostParameters.size() ? hostParameters[(size_t) hostIndex] : nullptr;
}

double QuillonBraeLabsAudioProcessor::stringVersionToDouble (const juce::String& version)
{
    juce::StringArray tokens;
    tokens.addTokens (version, ".", "\"");
    double result = 0.0, scale = 1.0;
    for (const auto& t : tokens)
    {
        result += t.getDoubleValue() * scale;
        scale *= 0.001;
    }
    return result;
}

//==============================================================================
// Parameter delivery and host notification

void QuillonBraeLabsAudioProcessor::processMetaParametersChange()
{
    auto& pm = uberParamManager.getParamManager();
    for (int index : metaParameterIndices)
    {
        auto* p = pm[index];
        if (p->isChanged (Parameter::changedForDsp))
        {
            processParameterChange (index);
            p->isChangedReset (Parameter::changedForDsp);
        }
    }
}

void QuillonBraeLabsAudioProcessor::processBandsChanged()
{
    const int count = uberParamManager.getParamManager().getNumBands();
    if (count != numBands)
    {
        processParameterChange (BAND_COUNT_CHANGED);
        numBands = count;
    }
}

void QuillonBraeLabsAudioProcessor::processParametersChange (bool fromAudio)
{
    if (hasRemoteBackend())
        return;

    if (fromAudio)
        audioStarted = true;

    juce::FloatVectorOperations::enableFlushToZeroMode (true);
    processMetaParametersChange();
    processBandsChanged();

    const int n = uberParamManager.getNumParameters();
    int limit = fromAudio ? getBlockSize() / 32 : n;
    if (limit <= 0 || ! isAudioStarted())
        limit = n;

    // The front's lock is only tried: the audio thread must never wait behind
    // a message-thread preset or file operation. A busy lock leaves the changes
    // for the next block (or the next editor tick).
    uberParamManager.deliverChangesToDsp (limit, [this] (int index) { processParameterChange (index); });
}

void QuillonBraeLabsAudioProcessor::processAllParametersChange()
{
    if (hasRemoteBackend())
        return;

    const juce::ScopedLock sl (getCallbackLock());
    juce::FloatVectorOperations::enableFlushToZeroMode (true);
    processMetaParametersChange();
    processBandsChanged();
    uberParamManager.deliverAllChangesToDsp ([this] (int index) { processParameterChange (index); });
}

void QuillonBraeLabsAudioProcessor::processParametersChangeFast (int numSamples)
{
    processMetaParametersChange();
    fastDeliveryCounter += numSamples;
    if (fastDeliveryCounter >= 1000000001)
        fastDeliveryCounter = 0;

    auto& pm = uberParamManager.getParamManager();
    const int n = pm.getNumParameters();
    if (n > 0)
    {
        processBandsChanged();
        const int k = (fastDeliveryCounter / 32) % n;
        if (auto* p = pm[k]; p->isChanged (Parameter::changedForDsp))
        {
            processParameterChange (k);
            p->isChangedReset (Parameter::changedForDsp);
        }
    }

    // One band parameter per call as well, rotating over every band's copies.
    if (pm.static_band_count > 0)
    {
        const int bands = pm.getNumBands();
        const int registered = (int) pm.band_params.size();
        if (bands > 0 && registered > 0)
        {
            const int e = (fastDeliveryCounter / 32) % (bands * registered);
            const int code = 10000 + (e / registered) * 100 + (e % registered);
            if (auto* p = pm[code]; p != nullptr && p->isChanged (Parameter::changedForDsp))
            {
                processParameterChange (code);
                p->isChangedReset (Parameter::changedForDsp);
            }
        }
    }

    produceData_Fast();
}

void QuillonBraeLabsAudioProcessor::deliverImmediately()
{
    if (hasRemoteBackend())
        return;
    if (getCallbackLock().tryEnter())
    {
        processParametersChange (false);
        getCallbackLock().exit();
    }
}

void QuillonBraeLabsAudioProcessor::sendToHost (int index, float normalizedValue, bool withGesture)
{
    int hostIndex = -1;
    if (! uberParamManager.getParamManager().isParamVisibleToHost (index, hostIndex))
        return;
    auto* wrapper = getHostParameter (hostIndex);
    if (wrapper == nullptr)
        return;
    const float value = uberParamManager.translateNormalizedValueToDAW (hostIndex, normalizedValue);
    if (withGesture)
        wrapper->beginChangeGesture();
    wrapper->sendValueChangedMessageToListeners (value);
    if (withGesture)
        wrapper->endChangeGesture();
}

void QuillonBraeLabsAudioProcessor::setParameterNotifyingHost (int index, float value)
{
    const bool held = uberParamManager.changeParameterFromUI (index, value);
    deliverImmediately();
    sendToHost (index, value, ! held);
    uberParamManager.getParamManager()[index]->isChangedReset (Parameter::changedForHost);
}

void QuillonBraeLabsAudioProcessor::updateHostDisplay()
{
    deliverImmediately();
    juce::AudioProcessor::updateHostDisplay (juce::AudioProcessorListener::ChangeDetails()
                                                 .withLatencyChanged (true)
                                                 .withParameterInfoChanged (true)
                                                 .withProgramChanged (true));
}

void QuillonBraeLabsAudioProcessor::writeLater (FileWriteQueue::Job fileWork, std::function<int()> finish)
{
    writes.post (std::move (fileWork), [this, finish = std::move (finish)] { hostNotices.add (finish()); });
}

void QuillonBraeLabsAudioProcessor::endQueuedWork()
{
    // The writes the editor handed to the queue end first (a host that quits
    // right after a save loses nothing); what they would tell the host goes
    // with the host's instance, and a notice being told now ends first.
    writes.close (FileWriteQueue::teardownWaitMs());
}

void QuillonBraeLabsAudioProcessor::HostNotices::add (int notices)
{
    if (notices == noticeNone || pending.fetch_or (notices) != noticeNone)
        return; // nothing to tell, or a message on its way tells it

    const auto posted = juce::MessageManager::callAsync (
        [gateway = processor.writes.gateway(), this] { gateway.runWhileOpen ([this] { tell(); }); });

    // No message thread any more (the process ends): told to no one.
    if (! posted)
        pending = noticeNone;
}

void QuillonBraeLabsAudioProcessor::HostNotices::tell()
{
    const int notices = pending.exchange (noticeNone);

    if ((notices & noticeValues) != 0)
        processor.notifyHost();

    if ((notices & noticeDisplay) != 0)
        processor.updateHostDisplay();
}

void QuillonBraeLabsAudioProcessor::notifyHost()
{
    {
        const juce::ScopedLock sl (getCallbackLock());
        processMetaParametersChange();
    }
    sendChangedValuesToHost();
}

void QuillonBraeLabsAudioProcessor::sendChangedValuesToHost()
{
    auto& pm = uberParamManager.getParamManager();
    for (int i = 0; i < pm.getNumParameters(); ++i)
        if (pm[i]->isChangedReset (Parameter::changedForHost))
            sendToHost (i, pm[i]->getNormalizedValue(), false);
}

void QuillonBraeLabsAudioProcessor::beginParameterChangeGesture (int index)
{
    int hostIndex = -1;
    if (uberParamManager.getParamManager().isParamVisibleToHost (index, hostIndex))
        if (auto* wrapper = getHostParameter (hostIndex))
            wrapper->beginChangeGesture();
}

void QuillonBraeLabsAudioProcessor::endParameterChangeGesture (int index)
{
    int hostIndex = -1;
    if (uberParamManager.getParamManager().isParamVisibleToHost (index, hostIndex))
        if (auto* wrapper = getHostParameter (hostIndex))
            wrapper->endChangeGesture();
}

void QuillonBraeLabsAudioProcessor::setParameterFromDSP (int index, float value)
{
    uberParamManager.setParameterFromDSP (index, value);
    sendToHost (index, value, false);
    uberParamManager.getParamManager()[index]->isChangedReset (Parameter::changedForHost);
}

void QuillonBraeLabsAudioProcessor::sendParamUpdateToHost (int hostIndex, float value)
{
    if (auto* wrapper = getHostParameter (hostIndex))
        wrapper->sendValueChangedMessageToListeners (value);
}

void QuillonBraeLabsAudioProcessor::setNewLatencySamples (int samples)
{
    if (samples == getLatencySamples())
        return;
    const int old = reportedLatency.exchange (samples);
    setLatencySamples (samples);
    if ((uberParamManager.getParamChangeFlags (-1) & UberParamManager::FROM_UI) != 0 && samples != old)
        latencyChanged = true;
}

bool QuillonBraeLabsAudioProcessor::isLatencyChanged (bool clear)
{
    return clear ? latencyChanged.exchange (false) : latencyChanged.load();
}

//==============================================================================
// Instance registry and names

QuillonBraeLabsAudioProcessor* QuillonBraeLabsAudioProcessor::findInstanceLocked (const juce::String& name) const
{
    for (auto* p : m_valid_processors)
        if (p->instanceName == name)
            return p;
    return nullptr;
}

void QuillonBraeLabsAudioProcessor::setInstanceName (const juce::String& name, bool makeUnique)
{
    const juce::ScopedLock sl (m_valid_processors_lock);

    auto takenByAnother = [this] (const juce::String& candidate)
    {
        for (auto* p : m_valid_processors)
            if (p != this && p->instanceName == candidate)
                return true;
        return false;
    };

    if (makeUnique)
    {
        const juce::String base = name.isEmpty() ? juce::String (PRODUCT_NAME) : name;
        for (int n = 1; n <= 999; ++n)
        {
            const auto candidate = base + juce::String::formatted (" (%d)", n);
            if (! takenByAnother (candidate))
            {
                instanceName = candidate;
                autoInstanceName = name.isEmpty();
                return;
            }
        }
        return;
    }

    if (! takenByAnother (name))
    {
        instanceName = name;
        autoInstanceName = false;
        return;
    }

    const auto last = name.getLastCharacter();
    if (last >= '0' && last <= '9' && name.containsChar (' '))
        setInstanceName (name.upToLastOccurrenceOf (" ", false, false), true);
}

bool QuillonBraeLabsAudioProcessor::isInstanceNameUnique (const juce::String& name) const
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    return findInstanceLocked (name) == nullptr;
}

juce::String QuillonBraeLabsAudioProcessor::getInstanceName() const
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    return instanceName;
}

bool QuillonBraeLabsAudioProcessor::isAutoInstanceName() const
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    return autoInstanceName;
}

void QuillonBraeLabsAudioProcessor::updateTrackProperties (const TrackProperties& properties)
{
    // The host's text, shown as the instance name: what is not UTF-8 becomes U+FFFD.
    const auto name = OutsideText::forDisplay (properties.name);
    const juce::ScopedLock sl (m_valid_processors_lock);
    if (autoInstanceName && name.isNotEmpty())
        setInstanceName (name, true);
}

juce::StringArray QuillonBraeLabsAudioProcessor::enumerateInstances()
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    juce::StringArray names;
    for (auto* p : m_valid_processors)
        names.add (p->instanceName);
    return names;
}

bool QuillonBraeLabsAudioProcessor::executeForInstance (const juce::String& name,
                                                        std::function<bool (QuillonBraeLabsAudioProcessor&)> function)
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    if (auto* p = findInstanceLocked (name); p != nullptr && function)
        return function (*p);
    return false;
}

const juce::var& QuillonBraeLabsAudioProcessor::getVarInstance (const juce::String& name, int slot) const
{
    static const juce::var empty;
    const juce::ScopedLock sl (m_valid_processors_lock);
    if (auto* p = findInstanceLocked (name))
        return p->getSlot (slot);
    return empty;
}

bool QuillonBraeLabsAudioProcessor::dataReadyInstance (const juce::String& name, int slot) const
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    auto* p = findInstanceLocked (name);
    return p != nullptr && p->isDataReady (slot);
}

bool QuillonBraeLabsAudioProcessor::requestDataSyncInstance (const juce::String& name, int slot)
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    auto* p = findInstanceLocked (name);
    return p != nullptr && p->requestDataSync (slot);
}

void QuillonBraeLabsAudioProcessor::setControlParamBroadcast (int id, const juce::var& value)
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    for (auto* p : m_valid_processors)
        p->setControlParam (id, value);
}

//==============================================================================
// Host parameter wrapper

QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::QuillonBraeLabsAudioProcessorParameter (
    QuillonBraeLabsAudioProcessor& owner, int wrappedIndex)
    : processor (&owner), paramIndex (wrappedIndex)
{
}

const Parameter& QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::parameter() const
{
    return *processor->uberParamManager.getParamManager()[paramIndex];
}

bool QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::isBypassWrapper() const
{
    return (parameter().getFlags() & Parameter::hostBypass) != 0;
}

float QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::getValue() const
{
    if (! isBypassWrapper())
    {
        // The host sees its own automation at once, also while it is parked.
        float parked = 0.0f;
        if (processor->uberParamManager.getParkedHostValue (paramIndex, parked))
            return parked;
        return parameter().getNormalizedValue();
    }
    const float value = parameter().getNormalizedValue();
    if (processor->hostBypass.load())
        return 1.0f;
    return value != 0.0f ? 1.0f : 0.0f; // a NaN counts as on
}

void QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::setValue (float newValue)
{
    if (isBypassWrapper())
    {
        processor->hostBypass = (newValue != 0.0f);
        return;
    }
    // Host automation arrives on the audio thread: it must never wait for the
    // front's lock (a preset or state save may hold it). A value that finds the
    // lock busy is parked by the front and applied at the next delivery, unless
    // a newer change of the parameter lands first.
    auto& front = processor->uberParamManager;
    front.setParameterFromHostWithoutWaiting (paramIndex, front.translateNormalizedValueFromDAW (paramIndex, newValue));
}

float QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::getDefaultValue() const
{
    const auto& p = parameter();
    return p.logicalToNormalized (p.getDefaultValue());
}

juce::String QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::getName (int) const
{
    return parameter().getName();
}

juce::String QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::getLabel() const
{
    return parameter().getLabel();
}

int QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::getNumSteps() const
{
    return isDiscrete() ? parameter().getStepsCount() : juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::isDiscrete() const
{
    return parameter().getStepsCount() != 0;
}

bool QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::isBoolean() const
{
    return parameter().getStepsCount() == 2;
}

juce::String QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::getText (float value, int) const
{
    return parameter().normalizedToText (processor->uberParamManager.translateNormalizedValueFromDAW (paramIndex, value));
}

float QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::getValueForText (const juce::String& text) const
{
    // The host's text: one that is not UTF-8 text is not read at all.
    float normalized = 0.0f;
    if (OutsideText::isValid (text) && parameter().textToNormalized (text, normalized))
        return processor->uberParamManager.translateNormalizedValueToDAW (paramIndex, normalized);
    // A text that cannot be read must not reach the host as a value outside
    // 0..1: it keeps the current value.
    return getValue();
}

bool QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::isOrientationInverted() const
{
    return (parameter().getFlags() & Parameter::inverted) != 0;
}

bool QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::isAutomatable() const
{
    return (parameter().getFlags() & Parameter::notAutomatable) == 0;
}

bool QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::isMetaParameter() const
{
    return (parameter().getFlags() & Parameter::metaParameter) != 0;
}

juce::String QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::getCurrentValueAsText() const
{
    return parameter().getValueText();
}

juce::StringArray QuillonBraeLabsAudioProcessor::QuillonBraeLabsAudioProcessorParameter::getAllValueStrings() const
{
    juce::StringArray texts;
    const auto& p = parameter();
    if (p.getStepsCount() != 0)
        for (int i = p.getMinValueInt(); i <= p.getMaxValueInt(); ++i)
            texts.add (p.logicalToText (i));
    return texts;
}
