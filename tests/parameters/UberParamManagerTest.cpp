/*
 * Drives a whole UberParamManager the way a host, an editor and the signal path do, and checks
 * what each call leaves behind. A change enters by one of those roads; the test then reads the
 * parameter's value, the changed bits kept per receiver, the change flags kept per origin, and the
 * undo history. Tests move a fake clock by hand, so the joining of changes into one undo step is
 * checked to the millisecond. States and share codes go through XML elements and back, often into
 * a second manager built beside the first.
 */
#include "PresetTestSupport.h"

#include "BDPStruct.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace PresetTestSupport;

namespace
{
struct Front : ::testing::Test
{
    // The order of these members matters. The folder comes first, so the store's tree is dropped
    // before buildFront runs, and it is destroyed last, when the front is already gone. The clock
    // has to stand before the front for the same reason.
    TempDataFolder temp;
    FakeClock clock;
    std::unique_ptr<UberParamManager> front = buildFront();
    // Refers into the object that front owns, so a test must not replace or reset front while it
    // still uses pm or the helpers below.
    ParamManager& pm = front->getParamManager();

    Parameter& at (int index) { return *pm[index]; }
    float norm (int index) { return at (index).getNormalizedValue(); }
    // Lets a test state a value in the parameter's own units, such as 1000 Hz, while the calls
    // under test take the normalized one.
    float normOf (int index, double logical) { return at (index).logicalToNormalized (logical); }
    int undoCount() const { return front->undo_info.getUndoItemsCount(); }

    // Building a front leaves PLUGIN_LOAD set, so a test that expects exact marks starts from
    // here. Two separate records are cleared: the bits on each parameter, which say who still has
    // to be told, and the front's flags, which say where a change came from.
    void clearMarks()
    {
        // A mask with all 32 bits set clears the bits of every receiver at once.
        for (int i = 0; i < pm.getNumParameters(); ++i)
            at (i).isChangedReset (0xffffffff);

        front->resetParamChangeFlags (-1);
    }
};
} // namespace

TEST_F (Front, FreshFrontMarksPluginLoadAndLooksUpNames)
{
    EXPECT_EQ (front->getParamChangeFlags (-1), (unsigned)UberParamManager::PLUGIN_LOAD);
    EXPECT_EQ (front->indexByName ("knob_depth_param"), BDP.depth);
    // An unknown name gives 0 and not -1, so the result alone does not tell it from the parameter
    // at index 0.
    EXPECT_EQ (front->indexByName ("no such name"), 0);
    EXPECT_FALSE (front->canUndo());
    EXPECT_EQ (front->getUndoItemText (0), "");
    EXPECT_EQ (front->translateNormalizedValueFromDAW (1, 0.25f), 0.25f);
    // The value passes through as it is: 1.5 lies outside the normalized range and is not clamped
    // here.
    EXPECT_EQ (front->translateNormalizedValueToDAW (1, 1.5f), 1.5f);
}

// The host already knows the value it sends, so only the signal path and the editor are marked. An
// equal value leaves no bit and no flag, which keeps a host that repeats its values from causing
// work.
TEST_F (Front, HostValuesChangeOnlyWhatDiffersAndRecordNoUndo)
{
    clearMarks();
    front->setParameterFromHost (BDP.depth, norm (BDP.depth));
    EXPECT_EQ (at (BDP.depth).getChangedBits(), 0u);
    EXPECT_EQ (front->getParamChangeFlags (BDP.depth), 0u);

    front->setParameterFromHost (BDP.depth, 0.5f);
    EXPECT_TRUE (at (BDP.depth).isChanged (Parameter::changedForDsp | Parameter::changedForEditor));
    EXPECT_FALSE (at (BDP.depth).isChanged (Parameter::changedForHost));
    EXPECT_EQ (front->getParamChangeFlags (BDP.depth), (unsigned)UberParamManager::FROM_HOST);
    // The preset counts as changed although the change came from the host and left nothing to
    // undo.
    EXPECT_TRUE (front->isChangedByUserCached());
    EXPECT_FALSE (front->canUndo());
}

// Differs from the host's road, where an equal value is ignored: here the host is marked and
// FROM_UI is set even though the value stays the same. Only the history leaves it out, since
// undoing it would do nothing.
TEST_F (Front, EditorChangeToTheSameValueIsStillWrittenButNotRecorded)
{
    clearMarks();
    front->changeParameterFromUI (BDP.depth, norm (BDP.depth));
    EXPECT_FALSE (front->canUndo());
    EXPECT_TRUE (at (BDP.depth).isChanged (Parameter::changedForHost));
    EXPECT_EQ (front->getParamChangeFlags (BDP.depth), (unsigned)UberParamManager::FROM_UI);
    EXPECT_FALSE (front->isABEqualCached());
}

