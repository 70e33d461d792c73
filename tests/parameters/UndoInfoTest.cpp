/*
 * Tests UndoInfo by itself, without parameters or presets behind it. Entries are pushed into a
 * ring with a current position: undoable ones lie before it, counted from the newest, and redoable
 * ones after it. applyUndo moves that position, and a push cuts off what lies behind it. The
 * history also goes through XML, where entries are checked while they are read, and it is pruned
 * when a preset is deleted.
 */
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

using namespace PresetTestSupport;

namespace
{
// Decides what a read entry may hold here: parameter indices 0 to 2, and snapshots of exactly
// three values.
constexpr int numParams = 3;
constexpr int numPresets = 26;

struct UndoRing : ::testing::Test
{
    FakeClock clock;
    UndoInfo undo{numParams, 256};

    // The limit for preset indices read from a document: with 26 presets, 25 is kept and 26 is
    // dropped.
    UndoRing() { undo.setNumPresets (numPresets); }

    juce::String saved() const
    {
        juce::XmlElement state ("Solvrin");
        undo.saveToXml (state);
        // Relies on the child being written for an empty history as well.
        return oneLine (*state.getChildByName ("undo"));
    }

    /** A session's start: on preset 2, change; select user slot 7 (from 2);
        change twice on 7; select 3 (from 7); rename 3. */
    void onTwoThenSevenThenThree()
    {
        undo.pushChangeParameter (0, 0.1f);
        // An entry names the preset that is left, because that is where undoing leads: 2 is pushed
        // when 7 is selected.
        undo.pushChangePreset (2);
        undo.pushChangeParameter (1, 0.2f);
        undo.pushChangeParameter (2, 0.3f);
        undo.pushChangePreset (7);
        undo.pushRenamePreset ("was 3");
    }

    /** Reads a history document into a fresh ring; returns how many entries it kept. */
    static int readBack (const juce::String& undoXml, UndoInfo& into)
    {
        const auto state = juce::parseXML ("<Solvrin>" + undoXml + "</Solvrin>");
        EXPECT_NE (state, nullptr);
        into.loadFromXml (*state);
        // Counts all that the ring holds now. For a ring that had entries before, these are part
        // of the result.
        return into.getUndoItemsCount() + into.getRedoItemsCount();
    }
};

// Compares floats exactly: a value that goes through the document has to come back as the same
// number, not a near one.
bool sameEntry (const UndoInfo::UndoEntry& a, const UndoInfo::UndoEntry& b)
{
    return a.op == b.op && a.name == b.name && a.param_index == b.param_index && a.param_value == b.param_value &&
           a.values == b.values && a.preset_index == b.preset_index && a.is_b == b.is_b && a.ab_linked == b.ab_linked &&
           a.param_values == b.param_values && a.string_values == b.string_values;
}
} // namespace

// With 256 pushes of 0.000 to 0.255 the first one has to go, so the oldest entry, at index 254, is
// 0.001. Further pushes each drop the oldest and the count stays.
TEST_F (UndoRing, TwoHundredFiftySixSlotsHoldTwoHundredFiftyFiveEntries)
{
    for (int i = 0; i < 256; ++i)
        undo.pushChangeParameter (0, (float)i / 1000.0f);

    EXPECT_EQ (undo.getUndoItemsCount(), 255);
    EXPECT_EQ (undo.getUndoItem (254).param_value, 1.0f / 1000.0f); // the first push is gone
    EXPECT_EQ (undo.getUndoItem (0).param_value, 255.0f / 1000.0f);

    undo.pushChangeParameter (1, 0.5f);
    EXPECT_EQ (undo.getUndoItemsCount(), 255);
}

