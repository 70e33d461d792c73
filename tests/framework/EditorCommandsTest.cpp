/*
 * Drives a real editor and processor from the EditorRig fixture through direct calls to menu
 * builders, key handling, paste, button and slider callbacks, then reads the outcome back from the
 * parameters, the undo counts and the recorded clipboard. A test makes its editor with makeEditor,
 * acts, and compares whole value vectors taken before and after with valuesOf. Where a paste can
 * cause file writes, writesDone comes before the results are read. Menus are flattened by itemsOf
 * and idsOf, so order, separators and enablement can be compared as plain data. No window or mouse
 * is needed, but the context menu test has to pump the message loop, since that menu opens from a
 * posted message.
 */
#include "EditorRig.h"

#include "PresetNameRules.h"
#include "support/BadUtf8.h"
#include "support/AwaitWrites.h"

using namespace EditorRig;

namespace
{
// Runs the timer callback directly, so a test decides when the editor refreshes its flags and
// doesn't wait for a real timer.
void tick (QuillonBraeLabsEditor& e, int n = 1)
{
    for (int i = 0; i < n; ++i)
        e.timerCallback();
}

// Copies of the menu fields the tests look at. They stay valid after the menu is gone, which
// matters because callers pass the temporary menu straight from a build call.
struct Item
{
    int id;
    juce::String text;
    bool enabled, ticked, separator, header;
};

std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    // The iterator is used without its recursive option, so entries inside a submenu would not
    // show up here; just the top level is listed, in display order.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        items.push_back ({i.itemID, i.text, i.isEnabled, i.isTicked, i.isSeparator, i.isSectionHeader});
    }
    return items;
}

/** The ids of the items, 0 for separators and headers. */
std::vector<int> idsOf (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (const auto& i : itemsOf (menu))
        ids.push_back (i.separator || i.header ? 0 : i.id);
    return ids;
}

// Returns a pointer into the given vector, or null when the id is absent. Keep the vector in a
// named variable while the pointer is used; one built in the same expression is gone at the end of
// it. Separators and headers are skipped so that their id can't match by accident.
const Item* find (const std::vector<Item>& items, int id)
{
    for (const auto& i : items)
        if (!i.separator && !i.header && i.id == id)
            return &i;
    return nullptr;
}

/** The logical values of all parameters. */
std::vector<double> valuesOf (UberParamManager& front)
{
    // Index order matches the front's parameter order, and the doubles are compared exactly. A
    // state that comes back merely close to the old one therefore counts as changed; tests that
    // need tolerance round first.
    std::vector<double> v;
    for (int i = 0; i < front.getNumParameters(); ++i)
        v.push_back (front.getParamManager()[i]->getLogicalValue());
    return v;
}

juce::KeyPress ctrl (int key, int extra = 0)
{
    // The last argument, the text character, is left at 0, so a match has to come from the key
    // code and modifiers. Further modifiers are ORed in through extra.
    return juce::KeyPress (key, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | extra), 0);
}
} // namespace

