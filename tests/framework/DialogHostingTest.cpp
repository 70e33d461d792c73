/*
 * Drives the plugin editor's dialogs, banner and help cover from the outside and checks what is
 * left in presets, settings and the settings file. A test opens a dialog by passing a menu id to
 * contextMenuClicked, reaches its controls through currentDialogOverlay, then either clicks a
 * button or hands the editor the action string itself. Clicks and closing run through the message
 * queue and preset writes finish later still, so the order is: click, pump until currentDialog is
 * null, wait for writesDone, and only then look at presets or the file. Several tests change the
 * processor between opening and confirming, to pin down that a dialog acts on the state it finds
 * at confirmation.
 */
#include "EditorRig.h"

#include "AddUserPresetOverlay.h"
#include "CannotCreatePresetOverlay.h"
#include "DeleteUserPresetOverlay.h"
#include "DynamicHelpOverlay.h"
#include "EditInstanceNameOverlay.h"
#include "InfoBanner.h"
#include "OverwriteDefaultPresetOverlay.h"
#include "OverwriteUserPresetOverlay.h"
#include "RevertDefaultPresetOverlay.h"
#include "SettingsOverlay.h"
#include "SharePresetOverlay.h"
#include "support/Await.h"
#include "support/AwaitWrites.h"

using namespace EditorRig;

namespace
{
// Walks the slots after the factory presets and skips empty ones, so the names come in slot order,
// not sorted. Expected strings such as "Asked, Other" depend on that order.
juce::StringArray userPresetNames (UberParamManager& front)
{
    auto& pm = front.getParamManager();
    juce::StringArray names;
    for (int i = pm.num_factory_presets; i < pm.getNumPresets(); ++i)
        if (!pm.isEmptyUserPreset (i))
            names.add (front.getPresetName (i));
    return names;
}

/** Saves two user presets into the first two user slots and makes the first
    current; returns its index (the second is the next one). */
int twoUserPresets (UberParamManager& front, const juce::String& first, const juce::String& second)
{
    // The user slots begin right after the factory presets, so the number of factory presets is
    // also the index of the first user slot.
    const int slot = front.getParamManager().num_factory_presets;
    EXPECT_TRUE (front.saveCurrentFactoryPresetAsUserFromUI (slot, first));
    EXPECT_TRUE (front.saveCurrentFactoryPresetAsUserFromUI (slot + 1, second));
    // Selected last, so the first preset is the current one when a test opens a dialog about "the"
    // preset.
    front.selectPresetFromUI (slot);
    return slot;
}

/** Lets the messages posted so far arrive. */
void settle()
{
    EXPECT_TRUE (Await::postedMessages());
}
} // namespace

