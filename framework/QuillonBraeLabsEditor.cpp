#include "QuillonBraeLabsEditor.h"

#include "DynamicHelpOverlay.h"
#include "EditorServices.h"
#include "InfoBanner.h"
#include "ParamText.h"
#include "ProductVersion.h"
#include "QueuedWindowEvents.h"
#include "RealtimeModifiers.h"

#include <cmath>

std::set<QuillonBraeLabsEditor*> QuillonBraeLabsEditor::m_valid_editors;
juce::CriticalSection QuillonBraeLabsEditor::m_valid_editors_lock;
std::atomic<juce::uint32> QuillonBraeLabsEditor::TimerThread::last_release_ms { 0 };

namespace
{
std::atomic<juce::uint64> nextEditorSerial { 1 };
}

namespace
{
juce::String glyph (juce::juce_wchar code)
{
    return juce::String::charToString (code);
}

/** A stored tick rate as the editor takes it: the integer read as unsigned (so
    a negative number is large), at most 100, then at least 5. */
int limitRate (unsigned rate)
{
    return (int) juce::jmax (5u, juce::jmin (100u, rate));
}
} // namespace

//==============================================================================
juce::String QuillonBraeLabsEditor::CustomToolTipWindow::getTipFor (juce::Component& c)
{
    if (!tipsEnabled || !juce::Process::isForegroundProcess())
        return {};

    if (RealtimeModifiers::now().isAnyMouseButtonDown())
        return {};

    if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
        if (!c.isCurrentlyBlockedByAnotherModalComponent())
            return client->getTooltip();

    return {};
}

int QuillonBraeLabsEditor::ComponentToParamList::getParameter (juce::Component* component) const
{
    for (const auto& entry : *this)
        if (entry.component == component && component != nullptr && component->isShowing())
            return entry.index;
    return -1;
}

juce::Component* QuillonBraeLabsEditor::ComponentToParamList::getComponent (int index) const
{
    for (const auto& entry : *this)
        if (entry.index == index && entry.component != nullptr && entry.component->isShowing())
            return entry.component;
    return nullptr;
}

//==============================================================================
void QuillonBraeLabsEditor::TimerThread::run()
{
    while (!threadShouldExit())
    {
        wait (periodMs);
        if (threadShouldExit())
            return;

        // Two editors whose ticks finished in the same millisecond drift apart.
        const auto now = juce::Time::getMillisecondCounter();
        const auto last = last_release_ms.load();
        if (last == now || last + 1 == now)
        {
            wait (2);
            if (threadShouldExit())
                return;
        }

        juce::ReferenceCountedObjectPtr<TimerThreadMessage> message (new TimerThreadMessage (owner));
        message->post();

        for (int slice = 0; slice < 50; ++slice)
            if (message->done.wait (10) || threadShouldExit())
                break;

        if (threadShouldExit())
            return;

        last_release_ms.exchange (juce::Time::getMillisecondCounter());
    }
}

void QuillonBraeLabsEditor::TimerThreadMessage::messageCallback()
{
    if (!reference (owner, ownerSerial))
    {
        done.signal();
        return;
    }

    owner->releaseMouseOfHiddenWindow();
    owner->timerCallback();
    dereference (owner);
    QueuedWindowEvents::dispatch();
    done.signal();
}

