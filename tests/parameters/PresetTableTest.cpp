/*
 * Exercises the preset table of ParamManager: how documents fill it, how presets are selected,
 * stepped through, renamed and reset, and which values survive. One fixture uses the full manager
 * with its factory document already loaded; the other registers three parameters and two strings
 * by hand and then commits them, which suits tests of single elements. In a document a value
 * appears as a displayed text and, optionally, as an exact number in a nested element, and much of
 * the reading logic decides between the two. Live parameter values are separate from the values
 * held in the presets, and selecting a preset moves data between them.
 */
#include "PresetTestSupport.h"

#include "BDPStruct.h"
#include "FrequencyParameter.h"

#include <gtest/gtest.h>

using namespace PresetTestSupport;

namespace
{
/** The product's table: 6 factory presets (3 named by the document), 20 user slots. */
struct PresetTable : ::testing::Test
{
    // Googletest creates a new fixture object for each test, so edits to the table never carry
    // over.
    std::unique_ptr<ParamManager> pm = buildManager();

    Parameter& at (int index) { return *(*pm)[index]; }
    double value (int index) { return at (index).getLogicalValue(); }

    // A failed ASSERT leaves this helper but not the test that called it.
    void load (const char* xml, bool skipActive = false)
    {
        const auto e = juce::parseXML (xml);
        ASSERT_NE (e, nullptr);
        pm->loadPresetsFromXml (*e, skipActive);
    }
};

/** A small hand-built list: a plain precision-0 parameter, a frequency, a
    parameter with a legacy name, and two string parameters. */
struct SmallList : ::testing::Test
{
    ParamManager pm{3, 4, 2};

    // Parameters and factory texts are registered before commit(), which takes the list as it then
    // stands. The second string is empty on purpose, to give the strings different starting texts.
    SmallList()
    {
        pm.addParameter (0, new Parameter ("plain", "Plain", "", 0.0, 5000.0, 100.0, 0, "", 0));
        pm.addParameter (1, new FrequencyParameter ("freq", "Freq", 50.0, 12000.0, 1000.0, 0, "", 0));
        pm.addParameter (2, new Parameter ("gain|old_gain", "Gain", "", -10.0, 10.0, 0.0, 1, "", 0));
        pm.string_parameters["title"] = "factory title";
        pm.string_parameters["note"] = "";
        pm.commit();
    }

    // The start preset is taken by value, so a test can read several elements from the same start
    // without one affecting the next.
    ParamManager::Preset read (const char* xml, ParamManager::Preset start)
    {
        const auto e = juce::parseXML (xml);
        EXPECT_NE (e, nullptr);
        pm.loadPresetValuesFromXml (start, *e);
        return start;
    }
};
} // namespace

TEST_F (PresetTable, CommitNamesEveryPresetAndNumbersThemForDocuments)
{
    ASSERT_EQ (pm->getNumPresets(), 26);
    EXPECT_EQ (pm->num_factory_presets, 6);
    EXPECT_EQ (pm->num_user_presets, 20);

    // The document named three factory presets; the others keep their commit names.
    const char* names[] = {"Default", "Masterbus", "Drums", "PRST003", "PRST004", "PRST005"};

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (pm->presets[(size_t)i].name, names[i]);

    for (int i = 6; i < 26; ++i)
    {
        EXPECT_EQ (pm->presets[(size_t)i].name, juce::String::formatted ("USER%03d", i - 5));
        EXPECT_FALSE (pm->presets[(size_t)i].saved);
    }

    // Documents count factory presets from 1 and user slots from 1000: index 5 is number 6, index
    // 6 is 1000, and index 25 is 1000 + 19. Both directions have to agree, or a saved document
    // would load into other slots.
    const std::pair<int, int> numbers[] = {{0, 1}, {5, 6}, {6, 1000}, {9, 1003}, {25, 1019}};

    for (const auto& [index, number] : numbers)
    {
        EXPECT_EQ (pm->presetIndexToAttribute (index), number);
        EXPECT_EQ (pm->presetAttributeToIndex (number), index);
    }
}