// The dialogs are opened one after another without closing any, so from the second row on each
// menu command also has to replace the dialog before it.
TEST_F (EditorTest, MenuCommandsOpenTheirDialogs)
{
    auto editor = makeEditor();
    struct Case
    {
        int id;
        const char* title;
        // Tells the overlay's class by a cast that gives null for any other class; the title alone
        // would not show that the right view is inside.
        std::function<bool (WindowOverlay*)> isType;
    };
    const Case cases[] = {
        {2, "CREATE USER PRESET", [] (WindowOverlay* o) { return dynamic_cast<AddUserPresetOverlay*> (o) != nullptr; }},
        {3, "OVERWRITE USER PRESET",
         [] (WindowOverlay* o) { return dynamic_cast<OverwriteUserPresetOverlay*> (o) != nullptr; }},
        {4, "DELETE USER PRESET", [] (WindowOverlay* o) { return dynamic_cast<DeleteUserPresetOverlay*> (o) != nullptr; }},
        {7, "SHARE PRESET", [] (WindowOverlay* o) { return dynamic_cast<SharePresetOverlay*> (o) != nullptr; }},
        {8, "OVERWRITE DEFAULT PRESET",
         [] (WindowOverlay* o) { return dynamic_cast<OverwriteDefaultPresetOverlay*> (o) != nullptr; }},
        {9, "REVERT DEFAULT PRESET",
         [] (WindowOverlay* o) { return dynamic_cast<RevertDefaultPresetOverlay*> (o) != nullptr; }},
        {99, "RENAME INSTANCE", [] (WindowOverlay* o) { return dynamic_cast<EditInstanceNameOverlay*> (o) != nullptr; }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        QuillonBraeLabsEditor::contextMenuClicked (c.id, editor.get());
        ASSERT_NE (editor->currentDialog, nullptr);
        EXPECT_TRUE (c.isType (editor->currentDialogOverlay));
        EXPECT_EQ (editor->currentDialog->getName(), c.title);
        EXPECT_EQ (editor->currentDialog->getContentComponent(), editor->currentDialogOverlay);
        // With false, JUCE counts the dialog as modal wherever it stands in the stack of modal
        // components, not only at the front.
        EXPECT_TRUE (editor->currentDialog->isCurrentlyModal (false));
    }

    // The share view gets the share code; the overwrite view the current name.
    QuillonBraeLabsEditor::contextMenuClicked (7, editor.get());
    // The cast needs no null check here, as the loop above has already shown which overlay ids 7
    // and 3 open.
    EXPECT_EQ (dynamic_cast<SharePresetOverlay*> (editor->currentDialogOverlay)->getPreset(), editor->getShareCode());
    QuillonBraeLabsEditor::contextMenuClicked (3, editor.get());
    EXPECT_EQ (dynamic_cast<OverwriteUserPresetOverlay*> (editor->currentDialogOverlay)->nameEditor.getText(),
               processor->getUberParamManager().getCurrentPresetName());

    // No free slot: the notice instead of the name dialog.
    ASSERT_TRUE (fillEveryUserSlot (processor->getUberParamManager(), "Slot "));
    // The same id 2 opened the create dialog in the table above; only the filled slots make the
    // difference.
    QuillonBraeLabsEditor::contextMenuClicked (2, editor.get());
    EXPECT_NE (dynamic_cast<CannotCreatePresetOverlay*> (editor->currentDialogOverlay), nullptr);
    EXPECT_EQ (editor->currentDialog->getName(), "ALL USER PRESET SLOTS IN USE");
}

// An action string does not say which dialog sent it, so the editor has to match it against the
// dialog open now. Here the revert dialog is open while create, overwrite, delete and scale
// actions arrive, and none may take effect.
TEST_F (EditorTest, ASecondDialogReplacesTheFirstWhichGetsNoFurtherActions)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();

    QuillonBraeLabsEditor::contextMenuClicked (2, editor.get());
    auto* add = dynamic_cast<AddUserPresetOverlay*> (editor->currentDialogOverlay);
    ASSERT_NE (add, nullptr);
    add->nameEditor.setText ("Late", true);
    // Both the text and the submitted name are filled in, so a create action that still got
    // through would have a name to save and would show up in the list checked at the end.
    add->submittedName = "Late";

    QuillonBraeLabsEditor::contextMenuClicked (9, editor.get());
    EXPECT_NE (dynamic_cast<RevertDefaultPresetOverlay*> (editor->currentDialogOverlay), nullptr);

    // The create action arrives while another type of dialog is open.
    editor->actionListenerCallback ("addUserPresetOverlay_add");
    // Waiting after each action lets a write it might have started finish, so that the check at
    // the end cannot pass merely by looking too early.
    ASSERT_TRUE (writesDone());
    editor->actionListenerCallback ("overwriteUserPresetOverlay_add");
    ASSERT_TRUE (writesDone());
    editor->actionListenerCallback ("deleteUserPresetOverlay_delete");
    ASSERT_TRUE (writesDone());
    editor->actionListenerCallback ("changeSettings_scale");
    editor->actionListenerCallback ("");
    editor->actionListenerCallback ("nonsense");
    EXPECT_TRUE (userPresetNames (front).isEmpty());
    // The scale action finds no settings dialog to read, so the scale keeps its starting value.
    EXPECT_FLOAT_EQ (editor->scale, 1.0f);
}

