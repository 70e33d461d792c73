/*
 * Checks how a ParamManager writes its state to XML and takes it back: live values, the current
 * preset, edited presets and the A and B snapshots. The fixture's manager is edited and saved,
 * then the element is loaded into a second manager; other tests load a handwritten document
 * instead. Values are written twice, as rounded display text in attributes and with full precision
 * in a child element named logical, and the round trips rely on the precise one being used. Preset
 * numbers in the document start at 1 while array indices start at 0.
 */
#include "PresetTestSupport.h"

#include "BDPStruct.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PresetTestSupport;

namespace
{
struct StateDocument : ::testing::Test
{
    // GoogleTest builds a new fixture for each test, so edits to this manager don't carry over
    // into the next one.
    std::unique_ptr<ParamManager> pm = buildManager();

    // The index must name an existing parameter, since the pointer is dereferenced here.
    Parameter& at (int index) { return *(*pm)[index]; }

    juce::String save()
    {
        juce::XmlElement state ("Solvrin");
        pm->saveState (state);
        return oneLine (state);
    }

    /** Saves this manager's state and loads it into a fresh one. */
    std::unique_ptr<ParamManager> reload()
    {
        juce::XmlElement state ("Solvrin");
        pm->saveState (state);
        auto fresh = buildManager();
        fresh->loadState (state);
        return fresh;
    }

    // The check is EXPECT_NE because the ASSERT macros can't be used in a function that returns a
    // value. Text that doesn't parse therefore fails the test but still returns a manager in its
    // freshly built state, which callers can go on using.
    std::unique_ptr<ParamManager> loadInto (const juce::String& xml)
    {
        auto fresh = buildManager();
        const auto e = juce::parseXML (xml);
        EXPECT_NE (e, nullptr) << xml;

        if (e != nullptr)
            fresh->loadState (*e);

        return fresh;
    }
};

// The display text of a freshly built manager. The frequency reads 3200 although its exact value
// is 3150, so text and value differ even when nothing was edited.
const char* liveValues =
    "button_active_param=\"On\" knob_freq_param=\"3200\" knob_q_param=\"1.0\" knob_depth_param=\"0.0\" "
    "button_compensate_param=\"On\" button_focus_listen_param=\"Off\" mode_param=\"L/R\" "
    "bypass_master=\"Off\" oversampling=\"Off\" delta=\"Off\" delta_include_compensate=\"Off\"";
} // namespace

TEST_F (StateDocument, FreshInstanceWritesTheGoldenState)
{
    // The whole string is compared, so the order of elements and attributes counts as well. With
    // nothing edited, the presets element carries just the active number, and a linked B writes
    // its flag in place of values.
    const juce::String expected =
        juce::String ("<Solvrin ") + liveValues + ">" +
        "<logical button_active_param=\"1\" knob_freq_param=\"3150\" knob_q_param=\"1\" "
        "knob_depth_param=\"0\" button_compensate_param=\"1\" button_focus_listen_param=\"0\" "
        "mode_param=\"1\" bypass_master=\"0\" oversampling=\"0\" delta=\"0\" "
        "delta_include_compensate=\"0\"/>"
        "<presets active=\"1\"/>"
        "<A _Active_=\"1\"/>"
        "<B _Active_=\"0\" _Linked_=\"1\"/>"
        "</Solvrin>";
    EXPECT_EQ (save(), expected);
}