TEST_F (PresetTable, FactoryDocumentSetsDefaultsAndLeavesUnlistedParametersAtCommitValues)
{
    // Loading the factory document fills the table but does not count as applying a preset.
    EXPECT_FALSE (pm->current_preset_set);
    EXPECT_EQ (pm->presets[1].getValue (BDP.depth), 6.0);
    EXPECT_NEAR (pm->presets[1].getValue (BDP.q), 0.7, 1e-12);

    // Quality and the Delta switches are not listed: commit values, present.
    EXPECT_EQ (pm->presets[2].getValue (BDP.oversampling), 0.0);
    EXPECT_TRUE (pm->presets[2].isPresent (BDP.oversampling));

    // The first preset supplies the default of each parameter, so editing it in the document also
    // moves the defaults.
    for (int i = 0; i < pm->getNumParameters(); ++i)
        EXPECT_EQ (at (i).getDefaultValue(), pm->presets[0].getValue (i)) << i;

    for (const auto& preset : pm->presets)
        EXPECT_FALSE (preset.modified);
}

TEST_F (PresetTable, PresetsElementNumbersChildrenInDocumentOrderAndIgnoresBadNumbers)
{
    // Elements without a number take the next free place in document order. Other tags and deleted
    // presets use up no place, so "second" lands on index 1. A number of 0, a negative one, one
    // past the table or one too large for an integer drops its element.
    load ("<presets>"
          "<preset _Name_='first'/>"
          "<other _Name_='not a preset'/>"
          "<preset _Name_='gone' _Deleted_='1'/>"
          "<preset _Name_='second'/>"
          "<preset _No_='1000' _Name_='user one'/>"
          "<preset _No_='0' _Name_='zero'/>"
          "<preset _No_='-5' _Name_='negative'/>"
          "<preset _No_='5000' _Name_='past'/>"
          "<preset _No_='99999999999999999999' _Name_='huge'/>"
          "</presets>");

    EXPECT_EQ (pm->presets[0].name, "first");
    EXPECT_EQ (pm->presets[1].name, "second");
    // The two unnumbered presets filled places 0 and 1, so the third keeps its factory name.
    EXPECT_EQ (pm->presets[2].name, "Drums");
    EXPECT_EQ (pm->presets[6].name, "user one");
    // Loading a preset into a user slot marks the slot as saved.
    EXPECT_TRUE (pm->presets[6].saved);
    EXPECT_TRUE (pm->preset_list_changed);

    for (const auto& preset : pm->presets)
        for (const char* bad : {"not a preset", "gone", "zero", "negative", "past", "huge"})
            EXPECT_NE (preset.name, bad);
}

TEST_F (PresetTable, SkipActiveRenamesButKeepsTheActivePresetsValues)
{
    // The active attribute uses document numbers, so 2 means index 1. That preset takes the new
    // name but keeps its depth of 6, while the other one is read in full.
    load ("<presets active='2'>"
          "<preset _No_='2' _Name_='renamed' knob_depth_param='19.0'/>"
          "<preset _No_='3' _Name_='other' knob_depth_param='18.0'/>"
          "</presets>",
          true);

    EXPECT_EQ (pm->presets[1].name, "renamed");
    EXPECT_EQ (pm->presets[1].getValue (BDP.depth), 6.0);
    EXPECT_EQ (pm->presets[2].getValue (BDP.depth), 18.0);
}