TEST_F (EditorTest, ConfirmingTheCreateDialogSendsItsActionThenClosesIt)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();

    QuillonBraeLabsEditor::contextMenuClicked (2, editor.get());
    auto* add = dynamic_cast<AddUserPresetOverlay*> (editor->currentDialogOverlay);
    ASSERT_NE (add, nullptr);
    // The spaces at both ends must be gone in the saved name: "  Bright Edge  " is expected back
    // as "Bright Edge".
    add->nameEditor.setText ("  Bright Edge  ", true);
    // The button becomes usable only after the text change has been handled. The wait is needed
    // because JUCE posts a triggered click and ignores it if the button is disabled when it
    // arrives.
    ASSERT_TRUE (pumpUntil ([&] { return add->confirmButton.isEnabled(); }));
    add->confirmButton.triggerClick();

    ASSERT_TRUE (pumpUntil ([&] { return editor->currentDialog == nullptr; }));
    // The dialog may be gone before the preset is stored, so the closed dialog alone is no sign
    // that the list can be read.
    ASSERT_TRUE (writesDone());
    EXPECT_EQ (editor->currentDialogOverlay, nullptr);
    EXPECT_EQ (userPresetNames (front), juce::StringArray ("Bright Edge"));

    // The tick lists it after a separator.
    editor->timerCallback();
    // The tick is called by hand instead of waiting for the timer. The new preset is the only user
    // preset, so it has to be the last item in the box.
    auto& box = editor->presetBox;
    EXPECT_EQ (box.getItemText (box.getNumItems() - 1), "Bright Edge");
}

TEST_F (EditorTest, CancelAndOkOnlyClose)
{
    auto editor = makeEditor();
    QuillonBraeLabsEditor::contextMenuClicked (8, editor.get());
    dynamic_cast<OverwriteDefaultPresetOverlay*> (editor->currentDialogOverlay)->cancelButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return editor->currentDialog == nullptr; }));
    ASSERT_TRUE (writesDone());
    // Confirming this same dialog turns this flag true in the test of the default state dialogs,
    // so false here shows that cancelling saved nothing.
    EXPECT_FALSE (processor->getUberParamManager().getParamManager().presets[0].saved);

    ASSERT_TRUE (fillEveryUserSlot (processor->getUberParamManager(), "Slot "));
    QuillonBraeLabsEditor::contextMenuClicked (2, editor.get());
    dynamic_cast<CannotCreatePresetOverlay*> (editor->currentDialogOverlay)->okButton.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return editor->currentDialog == nullptr; }));
}

TEST_F (EditorTest, CreateActionWithNoFreeSlotLeftSavesNothingAndTellsWhy)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();
    QuillonBraeLabsEditor::contextMenuClicked (2, editor.get());
    auto* add = dynamic_cast<AddUserPresetOverlay*> (editor->currentDialogOverlay);
    ASSERT_NE (add, nullptr);

    // Another instance took the last slot meanwhile.
    ASSERT_TRUE (fillEveryUserSlot (front, "Slot "));
    const auto before = userPresetNames (front);
    add->submittedName = "Too Late";
    editor->actionListenerCallback ("addUserPresetOverlay_add");
    ASSERT_TRUE (writesDone());
    EXPECT_EQ (userPresetNames (front), before);
    // With no dialog to show the problem in, the reason travels through the write report; the
    // editor turns its last failure into the sentence for the user.
    EXPECT_EQ (QuillonBraeLabsEditor::describeFailedWrite (front.getWriteReport().lastFailure()),
               juce::String ("Preset not created: no free slot is left."))
        << "told, as every preset that was not stored";
}