//==============================================================================
QuillonBraeLabsEditor::QuillonBraeLabsEditor (QuillonBraeLabsAudioProcessor* owner)
    : juce::AudioProcessorEditor (owner), serial (nextEditorSerial.fetch_add (1)), qbrProcessor (owner)
{
    curtain.setPaintingIsUnclipped (true);
    uberParamManager = &owner->getUberParamManager();
    fps = 25;

    // Version bookkeeping: the first run of a new version forgets the newest
    // version an older one was told about.
    latestVersion = PRODUCT_VERSION;
    updateAvailable = false;
    juce::String lastReply, current;
    uberParamManager->getConfigValue ("last_update_check", "version", lastReply);
    uberParamManager->getConfigValue ("current_version", "version", current);
    if (current != PRODUCT_VERSION)
    {
        uberParamManager->setConfigValue ("current_version", "version", PRODUCT_VERSION);
        uberParamManager->setConfigValue ("last_update_check", "version", PRODUCT_VERSION);
        lastReply = PRODUCT_VERSION;
    }
    // A stored text that is no version (a hand-edited or imported file) is
    // never shown.
    if (lastReply != latestVersion && ProductVersion::isDottedVersion (lastReply))
        latestVersion = lastReply;

    sliderSettingsChanged = true;
    setOpaque (true);
    setPaintingIsUnclipped (false);
    baseWidth = 400;
    baseHeight = 300;
    toolbarHeight = scaled (28.0f);
    asyncUrl.addListener (this);
    // The reply is a version number: a longer one is not read.
    asyncUrl.setMaxTextBytes (256);

    // The stored scale; the derived editor applies it with setScale. Values
    // above 1.5 open at 1.5.
    juce::String storedScale;
    if (!uberParamManager->getConfigValue ("ui_scale", "scale", storedScale) || storedScale.isEmpty())
    {
        uberParamManager->setConfigValue ("ui_scale", "scale", "1.0");
        scale = 1.0f;
    }
    else
    {
        scale = juce::jlimit (1.0f, 1.5f, storedScale.replace (",", ".").getFloatValue());
    }

    juce::LookAndFeel::setDefaultLookAndFeel (&defaultLookAndFeel);
    tooltipWindow.setLookAndFeel (&toolbarLookAndFeel);
    tooltipWindow.setOpaque (false);

    auto setUp = [this] (juce::Button& b, juce::LookAndFeel& lf)
    {
        b.setLookAndFeel (&lf);
        b.setWantsKeyboardFocus (false);
        b.addListener (this);
        b.setBufferedToImage (false);
        addAndMakeVisible (b);
    };
    auto setUpGlyph = [&] (juce::Button& b, juce::juce_wchar code)
    {
        setUp (b, toolbarSymbolLookAndFeel);
        b.setButtonText (glyph (code));
    };
    setUpGlyph (undoButton, 0xF060);
    setUpGlyph (redoButton, 0xF061);
    setUpGlyph (helpButton, 0xF128);
    helpButton.setRepaintsOnMouseActivity (true);
    helpButton.setColour (0x1000103, juce::Colours::orange);
    setUpGlyph (settingsButton, 0xF013);
    setUp (stateAButton, stateALookAndFeel);
    stateAButton.setTooltip ("State A");
    setUp (stateBButton, stateBLookAndFeel);
    stateBButton.setTooltip ("State B");
    setUp (copyAToBButton, toolbarLookAndFeel);
    copyAToBButton.setTooltip ("Copy A to B");
    copyAToBButton.setButtonText ("A > B");
    setUp (copyBToAButton, toolbarLookAndFeel);
    copyBToAButton.setTooltip ("Copy B to A");
    copyBToAButton.setButtonText ("A < B");

    presetBox.setLookAndFeel (&toolbarLookAndFeel);
    presetBox.setEditableText (false);
    presetBox.setJustificationType (juce::Justification::centredLeft);
    fillPresetBox();
    presetBox.onListOpening = [this] { refreshStoredPresets(); };
    presetBox.addListener (this);
    addAndMakeVisible (presetBox);

    setUpGlyph (prevPresetButton, 0xF0D8);
    setUpGlyph (nextPresetButton, 0xF0D7);

    curtain.setAlwaysOnTop (true);
    addAndMakeVisible (curtain);
    addKeyListener (this);

    uberParamManager->getParamManager().forceChanged (Parameter::changedForEditor);
    tickCount = 0;
    updateBannerPhase = 0;
    ticksInFlight = 0;

    {
        const juce::ScopedLock sl (m_valid_editors_lock);
        m_valid_editors.insert (this);
    }

    setOpaque (true);
    juce::Component::unfocusAllComponents();

    juce::String storedRate;
    unsigned rate = 25;
    if (uberParamManager->getConfigValue ("refreshRate", "fps", storedRate))
        rate = (unsigned) storedRate.getIntValue();
    else
        uberParamManager->setConfigValue ("refreshRate", "fps", "25");
    startTimerThread (rate);
}