//==============================================================================
TEST_F (EditorTest, PresetMenuFollowsTheFlagsTheTickWrites)
{
    auto editor = makeEditor();
    auto& box = editor->presetBox;

    // Before the first tick: only the reset entry, disabled.
    auto before = itemsOf (box.buildPresetMenu());
    // ASSERT and not EXPECT, because the next lines index the first element, which doesn't exist
    // in an empty menu.
    ASSERT_EQ (before.size(), 1u);
    EXPECT_EQ (before[0].text, "Reset to Original State");
    EXPECT_FALSE (before[0].enabled);

    // A product without user slots shows only the reset entry, whatever else holds.
    box.userPresetsAvailable = false;
    box.resetEnabled = true;
    box.deleteEnabled = box.revertDefaultEnabled = true;
    before = itemsOf (box.buildPresetMenu());
    ASSERT_EQ (before.size(), 1u);
    EXPECT_TRUE (before[0].enabled);

    // The tick overwrites the flags set by hand above: userPresetsAvailable was false, yet the
    // full menu appears afterwards.
    tick (*editor);
    const auto items = itemsOf (box.buildPresetMenu());
    EXPECT_EQ (idsOf (box.buildPresetMenu()), (std::vector<int> {1, 0, 2, 3, 4, 0, 8, 9, 0, 5, 6, 7}));
    const char* texts[] = {"Reset to Original State", "Save As New Global User Preset...",
                           "Overwrite/Rename Selected User Preset...", "Delete Selected User Preset",
                           "Save As Default State", "Revert Default State To Factory Setting", "Copy State (Ctrl+C)",
                           "Paste State (Ctrl+V)", "Share State..."};
    // The texts follow menu order, not id order: the fifth one, "Save As Default State", belongs
    // to id 8. The counter advances for real entries alone, so twelve menu rows with three
    // separators use up exactly nine texts.
    int t = 0;
    for (const auto& i : items)
        if (!i.separator)
        {
            EXPECT_EQ (i.text, texts[t++]);
        }

    // A factory preset is current and nothing was saved as default: there is
    // no user preset to overwrite, rename or delete.
    EXPECT_FALSE (find (items, 3)->enabled);
    EXPECT_FALSE (find (items, 4)->enabled);
    EXPECT_FALSE (find (items, 9)->enabled);
    EXPECT_TRUE (find (items, 2)->enabled);

    auto& front = processor->getUberParamManager();
    auto& pm = front.getParamManager();
    // The index num_factory_presets is the first user slot, right behind the factory presets.
    // Saving there and selecting it makes a user preset current, which entries 3 and 4 need;
    // saving a default afterwards is what entry 9 needs.
    ASSERT_TRUE (front.saveCurrentFactoryPresetAsUserFromUI (pm.num_factory_presets, "Mine"));
    front.selectPresetFromUI (pm.num_factory_presets);
    ASSERT_TRUE (front.saveCurrentPresetAsDefaultFromUI());
    front.selectPresetFromUI (pm.num_factory_presets);
    // Without another tick the box would still hold the flags computed while a factory preset was
    // current.
    tick (*editor);
    const auto later = itemsOf (box.buildPresetMenu());
    EXPECT_TRUE (find (later, 3)->enabled);
    EXPECT_TRUE (find (later, 4)->enabled);
    EXPECT_TRUE (find (later, 9)->enabled);
}

TEST_F (EditorTest, PresetMenuIsDrawnAtTheBoxScale)
{
    auto editor = makeEditor();
    editor->setScale (2.0f);
    editor->resized();
    EXPECT_FLOAT_EQ (editor->presetBox.menuLookAndFeel.scale, 2.0f);
}

TEST_F (EditorTest, GlobalMenuListsScaleInstanceStateAndScreenshotAfterTheDerivedItems)
{
    auto editor = makeEditor();
    juce::PopupMenu derived;
    derived.addItem (500, "Derived");

    EXPECT_EQ (idsOf (editor->buildGlobalContextMenu (derived)),
               (std::vector<int> {500, 0, 20, 21, 22, 23, 0, 99, 0, 5, 6, 7, 0, 9100}));

    // With no derived items the first row is the scale header. That tells what the 0 after 500 in
    // the list above is: the header itself, with no separator between it and the derived entry.
    const auto items = itemsOf (editor->buildGlobalContextMenu ({}));
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, "User Interface Scale");
    EXPECT_EQ (find (items, 99)->text, "Instance: " + processor->getInstanceName());
    EXPECT_EQ (find (items, 9100)->text, "Save Screenshot to Desktop");
    for (const auto& i : items)
        EXPECT_TRUE (i.enabled) << i.text;

    struct Case
    {
        float scale;
        int ticked;
    };
    // The last case has a scale with no menu entry, so its 0 means that no row may be ticked.
    for (const auto c : {Case {1.0f, 20}, Case {1.25f, 21}, Case {1.5f, 22}, Case {2.0f, 23}, Case {1.75f, 0}})
    {
        SCOPED_TRACE (c.scale);
        editor->setScale (c.scale);
        // The separator and header tests are needed for the 1.75 case: those rows have id 0, which
        // equals c.ticked there, and without the exclusion they would be expected to be ticked.
        for (const auto& i : itemsOf (editor->buildGlobalContextMenu ({})))
            EXPECT_EQ (i.ticked, i.id == c.ticked && !i.separator && !i.header) << i.text;
    }
}