TEST_F (EditorTest, OverwriteWithTheUnchangedNameSavesWithoutARenameStep)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();
    auto& pm = front.getParamManager();
    ASSERT_TRUE (front.saveCurrentFactoryPresetAsUserFromUI (pm.num_factory_presets, "Mine"));
    front.selectPresetFromUI (pm.num_factory_presets);
    // Gives the preset an unsaved change, so that overwriting it has something to store.
    processor->setParameterNotifyingHost (BDP.depth, 0.8f);
    // Counted after the preset was selected and edited, so steps that those add are in the
    // baseline and only what the dialog adds shows as a difference.
    const int steps = front.undo_info.getUndoItemsCount();

    QuillonBraeLabsEditor::contextMenuClicked (3, editor.get());
    auto* overwrite = dynamic_cast<OverwriteUserPresetOverlay*> (editor->currentDialogOverlay);
    ASSERT_NE (overwrite, nullptr);
    // No pumping is needed here: the name field is filled with the current name on opening, and
    // that name is accepted as it is.
    EXPECT_TRUE (overwrite->confirmButton.isEnabled());
    overwrite->confirmButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return editor->currentDialog == nullptr; }));
    ASSERT_TRUE (writesDone());
    EXPECT_EQ (front.undo_info.getUndoItemsCount(), steps);
    EXPECT_EQ (front.getCurrentPresetName(), "Mine");

    // A new name renames (one undo step) and saves.
    QuillonBraeLabsEditor::contextMenuClicked (3, editor.get());
    // The first overlay went away with its dialog, so the pointer has to be fetched again from the
    // one just opened.
    overwrite = dynamic_cast<OverwriteUserPresetOverlay*> (editor->currentDialogOverlay);
    overwrite->nameEditor.setText ("Mine Too", true);
    overwrite->confirmButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return editor->currentDialog == nullptr; }));
    ASSERT_TRUE (writesDone());
    EXPECT_EQ (front.getCurrentPresetName(), "Mine Too");
    EXPECT_EQ (front.undo_info.getUndoItemsCount(), steps + 1);
    // A single name shows that the slot was renamed in place and no second preset was added beside
    // "Mine".
    EXPECT_EQ (userPresetNames (front), juce::StringArray ("Mine Too"));
}

TEST_F (EditorTest, OverwriteOnAFactoryPresetSavesNothingAndKeepsTheEdit)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();
    auto& pm = front.getParamManager();
    auto& depth = *pm[BDP.depth];
    // The preset is looked up by name, so the test does not depend on its place in the factory
    // list. The index stays -1 if there is none, which the assertion below catches before it is
    // used.
    int drums = -1;
    for (int i = 0; i < pm.num_factory_presets; ++i)
        if (front.getPresetName (i) == "Drums")
            drums = i;
    ASSERT_GE (drums, 0);

    front.selectPresetFromUI (drums);
    ASSERT_EQ (depth.getLogicalValue(), 8.0);
    processor->setParameterNotifyingHost (BDP.depth, (float) depth.logicalToNormalized (13.0));
    // The value is read back because 13.0 passes through a normalised float and may return
    // slightly off. The later checks can then compare exactly with what the parameter really
    // holds.
    const double edited = depth.getLogicalValue();
    ASSERT_NEAR (edited, 13.0, 1e-4);

    const auto conf = home.file ("Solvrin.conf");
    ASSERT_TRUE (writesDone()) << "the writes of the preset chosen and the edit";
    // The file need not exist yet. The marker stands for "no file", so a file created by the
    // refused overwrite would count as a change too.
    const auto fileBefore = conf.existsAsFile() ? conf.loadFileAsString() : juce::String ("<none>");

    QuillonBraeLabsEditor::contextMenuClicked (3, editor.get());
    auto* overwrite = dynamic_cast<OverwriteUserPresetOverlay*> (editor->currentDialogOverlay);
    ASSERT_NE (overwrite, nullptr);
    overwrite->nameEditor.setText ("Mine Now", true);
    // The button does become usable on a factory preset, so the refusal has to come from handling
    // the action, not from a disabled button.
    ASSERT_TRUE (pumpUntil ([&] { return overwrite->confirmButton.isEnabled(); }));
    overwrite->confirmButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return editor->currentDialog == nullptr; }));
    ASSERT_TRUE (writesDone());

    // Nothing reached the file, and nothing shows as saved: the preset keeps
    // its name, the edit stays live and "Reset" stays available for it.
    EXPECT_EQ (conf.existsAsFile() ? conf.loadFileAsString() : juce::String ("<none>"), fileBefore);
    EXPECT_EQ (front.getCurrentPresetName(), "Drums");
    EXPECT_EQ (depth.getLogicalValue(), edited);
    EXPECT_TRUE (front.isChangedByUserCached());
    EXPECT_TRUE (userPresetNames (front).isEmpty());
    editor->timerCallback();
    EXPECT_EQ (editor->presetBox.getText(), "Drums");
    EXPECT_TRUE (editor->presetBox.resetEnabled);

    // The next session sees the same: "Drums", edited to 13.
    editor.reset();
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    SolvrinProcessor next;
    next.setStateInformation (state.getData(), (int) state.getSize());
    auto& nextFront = next.getUberParamManager();
    EXPECT_EQ (nextFront.getCurrentPresetName(), "Drums");
    EXPECT_EQ (nextFront.getParamManager()[BDP.depth]->getLogicalValue(), edited);
    EXPECT_TRUE (userPresetNames (nextFront).isEmpty());
}

