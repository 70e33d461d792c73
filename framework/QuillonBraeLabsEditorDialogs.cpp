// QuillonBraeLabsEditor: the one open dialog, the banner, the help overlay,
// and the action strings the overlays send.

#include "QuillonBraeLabsEditor.h"

#include "AddUserPresetOverlay.h"
#include "ConfigFileLock.h"
#include "DeleteUserPresetOverlay.h"
#include "DynamicHelpOverlay.h"
#include "EditorServices.h"
#include "InfoBanner.h"
#include "LoadProblems.h"
#include "OutsideText.h"
#include "OverwriteUserPresetOverlay.h"
#include "ProductLinks.h"
#include "SettingsOverlay.h"

//==============================================================================
void QuillonBraeLabsEditor::createDialog (WindowOverlay* overlay, bool resizable, juce::String windowState, bool modal)
{
    if (currentDialog != nullptr)
    {
        delete currentDialog;
        currentDialog = nullptr;
    }

    currentDialogOverlay = overlay;
    const auto title = overlay->title;
    currentDialog = new QBRDialog (title, *overlay, scale * dialogScaleFactor, resizable, windowState, modal, this);

    if (windowState.isEmpty())
        currentDialog->centreAroundComponent (this, currentDialog->getWidth(), currentDialog->getHeight());

    overlay->addChangeListener (this);
    overlay->addActionListener (this);
    currentDialog->addListener (this);
}

void QuillonBraeLabsEditor::qbrDialogClosed (QBRDialog* dialog)
{
    if (dialog == currentDialog)
    {
        currentDialog = nullptr;
        currentDialogOverlay = nullptr;
    }
    delete dialog;
}

void QuillonBraeLabsEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == nullptr)
        return;

    if (banner != nullptr && source == banner)
    {
        removeBanner();
        return;
    }

    if (helpOverlay != nullptr && source == helpOverlay)
    {
        removeAndDeleteHelpOverlay();
        return;
    }

    // Only the open dialog's own request closes it: a banner timing out while
    // the user types a preset name must leave the dialog alone.
    if (currentDialog != nullptr && source == static_cast<juce::ChangeBroadcaster*> (currentDialogOverlay))
    {
        auto* dialog = currentDialog;
        currentDialog = nullptr;
        currentDialogOverlay = nullptr;
        delete dialog;
    }
}

//==============================================================================
namespace
{
/** The folder of a configuration file, as the user finds it: its path comes
    from the environment (XDG_CONFIG_HOME, HOME), outside text, checked as
    such before a String walks it. */
juce::String folderOf (const juce::File& file)
{
    const auto& path = file.getFullPathName();
    const auto shown = OutsideText::check (path).value_or (OutsideText::forDisplay (path));
    return shown.upToLastOccurrenceOf ("/", false, false);
}

/** For a file left in the way: where it is, and what the user can do. */
juce::String wayOn (const juce::File& file)
{
    return " Moving it out of " + folderOf (file) + " (or deleting it) lets the plug-in start a new one.";
}
} // namespace

//==============================================================================
void QuillonBraeLabsEditor::showBanner (juce::Colour colour, const juce::String& text, const juce::String& action,
                                        bool closeable, int timeoutMs)
{
    const Notice notice{colour, text, action, closeable, timeoutMs};

    // A trouble report stays until it is closed; the newest notice follows it.
    if (isTroubleShown())
    {
        waitingNotice = notice;
        return;
    }

    placeBanner (notice);
}

void QuillonBraeLabsEditor::showTrouble (const juce::String& text)
{
    if (isTroubleShown())
    {
        if (text != banner->text && !waitingTrouble.contains (text))
            waitingTrouble.add (text);
        return;
    }

    // A notice it covers comes back once it is closed, unless a newer one waits.
    if (banner != nullptr && !waitingNotice.has_value())
        waitingNotice = shownNotice;

    placeBanner ({storeTroubleColour(), text, {}, true, 0});
    bannerIsTrouble = true;
}

void QuillonBraeLabsEditor::placeBanner (const Notice& notice)
{
    auto* next = new InfoBanner (notice.colour, notice.text, notice.action, notice.closeable, notice.timeoutMs);

    removeBanner();

    banner = next;
    shownNotice = notice;
    banner->addChangeListener (this);
    banner->addActionListener (this);
    banner->setScale (scale);
    banner->setBounds (0, 0, getWidth(), banner->heightFor (getWidth(), toolbarHeight));
    banner->resized();
    addAndMakeVisible (banner);
    banner->toFront (false);
}