TEST_F (UndoRing, PushAfterUndoDropsTheRedoTailAndPopRemovesTheNewest)
{
    undo.pushChangeParameter (0, 0.1f);
    undo.pushChangeParameter (1, 0.2f);
    undo.pushChangeParameter (2, 0.3f);

    UndoInfo::UndoEntry e;
    // Peeking copies the newest entry without moving the position; each applyUndo then moves it by
    // one, so three undoable entries become one and two.
    ASSERT_TRUE (undo.peekUndoEntry (e));
    ASSERT_TRUE (undo.applyUndo (e));
    ASSERT_TRUE (undo.applyUndo (undo.getUndoItem (0)));
    EXPECT_EQ (undo.getRedoItemsCount(), 2);

    undo.pushChangePreset (4);
    EXPECT_EQ (undo.getRedoItemsCount(), 0);
    EXPECT_EQ (undo.getUndoItemsCount(), 2);

    // Popping discards the entry for good; it does not become redoable.
    undo.popUndoEntry();
    EXPECT_EQ (undo.getUndoItemsCount(), 1);
    EXPECT_FALSE (undo.canRedo());
}

// A step has to lead back to the state before its first change, so a value that arrives later for
// a parameter already in it is ignored: 0.1 stays for parameter 0 and 0.2 for parameter 1.
TEST_F (UndoRing, GluingTurnsOneParameterIntoSeveralAndKeepsTheEarliestValues)
{
    undo.pushChangeParameter (0, 0.1f);
    EXPECT_TRUE (undo.glueChangeParameter (0, 0.9f)); // the same parameter: nothing changes
    EXPECT_EQ (undo.getUndoItem (0).op, UndoInfo::opChangeParameter);

    // A second parameter turns the entry into the form with several values, and the single value
    // it had moves into the map.
    EXPECT_TRUE (undo.glueChangeParameter (1, 0.2f));
    EXPECT_TRUE (undo.glueChangeParameter (1, 0.7f));
    const auto e = undo.getUndoItem (0);
    EXPECT_EQ (e.op, UndoInfo::opChangeParameters);
    EXPECT_EQ (e.param_values, (std::map<int, float>{{0, 0.1f}, {1, 0.2f}}));
    EXPECT_EQ (undo.getUndoItemsCount(), 1);
}

TEST_F (UndoRing, HistoryWithUndoableAndRedoableEntriesSurvivesTheDocument)
{
    // One third has no short decimal form, so it comes back equal only if the document keeps
    // enough digits.
    const double values[numParams] = {0.1, 1.0 / 3.0, 3149.6};
    undo.pushChangeParameter (2, 0.1f);
    undo.pushResetPreset ("Masterbus", values, {{"title", "t"}});
    undo.pushCopyAB (values, {}, false);
    undo.pushCopyBA (values, {}, true);
    undo.pushSetAB (true);
    undo.pushRenamePreset ("Old name");
    // The empty text of "b" has to come back as a value that is present and empty.
    undo.pushChangeStringParameters ({{"a", "x"}, {"b", ""}});
    UndoInfo::UndoEntry glued;
    glued.op = UndoInfo::opChangeParameters;
    glued.param_values = {{0, 0.25f}, {2, 1.0f / 3.0f}};
    undo.pushUndoEntry (glued);
    undo.pushChangePreset (9);

    // Two of the nine become redoable.
    undo.applyUndo (undo.getUndoItem (0));
    undo.applyUndo (undo.getUndoItem (0));

    UndoInfo copy (numParams, 256);
    copy.setNumPresets (numPresets);
    EXPECT_EQ (readBack (saved(), copy), 9);
    EXPECT_EQ (copy.getUndoItemsCount(), 7);
    EXPECT_EQ (copy.getRedoItemsCount(), 2);

    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE (sameEntry (copy.getUndoItem (i), undo.getUndoItem (i))) << i;

    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE (sameEntry (copy.getRedoItem (i), undo.getRedoItem (i))) << i;

    // With the position at the start no entry is marked active, and the
    // history says so itself: everything comes back redoable, nothing undoable.
    while (undo.canUndo())
        undo.applyUndo (undo.getUndoItem (0));

    EXPECT_FALSE (saved().contains (" active="));
    UndoInfo allRedoable (numParams, 256);
    allRedoable.setNumPresets (numPresets);
    // The reading ring's own entry lies before the nine that are read. These all land behind the
    // position, which gives one undoable and nine redoable.
    allRedoable.pushChangeParameter (0, 0.75f); // an entry of its own stays undoable
    readBack (saved(), allRedoable);
    EXPECT_EQ (allRedoable.getUndoItemsCount(), 1);
    EXPECT_EQ (allRedoable.getRedoItemsCount(), 9);
    EXPECT_EQ (allRedoable.getUndoItem (0).param_value, 0.75f);

    // An older history without the mark still comes back all undoable.
    UndoInfo older (numParams, 256);
    // No preset count is set on this ring; neither of the two entries carries an index that would
    // need it.
    readBack ("<undo><ui op='4' is_b='1'/><ui op='7' pn='x'/></undo>", older);
    EXPECT_EQ (older.getUndoItemsCount(), 2);
}