QuillonBraeLabsEditor::~QuillonBraeLabsEditor()
{
    timerThread.stopThread (5000);

    // The count is raised around a tick's timerCallback. Ticks run on the
    // message thread, and so does this destructor, so a tick counted here can
    // only be one of this editor's own ticks further down this same stack: the
    // editor destroyed from inside its own timerCallback. That tick cannot go
    // on while this loop sleeps, so the loop never ends and the message thread
    // hangs; hence the rule that an editor is never destroyed from inside its
    // own tick. The count falls back to 0 here only when another thread raised
    // it (reference() called elsewhere).
    while (ticksInFlight.load() > 0)
        juce::Thread::sleep (10);

    {
        const juce::ScopedLock sl (m_valid_editors_lock);
        m_valid_editors.erase (this);
    }

    juce::PopupMenu::dismissAllActiveMenus();

    // A lookup still running is stopped, not waited out; no callback follows.
    asyncUrl.cancel();

    if (currentDialog != nullptr)
    {
        delete currentDialog;
        currentDialog = nullptr;
        currentDialogOverlay = nullptr;
    }
    removeAndDeleteHelpOverlay();
    removeBanner();

    removeKeyListener (this);
    for (auto* b : {&undoButton, &redoButton, &copyAToBButton, &copyBToAButton, &helpButton, &settingsButton,
                    &stateAButton, &stateBButton, &prevPresetButton, &nextPresetButton})
        b->setLookAndFeel (nullptr);
    presetBox.setLookAndFeel (nullptr);
    tooltipWindow.setLookAndFeel (nullptr);
}

//==============================================================================
bool QuillonBraeLabsEditor::valid (QuillonBraeLabsEditor* e)
{
    const juce::ScopedLock sl (m_valid_editors_lock);
    return m_valid_editors.count (e) > 0;
}

bool QuillonBraeLabsEditor::reference (QuillonBraeLabsEditor* e)
{
    const juce::ScopedLock sl (m_valid_editors_lock);
    if (m_valid_editors.count (e) == 0)
        return false;
    e->ticksInFlight.fetch_add (1);
    return true;
}

bool QuillonBraeLabsEditor::reference (QuillonBraeLabsEditor* e, juce::uint64 expectedSerial)
{
    const juce::ScopedLock sl (m_valid_editors_lock);
    if (m_valid_editors.count (e) == 0 || e->serial != expectedSerial)
        return false;
    e->ticksInFlight.fetch_add (1);
    return true;
}

void QuillonBraeLabsEditor::dereference (QuillonBraeLabsEditor* e)
{
    const juce::ScopedLock sl (m_valid_editors_lock);
    if (m_valid_editors.count (e) > 0)
        e->ticksInFlight.fetch_sub (1);
}

//==============================================================================
void QuillonBraeLabsEditor::resetTimer (unsigned rate)
{
    startTimerThread (rate);
}

void QuillonBraeLabsEditor::startTimerThread (unsigned rate)
{
    fps = limitRate (rate);
    timerThread.stopThread (5000);
    timerThread.owner = this;
    timerThread.periodMs = 1000 / fps;
    timerThread.startThread();
}