// The exact number wins if it would be displayed as the text beside it; otherwise the text is
// taken as a deliberate edit. 3150 is shown as "3200", so that pair gives 3150, but beside "4000"
// it is dropped and 4000 holds.
TEST_F (SmallList, ExactValueSurvivesWhenTheDisplayedTextShowsIt)
{
    struct Case
    {
        const char* attribute;
        const char* logical;
        const char* text;
        double expected;
    };

    // Freq shows whole hertz up to 2500 Hz and 100 Hz steps above: 3150 is
    // written as "3200" and 3149.6 as "3100", and both must come back exactly.
    const Case cases[] = {
        {"plain", "3149.5999999999999", "3150", 3149.6},
        {"plain", "3149.5999999999999", "4000", 4000.0},
        {"freq", "3150", "3200", 3150.0},
        {"freq", "3149.5999999999999", "3100", 3149.6},
        {"freq", "3150", "4000", 4000.0},
        {"freq", "1234.25", "1234", 1234.25},
        {"freq", "1234.25", "1300", 1300.0},
    };

    for (const auto& c : cases)
    {
        // Builds for instance <e freq='3200'><logical freq='3150'/></e>: the nested element
        // repeats the attribute name with the exact number.
        const auto xml = juce::String ("<e ") + c.attribute + "='" + c.text + "'><logical " + c.attribute + "='" +
                         c.logical + "'/></e>";
        const auto preset = read (xml.toRawUTF8(), ParamManager::Preset (3));
        const int index = juce::String (c.attribute) == "plain" ? 0 : 1;
        EXPECT_EQ (preset.getValue (index), c.expected) << c.attribute << " " << c.logical << " " << c.text;
        EXPECT_TRUE (preset.isPresent (index));
    }
}

// The text is compared with the exact number in the same element, not with the value the preset
// held before. Otherwise a preset at 3249 Hz, which also shows "3200", would swallow a pasted
// "3200".
TEST_F (SmallList, WithoutAnExactValueTheTextHolds)
{
    struct Case
    {
        int index;
        double before;
        const char* element;
        double expected;
    };

    // A pasted code carries texts only: "3200" means 3200 Hz, whether the
    // instance was at 3150 Hz (which shows "3200") or at 3249 Hz.
    const Case cases[] = {
        {1, 3150.0, "<e freq='3200'/>", 3200.0},
        {1, 3249.0, "<e freq='3200'/>", 3200.0},
        {0, 3149.6, "<e plain='3150'/>", 3150.0},
        {0, 3149.6, "<e plain='3150'><logical plain='3149.5999999999999'/></e>", 3149.6},
    };

    for (const auto& c : cases)
    {
        ParamManager::Preset start (3);
        start.setLogicalValue (c.index, c.before, true);
        EXPECT_EQ (read (c.element, start).getValue (c.index), c.expected) << c.element << " from " << c.before;
    }
}

TEST_F (SmallList, DocumentNumbersAreBroughtIntoTheRangeWhenRead)
{
    struct Case
    {
        int index;
        const char* element;
        double expected;
    };

    // Both the text and the exact number are brought into the range. In the fourth row the exact
    // number ends up at the minimum of 0, which does not show as "3150", so the text holds. The
    // last two rows reach the parameter through its legacy name.
    const Case cases[] = {
        {0, "<e plain='4000800022'/>", 5000.0},
        {0, "<e plain='-4000800022'/>", 0.0},
        {0, "<e><logical plain='1e300'/></e>", 5000.0},
        {0, "<e plain='3150'><logical plain='-1e300'/></e>", 3150.0},
        {1, "<e freq='4000800022'/>", 12000.0},
        {1, "<e freq='1e300k'/>", 12000.0},
        {1, "<e freq='1e306k'/>", 1000.0}, // overflows once scaled: no number, the value stays
        {1, "<e freq='5'><logical freq='1e-300'/></e>", 50.0},
        {2, "<e old_gain='99'/>", 10.0},
        {2, "<e><logical old_gain='-99'/></e>", -10.0},
    };

    for (const auto& c : cases)
    {
        ParamManager::Preset start (3);
        // Gives the frequency a known value, which the row with the overflowing text has to leave
        // alone.
        start.setLogicalValue (1, 1000.0, true);
        const auto preset = read (c.element, start);
        EXPECT_EQ (preset.getValue (c.index), c.expected) << c.element;
    }
}