// Touch opens a gesture, the moves in between change the value, and release decides whether a step
// is left. For the first case Depth goes 0, 3, 7, 11, and the one step holds the normalized value
// of 0, not that of 3 or 7.
TEST_F (Front, AGestureIsOneUndoStepHoldingTheValueFromBeforeTheTouch)
{
    struct Case
    {
        int index;
        std::vector<double> moves; // logical values during the drag
        // By how much the undo count grows over the whole gesture.
        int steps;
    };

    const Case cases[] = {
        {BDP.depth, {3.0, 7.0, 11.0}, 1},
        {BDP.depth, {3.0, 7.0, 0.0}, 0}, // released where it began
        {BDP.active, {0.0}, 0},          // kept out of the history
        {BDP.delta, {1.0, 0.0, 1.0}, 0},
    };

    for (const auto& c : cases)
    {
        const float before = norm (c.index);
        // Counted from here, because the cases share one front and its history.
        const int stepsBefore = undoCount();
        front->touchParameterFromUI (c.index);

        for (const double v : c.moves)
        {
            // The result tells whether a gesture is open on the parameter, not whether the value
            // was taken: other tests change values without any touch.
            EXPECT_TRUE (front->changeParameterFromUI (c.index, normOf (c.index, v)));
            clock.advance (5);
        }

        front->releaseParameterFromUI (c.index);
        // Writes the value the parameter already has, so this probe neither moves it nor adds a
        // step to the count checked next.
        EXPECT_FALSE (front->changeParameterFromUI (c.index, norm (c.index))); // no gesture open any more
        ASSERT_EQ (undoCount() - stepsBefore, c.steps) << c.index;

        if (c.steps == 1)
        {
            EXPECT_EQ (front->undo_info.getUndoItem (0).param_value, before);
            // Also prepares the next case: Depth is back at 0, so a drag that ends at 0.0 is
            // indeed released where it began.
            ASSERT_TRUE (front->undo());
            EXPECT_EQ (norm (c.index), before);
        }

        // Well past both joining times, 50 ms between different parameters and one second for the
        // same one, so the next case starts a step of its own.
        clock.advance (2000);
    }
}

// The limit itself is outside: a gap of 49 ms still joins the two changes, a gap of 50 ms makes
// two steps.
TEST_F (Front, ChangesOfSeveralParametersGlueWithinFiftyMilliseconds)
{
    struct Case
    {
        juce::uint32 gap;
        int steps;
    };

    for (const auto& c : {Case{30, 1}, Case{49, 1}, Case{50, 2}})
    {
        // The counts below are absolute, so each case needs an empty undo side. Popping on the
        // history object discards entries without applying them.
        while (front->undo_info.canUndo())
            front->undo_info.popUndoEntry();

        const float q = norm (BDP.q), depth = norm (BDP.depth);
        // The gap is worked into the values: for 30 ms Q goes to 2.3 and Depth to 5.3, for 50 ms
        // to 2.5 and 5.5.
        front->changeParameterFromUI (BDP.q, normOf (BDP.q, 2.0 + c.gap / 100.0));
        clock.advance (c.gap);
        front->changeParameterFromUI (BDP.depth, normOf (BDP.depth, 5.0 + c.gap / 100.0));
        EXPECT_EQ (undoCount(), c.steps) << c.gap;

        if (c.steps == 1)
        {
            EXPECT_TRUE (front->getUndoItemText (0).startsWith ("Change \"Q\" to "));
            EXPECT_TRUE (front->getUndoItemText (0).contains (" and \"Depth\" to "));
        }

        // Takes back one step or two, depending on the case. Either way both parameters must be
        // where they were before the first change.
        while (front->canUndo())
            front->undo();

        EXPECT_EQ (norm (BDP.q), q);
        EXPECT_EQ (norm (BDP.depth), depth);
        clock.advance (5000);
    }
}

// The pause is measured from the latest change and not from the first. The twenty changes in the
// loop take Depth from 0.5 to 10.0 over 9.5 seconds and still make one step, which keeps the value
// from before all of them.
TEST_F (Front, ARunOfChangesOfOneParameterStaysOneStepUntilASecondsPause)
{
    const float start = norm (BDP.depth);

    for (int i = 1; i <= 20; ++i)
    {
        front->changeParameterFromUI (BDP.depth, normOf (BDP.depth, i * 0.5));
        clock.advance (500);
    }

    EXPECT_EQ (undoCount(), 1);
    EXPECT_EQ (front->undo_info.getUndoItem (0).param_value, start);

    // The loop ended with 500 ms already gone since its last change, so 499 more make a pause of
    // 999 ms, the longest one that still joins.
    clock.advance (999 - 500);
    front->changeParameterFromUI (BDP.depth, normOf (BDP.depth, 15.0));
    EXPECT_EQ (undoCount(), 1);

    // Exactly 1000 ms after the change to 15.0, so the change to 16.0 opens the second step.
    clock.advance (1000);
    front->changeParameterFromUI (BDP.depth, normOf (BDP.depth, 16.0));
    EXPECT_EQ (undoCount(), 2);
}