// The marked entry names parameter 99 and is dropped, and the position falls back to just after
// the entry before it. The rename that followed stays redoable instead of turning undoable.
TEST_F (UndoRing, AMarkedEntryThatIsDroppedLeavesThePositionAfterTheLastKeptOne)
{
    EXPECT_EQ (readBack ("<undo><ui op='4' is_b='1'/><ui op='1' pi='99' nv='0.5' active='1'/>"
                         "<ui op='7' pn='x'/></undo>",
                         undo),
               2);
    EXPECT_EQ (undo.getUndoItemsCount(), 1);
    EXPECT_EQ (undo.getRedoItem (0).op, UndoInfo::opRenamePreset);
}

// Of 300 pushes 255 remain. Reading them takes every place the other ring has, so its own entry is
// pushed out and the position must end up at the very start.
TEST_F (UndoRing, ARingFullOfReadEntriesSavedFullyUndoneStaysFullyUndone)
{
    for (int i = 0; i < 300; ++i)
        undo.pushChangeParameter (0, (float)(i % 10) / 10.0f);

    while (undo.canUndo())
        undo.applyUndo (undo.getUndoItem (0));

    UndoInfo copy (numParams, 256);
    copy.pushChangeParameter (1, 0.5f); // pushed out by the 255 entries read
    EXPECT_EQ (readBack (saved(), copy), 255);
    EXPECT_EQ (copy.getUndoItemsCount(), 0);
}

TEST_F (UndoRing, ReadEntriesFollowTheCurrentPositionAndDropTheRedoTail)
{
    undo.pushChangeParameter (0, 0.1f);
    undo.pushChangeParameter (1, 0.2f);
    undo.applyUndo (undo.getUndoItem (0));

    // One entry is undoable and one redoable before the read. The redoable one goes, two are
    // added, which makes three, and the mark puts the position after the first of the added two.
    EXPECT_EQ (readBack ("<undo><ui op='4' is_b='1' active='1'/><ui op='7' pn='x'/></undo>", undo), 3);
    EXPECT_EQ (undo.getUndoItemsCount(), 2);
    EXPECT_EQ (undo.getUndoItem (0).op, UndoInfo::opSetAB);
    EXPECT_EQ (undo.getUndoItem (1).param_index, 0);
    EXPECT_EQ (undo.getRedoItem (0).op, UndoInfo::opRenamePreset);
}