TEST_F (StateDocument, EditedInstanceWritesTheGoldenState)
{
    pm->setCurrentPreset (1, true);              // Masterbus: Q 0.7, Depth 6
    pm->presets[2].setName ("Loud Drums");       // an edited preset that is not current
    // This has to come before the Depth edit: B then keeps the preset's 6 while the live value
    // becomes 0.1, and the two can be told apart in the text.
    pm->copyAB();                                // unlinks: B keeps a copy
    at (BDP.depth).setLogicalValue (0.1, false); // live Depth, written with 17 digits

    // Index 1 is written as active 2, and the renamed preset at index 2 as number 3; the current
    // preset, not renamed, gets no entry. 0.7 has no exact double, so 17 digits give
    // 0.69999999999999996, which reads back as the same double.
    const juce::String expected =
        "<Solvrin button_active_param=\"On\" knob_freq_param=\"3200\" knob_q_param=\"0.7\" knob_depth_param=\"0.1\" "
        "button_compensate_param=\"On\" button_focus_listen_param=\"Off\" mode_param=\"L/R\" bypass_master=\"Off\" "
        "oversampling=\"Off\" delta=\"Off\" delta_include_compensate=\"Off\">"
        "<logical button_active_param=\"1\" knob_freq_param=\"3150\" knob_q_param=\"0.69999999999999996\" "
        "knob_depth_param=\"0.10000000000000001\" button_compensate_param=\"1\" button_focus_listen_param=\"0\" "
        "mode_param=\"1\" bypass_master=\"0\" oversampling=\"0\" delta=\"0\" delta_include_compensate=\"0\"/>"
        "<presets active=\"2\">"
        "<preset _No_=\"3\" _Name_=\"Loud Drums\" button_active_param=\"On\" knob_freq_param=\"4000\" "
        "knob_q_param=\"0.7\" "
        "knob_depth_param=\"8.0\" button_compensate_param=\"Off\" button_focus_listen_param=\"Off\" mode_param=\"L/R\" "
        "bypass_master=\"Off\" oversampling=\"Off\" delta=\"Off\" delta_include_compensate=\"Off\">"
        "<logical button_active_param=\"1\" knob_freq_param=\"4000\" knob_q_param=\"0.69999999999999996\" "
        "knob_depth_param=\"8\" button_compensate_param=\"0\" button_focus_listen_param=\"0\" mode_param=\"1\" "
        "bypass_master=\"0\" oversampling=\"0\" delta=\"0\" delta_include_compensate=\"0\"/>"
        "</preset>"
        "</presets>"
        "<A _Active_=\"1\"/>"
        "<B _Active_=\"0\" button_active_param=\"On\" knob_freq_param=\"3200\" knob_q_param=\"0.7\" "
        "knob_depth_param=\"6.0\" "
        "button_compensate_param=\"On\" button_focus_listen_param=\"Off\" mode_param=\"L/R\" bypass_master=\"Off\" "
        "oversampling=\"Off\" delta=\"Off\" delta_include_compensate=\"Off\">"
        "<logical button_active_param=\"1\" knob_freq_param=\"3150\" knob_q_param=\"0.69999999999999996\" "
        "knob_depth_param=\"6\" button_compensate_param=\"1\" button_focus_listen_param=\"0\" mode_param=\"1\" "
        "bypass_master=\"0\" oversampling=\"0\" delta=\"0\" delta_include_compensate=\"0\"/>"
        "</B>"
        "</Solvrin>";
    EXPECT_EQ (save(), expected);
}

TEST_F (StateDocument, ActivePresetNumberIsMappedAndClampedIntoTheTable)
{
    // Numbers 1 to 6 are indices 0 to 5, and numbers from 1000 on are the user slots from index 6:
    // 1003 gives 1003 - 1000 + 6 = 9, and 1019 gives the last index, 25. Numbers below the range,
    // and text without digits, end at 0; those too large, even for an int, end at 25.
    const std::pair<const char*, int> cases[] = {
        {"1003", 9}, {"0", 0},     {"5000", 25}, {"6", 5},
        {"-7", 0},   {"1019", 25}, {"abc", 0},   {"99999999999999999999", 25},
    };

    for (const auto& [number, index] : cases)
    {
        const auto fresh = loadInto (juce::String ("<Solvrin><presets active='") + number + "'/></Solvrin>");
        EXPECT_EQ (fresh->current_preset, index) << number;
        EXPECT_TRUE (fresh->current_preset_set);
    }
}