TEST_F (Front, UndoThenRedoReturnsEveryValueAndRestoresTheSlot)
{
    front->changeParameterFromUI (BDP.depth, normOf (BDP.depth, 12.0));
    clock.advance (2000);
    front->selectPresetFromUI (2);
    // A copy and not a reference, to be compared with the slot once undo and redo have both gone
    // over it.
    const auto first = front->undo_info.getUndoItem (0);

    // Undoing the selection selects "Default" again, which comes back with its
    // table values: edits made on a factory preset are not kept in the table.
    ASSERT_TRUE (front->undo());
    EXPECT_EQ (pm.current_preset, 0);
    EXPECT_EQ (at (BDP.depth).getLogicalValue(), 0.0);
    // On the redo side the same step names the preset that redoing leads to, slot 2, while on the
    // undo side it led back to slot 0.
    EXPECT_EQ (front->getRedoItemText (0), "Change the current preset back to \"Drums\"");
    EXPECT_NE (front->getParamChangeFlags (-1) & UberParamManager::UNDO_FROM_UI, 0u);

    ASSERT_TRUE (front->redo());
    EXPECT_EQ (pm.current_preset, 2);
    // Drums brings its own Depth of 8, so neither the edited 12 nor the default 0 is left over.
    EXPECT_EQ (at (BDP.depth).getLogicalValue(), 8.0);
    // The slot must hold the same step as before the undo, otherwise a second undo would lead
    // somewhere else.
    EXPECT_EQ (front->undo_info.getUndoItem (0).op, first.op);
    EXPECT_EQ (front->undo_info.getUndoItem (0).preset_index, first.preset_index);
    EXPECT_FALSE (front->redo());
}

// An entry keeps the value from before the change, so its text names what undoing returns to and
// not what was set.
TEST_F (Front, UndoTextsDescribeWhatUndoingRestores)
{
    // Host changes are not recorded, but they do move the starting point: the next editor change
    // finds 1000 Hz and that is what its step goes back to.
    front->setParameterFromHost (BDP.freq, normOf (BDP.freq, 1000.0));
    front->changeParameterFromUI (BDP.freq, normOf (BDP.freq, 2000.0));
    EXPECT_EQ (front->getUndoItemText (0), "Change \"Freq\" parameter value back to 1000 Hz");
    // Index 0 is the newest step. Positions outside the history, on either side, give an empty
    // text.
    EXPECT_EQ (front->getUndoItemText (1), "");
    EXPECT_EQ (front->getUndoItemText (-1), "");
    clock.advance (2000);

    // Every recordable product parameter glued into one step, in index order.
    const int five[] = {BDP.q, BDP.depth, BDP.ch_mode, BDP.oversampling, BDP.freq};

    // The clock stands still, so all five join. Freq is changed last and yet comes first in the
    // text, because the entry keeps its values in a map sorted by parameter index.
    for (const int index : five)
        front->changeParameterFromUI (index, 0.9f);

    EXPECT_EQ (front->getUndoItemText (0), "Change \"Freq\" to 2000 Hz and \"Q\" to 1.0 and \"Depth\" to 0.0 and "
                                           "\"Ch Mode\" to L/R and \"Quality\" to Off");
    clock.advance (2000);

    // The sixth pair ends the text, also when there are exactly six.
    UndoInfo::UndoEntry six;
    // Built by hand and only turned into text; it never enters the history. Indices 0 to 5 are
    // used, and index 5 is Focus Listen.
    six.op = UndoInfo::opChangeParameters;

    for (int i = 0; i < 6; ++i)
        six.param_values[i] = 0.0f;

    EXPECT_TRUE (front->undoEntryToText (six, true).endsWith ("\"Focus Listen\" to Off <...>"));
    // Without index 5 there are five pairs, the text ends at index 4, Compensate, and the closing
    // mark is gone.
    six.param_values.erase (5);
    EXPECT_TRUE (front->undoEntryToText (six, true).endsWith ("\"Compensate\" to Off"));

    front->setStringValue ("title", "sixteen chars ok", true);
    clock.advance (2000);
    front->setStringValue ("title", "new", true);
    // The old value has exactly sixteen characters and still gets the dots. The older step found
    // no value under this name, so undoing it removes the name instead of writing an empty text.
    EXPECT_EQ (front->getUndoItemText (0), "Set \"title\" parameter value back to \"sixteen chars ok...\"");
    EXPECT_EQ (front->getUndoItemText (1), "Remove \"title\" parameter value");

    // No time passes between these calls, yet the newest text changes with each of them: A/B
    // operations do not join the way parameter changes do.
    front->setAFromUI();
    EXPECT_EQ (front->getUndoItemText (0), "Restore A/B back to A");
    front->copyABFromUI();
    EXPECT_EQ (front->getUndoItemText (0), "Revert A>B to initial state");
    front->copyBAFromUI();
    EXPECT_EQ (front->getUndoItemText (0), "Restore overwritten values by copy B>A operation");
}

// String values follow the host's rule for equal values and not the editor's: no step and no flag.
TEST_F (Front, EqualStringValuesHaveNoEffect)
{
    front->setStringValue ("title", "x", true);
    clearMarks();
    const int steps = undoCount();
    front->setStringValuesList ({{"title", "x"}}, true);
    EXPECT_EQ (undoCount(), steps);
    EXPECT_EQ (front->getParamChangeFlags (-1), 0u);
}

TEST_F (Front, ShareCodeIsOneLineOfDisplayTextsInIndexOrderWithCoarseTextsReplacedByTheValue)
{
    front->changeParameterFromUI (BDP.depth, normOf (BDP.depth, 6.5));
    // Choice 2 of this parameter reads "M/S" in the code below; choice 1 is "L/R" and choice 3 is
    // "M".
    front->changeParameterFromUI (BDP.ch_mode, normOf (BDP.ch_mode, 2.0));

    juce::XmlElement code ("Solvrin");
    front->getStateForCopy (code);
    const auto text = oneLine (code);
    // The attributes are the internal names that indexByName accepts, not the display names used
    // in the undo texts.
    EXPECT_EQ (text, "<Solvrin button_active_param=\"On\" knob_freq_param=\"3150\" knob_q_param=\"1.0\" "
                     "knob_depth_param=\"6.5\" button_compensate_param=\"On\" button_focus_listen_param=\"Off\" "
                     "mode_param=\"M/S\" bypass_master=\"Off\" oversampling=\"Off\" delta=\"Off\" "
                     "delta_include_compensate=\"Off\"/>");
    EXPECT_FALSE (text.containsChar ('\n'));
}