juce::String QuillonBraeLabsEditor::describeFailedWrite (const WriteReport::Failure& failure)
{
    // What the file holds now, and why it may not last.
    if (failure.outcome.notOnDisk)
    {
        juce::String done;

        switch (failure.action)
        {
            case WriteReport::Action::setting:         done = "Setting saved in "; break;
            case WriteReport::Action::presetCreate:    done = "Preset created in "; break;
            case WriteReport::Action::presetOverwrite: done = "Preset saved in "; break;
            case WriteReport::Action::defaultSave:     done = "Default state saved in "; break;
            case WriteReport::Action::presetDelete:    done = "Preset deleted from "; break;
            case WriteReport::Action::defaultRevert:   done = "Default state reverted in "; break;
        }

        return done + failure.outcome.file.getFileName() + ", but " + ConfigFileWriter::describe (failure.outcome)
               + ": a power cut may undo it.";
    }

    juce::String what;

    switch (failure.action)
    {
        case WriteReport::Action::setting:         what = "Setting not saved"; break;
        case WriteReport::Action::presetCreate:    what = "Preset not created"; break;
        case WriteReport::Action::presetOverwrite: what = "Preset not saved"; break;
        case WriteReport::Action::defaultSave:     what = "Default state not saved"; break;
        case WriteReport::Action::presetDelete:    what = "Preset not deleted"; break;
        case WriteReport::Action::defaultRevert:   what = "Default state not reverted"; break;
    }

    const auto told = what + ": " + ConfigFileWriter::describe (failure.outcome) + ".";
    return failure.isRefusalOfUnreadableFile() ? told + wayOn (failure.outcome.file) : told;
}

juce::String QuillonBraeLabsEditor::describeUnreadableFile (const LoadProblems::Problem& problem)
{
    // The disk's trouble, not the file's: nothing to move out of the way.
    if (problem.readFailed)
        return problem.reason + ": it will be read again.";

    if (problem.wasSetAside())
        return problem.file.getFileName() + " could not be read (" + problem.contentFault + "). It was kept as "
               + problem.keptAs.getFileName() + " in " + folderOf (problem.keptAs) + ", and a new one was started.";

    return problem.reason + ": it is kept as it is, but not used." + wayOn (problem.file);
}

juce::String QuillonBraeLabsEditor::describeUnlockedWrites (const juce::File& file)
{
    return file.getFileName() + " can't be locked on its disk: two instances saving at once may lose a change.";
}

void QuillonBraeLabsEditor::reportStoreTrouble()
{
    WriteReport* reports[] = {&uberParamManager->getWriteReport(), &qbrProcessor->getGlobalParams().getWriteReport()};
    const auto markTold = [&reports] (const std::function<bool (const WriteReport::Failure&)>& told)
    {
        for (auto* report : reports)
            report->markTold (told);
    };

    if (isTroubleShown())
    {
        // The same trouble again says nothing the shown report does not.
        if (shownFailure.has_value())
            markTold ([shown = *shownFailure] (const WriteReport::Failure& f) { return f.isSameAs (shown); });
        return;
    }

    shownFailure.reset();

    // Nothing is taken, nor marked told, by an editor the user does not see:
    // a host builds editors it never shows. The X server is asked only when
    // there is something to tell.
    const bool anythingToTell = !waitingTrouble.isEmpty() || LoadProblems::hasUntold()
                                || ConfigFileLock::hasUnlockedNotice() || reports[0]->oldestUntold().sequence != 0
                                || reports[1]->oldestUntold().sequence != 0
                                || (banner == nullptr && waitingNotice.has_value());

    if (!anythingToTell || !isSeenByUser())
        return;

    // Writes refused before this editor was first seen (the processor's and
    // the editor's own construction) because their file cannot be read: the
    // file's own notice speaks for them, shown now or told before.
    if (!storeTroubleWatched)
    {
        markTold ([] (const WriteReport::Failure& f)
                  { return f.isRefusalOfUnreadableFile() && LoadProblems::isUnreadable (f.outcome.file); });
        storeTroubleWatched = true;
    }

    if (!waitingTrouble.isEmpty())
    {
        const auto text = waitingTrouble[0];
        waitingTrouble.remove (0);
        showTrouble (text);
        return;
    }

    // What the last reader of a file found, as it found it: nothing here
    // looks at the disk, on any tick.
    if (const auto unreadable = LoadProblems::takeUntold())
    {
        markTold ([file = unreadable->file] (const WriteReport::Failure& f)
                  { return f.isRefusalOfUnreadableFile() && f.outcome.file == file; });
        showTrouble (describeUnreadableFile (*unreadable));
        return;
    }

    // Written without a lock, as the file system keeps none: told once, not
    // with every write that follows.
    if (const auto unlocked = ConfigFileLock::takeUnlockedNotice())
    {
        showTrouble (describeUnlockedWrites (*unlocked));
        return;
    }

    // The oldest failure of the instance first: each is told in its turn.
    const auto product = reports[0]->oldestUntold();
    const auto shared = reports[1]->oldestUntold();
    const bool productFirst = product.sequence != 0 && (shared.sequence == 0 || product.sequence < shared.sequence);
    const auto& oldest = productFirst ? product : shared;

    if (oldest.sequence != 0)
    {
        markTold ([sequence = oldest.sequence] (const WriteReport::Failure& f) { return f.sequence == sequence; });
        showTrouble (describeFailedWrite (oldest));
        shownFailure = oldest;
        return;
    }

    if (banner == nullptr && waitingNotice.has_value())
    {
        const auto notice = *waitingNotice;
        waitingNotice.reset();
        placeBanner (notice);
    }
}