TEST_F (EditorTest, OverwriteLeavesAnotherPresetTheHostSelectedMeanwhileAlone)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();
    const int asked = twoUserPresets (front, "Asked", "Other"), other = asked + 1;

    QuillonBraeLabsEditor::contextMenuClicked (3, editor.get());
    auto* overwrite = dynamic_cast<OverwriteUserPresetOverlay*> (editor->currentDialogOverlay);
    ASSERT_NE (overwrite, nullptr);
    overwrite->nameEditor.setText ("Asked Again", true);
    ASSERT_TRUE (pumpUntil ([&] { return overwrite->confirmButton.isEnabled(); }));
    // The host moves to "Other" while the dialog still holds a new name meant for "Asked".
    // Applying that name to whatever is current would rename the wrong preset.
    processor->setCurrentProgram (other);
    ASSERT_TRUE (writesDone()) << "the writes of the host's program change";
    // Read only after the program change has been written; otherwise that write could land later
    // and look like one made by the dialog.
    const auto fileBefore = home.file ("Solvrin.conf").loadFileAsString();
    overwrite->confirmButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return editor->currentDialog == nullptr; }));
    ASSERT_TRUE (writesDone());

    // Neither preset takes the name "Asked Again": the whole overwrite is dropped, not redirected
    // to the preset it was opened for.
    EXPECT_EQ (userPresetNames (front).joinIntoString (", "), "Asked, Other");
    EXPECT_EQ (home.file ("Solvrin.conf").loadFileAsString(), fileBefore);
}

TEST_F (EditorTest, DeleteAndDefaultStateDialogsCarryOutTheirActions)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();
    auto& pm = front.getParamManager();
    ASSERT_TRUE (front.saveCurrentFactoryPresetAsUserFromUI (pm.num_factory_presets, "Doomed"));
    front.selectPresetFromUI (pm.num_factory_presets);

    QuillonBraeLabsEditor::contextMenuClicked (4, editor.get());
    auto* del = dynamic_cast<DeleteUserPresetOverlay*> (editor->currentDialogOverlay);
    ASSERT_NE (del, nullptr);
    // The overlay keeps the index and name of the preset it asks about, which lets the delete
    // action check them against the slot later.
    EXPECT_EQ (del->presetIndex, pm.num_factory_presets);
    EXPECT_EQ (del->presetName, "Doomed");
    del->confirmButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return editor->currentDialog == nullptr; }));
    ASSERT_TRUE (writesDone());
    EXPECT_TRUE (userPresetNames (front).isEmpty());

    QuillonBraeLabsEditor::contextMenuClicked (8, editor.get());
    dynamic_cast<OverwriteDefaultPresetOverlay*> (editor->currentDialogOverlay)->confirmButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return editor->currentDialog == nullptr; }));
    ASSERT_TRUE (writesDone());
    EXPECT_TRUE (pm.presets[0].saved);

    // The revert action needs no dialog of its own.
    editor->actionListenerCallback ("revertDefaultPresetOverlay_revert");
    ASSERT_TRUE (writesDone());
    EXPECT_FALSE (pm.presets[0].saved);
}