TEST_F (EditorTest, ScaleEntriesOfTheMenuSetTheScale)
{
    auto editor = makeEditor();
    // The menu callback is called directly with the chosen id, as if the menu had closed with that
    // result.
    QuillonBraeLabsEditor::contextMenuClicked (23, editor.get());
    EXPECT_FLOAT_EQ (editor->scale, 2.0f);
    QuillonBraeLabsEditor::contextMenuClicked (21, editor.get());
    EXPECT_FLOAT_EQ (editor->scale, 1.25f);

    // A choice that arrives after the editor is gone (null target) does nothing.
    QuillonBraeLabsEditor::contextMenuClicked (20, nullptr);
    // Entry 20 stands for scale 1.0, so a value still at 1.25 shows that the choice was not
    // applied.
    EXPECT_FLOAT_EQ (editor->scale, 1.25f);
}

TEST_F (EditorTest, RightClickOpensTheGlobalMenuOnlyOnAnEnabledEditor)
{
    // Counts the requests for the menu instead of opening one, so no popup is left waiting for a
    // choice.
    struct MenuEditor : TestEditor
    {
        using TestEditor::TestEditor;
        void showGlobalContextMenu (const juce::MouseEvent&, const juce::PopupMenu&) override { ++shown; }
        int shown = 0;
    } editor (processor.get());

    // Hands a built event straight to mouseDown. This goes around JUCE's own dispatch, so whether
    // a disabled editor reacts is decided by the handler under test.
    auto press = [&] (juce::ModifierKeys mods)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        editor.mouseDown (juce::MouseEvent (source, {10, 10}, mods, 1.0f, 0, 0, 0, 0, &editor, &editor, now, {10, 10},
                                            now, 1, false));
    };

    // Three presses, of which the last alone may open the menu: a left click, a right click while
    // disabled, and a right click while enabled.
    press (juce::ModifierKeys::leftButtonModifier);
    editor.setEnabled (false);
    press (juce::ModifierKeys::rightButtonModifier);
    editor.setEnabled (true);
    press (juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (editor.shown, 0); // the menu opens from a posted message
    EXPECT_TRUE (pumpUntil ([&] { return editor.shown == 1; }));
    // One opening has been seen by now, but another could still be queued from the first two
    // presses. Letting the posted messages run before the second count would reveal it.
    ASSERT_TRUE (Await::postedMessages());
    EXPECT_EQ (editor.shown, 1);
}

//==============================================================================
TEST_F (EditorTest, CopyGivesOneLineOfOneElementWithAttributesInIndexOrder)
{
    auto editor = makeEditor();
    editor->copy();
    ASSERT_EQ (services.clipboard.copies.size(), 1);
    const auto code = services.clipboard.copies[0];

    EXPECT_TRUE (code.startsWith ("<Solvrin "));
    EXPECT_TRUE (code.endsWith ("/>"));
    EXPECT_FALSE (code.containsAnyOf ("\r\n"));
    EXPECT_FALSE (code.contains ("<?"));

    const auto element = juce::parseXML (code);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getNumChildElements(), 0);

    auto& pm = processor->getUberParamManager().getParamManager();
    // Parameters flagged notSaved must be absent from the code. Comparing the two arrays as a
    // whole checks the set of names and their order together.
    juce::StringArray expected;
    for (int i = 0; i < pm.getNumParameters(); ++i)
        if ((pm[i]->getFlags() & Parameter::notSaved) == 0)
            expected.add (pm[i]->getInternalName());
    juce::StringArray names;
    for (int a = 0; a < element->getNumAttributes(); ++a)
        names.add (element->getAttributeName (a));
    EXPECT_EQ (names, expected);
}