// A paste always leaves a step, also when the code holds just what the parameters hold already.
// Two pastes at the same clock time stay two steps.
TEST_F (Front, PasteIsASingleUndoStepEvenWhenNothingChanges)
{
    juce::XmlElement code ("Solvrin");
    front->getStateForCopy (code);

    front->setStateFromPaste (code, true);
    EXPECT_EQ (undoCount(), 1);
    EXPECT_EQ (front->getUndoItemText (0), "Restore \"Default\" preset values");
    // Where the display text is coarser than the value (3150 Hz shows as
    // "3200"), the code carries the value itself, so it comes back unchanged.
    EXPECT_EQ (code.getStringAttribute ("knob_freq_param"), "3150");
    EXPECT_EQ (at (BDP.freq).getLogicalValue(), 3150.0);

    // Carries only some of the parameters, one as a number, one as a choice's text and one as a
    // number too large for a double.
    const auto pasted = juce::parseXML ("<Solvrin _preset_name=\"x\" knob_depth_param=\"14.5\" mode_param=\"M\" "
                                        "knob_freq_param=\"1e999\"/>");
    front->setStateFromPaste (*pasted, false);
    EXPECT_EQ (undoCount(), 2);
    EXPECT_EQ (at (BDP.depth).getLogicalValue(), 14.5);
    EXPECT_EQ (at (BDP.ch_mode).getLogicalValue(), 3.0);
    EXPECT_EQ (at (BDP.freq).getLogicalValue(), 3150.0); // "1e999" is no number: unchanged
    EXPECT_NE (front->getParamChangeFlags (-1) & UberParamManager::PASTE_STATE, 0u);

    // One undo takes back all that the second paste changed: Depth from 14.5 to 0 and the mode
    // from 3 to 1.
    ASSERT_TRUE (front->undo());
    EXPECT_EQ (at (BDP.depth).getLogicalValue(), 0.0);
    EXPECT_EQ (at (BDP.ch_mode).getLogicalValue(), 1.0);
}

// Slot 9 holds no preset, so the request leaves the current preset and the history alone.
TEST_F (Front, HostProgramChangeToAnEmptyUserSlotDoesNothing)
{
    front->selectPresetFromHost (9);
    EXPECT_EQ (pm.current_preset, 0);
    EXPECT_FALSE (front->canUndo());

    // A preset chosen by the host is recorded, unlike a parameter value sent by the host.
    front->selectPresetFromHost (1);
    EXPECT_EQ (pm.current_preset, 1);
    EXPECT_EQ (undoCount(), 1);
    EXPECT_NE (front->getParamChangeFlags (-1) & UberParamManager::SELECT_PRESET, 0u);
}

// Stepping on from the last filled slot returns false and moves nothing, but it still counts as a
// new action, so what could be redone is gone.
TEST_F (Front, SteppingPastTheLastPresetKeepsItAndEndsTheRedoTail)
{
    front->selectPresetFromUI (5);
    // The change follows the selection at the same clock time and still becomes a second step.
    // Undoing it leaves one step on each side.
    front->changeParameterFromUI (BDP.depth, 0.5f);
    front->undo();
    ASSERT_TRUE (front->canRedo());
    // Called for its effect, the result is dropped: the later call then answers for the stepping
    // alone.
    front->isUndoRedoChanged (true);

    EXPECT_FALSE (front->nextPresetFromUI());
    EXPECT_EQ (pm.current_preset, 5);
    EXPECT_EQ (undoCount(), 1);
    EXPECT_FALSE (front->canRedo());
    EXPECT_TRUE (front->isUndoRedoChanged (true));

    EXPECT_TRUE (front->prevPresetFromUI());
    EXPECT_EQ (pm.current_preset, 4);
}

// A rename is recorded only when the name differs. The step keeps the old name, so undoing frees
// the new one again, which the check for "bus" relies on.
TEST_F (Front, RenamingTheCurrentPresetToItsOwnNameChangesNothing)
{
    front->selectPresetFromUI (1);
    const int steps = undoCount();
    front->renameCurrentPresetFromUI ("Masterbus");
    EXPECT_EQ (undoCount(), steps);
    EXPECT_EQ (front->getCurrentPresetName(), "Masterbus");

    front->renameCurrentPresetFromUI ("Bus");
    EXPECT_EQ (front->getPresetName (1), "Bus");
    EXPECT_EQ (front->getUndoItemText (0), "Restore the preset name back to \"Masterbus\"");
    ASSERT_TRUE (front->undo());
    EXPECT_EQ (front->getPresetName (1), "Masterbus");

    front->renamePresetFromHost (3, "Other");
    EXPECT_EQ (front->getPresetName (3), "Other");
    // With true as the second argument the comparison ignores case, so "other" meets "Other"; with
    // false it has to match exactly.
    EXPECT_TRUE (front->isPresetNameTaken ("other", true));
    EXPECT_FALSE (front->isPresetNameTaken ("other", false));
    EXPECT_FALSE (front->isPresetNameTaken ("bus", true)) << "renamed back";
    EXPECT_TRUE (front->isPresetNameTaken ("user001", true)) << "an empty slot's placeholder, as the host lists it";
    EXPECT_FALSE (front->isPresetNameTaken ("user001", false));
}