namespace
{
/** What the host does while the delete question is open, and what is left after "Yes, Delete". */
struct DeleteRace
{
    const char* what;
    // Runs between opening the question and confirming it. "asked" is the slot of the preset in
    // the question, "other" the next slot, which holds "Keeper".
    std::function<void (QuillonBraeLabsAudioProcessor&, int asked, int other)> meanwhile;
    const char* left;     // the saved user presets afterwards, joined by ", "
    bool askedIsDeleted;  // the file entry of the preset the question named
};

// GoogleTest finds this function by the argument's type and uses it to describe a parameter;
// without it, the struct would be printed as raw bytes.
void PrintTo (const DeleteRace& race, std::ostream* os)
{
    *os << race.what;
}

// Adds the parameter to the shared editor fixture, so the plain EditorTest tests stay free of it.
class DeleteQuestion : public EditorTest, public ::testing::WithParamInterface<DeleteRace>
{
};

// Selecting another preset does not stop the deletion, because the question named a slot and that
// slot is unchanged. Renaming does: the slot no longer holds "Doomed", so both presets stay.
const DeleteRace deleteRaces[] = {
    {"nothing", [] (auto&, int, int) {}, "Keeper", true},
    {"host selects the other user preset", [] (auto& p, int, int other) { p.setCurrentProgram (other); }, "Keeper",
     true},
    {"host selects a factory preset", [] (auto& p, int, int) { p.setCurrentProgram (2); }, "Keeper", true},
    {"host renames the preset", [] (auto& p, int asked, int) { p.changeProgramName (asked, "Renamed"); },
     "Renamed, Keeper", false},
};
} // namespace

TEST_P (DeleteQuestion, DeletesThePresetItNamedOnlyWhileItIsStillThatUserPreset)
{
    const auto& race = GetParam();
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();
    auto& pm = front.getParamManager();
    const int asked = twoUserPresets (front, "Doomed", "Keeper"), other = asked + 1;

    QuillonBraeLabsEditor::contextMenuClicked (4, editor.get());
    auto* del = dynamic_cast<DeleteUserPresetOverlay*> (editor->currentDialogOverlay);
    ASSERT_NE (del, nullptr);
    // The host's action and the reading of the current preset belong together, before the click,
    // as the deletion itself may change which preset is current.
    const int current = [&] { race.meanwhile (*processor, asked, other); return pm.current_preset; }();
    del->confirmButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return editor->currentDialog == nullptr; }));
    ASSERT_TRUE (writesDone());

    EXPECT_EQ (userPresetNames (front).joinIntoString (", "), race.left);
    // If the preset asked about was still the current one, deleting it has to move the selection,
    // so there is nothing to compare in that case.
    if (current != asked)
    {
        EXPECT_EQ (pm.current_preset, current) << "a preset that was not asked about stays current";
    }

    // A deleted preset keeps an entry in the file, marked as deleted, rather than vanishing from
    // it. The first user slot has the number 1000 there, so that is the only number expected, and
    // none at all after the rename.
    const auto conf = juce::parseXML (home.file ("Solvrin.conf"));
    ASSERT_NE (conf, nullptr);
    juce::StringArray deletedEntries;
    for (const auto* entry : conf->getChildByName ("presets")->getChildIterator())
        if (entry->getBoolAttribute ("_Deleted_"))
            deletedEntries.add (entry->getStringAttribute ("_No_"));
    EXPECT_EQ (deletedEntries.joinIntoString (","), race.askedIsDeleted ? "1000" : "");

    // Steps back through the history never reach the deleted slot.
    while (race.askedIsDeleted && front.canUndo())
    {
        // Asserted rather than expected: if a step failed while canUndo stayed true, the loop
        // would never end.
        ASSERT_TRUE (front.undo());
        EXPECT_NE (pm.current_preset, asked);
    }
}