TEST_F (StateDocument, MissingParametersResetToTheirDefinedDefaultsUnlessPartial)
{
    // The current preset's defaults differ from the defined ones after Drums
    // installed its own; a missing parameter goes back to the defined one.
    pm->setCurrentPreset (2, true);
    // 5.0 is neither the 0.7 that Drums installs nor the defined 1.0, so the value after the load
    // shows which source was used.
    at (BDP.q).setLogicalValue (5.0, false);

    const juce::String xml ("<Solvrin knob_depth_param='3.0'/>");
    const auto e = juce::parseXML (xml);
    pm->loadState (*e);
    EXPECT_EQ (at (BDP.depth).getLogicalValue(), 3.0);
    EXPECT_EQ (at (BDP.q).getLogicalValue(), 1.0);
    EXPECT_EQ (at (BDP.freq).getLogicalValue(), 3150.0);

    // The load above put Q back to 1.0. It is moved away again, as otherwise keeping the value and
    // resetting it would look the same.
    at (BDP.q).setLogicalValue (5.0, false);
    const auto partial = juce::parseXML ("<Solvrin _Partial_='1' knob_depth_param='4.0'/>");
    pm->loadState (*partial);
    EXPECT_EQ (at (BDP.depth).getLogicalValue(), 4.0);
    EXPECT_EQ (at (BDP.q).getLogicalValue(), 5.0);
}

TEST_F (StateDocument, CopiedSnapshotSurvivesTheRoundTrip)
{
    pm->copyAB();
    // Set after the copy, so it belongs to A alone, and B still holds 0.0.
    at (BDP.depth).setLogicalValue (9.5, false);
    const auto fresh = reload();

    EXPECT_FALSE (fresh->ab_linked);
    EXPECT_FALSE (fresh->b_active);
    EXPECT_EQ (fresh->preset_b.getValue (BDP.depth), 0.0);
    EXPECT_EQ ((*fresh)[BDP.depth]->getLogicalValue(), 9.5);
    EXPECT_FALSE (fresh->isABEqual());

    // Going to B and back also shows that the switch keeps A's live values: 9.5 has to return
    // after B's 0.0 was installed.
    fresh->setAB (true);
    EXPECT_EQ ((*fresh)[BDP.depth]->getLogicalValue(), 0.0);
    fresh->setAB (false);
    EXPECT_EQ ((*fresh)[BDP.depth]->getLogicalValue(), 9.5);
}

TEST_F (StateDocument, SwitchingABMovesQualityButMarksNothingWhenEqual)
{
    pm->setAB (true);

    // Clears the flags left by building the manager and by the first switch, so that the loop
    // below sees those of the second switch alone.
    for (int i = 0; i < pm->getNumParameters(); ++i)
        at (i).isChangedReset (Parameter::changedForAll);

    pm->setAB (false);

    for (int i = 0; i < pm->getNumParameters(); ++i)
        EXPECT_FALSE (at (i).isChanged (Parameter::changedForDsp)) << i;

    // Makes B a copy of its own, so the oversampling set while B is active stays with B: 0.0 on
    // return to A, 2.0 again on B.
    pm->copyAB();
    pm->setAB (true);
    at (BDP.oversampling).setLogicalValue (2.0, false);
    EXPECT_FALSE (pm->isABEqual()); // compares B's live values with A
    pm->setAB (false);
    EXPECT_EQ (at (BDP.oversampling).getLogicalValue(), 0.0);
    pm->setAB (true);
    EXPECT_EQ (at (BDP.oversampling).getLogicalValue(), 2.0);
}

TEST_F (StateDocument, CurrentUserSlotComesBackWithNameAndValuesButUnsaved)
{
    pm->setCurrentPreset (8, true);
    pm->presets[8].setName ("Mine");
    // Set by hand so that the false after the reload can't simply be the value saved here.
    pm->presets[8].saved = true;
    // Only the live parameter changes here, yet after the reload the slot itself holds 7.5. The
    // renamed preset is not current, so it keeps its own Depth of 8.0.
    at (BDP.depth).setLogicalValue (7.5, false);
    pm->presets[2].setName ("Renamed Drums");

    const auto fresh = reload();
    EXPECT_EQ (fresh->current_preset, 8);
    EXPECT_EQ (fresh->presets[8].name, "Mine");
    EXPECT_FALSE (fresh->presets[8].saved);
    EXPECT_EQ (fresh->presets[8].getValue (BDP.depth), 7.5);
    EXPECT_EQ (fresh->presets[2].name, "Renamed Drums");
    EXPECT_EQ (fresh->presets[2].getValue (BDP.depth), 8.0);
}