// The 8.0 expected here is the Depth that Drums has in the preset table. The edit before it must
// leave no trace, neither in the value nor in the mark for a changed preset.
TEST_F (Front, ResetOfAFactoryPresetBringsBackItsFactoryValues)
{
    front->selectPresetFromUI (2);
    front->changeParameterFromUI (BDP.depth, 0.9f);
    front->resetCurrentPresetFromUI();
    EXPECT_EQ (at (BDP.depth).getLogicalValue(), 8.0);
    EXPECT_FALSE (front->isChangedByUserCached());
    // Selecting, editing and resetting a factory preset puts no configuration file into the
    // temporary folder.
    EXPECT_FALSE (temp.file ("Solvrin.conf").exists());
}

// Freq depends on the sample rate and has to reach the signal path again when the rate changes; Q
// does not.
TEST_F (Front, SampleRateMarksRateDependentParametersOnlyWhenItChanges)
{
    clearMarks();
    front->setSampleRate (48000.0);
    EXPECT_TRUE (at (BDP.freq).isChanged (Parameter::changedForDsp));
    EXPECT_FALSE (at (BDP.q).isChanged (Parameter::changedForDsp));

    // The front's smoothers follow the rate: their 0.1 s ramp is 4800 steps at 48 kHz.
    auto& smoother = front->getSmoother();
    smoother.pushParamChange (0, 1.0);
    for (int i = 0; i < 4800; ++i)
        smoother.applySmoothing();
    // After 4800 calls the value is still short of the target. The next call lands on it exactly,
    // so the end of a ramp can be found by comparing for equality.
    EXPECT_LT (smoother[0], 1.0);
    smoother.applySmoothing();
    EXPECT_EQ (smoother[0], 1.0);

    clearMarks();
    // The same rate again marks nothing, so a host may repeat it without causing a new delivery.
    front->setSampleRate (48000.0);
    EXPECT_FALSE (at (BDP.freq).isChanged (Parameter::changedForDsp));
}

// Loading adds to the history that is there. The second front has one step to undo and one to
// redo; the load drops the redo, keeps the undo and puts the loaded step on top, which makes two
// and none.
TEST_F (Front, LoadedHistoryFollowsTheCurrentPosition)
{
    front->changeParameterFromUI (BDP.depth, 0.5f);
    juce::XmlElement state ("Solvrin");
    front->saveState (state);

    auto other = buildFront();
    other->changeParameterFromUI (BDP.q, 0.2f);
    // More than a second, so the two changes of Q stay two steps and one of them can be undone.
    clock.advance (2000);
    other->changeParameterFromUI (BDP.q, 0.3f);
    other->undo();
    other->loadState (state);

    EXPECT_EQ (other->undo_info.getUndoItemsCount(), 2);
    EXPECT_EQ (other->undo_info.getRedoItemsCount(), 0);
    EXPECT_EQ (other->undo_info.getUndoItem (0).param_index, BDP.depth);
    EXPECT_NE (other->getParamChangeFlags (-1) & UberParamManager::LOAD_STATE, 0u);
}

// The saved position is the start of the history. If it were lost, the loaded front would offer to
// undo a change that its values no longer contain.
TEST_F (Front, AFullyUndoneHistoryStaysUndoneThroughSaveAndLoad)
{
    front->changeParameterFromUI (BDP.depth, normOf (BDP.depth, 6.0));
    ASSERT_TRUE (front->undo());
    ASSERT_EQ (at (BDP.depth).getLogicalValue(), 0.0);

    juce::XmlElement state ("Solvrin");
    front->saveState (state);
    auto other = buildFront();
    other->loadState (state);

    EXPECT_FALSE (other->canUndo());
    EXPECT_FALSE (other->undo());
    EXPECT_EQ (other->getParamManager()[BDP.depth]->getLogicalValue(), 0.0);
    ASSERT_TRUE (other->canRedo());
    ASSERT_TRUE (other->redo());
    EXPECT_NEAR (other->getParamManager()[BDP.depth]->getLogicalValue(), 6.0, 1e-5); // kept as a normalized float
}

// The forms used here are string entries that name a parameter, indices from 10000 up, which stand
// for bands this product does not have, and a band entry. Each of them is well-formed XML, so only
// the reading can sort them out.
TEST_F (Front, StoredEntriesThisProductCannotTakeAreDroppedWhenRead)
{
    const char* histories[] = {
        "<ui op='9'><sp Depth='20'/></ui>",
        "<ui op='9'><sp knob_depth_param='20'/></ui>",
        "<ui op='1' pi='10000' nv='1'/>",
        "<ui op='8' n='2' p0='3' v0='1' p1='10003' v1='1'/>",
        "<ui op='11' pi='1' n='0'/>",
    };

    for (const auto* ui : histories)
    {
        SCOPED_TRACE (ui);
        juce::XmlElement state ("Solvrin");
        // A real saved state with only its history exchanged, so the rest of the load runs as
        // usual. A front without any steps also writes an undo child, so there is one to remove.
        front->saveState (state);
        state.removeChildElement (state.getChildByName ("undo"), true);
        // The parent element takes ownership of the child, hence the release.
        state.addChildElement (juce::parseXML (juce::String ("<undo>") + ui + "</undo>").release());

        auto other = buildFront();
        other->loadState (state);
        EXPECT_FALSE (other->canUndo());
        // Called although there is nothing to undo: it must not touch the parameters. The second
        // round then shows that the dropped entry was not written out again.
        other->undo();

        // Nothing reaches the parameters, now or after the next save and load.
        juce::XmlElement again ("Solvrin");
        other->saveState (again);
        auto third = buildFront();
        third->loadState (again);
        EXPECT_EQ (third->getParamManager()[BDP.depth]->getLogicalValue(), 0.0);
    }
}