TEST_F (EditorTest, PasteRestoresACopiedStateAsExactlyOneUndoStep)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();
    editor->copy();
    const auto copied = valuesOf (front);

    auto& freq = *front.getParamManager()[BDP.freq];
    processor->setParameterNotifyingHost (BDP.freq, freq.logicalToNormalized (3150.0));
    processor->setParameterNotifyingHost (BDP.depth, 0.9f);
    const auto changed = valuesOf (front);
    // Guards the test itself: if the two changes had no effect, the paste would appear to restore
    // the state without doing anything.
    ASSERT_NE (changed, copied);
    // Counted after the manual changes, so their own steps are included and the paste has to add
    // exactly one, although it moves two parameters.
    const int steps = front.undo_info.getUndoItemsCount();

    editor->keyPressed (ctrl ('v'), editor.get());
    EXPECT_EQ (valuesOf (front), copied);
    EXPECT_EQ (front.undo_info.getUndoItemsCount(), steps + 1);
    EXPECT_NE (front.getParamChangeFlags (BDP.freq) & UberParamManager::PASTE_STATE, 0u);

    // A single undo must bring back both changed parameters, which fails if the paste is recorded
    // parameter by parameter.
    ASSERT_TRUE (front.undo());
    EXPECT_EQ (valuesOf (front), changed);
}