TEST_F (StateDocument, ExactValuesComeBackUnchangedSoNothingLooksModified)
{
    // Values that rounded text would lose: 3149.6 has more digits than the display shows, and
    // 50.000000000000007 is the next double above 50, which takes all 17 digits to tell apart.
    const double values[] = {3150.0, 3149.6, 2500.4, 4321.987654321, 50.000000000000007, 12000.0};

    for (const double v : values)
    {
        pm->setCurrentPreset (0, true);
        at (BDP.freq).setLogicalValue (v, false);
        // Adding a third gives Depth a value with no short decimal form either. The comparisons
        // below are exact, without a tolerance.
        at (BDP.depth).setLogicalValue (v / 1000.0 + 1.0 / 3.0, false);
        const auto fresh = reload();
        EXPECT_EQ ((*fresh)[BDP.freq]->getLogicalValue(), v);
        EXPECT_EQ ((*fresh)[BDP.depth]->getLogicalValue(), v / 1000.0 + 1.0 / 3.0);
    }

    // The untouched default, whose text reads 3200, is not a change after a reload.
    pm->setCurrentPreset (1, true);
    const auto fresh = reload();
    EXPECT_EQ ((*fresh)[BDP.freq]->getLogicalValue(), 3150.0);
    EXPECT_FALSE (fresh->isChangedByUser());
}

TEST_F (StateDocument, UntrustedStatesNeverCrashOrSmuggleInValuesOutOfRange)
{
    // Covers values that are not finite or overflow a double (1e999), numbers at both ends of int,
    // where going to a zero-based index could itself overflow, repeated or reordered elements, and
    // values out of range in the live state, in A or B, or in a preset.
    const char* states[] = {
        "<Solvrin><logical knob_depth_param='nan' knob_freq_param='inf'/></Solvrin>",
        "<Solvrin knob_depth_param='1e999'><logical knob_q_param='-inf'/></Solvrin>",
        "<Solvrin _Bands_='2147483647'/>",
        "<Solvrin><presets active='-2147483648'><preset _No_='-2147483648'/><preset "
        "_No_='2147483647'/></presets></Solvrin>",
        "<Solvrin><A _Active_='0'><logical knob_depth_param='nan'/></A><B _Active_='1'/></Solvrin>",
        "<Solvrin><B/><A/><presets><preset><QuillonBraeLabs knob_depth_param='x'/></preset></presets></Solvrin>",
        "<Solvrin><presets/><presets active='3'/></Solvrin>",
        "<Solvrin knob_freq_param='4000800022'><A _Active_='0' knob_freq_param='4000800022'>"
        "<logical knob_depth_param='1e300'/></A><B _Active_='1'/></Solvrin>",
        "<Solvrin><A _Active_='1'/><B _Active_='0' knob_q_param='-7' knob_freq_param='1e300k'/></Solvrin>",
        "<Solvrin><presets><preset _No_='1000' _Name_='x' knob_freq_param='1e306k' knob_depth_param='-5'>"
        "<logical knob_q_param='1e300'/></preset></presets></Solvrin>",
    };

    for (const auto* xml : states)
    {
        const auto fresh = loadInto (xml);
        EXPECT_TRUE (fresh->presetIndexValid (fresh->current_preset)) << xml;

        auto inRange = [&] (int i, double v)
        {
            const auto* p = (*fresh)[i];
            // The limits are those of the parameter itself. NaN would fail both comparisons
            // anyway, and infinity is ruled out even where a limit is not finite.
            return std::isfinite (v) && v >= p->getMinValue() && v <= p->getMaxValue();
        };

        for (int i = 0; i < fresh->getNumParameters(); ++i)
        {
            // Snapshots and presets are checked besides the live values, because a bad number
            // stored there would surface only later, when that snapshot or preset is chosen.
            EXPECT_TRUE (inRange (i, (*fresh)[i]->getLogicalValue())) << xml;
            EXPECT_TRUE (inRange (i, fresh->preset_a.getValue (i))) << xml;
            EXPECT_TRUE (inRange (i, fresh->preset_b.getValue (i))) << xml;

            for (const auto& preset : fresh->presets)
                EXPECT_TRUE (inRange (i, preset.getValue (i))) << xml << " " << preset.name;
        }
    }
}