// Each text is read into a ring of its own. What is wrong is dropped and not repaired, because a
// half-usable snapshot would be written into the parameters on undo.
TEST_F (UndoRing, EntriesThatCouldNotBeAppliedSafelyAreDroppedWhenRead)
{
    struct Case
    {
        const char* ui;
        bool kept;
    };

    // Snapshots need one finite value for each parameter; only op 5 with ab='1' may come without.
    // For op 8 the count alone is not enough: with x and y added the number of attributes fits two
    // pairs, but p1 and v1 are missing, so the entry is dropped. The text 1e999 is beyond the
    // range of a double and is treated like inf.
    const Case cases[] = {
        {"<ui op='3' pn='p' ab='0' pvl0='1' pvl1='2' pvl2='3'/>", true},
        {"<ui op='3' pn='p' ab='0' pvl0='1' pvl1='2'/>", false},                   // too few values
        {"<ui op='3' pn='p' ab='0' pvl0='1' pvl1='2' pvl2='3' pvl3='4'/>", false}, // too many
        {"<ui op='3' pn='p' ab='1'/>", false},                                     // no values at all
        {"<ui op='5' ab='0' pvl0='1' pvl1='nan' pvl2='3'/>", false},               // non-finite
        {"<ui op='5' ab='1'/>", true},
        {"<ui op='6' ab='0' pvl0='1' pvl1='2' pvlx='3'/>", false},
        {"<ui op='2' pi='25'/>", true},
        {"<ui op='2' pi='26'/>", false}, // no such preset
        {"<ui op='2' pi='-1'/>", false},
        {"<ui op='1' pi='2' nv='0.5'/>", true},
        {"<ui op='1' pi='3' nv='0.5'/>", false}, // no such parameter
        {"<ui op='1' pi='0' nv='inf'/>", false},
        {"<ui op='1' pi='0' nv='1e999'/>", false},
        {"<ui op='8' n='2' p0='0' v0='0.1' p1='2' v1='0.2'/>", true},
        {"<ui op='8' n='2000000000' p0='0' v0='0.1'/>", false},    // forged count
        {"<ui op='8' n='2' p0='0' v0='0.1' x='1' y='2'/>", false}, // a pair missing
        {"<ui op='8' n='1' p0='-4' v0='0.1'/>", false},
        {"<ui op='8' n='1' p0='1' v0='nan'/>", false},
        {"<ui op='11' pi='1000' n='0'/>", false},
        {"<ui op='9'><sp a='1'/></ui>", true},
        {"<ui op='42'/>", true}, // meaningless: kept, does nothing
        {"<ui op='1' pi='10000' nv='0.5'/>", true}, // band-coded index: this ring allows bands
        {"<ui op='10' pi='2' n='0'/>", true},
    };

    for (const auto& c : cases)
    {
        UndoInfo fresh (numParams, 256);
        fresh.setNumPresets (numPresets);
        EXPECT_EQ (readBack (juce::String ("<undo>") + c.ui + "</undo>", fresh), c.kept ? 1 : 0) << c.ui;
    }
}

// The same reading with stricter settings. Without bands, the band ops 10 and 11 and indices such
// as 10000, 10001 and 19999 are refused, also when just one pair of several has such an index.
TEST_F (UndoRing, EntriesABandlessProductOrItsParametersCannotTakeAreDroppedWhenRead)
{
    struct Case
    {
        const char* ui;
        bool kept;
    };

    const Case cases[] = {
        {"<ui op='1' pi='2' nv='0.5'/>", true},
        {"<ui op='1' pi='10000' nv='0.5'/>", false}, // band-coded index without bands
        {"<ui op='1' pi='19999' nv='0.5'/>", false},
        {"<ui op='8' n='2' p0='0' v0='0.1' p1='10001' v1='0.2'/>", false},
        {"<ui op='10' pi='2' n='0'/>", false}, // band entries without bands
        {"<ui op='11' pi='2' n='0'/>", false},
        {"<ui op='9'><sp title='x'/></ui>", true},
        {"<ui op='9'><sp Depth='20'/></ui>", false}, // a parameter's display name
        {"<ui op='9'><sp knob_depth_param='20'/></ui>", false}, // its internal name
        {"<ui op='9'><sp title='x' old_depth='3'/></ui>", false}, // its legacy name
        {"<ui op='3' pn='p' ab='0' pvl0='1' pvl1='2' pvl2='3'><sp Depth='20'/></ui>", false},
        {"<ui op='5' ab='0' pvl0='1' pvl1='2' pvl2='3'><sp title='t'/></ui>", true},
    };

    for (const auto& c : cases)
    {
        UndoInfo fresh (numParams, 256);
        fresh.setNumPresets (numPresets);
        fresh.setBandsAllowed (false);
        // String entries may not carry any of these names. One such name is enough to drop the
        // whole entry, also when it stands beside a harmless one or inside a snapshot.
        fresh.setParameterNames ({"Depth", "knob_depth_param", "old_depth"});
        EXPECT_EQ (readBack (juce::String ("<undo>") + c.ui + "</undo>", fresh), c.kept ? 1 : 0) << c.ui;
    }
}