// Ctrl+Shift+C, Ctrl+Alt+C and Ctrl+Shift+V are the host's shortcuts: the
// editor copies and pastes with Ctrl alone, whatever the letter's case.
TEST_F (EditorTest, CtrlLetterKeysCopyAndPasteWithCtrlAloneWhateverTheCase)
{
    auto editor = makeEditor();
    struct Case
    {
        juce::KeyPress key;
        bool handled;
        int copies;
    };
    // The copies column is the running total, not the count per key: after the two accepted keys
    // it stays at 2 for the rest of the rows.
    const Case cases[] = {
        {ctrl ('c'), true, 1},
        {ctrl ('C'), true, 2},
        {ctrl ('c', juce::ModifierKeys::shiftModifier), false, 2},
        {ctrl ('C', juce::ModifierKeys::altModifier), false, 2},
        {ctrl ('v', juce::ModifierKeys::shiftModifier), false, 2},
        {juce::KeyPress ('c'), false, 2},
        {juce::KeyPress ('C', juce::ModifierKeys::shiftModifier, 0), false, 2},
        {ctrl ('x'), false, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        EXPECT_EQ (editor->keyPressed (c.key, editor.get()), c.handled);
        EXPECT_EQ (services.clipboard.copies.size(), c.copies);
    }
    // The key is reported as handled even though the clipboard holds nothing that can be pasted,
    // so Ctrl+V doesn't fall through to the host.
    services.clipboard.text = "not a code";
    EXPECT_TRUE (editor->keyPressed (ctrl ('V'), editor.get()));
}

TEST_F (EditorTest, HostilePastesChangeNothingAndAddNoUndoStep)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();
    const auto before = valuesOf (front);

    // Opens 5000 elements and closes none, to exercise a parser that recurses once per level.
    juce::String deep;
    for (int i = 0; i < 5000; ++i)
        deep << "<Solvrin>";
    // The one known attribute comes last, after a hundred unknown ones. Unknown names beside a
    // known one are accepted elsewhere in these tests, so here it is the number, 101 in all, that
    // has to cause the refusal.
    juce::String manyAttributes ("<Solvrin");
    for (int i = 0; i < 100; ++i)
        manyAttributes << " x" << i << "=\"1\"";
    manyAttributes << " knob_depth_param=\"5\"/>";

    // Entities that refer to each other: a is 10 characters, b is ten times a, or 100, and c is
    // eight times b, so the value would expand to 800 characters.
    const juce::String lolz = "<?xml version=\"1.0\"?><!DOCTYPE Solvrin [<!ENTITY a \"aaaaaaaaaa\">"
                              "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                              "<Solvrin knob_depth_param=\"&c;\"/>";

    struct Case
    {
        const char* what;
        juce::String text;
    };
    // Many rows carry a plain value of 5 next to their defect, so a reader that merely skipped the
    // defect would still have something to apply. The row with a good q and a nan depth demands
    // all or nothing: q must not be set either.
    const Case cases[] = {
        {"empty", ""},
        {"blank", "   \n "},
        {"prose", "hello world"},
        {"wrong tag", "<OtherPlugin knob_depth_param=\"5\"/>"},
        {"deep nesting", deep},
        {"entities", lolz},
        {"doctype without entities", "<!DOCTYPE Solvrin><Solvrin knob_depth_param=\"5\"/>"},
        {"processing instruction", "<Solvrin knob_depth_param=\"5\"/><?evil?>"},
        {"one megabyte", "<Solvrin knob_depth_param=\"5\" pad=\"" + juce::String::repeatedString ("x", 1 << 20) + "\"/>"},
        {"two elements", "<Solvrin knob_depth_param=\"5\"/><Solvrin knob_depth_param=\"6\"/>"},
        {"a child", "<Solvrin knob_depth_param=\"5\"><A/></Solvrin>"},
        {"text inside", "<Solvrin knob_depth_param=\"5\">text</Solvrin>"},
        {"too many attributes", manyAttributes},
        {"unknown attributes only", "<Solvrin colour=\"red\" size=\"9\"/>"},
        {"nan", "<Solvrin knob_depth_param=\"nan\"/>"},
        {"infinity", "<Solvrin knob_depth_param=\"inf\"/>"},
        {"not a number", "<Solvrin knob_depth_param=\"deep\"/>"},
        {"overlong value", "<Solvrin knob_depth_param=\"5" + juce::String::repeatedString ("0", 100) + "\"/>"},
        {"one bad value among good ones", "<Solvrin knob_q_param=\"2\" knob_depth_param=\"nan\"/>"},
        {"unclosed", "<Solvrin knob_depth_param=\"5\""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editor->paste (c.text);
        ASSERT_TRUE (writesDone());
        // The rows share one editor and one starting state, so a change let through by one row
        // also fails the rows after it.
        EXPECT_EQ (valuesOf (front), before);
        EXPECT_FALSE (front.canUndo());
    }
}

TEST_F (EditorTest, CtrlVOfBytesThatAreNotUtf8ChangesNothing)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();
    editor->copy();
    const auto code = services.clipboard.text.toStdString();
    // Moves depth away from the copied state. Otherwise pasting the valid part of a damaged code
    // would give the same values and go unnoticed.
    processor->setParameterNotifyingHost (BDP.depth, 0.9f);
    const auto before = valuesOf (front);
    const int steps = front.undo_info.getUndoItemsCount();

    // The clipboard hands its bytes over unchanged; a copied code with a bad
    // sequence after it, or the bad bytes alone, paste nothing.
    for (const auto& row : BadUtf8::rows())
    {
        for (const auto& text : {row.bytes, code + row.bytes})
        {
            SCOPED_TRACE (row.what);
            services.clipboard.text = BadUtf8::asString (text);
            EXPECT_TRUE (editor->keyPressed (ctrl ('v'), editor.get()));
            EXPECT_EQ (valuesOf (front), before);
            EXPECT_EQ (front.undo_info.getUndoItemsCount(), steps);
        }
    }
}