TEST_F (SmallList, LegacyNamePartialElementsAndStringTexts)
{
    // These values differ from the defaults and factory texts, so a kept value can be told from a
    // reset one.
    ParamManager::Preset start (3);
    start.setLogicalValue (0, 42.0, true);
    start.setLogicalValue (1, 500.0, true);
    start.string_values["title"] = "previous";

    // Complete element: the legacy name is read, the strings start from the factory texts.
    auto complete = read ("<e old_gain='2.5' note='n'/>", start);
    EXPECT_EQ (complete.getValue (2), 2.5);
    EXPECT_FALSE (complete.partial);
    EXPECT_TRUE (complete.isPresent (0)); // absent, but a complete element marks everything
    EXPECT_EQ (complete.getValue (0), 42.0);
    // The string is not in the element, so it returns to the factory text and "previous" is lost.
    EXPECT_EQ (complete.string_values["title"], "factory title");
    EXPECT_EQ (complete.string_values["note"], "n");
    EXPECT_TRUE (complete.saved);

    // Partial element: absent values keep their value with a clear present bit; strings start empty.
    auto partial = read ("<e _Partial_='1' plain='7'/>", start);
    EXPECT_TRUE (partial.partial);
    EXPECT_EQ (partial.getValue (0), 7.0);
    EXPECT_TRUE (partial.isPresent (0));
    EXPECT_EQ (partial.getValue (1), 500.0);
    EXPECT_FALSE (partial.isPresent (1));
    // The partial element names no string, so the map ends up empty; neither the earlier text nor
    // the factory one is carried over.
    EXPECT_TRUE (partial.string_values.empty());
}

TEST_F (SmallList, UnreadableAndNonFiniteNumbersCountAsAbsent)
{
    // The elements are partial because a complete one marks each parameter as present and would
    // hide the difference. An overflowing number such as 1e999 counts as absent, unlike 1e300,
    // which is finite and gets clamped.
    const char* elements[] = {
        "<e _Partial_='1' plain='abc'/>",
        "<e _Partial_='1'><logical plain='nan'/></e>",
        "<e _Partial_='1'><logical plain='inf'/></e>",
        "<e _Partial_='1'><logical plain='-1e999'/></e>",
        "<e _Partial_='1' plain='1e999'/>",
        "<e _Partial_='1' plain='nan'/>",
    };

    for (const auto* xml : elements)
    {
        ParamManager::Preset start (3);
        start.setLogicalValue (0, 42.0, true);
        const auto preset = read (xml, start);
        EXPECT_EQ (preset.getValue (0), 42.0) << xml;
        EXPECT_FALSE (preset.isPresent (0)) << xml;
    }
}

TEST_F (PresetTable, FactoryPresetsComeBackPristineWhileUserSlotsKeepEdits)
{
    // The edit to 12 is discarded when the factory preset is left, so coming back shows 6 again.
    pm->setCurrentPreset (1, true);
    at (BDP.depth).setLogicalValue (12.0, false);
    pm->setCurrentPreset (2, true);
    EXPECT_EQ (value (BDP.depth), 8.0);
    pm->setCurrentPreset (1, true);
    EXPECT_EQ (value (BDP.depth), 6.0);

    // A user slot takes over the live edits when it is left, so 13 is still there after a visit to
    // preset 0.
    pm->setCurrentPreset (6, true);
    at (BDP.depth).setLogicalValue (13.0, false);
    pm->setCurrentPreset (0, true);
    pm->setCurrentPreset (6, true);
    EXPECT_EQ (value (BDP.depth), 13.0);
}