void QuillonBraeLabsEditor::removeBanner()
{
    if (banner == nullptr)
        return;

    removeChildComponent (banner);
    banner->setLookAndFeel (nullptr);
    delete banner;
    banner = nullptr;
    bannerIsTrouble = false;
}

void QuillonBraeLabsEditor::addDynamicHelpOverlay (DynamicHelpOverlay* overlay)
{
    removeAndDeleteHelpOverlay();

    helpOverlay = overlay;
    helpOverlay->addChangeListener (this);
    helpOverlay->addActionListener (this);
    helpOverlay->setScale (scale);
    // The tip is a desktop window of its own, which the host does not scale.
    helpOverlay->tipScaleFactor = dialogScaleFactor;
    helpOverlay->tip.scale = dialogScaleFactor * helpOverlay->getScale();
    helpOverlay->applyTipFont();
    helpOverlay->setBounds (getLocalBounds());
    addAndMakeVisible (helpOverlay);
    helpOverlay->toFront (false);
    tooltipWindow.setEnabled (false);
}

void QuillonBraeLabsEditor::removeAndDeleteHelpOverlay()
{
    if (helpOverlay == nullptr)
        return;

    removeChildComponent (helpOverlay);
    delete helpOverlay;
    helpOverlay = nullptr;
    tooltipWindow.setEnabled (true);
}

//==============================================================================
void QuillonBraeLabsEditor::writePresetLater (UberParamManager::PresetWrite write)
{
    // A revert or a deletion moved the live state at the click: the host
    // hears of the values and the program now, as the musician sees them.
    if (write.movedLiveStateAtTheClick())
    {
        qbrProcessor->notifyHost();
        qbrProcessor->updateHostDisplay();
    }

    if (!write.hasFileWork())
    {
        uberParamManager->finishPresetWrite (write);
        return;
    }

    // Shared by the file's work and the finish; what it holds (the name on
    // its way) goes with the queue's job, also when the instance is gone first.
    auto shared = std::make_shared<UberParamManager::PresetWrite> (std::move (write));
    auto* front = uberParamManager;
    qbrProcessor->writeLater ([shared] { shared->performFileWork(); },
                              [front, shared]
                              {
                                  front->finishPresetWrite (*shared);
                                  int notices = QuillonBraeLabsAudioProcessor::noticeNone;

                                  if (shared->changedValues())
                                      notices |= QuillonBraeLabsAudioProcessor::noticeValues;

                                  if (shared->changedPresetList())
                                      notices |= QuillonBraeLabsAudioProcessor::noticeDisplay;

                                  return notices;
                              });
}