// Both numbers are finite, so the entry is kept when it is read and the limits have to be applied
// later, when the snapshot is put back. Even indices get a value far too large, odd ones a value
// far too small.
TEST_F (Front, ASnapshotRestoredFromAStoredHistoryStaysInRange)
{
    juce::String ui ("<ui op='5' ab='0'");

    for (int i = 0; i < pm.getNumParameters(); ++i)
        ui << " pvl" << i << "='" << (i % 2 == 0 ? "4000800022" : "-1e300") << "'";

    juce::XmlElement state ("Solvrin");
    front->saveState (state);
    state.removeChildElement (state.getChildByName ("undo"), true);
    // The active mark places the position just after this entry, which makes it the step that undo
    // takes.
    state.addChildElement (juce::parseXML ("<undo>" + ui + " active='1'/></undo>").release());

    auto other = buildFront();
    other->loadState (state);
    ASSERT_TRUE (other->undo());

    // Undoing this entry restores the stored B side, so the values are looked up there and not in
    // the live parameters.
    const auto& b = other->getParamManager().preset_b;

    for (int i = 0; i < pm.getNumParameters(); ++i)
    {
        const double v = b.getValue (i);
        EXPECT_TRUE (v >= at (i).getMinValue() && v <= at (i).getMaxValue()) << i << ": " << v;
    }
}

// The number passed is a limit for one call. Five marked parameters with a limit of 2 come out as
// 2, 2 and 1, in index order, and what is left over stays marked for the next call.
TEST_F (Front, AudioDeliveryIsBoundedAndNeverWaitsForTheLock)
{
    clearMarks();
    const int changed[] = {BDP.freq, BDP.q, BDP.depth, BDP.ch_mode, BDP.delta};

    for (const int index : changed)
        front->setParameterFromHost (index, 0.9f);

    std::vector<int> delivered;
    auto deliver = [&delivered] (int index) noexcept { delivered.push_back (index); };

    EXPECT_EQ (front->deliverChangesToDsp (2, deliver), 2);
    EXPECT_EQ (front->deliverChangesToDsp (2, deliver), 2);
    EXPECT_EQ (front->deliverChangesToDsp (2, deliver), 1);
    EXPECT_EQ (delivered, std::vector<int> (std::begin (changed), std::end (changed)));

    // While another thread holds the lock, the audio thread delivers nothing and goes on.
    front->setParameterFromHost (BDP.depth, 0.75f);
    // The first flag proves that the lock is really taken before the delivery is tried; the second
    // lets the holder go afterwards.
    std::atomic<bool> held{false}, release{false};
    std::thread holder (
        [&]
        {
            const juce::ScopedLock sl (front->getLock());
            held = true;

            while (!release)
                std::this_thread::yield();
        });

    while (!held)
        std::this_thread::yield();

    // The holder lets go only after this call has returned, so a delivery that waited for the lock
    // would hang the test here.
    EXPECT_EQ (front->deliverChangesToDsp (8, deliver), 0);
    release = true;
    holder.join();
    // The change was not lost while the lock was busy: its mark is still there and is delivered
    // now.
    EXPECT_EQ (front->deliverChangesToDsp (8, deliver), 1);
}

TEST_F (Front, AHostValueParkedWhileTheLockHolderWritesTheSameParameterLosesToThatWrite)
{
    // A state load holds the lock when the host's value arrives and sets the
    // parameter after that: the load's value is the newer one. A parameter the
    // holder leaves alone takes the parked value at the next delivery.
    front->setParameterFromHost (BDP.depth, normOf (BDP.depth, 5.0));
    std::atomic<bool> held{false}, parked{false};
    std::thread holder (
        [&]
        {
            const juce::ScopedLock sl (front->getLock());
            held = true;

            // Keeps the holder's own write behind the parked value. The order for Depth is 5, then
            // 12 parked, then 7 written.
            while (!parked)
                std::this_thread::yield();

            front->setParameterFromHost (BDP.depth, normOf (BDP.depth, 7.0));
        });

    while (!held)
        std::this_thread::yield();

    // False says that the lock was busy and the value was put aside instead of being applied.
    EXPECT_FALSE (front->setParameterFromHostWithoutWaiting (BDP.depth, normOf (BDP.depth, 12.0)));
    EXPECT_FALSE (front->setParameterFromHostWithoutWaiting (BDP.q, normOf (BDP.q, 3.0)));
    float value = 0.0f;
    // A parked value can be read before it is applied, with the lock still held by the other
    // thread.
    EXPECT_TRUE (front->getParkedHostValue (BDP.q, value));
    EXPECT_EQ (value, normOf (BDP.q, 3.0));
    parked = true;
    holder.join();

    EXPECT_FALSE (front->getParkedHostValue (BDP.depth, value)) << "overtaken by the holder's write";
    EXPECT_EQ (front->getValue (BDP.depth), 7.0);
    // Applies what is still parked: Q takes its 3, while Depth stays at 7 because its 12 is no
    // longer there.
    front->deliverAllChangesToDsp ([] (int) noexcept {});
    EXPECT_EQ (front->getValue (BDP.depth), 7.0);
    EXPECT_EQ (front->getValue (BDP.q), 3.0);
    EXPECT_FALSE (front->getParkedHostValue (BDP.q, value));
}