TEST_F (PresetTable, SelectingLeavesParametersKeptOutOfPresetsAlone)
{
    // Preset 2 holds 0 for oversampling, so the 2 set here would be lost if selecting applied that
    // parameter.
    at (BDP.oversampling).setLogicalValue (2.0, false);
    at (BDP.bypass_master).setLogicalValue (1.0, false);
    pm->setCurrentPreset (2, true);

    EXPECT_EQ (value (BDP.compensate), 0.0);
    EXPECT_EQ (value (BDP.oversampling), 2.0);
    EXPECT_EQ (value (BDP.bypass_master), 1.0);
}

TEST_F (PresetTable, SteppingVisitsFactoryPresetsAndSavedUserSlotsOnly)
{
    // Slots 6 and 7 remain unsaved, so the step from 5 leads straight to 8, and the step back
    // returns to 5.
    pm->presets[8].saved = true;
    pm->setCurrentPreset (5, true);
    EXPECT_EQ (pm->getNextPreset(), 8);
    EXPECT_TRUE (pm->nextPreset());
    EXPECT_EQ (pm->current_preset, 8);
    // -1 means there is nothing further in that direction; nextPreset() then returns false and the
    // selection stays where it is.
    EXPECT_EQ (pm->getNextPreset(), -1);
    EXPECT_FALSE (pm->nextPreset());
    EXPECT_EQ (pm->current_preset, 8);
    EXPECT_EQ (pm->getPrevPreset(), 5);
    EXPECT_TRUE (pm->isEmptyUserPreset (7));
    EXPECT_FALSE (pm->isEmptyUserPreset (8));
    // A factory preset never counts as an empty user slot.
    EXPECT_FALSE (pm->isEmptyUserPreset (3));
}

// For a user slot the reset restores the numbered name and clears the saved mark, after which the
// slot no longer counts as changed. For a factory preset the result tells whether the name had to
// be put back: false for the untouched "Masterbus", true after it was renamed to "Bus".
TEST_F (PresetTable, ResettingAUserSlotEmptiesItAndAFactoryPresetAnswersWhetherItsNameChanged)
{
    pm->setCurrentPreset (6, true);
    pm->presets[6].saved = true;
    pm->presets[6].setName ("Mine");
    EXPECT_TRUE (pm->isChangedByUser()); // a name of its own is a change whatever the values

    EXPECT_TRUE (pm->resetCurrentPreset());
    EXPECT_EQ (pm->presets[6].name, "USER001");
    EXPECT_FALSE (pm->presets[6].saved);
    EXPECT_FALSE (pm->isChangedByUser());

    pm->setCurrentPreset (1, true);
    EXPECT_FALSE (pm->resetCurrentPreset());
    pm->presets[1].setName ("Bus");
    EXPECT_TRUE (pm->resetCurrentPreset());
    EXPECT_EQ (pm->presets[1].name, "Masterbus");
}

TEST_F (PresetTable, PresetZeroCannotBeRenamedBeforeAPresetWasApplied)
{
    EXPECT_FALSE (pm->setPresetName (0, "x"));
    pm->setCurrentPreset (0, true);
    EXPECT_TRUE (pm->setPresetName (0, "x"));
    // Setting the name it already has changes nothing and returns false.
    EXPECT_FALSE (pm->setPresetName (0, "x"));
}

// Assignment takes over values, name and saved mark, but the target keeps its own size of 5 and
// its own partial flag. Copy construction, checked in the last line, does take the partial flag
// along, so the two are not interchangeable.
TEST_F (PresetTable, PresetAssignmentKeepsTheTargetsSizeAndPartialFlag)
{
    ParamManager::Preset source (3), target (5);
    source.partial = true;
    source.saved = true;
    source.setName ("s");
    target = source;
    EXPECT_EQ (target.num_values, 5);
    EXPECT_FALSE (target.partial);
    EXPECT_TRUE (target.saved);
    EXPECT_EQ (target.getValue (4), 0.0); // beyond the copied values reads 0
    EXPECT_EQ (ParamManager::Preset (source).partial, true);
}