void QuillonBraeLabsEditor::actionListenerCallback (const juce::String& action)
{
    auto& globals = qbrProcessor->getGlobalParams();
    auto storeGlobal = [&globals] (int index, double value)
    {
        auto* p = globals[index];
        p->setNormalizedValue (p->logicalToNormalized (value), true, 0xffff);
        globals.saveConfigLater (index);
    };
    auto* settings = dynamic_cast<SettingsOverlay*> (currentDialogOverlay);

    // Every preset write is prepared here, at the click: what is stored is
    // what the musician saw, and a change after it stays an edit. The file
    // is written on the file write queue, and the preset shows as stored once
    // it is on the disk; the editor goes on meanwhile (writePresetLater).
    if (action == "addUserPresetOverlay_add")
    {
        // A create dialog's own subclass (overwrite) is not a create dialog here.
        auto* add = dynamic_cast<AddUserPresetOverlay*> (currentDialogOverlay);
        if (add == nullptr || dynamic_cast<OverwriteUserPresetOverlay*> (add) != nullptr)
            return;

        // The slot is chosen as the preset is written: another instance may
        // have taken the one that was free when the dialog opened. A name
        // already on its way (the same save asked for twice) is refused and
        // told; a preset that was not stored changes nothing, and the tick
        // tells why.
        writePresetLater (uberParamManager->prepareNewUserPreset (add->submittedName));
    }
    else if (action == "overwriteUserPresetOverlay_add")
    {
        auto* overwrite = dynamic_cast<OverwriteUserPresetOverlay*> (currentDialogOverlay);
        if (overwrite == nullptr || overwrite->presetIndex < 0)
            return;

        // Only the user preset the dialog was opened for, while it is still
        // current at the click: a host program change while the dialog was
        // open must not rename or overwrite another preset (told), and a
        // factory preset has no user entry. One that comes after the click
        // leaves the preset stored as asked, in its slot. Renamed only once
        // stored under the new name: a failed save keeps the name the file holds.
        writePresetLater (uberParamManager->prepareCurrentUserPreset (&overwrite->submittedName, overwrite->presetIndex));
    }
    else if (action == "deleteUserPresetOverlay_delete")
    {
        auto* question = dynamic_cast<DeleteUserPresetOverlay*> (currentDialogOverlay);
        if (question == nullptr)
            return;

        // The preset the question named, which need not be current any more
        // (the host may have changed the program while it was open).
        writePresetLater (uberParamManager->prepareUserPresetDeletion (question->presetIndex, &question->presetName));
    }
    else if (action == "overwriteDefaultPresetOverlay_overwrite")
    {
        writePresetLater (uberParamManager->prepareDefaultPreset());
    }
    else if (action == "revertDefaultPresetOverlay_revert")
    {
        writePresetLater (uberParamManager->prepareDefaultRevert());
    }
    else if (action == "updateNotificationBanner_download")
    {
        const juce::URL page (ProductLinks::productPage);
        if (page.isWellFormed())
            EditorServices::get().launcher->openUrl (page);
    }
    else if (action == "infoOverlay_checkForUpdate")
    {
        checkProductUpdateExists (true);
    }
    else if (settings == nullptr)
    {
        return;
    }
    else if (action == "changeSettings_scale")
    {
        setScale (settings->getSelectedScale());
    }
    else if (action == "changeSettings_framerate")
    {
        resetTimer ((unsigned) (int) settings->framerateSlider.getValue());
    }
    else if (action == "changeSettings_sliderMode")
    {
        storeGlobal (GlobalParamList::sliderMode, settings->getSelectedSliderMode());
    }
    else if (action == "changeSettings_sliderIncrementMode")
    {
        uberParamManager->setConfigValue ("sliderIncrement", "mode",
                                          settings->getSelectedSliderIncrementMode() == 0 ? "1" : "0");
        sliderSettingsChanged = true;
    }
    else if (action == "changeSettings_mouseSensitivity")
    {
        storeGlobal (GlobalParamList::mouseSensitivity, settings->getSelectedMouseSensitivity());
    }
    else if (action == "changeSettings_checkForUpdate")
    {
        const double on = settings->lookupsToggle.getToggleState() ? 1.0 : 0.0;
        storeGlobal (GlobalParamList::checkForUpdate, on);
        storeGlobal (GlobalParamList::showUpdateNotifications, on);
    }
    else if (action == "changeSettings_useHighestQualityRendering")
    {
        const bool on = settings->highestQualityToggle.getToggleState();
        qbrProcessor->setAlwaysHighestQuality (on);
        uberParamManager->setConfigValue ("rendering", "always_highest_quality", on ? "yes" : "no");
    }
}