INSTANTIATE_TEST_SUITE_P (HostActsMeanwhile, DeleteQuestion, ::testing::ValuesIn (deleteRaces),
                          [] (const ::testing::TestParamInfo<DeleteRace>& tested)
                          {
                              // GoogleTest allows only letters, digits and underscores in these
                              // names, so "host renames the preset" becomes
                              // "hostrenamesthepreset". The descriptions must still differ once
                              // the spaces are gone.
                              return juce::String (tested.param.what).retainCharacters (
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString();
                          });

TEST_F (EditorTest, OnlyTheDialogsOwnCloseRequestClosesIt)
{
    auto editor = makeEditor();
    QuillonBraeLabsEditor::contextMenuClicked (2, editor.get());
    auto* dialog = editor->currentDialog;
    ASSERT_NE (dialog, nullptr);

    // A banner that times out while the user types a name.
    editor->showBanner (juce::Colours::red, "latency", "", true, 0);
    // Called directly in place of waiting for the time to run out. The banner is removed through a
    // later message, hence the pumping, and that removal must not be taken for the dialog's.
    editor->banner->timerCallback();
    ASSERT_TRUE (pumpUntil ([&] { return editor->banner == nullptr; }));
    EXPECT_EQ (editor->currentDialog, dialog);

    // The window's close button.
    dialog->closeButtonPressed();
    EXPECT_EQ (editor->currentDialog, nullptr);
    EXPECT_EQ (editor->currentDialogOverlay, nullptr);
}

TEST_F (EditorTest, TheDialogFollowsTheEditorAndTakesItsScale)
{
    auto editor = makeEditor();
    editor->setTopLeftPosition (50, 60);
    // Gives the editor a window of its own, so that screen positions mean something and the dialog
    // has a window to follow.
    editor->addToDesktop (0);
    editor->setVisible (true);

    QuillonBraeLabsEditor::contextMenuClicked (2, editor.get());
    auto* dialog = editor->currentDialog;
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getBounds().getCentre(), editor->getScreenBounds().getCentre());

    // The window manager places the new windows on its own first; then the
    // dialog keeps its offset from the editor when the editor moves.
    ASSERT_TRUE (Await::placed (*editor));
    ASSERT_TRUE (Await::placed (*dialog));
    // Measured only once both windows have settled, since a later placement would change the
    // offset. The editor then goes from (50, 60) to (70, 40), so the dialog has to move 20 right
    // and 20 up as well.
    const auto offset = dialog->getPosition() - editor->getScreenPosition();
    editor->setTopLeftPosition (70, 40);
    EXPECT_TRUE (Await::equals ("the dialog's offset from the editor",
                                [&] { return dialog->getPosition() - editor->getScreenPosition(); }, offset));
    EXPECT_EQ (editor->getScreenPosition(), juce::Point<int> (70, 40));

    // A dialog that is already open has to take the new scale, both its window and the view
    // inside.
    editor->setScale (2.0f);
    EXPECT_FLOAT_EQ (dialog->getScale(), 2.0f);
    EXPECT_FLOAT_EQ (editor->currentDialogOverlay->getScale(), 2.0f);
    EXPECT_EQ (editor->currentDialogOverlay->getWidth(), 721);

    editor->setScaleFactor (1.5f);
    QuillonBraeLabsEditor::contextMenuClicked (9, editor.get());
    // The editor's own scale and the scale factor multiply: 2.0 times 1.5 gives 3.0 for a dialog
    // opened afterwards.
    EXPECT_FLOAT_EQ (editor->currentDialog->getScale(), 3.0f);
    editor->removeFromDesktop();
}