void QuillonBraeLabsEditor::timerCallback()
{
    auto& globals = qbrProcessor->getGlobalParams();

    // 1. Start-up: the curtain fades on tick 3 and goes on tick 4; tick 30
    //    starts the automatic update lookup when the user allowed it; it
    //    leaves the service alone when an answer is less than a day old, so
    //    reopening editors does not ask again.
    if (tickCount < 50)
    {
        ++tickCount;
        if (tickCount == 3)
            curtain.setAlpha (0.5f);
        else if (tickCount == 4)
            removeChildComponent (&curtain);
        else if (tickCount == 30 && globals[GlobalParamList::checkForUpdate]->getValueInt() == 1)
            checkProductUpdateExists (false);
    }

    // 2. A scale stored by another editor (or by this one). Applied, not
    // stored back: a scale chosen here whose write failed would otherwise be
    // written behind the user's back, the trouble already told.
    if (uberParamManager->isConfigModified (true, true))
    {
        juce::String stored;
        const juce::ScopedValueSetter<bool> applying (applyingStoredScale, true);
        if (uberParamManager->getConfigValue ("ui_scale", "scale", stored))
            setScale (juce::jlimit (1.0f, 2.0f, stored.replace (",", ".").getFloatValue()));
        else
            setScale (1.0f);
    }

    // 3. Deliver pending changes, but never wait for the audio thread.
    if (uberParamManager->isChangedAny (Parameter::changedForDsp))
    {
        auto& callbackLock = qbrProcessor->getCallbackLock();
        if (callbackLock.tryEnter())
        {
            qbrProcessor->processParametersChange (false);
            callbackLock.exit();
        }
    }

    // 4. Shared preferences changed on disk by another plug-in.
    globals.idleCheck();

    // 5. Slider settings.
    if (globals[GlobalParamList::sliderMode]->isChangedReset (Parameter::changedForEditor)
        || globals[GlobalParamList::mouseSensitivity]->isChangedReset (Parameter::changedForEditor)
        || sliderSettingsChanged)
    {
        juce::String incrementMode;
        uberParamManager->getConfigValue ("sliderIncrement", "mode", incrementMode);
        updateSliderMode (globals[GlobalParamList::sliderMode]->getValueInt(),
                          globals[GlobalParamList::mouseSensitivity]->getValueInt(), incrementMode.getIntValue());
        sliderSettingsChanged = false;
    }

    // 6. Undo and redo.
    undoButton.setEnabled (uberParamManager->canUndo());
    redoButton.setEnabled (uberParamManager->canRedo());

    // What the tick shows of the presets, taken at once under the front's
    // lock: the file write queue's thread and the host's threads change the
    // preset table meanwhile.
    const auto presets = uberParamManager->takePresetView (true, false);

    // 7. A/B: the visible toggle names the active state.
    const bool bActive = presets.bActive;
    const bool linked = presets.abLinked;
    const bool copyEnabled = !uberParamManager->isABEqualCached() || linked;
    copyAToBButton.setEnabled (copyEnabled);
    copyBToAButton.setEnabled (copyEnabled);
    stateAButton.setEnabled (!linked);
    stateBButton.setEnabled (!linked);
    stateAButton.setVisible (!bActive);
    copyAToBButton.setVisible (!bActive);
    stateBButton.setVisible (bActive);
    copyBToAButton.setVisible (bActive);

    // 8. Preset menu flags.
    presetBox.resetEnabled = uberParamManager->isChangedByUserCached();
    // Only a saved user preset can be overwritten, renamed or deleted; a
    // factory preset's edit is kept through "Save As New", and so is a live
    // state detached from its slot, which is not the preset stored there.
    presetBox.deleteEnabled = presets.deletable;
    presetBox.overwriteEnabled = presets.deletable;
    presetBox.userPresetsAvailable = presets.hasUserSlots;
    presetBox.revertDefaultEnabled = presets.defaultStored;

    // 9. Preset stepping.
    prevPresetButton.setEnabled (presets.canPrev);
    nextPresetButton.setEnabled (presets.canNext);

    // 10. Undo and redo tooltips.
    if (uberParamManager->isUndoRedoChanged (true))
    {
        undoButton.setTooltip (uberParamManager->canUndo() ? uberParamManager->getUndoItemText (0) : juce::String());
        redoButton.setTooltip (uberParamManager->canRedo() ? uberParamManager->getRedoItemText (0) : juce::String());
    }

    // 11. Preset list.
    if (presets.listChanged)
        fillPresetBox (presets);

    // 12. Current preset.
    if (presets.currentChanged)
        showCurrentPreset (presets);

    // 13.
    updateControlsState();

    // 14. Latency notice, with the latency as reported (JUCE's own copy is a
    //     plain int that the audio thread writes); taken only by an editor
    //     the user sees.
    if (qbrProcessor->isLatencyChanged (false) && isSeenByUser() && qbrProcessor->isLatencyChanged (true))
        showBanner (juce::Colours::greenyellow.withSaturation (0.5f),
                    juce::String::formatted ("Plugin latency changed to %d samples.",
                                             qbrProcessor->getReportedLatency()),
                    "", true, 1000);

    // 15. Update notice, tried once every 200 ticks while an update is known.
    //     It names only a dotted version, by the rule of the stored reply.
    updateBannerPhase = (updateBannerPhase + 1) % 200;
    if (updateAvailable && banner == nullptr && helpOverlay == nullptr && updateBannerPhase == 100
        && globals[GlobalParamList::showUpdateNotifications]->getValueInt() == 1
        && ProductVersion::isDottedVersion (latestVersion) && isSeenByUser())
    {
        const auto now = EditorServices::get().clock->currentTimeMillis();
        if (!isWithinADayBefore (getLastUpdateNoticeTime(), now))
        {
            uberParamManager->setConfigValue ("last_update_check", "last_popup_time", juce::String (now));
            showBanner (juce::Colours::yellowgreen,
                        "Version " + latestVersion + " now available! Click here to open the product page.",
                        "updateNotificationBanner_download", true, 0);
            updateAvailable = false;
        }
    }

    // 15b. Trouble with the configuration files: told, never left unseen.
    reportStoreTrouble();

    // 16.
    if (helpOverlay != nullptr)
        createHelpContent (helpOverlay);

    // 17. Range or texts of a bound parameter changed.
    for (auto* slider : sliders)
    {
        if (slider->parameter != nullptr && slider->parameter->isChangedReset (Parameter::defaultChanged))
        {
            slider->setParameterInfo (slider->parameter, slider->paramIndex);
            slider->updateText();
            slider->repaint();
        }
    }

    // 18.
    qbrProcessor->flushAsyncRequests();
}