// Active has a lower index than Q, so a single pass in index order has already gone by when it is
// marked. The same call goes round again and counts both, within its limit of 11.
TEST_F (Front, ADeliveryThatChangesAnotherParameterIsPickedUpInTheNextPass)
{
    clearMarks();
    front->setParameterFromHost (BDP.q, 0.25f);
    std::vector<int> delivered;
    auto chain = [&] (int index) noexcept
    {
        delivered.push_back (index);

        if (index == BDP.q)
            at (BDP.active).forceChanged (Parameter::changedForDsp);
    };

    EXPECT_EQ (front->deliverChangesToDsp (11, chain), 2);
    EXPECT_EQ (delivered, (std::vector<int>{BDP.q, BDP.active}));
}

//==============================================================================
// Partial reset, preset states, values from the signal path, bulk changes and flat gain

TEST_F (Front, APartialResetBringsBackOnlyItsRangeAsOneUndoableStep)
{
    front->selectPresetFromUI (2); // Drums: Freq 4000, Q 0.7, Depth 8
    clock.advance (2000);
    front->changeParameterFromUI (BDP.freq, normOf (BDP.freq, 1000.0));
    clock.advance (2000);
    front->changeParameterFromUI (BDP.q, normOf (BDP.q, 3.0));
    clock.advance (2000);
    front->changeParameterFromUI (BDP.depth, normOf (BDP.depth, 2.0));
    clock.advance (2000);
    clearMarks();
    const int steps = undoCount();

    front->resetCurrentPresetFromUIPartially (BDP.q, BDP.depth);
    EXPECT_NEAR (at (BDP.freq).getLogicalValue(), 1000.0, 1e-3);
    EXPECT_NEAR (at (BDP.q).getLogicalValue(), 0.7, 1e-6);
    EXPECT_NEAR (at (BDP.depth).getLogicalValue(), 8.0, 1e-6);
    EXPECT_EQ (front->getParamChangeFlags (BDP.freq), 0u);
    EXPECT_EQ (front->getParamChangeFlags (BDP.q), (unsigned) UberParamManager::RESET_PRESET_FROM_UI);
    EXPECT_EQ (front->getParamChangeFlags (BDP.depth), (unsigned) UberParamManager::RESET_PRESET_FROM_UI);
    EXPECT_TRUE (front->isChangedByUserCached()); // Freq still differs from the preset
    ASSERT_EQ (undoCount(), steps + 1);

    // Brings back the edits from before the reset, 3 and 2, and not the defaults.
    ASSERT_TRUE (front->undo());
    EXPECT_NEAR (at (BDP.q).getLogicalValue(), 3.0, 1e-6);
    EXPECT_NEAR (at (BDP.depth).getLogicalValue(), 2.0, 1e-6);
    EXPECT_NEAR (at (BDP.freq).getLogicalValue(), 1000.0, 1e-3);
}

// A partial state changes only what it carries and a whole one sets everything. Either way the
// state arrives as one step, however many parameters it moves.
TEST_F (Front, APresetStateSetsWhatItCarriesAndUndoesAsOneStep)
{
    clock.advance (2000);
    front->changeParameterFromUI (BDP.q, normOf (BDP.q, 3.0));
    clock.advance (2000);
    const float freq = norm (BDP.freq);

    // A partial state: only Depth is carried.
    ParamManager::Preset partial (pm.getNumParameters());
    partial.partial = true;
    partial.setLogicalValue (BDP.depth, 12.0, true);
    clearMarks();
    const int steps = undoCount();
    front->setStateFromPreset (partial);
    EXPECT_NEAR (at (BDP.depth).getLogicalValue(), 12.0, 1e-6);
    EXPECT_NEAR (at (BDP.q).getLogicalValue(), 3.0, 1e-6);
    EXPECT_EQ (norm (BDP.freq), freq);
    // The flag is set on Freq too, although the state does not carry it and its value stays.
    EXPECT_EQ (front->getParamChangeFlags (BDP.freq), (unsigned) UberParamManager::INTERNAL_COPY);
    ASSERT_EQ (undoCount(), steps + 1);
    ASSERT_TRUE (front->undo());
    EXPECT_NEAR (at (BDP.depth).getLogicalValue(), 0.0, 1e-6);
    EXPECT_NEAR (at (BDP.q).getLogicalValue(), 3.0, 1e-6);

    // A whole state: every parameter takes its value, Q back to 1.
    ParamManager::Preset whole (pm.getNumParameters());
    // Filled from the present state first, so every parameter carries a value; after that only Q
    // and Depth are made to differ.
    front->copyStateToPreset (whole);
    whole.setLogicalValue (BDP.q, 1.0, true);
    whole.setLogicalValue (BDP.depth, 5.0, true);
    front->setStateFromPreset (whole);
    EXPECT_NEAR (at (BDP.q).getLogicalValue(), 1.0, 1e-6);
    EXPECT_NEAR (at (BDP.depth).getLogicalValue(), 5.0, 1e-6);
}