// Controls are set without notification, so changing them does nothing by itself. Each action
// string then makes the editor read the matching control from the open overlay, which shows that
// the string carries no value.
TEST_F (EditorTest, SettingsActionsReadTheOpenSettingsDialog)
{
    auto editor = makeEditor();
    auto& globals = processor->getGlobalParams();
    editor->buttonClicked (&editor->settingsButton);
    auto* settings = dynamic_cast<SettingsOverlay*> (editor->currentDialogOverlay);
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (editor->currentDialog->getName(), "SETTINGS");

    settings->scale150Toggle.setToggleState (true, juce::dontSendNotification);
    editor->actionListenerCallback ("changeSettings_scale");
    EXPECT_FLOAT_EQ (editor->scale, 1.5f);

    settings->lookupsToggle.setToggleState (true, juce::dontSendNotification);
    editor->actionListenerCallback ("changeSettings_checkForUpdate");
    EXPECT_EQ (globals[GlobalParamList::checkForUpdate]->getValueInt(), 1);
    // One toggle drives two stored settings, the lookup and its notifications, and they have to
    // change together in both directions.
    EXPECT_EQ (globals[GlobalParamList::showUpdateNotifications]->getValueInt(), 1);
    settings->lookupsToggle.setToggleState (false, juce::dontSendNotification);
    editor->actionListenerCallback ("changeSettings_checkForUpdate");
    EXPECT_EQ (globals[GlobalParamList::checkForUpdate]->getValueInt(), 0);
    EXPECT_EQ (globals[GlobalParamList::showUpdateNotifications]->getValueInt(), 0);

    settings->linearToggle.setToggleState (true, juce::dontSendNotification);
    editor->actionListenerCallback ("changeSettings_sliderMode");
    EXPECT_EQ (globals[GlobalParamList::sliderMode]->getValueInt(), 1);

    settings->sensitivitySlider.setValue (150.0, juce::dontSendNotification);
    editor->actionListenerCallback ("changeSettings_mouseSensitivity");
    EXPECT_EQ (globals[GlobalParamList::mouseSensitivity]->getValueInt(), 150);

    settings->mouseToggle.setToggleState (false, juce::dontSendNotification);
    // Cleared first, so that finding it true afterwards can be put down to this action and not to
    // the slider mode or sensitivity changed above.
    editor->sliderSettingsChanged = false;
    editor->actionListenerCallback ("changeSettings_sliderIncrementMode");
    EXPECT_EQ (config ("sliderIncrement", "mode"), "1");
    EXPECT_TRUE (editor->sliderSettingsChanged);

    settings->highestQualityToggle.setToggleState (true, juce::dontSendNotification);
    editor->actionListenerCallback ("changeSettings_useHighestQualityRendering");
    EXPECT_TRUE (processor->getAlwaysHighestQuality());
    EXPECT_EQ (config ("rendering", "always_highest_quality"), "yes");

    settings->framerateSlider.setValue (30.0, juce::dontSendNotification);
    editor->actionListenerCallback ("changeSettings_framerate");
    EXPECT_EQ (editor->fps, 30);
}

TEST_F (EditorTest, TheUpdateBannerActionOpensTheProductPage)
{
    auto editor = makeEditor();
    editor->actionListenerCallback ("updateNotificationBanner_download");
    // The launcher used by the test records the addresses it is given, so the page can be checked
    // by reading that list.
    ASSERT_EQ (services.launcher.urls.size(), 1);
    EXPECT_TRUE (services.launcher.urls[0].startsWith ("https://"));
}

TEST_F (EditorTest, HelpToggleShowsAndRemovesTheHelpCover)
{
    auto editor = makeEditor();
    editor->helpButton.setToggleState (true, juce::dontSendNotification);
    // The state is set silently and the handler called by hand, in the order a real click has: the
    // toggle has already flipped when the handler reads it.
    editor->buttonClicked (&editor->helpButton);
    ASSERT_NE (editor->helpOverlay, nullptr);
    EXPECT_EQ (editor->helpOverlay->getBounds(), editor->getLocalBounds());
    // Tooltips are off while the cover is shown and must come back when it is removed.
    EXPECT_FALSE (editor->tooltipWindow.isEnabled());

    editor->helpButton.setToggleState (false, juce::dontSendNotification);
    editor->buttonClicked (&editor->helpButton);
    EXPECT_EQ (editor->helpOverlay, nullptr);
    EXPECT_TRUE (editor->tooltipWindow.isEnabled());
}

TEST_F (EditorTest, AnEditorClosedWithADialogAndBannerOpenTakesThemAlong)
{
    auto editor = makeEditor();
    QuillonBraeLabsEditor::contextMenuClicked (2, editor.get());
    editor->showBanner (juce::Colours::red, "text", "", true, 0);
    // A safe pointer turns null when its component is deleted, so it can still be asked after the
    // editor is gone, where a plain pointer would dangle.
    juce::Component::SafePointer<juce::Component> dialog (editor->currentDialog);
    editor.reset();
    EXPECT_EQ (dialog.getComponent(), nullptr);
    // Delivers messages that were still queued when the editor closed, while the processor is
    // alive, so one that reaches for the deleted editor would show up in this test.
    settle();
}