bool QuillonBraeLabsEditor::isSeenByUser() const
{
    auto* sight = EditorServices::get().sight;

    if (sight == nullptr)
        sight = EditorServices::system().sight;

    return sight->isSeen (*this);
}

void QuillonBraeLabsEditor::fillPresetBox()
{
    fillPresetBox (uberParamManager->takePresetView (false, true));
}

void QuillonBraeLabsEditor::fillPresetBox (const UberParamManager::PresetView& presets)
{
    const int numFactory = uberParamManager->getParamManager().num_factory_presets;
    presetBox.clear (juce::dontSendNotification);

    bool separated = false;
    for (const auto& [index, name] : presets.listed)
    {
        if (index >= numFactory && !separated)
        {
            presetBox.addSeparator();
            separated = true;
        }
        presetBox.addItem (name, index + 1);
    }

    showCurrentPreset (presets);
}

void QuillonBraeLabsEditor::showCurrentPreset (const UberParamManager::PresetView& presets)
{
    presetBox.setSelectedId (presets.current + 1, juce::dontSendNotification);
    presetBox.setText (presets.currentName, juce::dontSendNotification);
}

void QuillonBraeLabsEditor::refreshStoredPresets()
{
    // Read when the list opens, not on the tick: the file is looked at only
    // when the user is about to choose from what it holds.
    if (!uberParamManager->refreshUserPresetsFromFile())
        return;

    fillPresetBox (uberParamManager->takePresetView (true, true));
    qbrProcessor->updateHostDisplay();
}

//==============================================================================
void QuillonBraeLabsEditor::setScale (float s)
{
    if (s == 1.25f)
        toolbarHeight = 35;
    else if (s == 1.5f)
        toolbarHeight = 42;
    else if (s > 1.5f && s <= 2.0f)
        toolbarHeight = (int) (28.0f * s);
    else
    {
        toolbarHeight = 28;
        s = 1.0f;
    }

    scale = s;
    prepareGFXForScale();
    setSize (scaled ((float) baseWidth), scaled ((float) baseHeight) + toolbarHeight);
    // Two decimals with a point whatever the process locale ("1.25", not "1,25").
    if (!applyingStoredScale)
        uberParamManager->setConfigValue ("ui_scale", "scale", ParamText::formatDecimals (scale, 2));

    if (helpOverlay != nullptr)
        helpOverlay->setScale (scale);
    if (banner != nullptr)
    {
        banner->setScale (scale);
        banner->setBounds (0, 0, getWidth(), banner->heightFor (getWidth(), toolbarHeight));
    }
    if (currentDialog != nullptr)
    {
        currentDialog->setScale (scale * dialogScaleFactor);
        currentDialogOverlay->setScale (scale * dialogScaleFactor);
    }
    repaint();
}

void QuillonBraeLabsEditor::prepareGFXForScale()
{
    for (juce::ScalableLookAndFeel* lf : std::initializer_list<juce::ScalableLookAndFeel*> {
             &toolbarLookAndFeel, &defaultLookAndFeel, &toolbarSymbolLookAndFeel, &stateBLookAndFeel,
             &stateALookAndFeel})
        lf->scale = scale;
    contextMenuLookAndFeel.scale = scale * dialogScaleFactor;

    for (auto* slider : sliders)
    {
        if (slider->scale == scale)
            continue;
        slider->scale = scale;
        if (slider->ruler.scale != scale)
        {
            slider->ruler.scale = scale;
            slider->ruler.resized();
        }
        slider->resized();
    }
}

void QuillonBraeLabsEditor::setScaleFactor (float f)
{
    dialogScaleFactor = f;
    contextMenuLookAndFeel.scale = scale * f;
    juce::AudioProcessorEditor::setScaleFactor (f);
}