TEST_F (EditorTest, PastedValuesGoThroughTheParametersOwnTextAndAreClamped)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();
    auto& depth = *front.getParamManager()[BDP.depth];
    auto& q = *front.getParamManager()[BDP.q];
    const double qBefore = q.getLogicalValue();

    // Unknown attributes are ignored beside known ones; the declaration may lead.
    editor->paste ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Solvrin colour=\"red\" "
                   + depth.getInternalName() + "=\"1000\"/>");
    // 1000 is beyond the range of the parameter and ends at its maximum; it is not refused the way
    // nan or an overlong value is. The paste of -1000 below ends at the minimum in the same
    // manner.
    EXPECT_EQ (depth.getLogicalValue(), depth.getMaxValue());
    EXPECT_EQ (q.getLogicalValue(), qBefore); // not named: kept
    EXPECT_TRUE (front.canUndo());

    editor->paste ("<Solvrin " + depth.getInternalName() + "=\"-1000\"/>");
    ASSERT_TRUE (writesDone());
    EXPECT_EQ (depth.getLogicalValue(), depth.getMinValue());
}

TEST_F (EditorTest, ANamedCodeAlsoBecomesAUserPresetWhenTheNameIsFreeAndASlotIs)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();
    auto& pm = front.getParamManager();
    const auto depthName = pm[BDP.depth]->getInternalName();
    // Reads the names afresh at each call, from the first user slot upwards, leaving out empty
    // slots.
    auto userPresets = [&]
    {
        juce::StringArray names;
        for (int i = pm.num_factory_presets; i < pm.getNumPresets(); ++i)
            if (!pm.isEmptyUserPreset (i))
                names.add (front.getPresetName (i));
        return names;
    };

    editor->paste ("<Solvrin _preset_name=\"My Paste\" " + depthName + "=\"7\"/>");
    ASSERT_TRUE (writesDone());
    EXPECT_EQ (userPresets(), juce::StringArray ("My Paste"));
    EXPECT_EQ (pm[BDP.depth]->getLogicalValue(), 7.0);

    // A taken name (in other case), a name the dialogs could not take, or a
    // blank one: the state is pasted, the name dropped.
    for (const char* name : {"my paste", "Amp&amp;Name", "Slash/Name", "Dot.Name", "   ",
                             "A name that is far too long for a user preset"})
    {
        SCOPED_TRACE (name);
        // The name is placed in the XML as it stands, so the &amp; of one row reaches the name
        // check as a plain ampersand.
        editor->paste ("<Solvrin _preset_name=\"" + juce::String (name) + "\" " + depthName + "=\"8\"/>");
        ASSERT_TRUE (writesDone());
        EXPECT_EQ (pm[BDP.depth]->getLogicalValue(), 8.0);
        EXPECT_EQ (userPresets(), juce::StringArray ("My Paste"));
        // Takes depth off 8 again, so that the next row proves its own paste and not the previous
        // one.
        processor->setParameterNotifyingHost (BDP.depth, 0.0f);
    }

    // Every slot taken: the name is dropped too, quietly, as any other.
    ASSERT_TRUE (fillEveryUserSlot (front, "Full "));
    const auto full = userPresets();
    // The sequence number of the last failure serves as a marker: if it is unchanged after the
    // paste, no new failure was reported for the dropped name.
    const auto toldBefore = front.getWriteReport().lastFailure().sequence;
    editor->paste ("<Solvrin _preset_name=\"Fresh\" " + depthName + "=\"9\"/>");
    ASSERT_TRUE (writesDone());
    EXPECT_EQ (pm[BDP.depth]->getLogicalValue(), 9.0);
    EXPECT_EQ (userPresets(), full);
    EXPECT_EQ (front.getWriteReport().lastFailure().sequence, toldBefore) << "nothing told";
}