// A finite value outside 0 to 1 is usable once limited, so the entry is kept: 5 becomes 1 and -3
// becomes 0. Values that are not finite drop the entry instead.
TEST_F (UndoRing, NormalizedValuesAreClampedWhenRead)
{
    readBack ("<undo><ui op='1' pi='0' nv='5'/><ui op='8' n='2' p0='1' v0='-3' p1='2' v1='0.25'/></undo>", undo);
    ASSERT_EQ (undo.getUndoItemsCount(), 2);
    EXPECT_EQ (undo.getUndoItem (1).param_value, 1.0f);
    EXPECT_EQ (undo.getUndoItem (0).param_values, (std::map<int, float>{{1, 0.0f}, {2, 0.25f}}));
}

TEST_F (UndoRing, DeletingAPresetPrunesWhatWasMadeWhileItWasCurrent)
{
    // Then select 7 again (from 3) and change on 7; then slot 7 is deleted.
    onTwoThenSevenThenThree();
    undo.pushChangePreset (3);
    undo.pushChangeParameter (0, 0.4f);
    undo.pushChangeParameter (1, 0.5f);
    undo.applyUndo (undo.getUndoItem (0)); // a redo entry, dropped by the pruning

    // Without a second argument the deleted preset counts as the current one. The result is the
    // preset to go to, here 3, which the newest selection entry names.
    EXPECT_EQ (undo.erradicatePresetFromHistory (7), 3);

    // Kept, oldest first: the change on 2, the selection back to 2, the rename
    // on 3. The selection back to 3 names the fallback, which is selected
    // anyway: dropped, like everything made while 7 was current.
    ASSERT_EQ (undo.getUndoItemsCount(), 3);
    EXPECT_EQ (undo.getRedoItemsCount(), 0);
    EXPECT_EQ (undo.getUndoItem (2).op, UndoInfo::opChangeParameter);
    EXPECT_EQ (undo.getUndoItem (2).param_value, 0.1f);
    EXPECT_EQ (undo.getUndoItem (1).op, UndoInfo::opChangePreset);
    // The entry that led back to 7 is gone, so after the rename on 3 is undone this one leads
    // straight to 2.
    EXPECT_EQ (undo.getUndoItem (1).preset_index, 2);
    EXPECT_EQ (undo.getUndoItem (0).op, UndoInfo::opRenamePreset);
}

TEST_F (UndoRing, DeletingAPresetThatIsNotCurrentKeepsTheWayBackFromTheCurrentOne)
{
    // Slot 7 is deleted while 3 is current.
    onTwoThenSevenThenThree();
    // The second argument says that the newest entries were made on 3. This keeps the rename,
    // while the two changes made on 7 and the way back to 7 are removed.
    undo.erradicatePresetFromHistory (7, 3);

    // Undoing now takes back the rename on 3, then goes to 2 and takes back
    // the change made there; nothing leads to 7 any more.
    ASSERT_EQ (undo.getUndoItemsCount(), 3);
    EXPECT_EQ (undo.getUndoItem (0).op, UndoInfo::opRenamePreset);
    EXPECT_EQ (undo.getUndoItem (1).op, UndoInfo::opChangePreset);
    EXPECT_EQ (undo.getUndoItem (1).preset_index, 2);
    EXPECT_EQ (undo.getUndoItem (2).op, UndoInfo::opChangeParameter);
    EXPECT_EQ (undo.getUndoItem (2).param_value, 0.1f);
}

TEST_F (UndoRing, DeletingWithNoOtherPresetInTheHistoryFallsBackToTheFirst)
{
    undo.pushChangeParameter (0, 0.1f);
    // The only change counts as made on 8, so it goes too. No selection entry names another
    // preset, and the answer is 0.
    EXPECT_EQ (undo.erradicatePresetFromHistory (8), 0);
    EXPECT_EQ (undo.getUndoItemsCount(), 0);
}

// The child is there even when it has nothing to hold, which code that looks it up by name can
// build on.
TEST_F (UndoRing, EmptyHistoryWritesAnEmptyUndoChild)
{
    EXPECT_EQ (saved(), "<undo/>");
}