// The mirror image of a host change: the sender is the one left out of the marks, so its own value
// does not come back to it.
TEST_F (Front, AValueFromTheSignalPathReachesEveryoneButTheSignalPathAndRecordsNoUndo)
{
    clearMarks();
    front->setParameterFromDSP (BDP.depth, norm (BDP.depth));
    EXPECT_EQ (at (BDP.depth).getChangedBits(), 0u);
    EXPECT_EQ (front->getParamChangeFlags (BDP.depth), 0u);

    front->setParameterFromDSP (BDP.depth, 0.25f);
    EXPECT_EQ (norm (BDP.depth), 0.25f);
    EXPECT_FALSE (at (BDP.depth).isChanged (Parameter::changedForDsp));
    EXPECT_TRUE (at (BDP.depth).isChanged (Parameter::changedForEditor | Parameter::changedForHost));
    EXPECT_EQ (front->getParamChangeFlags (BDP.depth), (unsigned) UberParamManager::FROM_DSP);
    EXPECT_FALSE (front->canUndo());
    EXPECT_TRUE (front->isChangedByUserCached());
}

// The last argument picks the road: false acts like values from the signal path, with no history,
// and true like changes in the editor.
TEST_F (Front, BulkChangesGoThroughTheEditorOrTheSignalPathRoad)
{
    clearMarks();
    clock.advance (2000);
    front->bulkParameterChange ({ { BDP.q, normOf (BDP.q, 2.0) }, { BDP.depth, normOf (BDP.depth, 4.0) } }, false);
    EXPECT_NEAR (at (BDP.q).getLogicalValue(), 2.0, 1e-3);
    EXPECT_NEAR (at (BDP.depth).getLogicalValue(), 4.0, 1e-6);
    EXPECT_EQ (front->getParamChangeFlags (BDP.q), (unsigned) UberParamManager::FROM_DSP);
    EXPECT_FALSE (front->canUndo());

    clearMarks();
    front->bulkParameterChange ({ { BDP.q, normOf (BDP.q, 3.0) }, { BDP.depth, normOf (BDP.depth, 6.0) } }, true);
    EXPECT_NEAR (at (BDP.depth).getLogicalValue(), 6.0, 1e-6);
    EXPECT_EQ (front->getParamChangeFlags (BDP.depth), (unsigned) UberParamManager::FROM_UI);
    EXPECT_TRUE (at (BDP.depth).isChanged (Parameter::changedForDsp | Parameter::changedForHost));
    ASSERT_EQ (undoCount(), 1); // within 50 ms: one glued step
    // Goes back to 2 and 4, the values of the first bulk change. That change was never recorded,
    // yet it is what the editor's change found.
    ASSERT_TRUE (front->undo());
    EXPECT_NEAR (at (BDP.q).getLogicalValue(), 2.0, 1e-3);
    EXPECT_NEAR (at (BDP.depth).getLogicalValue(), 4.0, 1e-6);
}

// Flat means each parameter's own default and not 0 dB: the second gain returns to 2. Mix lacks
// the flatGain mark and keeps its 0.9.
TEST (UberParamManagerFlatGain, SetsEveryFlatGainParameterBackToItsDefaultAsAnEditorChange)
{
    TempDataFolder temp;
    FakeClock clock;
    auto* list = new ParamManager (3, 1, 0);
    list->addParameter (0, new Parameter ("gain_low", "Low", "dB", -12.0, 12.0, 0.0, 1, "", Parameter::flatGain));
    list->addParameter (1, new Parameter ("gain_high", "High", "dB", -12.0, 12.0, 2.0, 1, "", Parameter::flatGain));
    list->addParameter (2, new Parameter ("mix", "Mix", "%", 0.0, 100.0, 50.0, 1, "", 0));
    list->commit();
    UberParamManager front (list, "Flat.conf");
    auto& pm = front.getParamManager();

    for (int i = 0; i < 3; ++i)
        front.changeParameterFromUI (i, 0.9f);
    // Separates the three changes above, which join into one step, from the flat gain call, which
    // has to add a step of its own.
    clock.advance (2000);
    const int steps = front.undo_info.getUndoItemsCount();

    front.setFlatGain();
    EXPECT_NEAR (pm[0]->getLogicalValue(), 0.0, 1e-6);
    EXPECT_NEAR (pm[1]->getLogicalValue(), 2.0, 1e-6);
    EXPECT_EQ (pm[2]->getNormalizedValue(), 0.9f);
    EXPECT_EQ (front.getParamChangeFlags (0) & UberParamManager::FROM_UI, (unsigned) UberParamManager::FROM_UI);
    EXPECT_EQ (front.undo_info.getUndoItemsCount(), steps + 1);
    ASSERT_TRUE (front.undo());
    EXPECT_EQ (pm[0]->getNormalizedValue(), 0.9f);
    EXPECT_EQ (pm[1]->getNormalizedValue(), 0.9f);
}