TEST_F (EditorTest, EveryCodeTheEditorWritesPassesThePasteAndComesBackAsItWas)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();
    auto& pm = front.getParamManager();
    // The code carries values as text, which can be coarser than the stored double. Both sides are
    // rounded to the precision of their parameter, so the round trip is judged by what the text
    // can hold.
    auto atPrecision = [&]
    {
        auto v = valuesOf (front);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = pm[(int) i]->roundToPrecision (v[i]);
        return v;
    };

    // Every parameter at its ends, then the continuous ones between (Freq
    // above 2500 Hz, where its text is coarser than its value).
    for (const int round : {0, 1, 2})
    {
        // Round 0 puts all parameters at their lower end and round 1 at their upper end. Round 2
        // starts from the lower end too and then moves three of them to values in between.
        for (int i = 0; i < front.getNumParameters(); ++i)
            processor->setParameterNotifyingHost (i, round == 1 ? 1.0f : 0.0f);
        if (round == 2)
        {
            processor->setParameterNotifyingHost (BDP.freq, pm[BDP.freq]->logicalToNormalized (3150.0));
            processor->setParameterNotifyingHost (BDP.q, 0.37f);
            processor->setParameterNotifyingHost (BDP.depth, 0.61f);
        }
        const auto code = editor->getShareCode();
        const auto values = atPrecision();
        const auto named = code.replaceFirstOccurrenceOf ("<Solvrin ", "<Solvrin _preset_name=\"Shared (1)\" ");

        // Two parameters are moved after the code was taken, so the paste has real work to do and
        // must add an undo step. The step count is read after these moves, as they may add steps
        // of their own.
        processor->setParameterNotifyingHost (BDP.depth, 0.5f);
        processor->setParameterNotifyingHost (BDP.freq, 0.5f);
        const int steps = front.undo_info.getUndoItemsCount();
        editor->paste (code);
        ASSERT_TRUE (writesDone());
        EXPECT_EQ (front.undo_info.getUndoItemsCount(), steps + 1) << code;
        EXPECT_EQ (atPrecision(), values) << code;
        // The same code with a preset name inserted as its first attribute must be accepted as
        // well; just the returned result is checked here.
        EXPECT_TRUE (front.setStateFromPasteText (named, "Solvrin", false)) << named;
    }
}

//==============================================================================
TEST_F (EditorTest, ToolbarButtonsStepUndoPresetsAndAB)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();
    auto& pm = front.getParamManager();
    auto& depth = *pm[BDP.depth];

    const double start = depth.getLogicalValue();
    processor->setParameterNotifyingHost (BDP.depth, 0.75f);
    const double changed = depth.getLogicalValue();
    ASSERT_NE (start, changed);

    editor->buttonClicked (&editor->undoButton);
    EXPECT_EQ (depth.getLogicalValue(), start);
    editor->buttonClicked (&editor->redoButton);
    EXPECT_EQ (depth.getLogicalValue(), changed);

    const int preset = pm.current_preset;
    editor->buttonClicked (&editor->nextPresetButton);
    EXPECT_EQ (pm.current_preset, preset + 1);
    editor->buttonClicked (&editor->prevPresetButton);
    EXPECT_EQ (pm.current_preset, preset);

    // A and B start linked; copying A to B unlinks them. The visible toggle
    // names the active state and a click on it selects the other.
    ASSERT_FALSE (pm.b_active);
    // Changed while A and B are still linked, then copied across, so B is known to start from this
    // value when it is selected below.
    processor->setParameterNotifyingHost (BDP.depth, 0.2f);
    const double onA = depth.getLogicalValue();
    editor->buttonClicked (&editor->copyAToBButton);
    EXPECT_FALSE (pm.ab_linked);
    editor->buttonClicked (&editor->stateAButton);
    EXPECT_TRUE (pm.b_active);
    EXPECT_EQ (depth.getLogicalValue(), onA);
    // With the link gone this change belongs to B alone, which the return to A confirms by finding
    // the old value there.
    processor->setParameterNotifyingHost (BDP.depth, 0.6f);
    const double onB = depth.getLogicalValue();
    ASSERT_NE (onA, onB);
    editor->buttonClicked (&editor->stateBButton);
    EXPECT_FALSE (pm.b_active);
    EXPECT_EQ (depth.getLogicalValue(), onA);

    // Copy B to A while A is active reloads A with B's values.
    editor->buttonClicked (&editor->copyBToAButton);
    EXPECT_EQ (depth.getLogicalValue(), onB);
}