void QuillonBraeLabsEditor::updateSliderMode (int mode, int sensitivity, int incrementMode)
{
    const double k = 1.0 - sensitivity / 200.0;
    for (auto* slider : sliders)
    {
        slider->setVelocityBasedMode (mode == 0 && incrementMode != 1);
        slider->setMouseDragSensitivity ((int) (800.0 * k) + 150);
        slider->setVelocityModeParameters ((1.0 - k) * 1.5 + 0.6, 1, 0.02, false,
                                           (juce::ModifierKeys::Flags) (juce::ModifierKeys::ctrlModifier
                                                                        | juce::ModifierKeys::altModifier));
        slider->swapSnapMode = incrementMode == 1;
    }
}

void QuillonBraeLabsEditor::disableSliderTextEditing()
{
    for (auto* slider : sliders)
        slider->setTextBoxStyle (slider->getTextBoxPosition(), true, slider->getTextBoxWidth(),
                                 slider->getTextBoxHeight());
}

//==============================================================================
void QuillonBraeLabsEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void QuillonBraeLabsEditor::resized()
{
    const int y = scaled (3), h = scaled (22), h2 = scaled (11), w = scaled (24), wAB = scaled (36);
    const int gap = scaled (1), m = scaled (14);

    curtain.setBounds (getLocalBounds());

    settingsButton.setBounds (getWidth() - y - w - gap, y, w, h);
    helpButton.setBounds (settingsButton.getX() - w - gap, y, w, h);
    undoButton.setBounds (y, y, w, h);
    redoButton.setBounds (undoButton.getRight() + gap, y, w, h);

    const int available = helpButton.getRight() + gap - 5 * m - w - 2 * wAB - redoButton.getRight();
    if (presetBox.scale != scale)
        presetBox.setScale (scale);
    presetBox.setBounds (redoButton.getRight() + m, y, juce::jmin (scaled (214), available), h);

    prevPresetButton.setBounds (presetBox.getRight() + gap, y, w, h2);
    nextPresetButton.setBounds (prevPresetButton.getX(), prevPresetButton.getBottom(), w, h2);
    stateAButton.setBounds (prevPresetButton.getRight() + m, y, wAB, h);
    stateBButton.setBounds (stateAButton.getBounds());
    copyAToBButton.setBounds (stateAButton.getRight() + gap, y, wAB, h);
    copyBToAButton.setBounds (copyAToBButton.getBounds());

    if (helpOverlay != nullptr)
    {
        helpOverlay->setBounds (getLocalBounds());
        helpOverlay->repaint();
    }
    if (banner != nullptr)
        banner->setBounds (0, 0, getWidth(), banner->heightFor (getWidth(), toolbarHeight));
}

//==============================================================================
int QuillonBraeLabsEditor::getControlParameterIndex (juce::Component& c)
{
    if (auto* bound = dynamic_cast<ParamManagerComponent*> (&c))
        return bound->paramIndex;
    return componentParams.getParameter (&c);
}

juce::Component* QuillonBraeLabsEditor::getParameterIndexControl (int index)
{
    for (auto* slider : sliders)
        if (slider->paramIndex == index)
            return slider;
    return componentParams.getComponent (index);
}

void QuillonBraeLabsEditor::switchToInstance (QuillonBraeLabsAudioProcessor*)
{
    uberParamManager = &qbrProcessor->getUberParamManager();
    uberParamManager->getParamManager().forceChanged (Parameter::changedForEditor | Parameter::rangeChanged | Parameter::visualRangeChanged);
    qbrProcessor->setInstanceSwitched (true);
    onInstanceSwitch();
}

//==============================================================================
void QuillonBraeLabsEditor::createHelpContent (DynamicHelpOverlay* overlay)
{
    // A union with an empty rectangle is the other rectangle.
    auto join = [] (std::initializer_list<juce::Component*> parts)
    {
        juce::Rectangle<int> area;
        for (auto* c : parts)
            area = area.isEmpty() ? c->getBounds() : c->getBounds().isEmpty() ? area : area.getUnion (c->getBounds());
        return area;
    };

    overlay->clearHelpAreas();
    overlay->addHelpArea (join ({ &undoButton, &redoButton }), "undoRedo", 0, -1);
    overlay->addHelpArea (join ({ &prevPresetButton, &nextPresetButton, &presetBox }), "presetManagement", 0, -1);
    overlay->addHelpArea (join ({ &stateAButton, &copyAToBButton }), "abStates", 0, -1);
    overlay->addHelpArea (settingsButton.getBounds(), "settings", 0, -1);
    overlay->addHelpArea (helpButton.getBounds(), "help", 0, -1);
}