TEST_F (EditorTest, PresetBoxChoiceSelectsThatPreset)
{
    auto editor = makeEditor();
    auto& pm = processor->getUberParamManager().getParamManager();
    // Box ids are one above the preset index, since JUCE uses id 0 for no selection: id 3 selects
    // preset 2. The notification is suppressed so that the handler runs just once, through the
    // direct call below.
    editor->presetBox.setSelectedId (3, juce::dontSendNotification);
    editor->comboBoxChanged (&editor->presetBox);
    EXPECT_EQ (pm.current_preset, 2);
}

TEST_F (EditorTest, DraggingABoundSliderOpensTheGestureRecordsAndClosesIt)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();
    auto& depth = *front.getParamManager()[BDP.depth];

    // Logs what the host would see, in order, so that the bracketing of value changes by the
    // gesture can be checked.
    struct Events : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { log.add ("value"); }
        void parameterGestureChanged (int, bool starting) override { log.add (starting ? "begin" : "end"); }
        juce::StringArray log;
    } events;
    auto* hostParameter = processor->getHostParameter (BDP.depth);
    ASSERT_NE (hostParameter, nullptr);
    hostParameter->addListener (&events);

    BetterSlider slider ("depth");
    slider.setParameterInfo (&depth, BDP.depth);
    // The slider works in normalized values, which is why its position is compared with
    // getNormalizedValue and not with the logical value.
    slider.setRange (0.0, 1.0);
    slider.setValue (depth.getNormalizedValue(), juce::dontSendNotification);
    slider.addListener (editor.get());

    const auto startValue = slider.getValue();
    editor->sliderDragStarted (&slider);
    // Synchronous notification makes the editor handle the change before the next line runs; an
    // asynchronous one could arrive after the drag has ended.
    slider.setValue (0.3, juce::sendNotificationSync);
    slider.setValue (0.4, juce::sendNotificationSync);
    editor->sliderDragEnded (&slider);

    // The least expected is begin, two values and end. More value entries are tolerated, but a
    // second begin is not: the search below starts at index 1, past the first.
    ASSERT_GE (events.log.size(), 4);
    EXPECT_EQ (events.log[0], "begin");
    EXPECT_EQ (events.log[events.log.size() - 1], "end");
    EXPECT_EQ (events.log.indexOf ("begin", false, 1), -1);
    EXPECT_FLOAT_EQ (depth.getNormalizedValue(), 0.4f);
    // The touch and the changes make one undo step, back to where the drag began.
    ASSERT_TRUE (front.undo());
    EXPECT_NEAR (depth.getNormalizedValue(), startValue, 1e-6);
    EXPECT_FALSE (front.canUndo());

    // A drag that ends where it began leaves no step.
    editor->sliderDragStarted (&slider);
    slider.setValue (0.8, juce::sendNotificationSync);
    slider.setValue (startValue, juce::sendNotificationSync);
    editor->sliderDragEnded (&slider);
    const int redoable = front.undo_info.getRedoItemsCount();
    EXPECT_FALSE (front.canUndo()) << redoable;

    // An unbound slider is not forwarded.
    juce::Slider plain;
    // A new juce::Slider ranges from 0 to 10 and starts at 0, so setting 5 is a real change and
    // does notify the editor.
    plain.addListener (editor.get());
    plain.setValue (5.0, juce::sendNotificationSync);
    editor->sliderDragStarted (&plain);
    editor->sliderDragEnded (&plain);

    // The processor outlives this test body, so its parameter would keep a pointer to the local
    // listener if it were not removed here.
    hostParameter->removeListener (&events);
    slider.removeListener (editor.get());
    plain.removeListener (editor.get());
}
