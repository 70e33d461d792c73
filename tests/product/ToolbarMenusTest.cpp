/*
 * Checks the toolbar's theme and oversampling menus without showing them. Menus are built in code
 * and flattened into rows to compare, and a user's choice is simulated by passing an item id
 * straight to the result handler. The effects are then read back from the stored config, the
 * shared theme value, the oversampling parameter and the reported latency. Theme ids count up from
 * 1001 and oversampling ids from 2001, with 2010 for storing the default. GoogleTest builds a new
 * fixture for each test, but the cases looped over inside one test share its config.
 */
#include "BDPStruct.h"
#include "BD_ToolbarMenus.h"
#include "PluginProcessor.h"
#include "SolvrinSharedTheme.h"
#include "ThemeMenuItem.h"
#include "processor/ProcessorRig.h"

#include <gtest/gtest.h>

namespace
{
struct MenuRow
{
    int id = 0;
    juce::String text;
    bool header = false, separator = false, ticked = false, enabled = false;
    // Not owned: it points into the menu's item, so the menu must outlive any use of it. Null for
    // rows without a ThemeMenuItem.
    ThemeMenuItem* theme = nullptr;
};

std::vector<MenuRow> rowsOf (juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    juce::PopupMenu::MenuItemIterator it (menu);
    // The iterator stands before the first item, so next() has to run before getItem(); submenus
    // are not entered.
    while (it.next())
    {
        auto& item = it.getItem();
        rows.push_back ({item.itemID, item.text, item.isSectionHeader, item.isSeparator, item.isTicked,
                         item.isEnabled, dynamic_cast<ThemeMenuItem*> (item.customComponent.get())});
    }
    return rows;
}
} // namespace

struct ToolbarMenus : ::testing::Test
{
    // Members are built in this order and destroyed in reverse, so the folder exists before the
    // processor and outlasts it, and the reference below binds to a processor already made.
    TempDataFolder folder;
    std::unique_ptr<SolvrinProcessor> processor = std::make_unique<SolvrinProcessor>();
    UberParamManager& front = processor->getUberParamManager();
    juce::LookAndFeel_V4 tickLook;

    // The marker keeps a missing key apart from one stored as an empty string.
    juce::String config (const char* section, const char* key)
    {
        juce::String out;
        return front.getConfigValue (section, key, out) ? out : juce::String ("<absent>");
    }
};

TEST_F (ToolbarMenus, TheThemeMenuListsTenThemesWithSwatchesAndTicksTheStoredOne)
{
    // The store is not cleared between cases, so the one with nothing stored must come first.
    // Matching is case-sensitive ("classic" ticks nothing), while an empty value counts as
    // Classic.
    const struct
    {
        const char* stored;
        int tickedId; // 0: none
    } cases[] = {{nullptr, 1001}, {"Classic", 1001}, {"Fire & Ice", 1002}, {"Copper", 1010}, {"classic", 0}, {"", 1001}};

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored == nullptr ? "nothing stored" : c.stored);
        if (c.stored != nullptr)
            front.setConfigValue ("theme", "selected", c.stored);

        const auto current = BD_ToolbarMenus::readSelectedTheme (front);
        auto menu = BD_ToolbarMenus::createThemeMenu (current, 1.5f, &tickLook);
        const auto rows = rowsOf (menu);

        // Ten themes and the header; stopping here on a mismatch keeps the indexing below within
        // range.
        ASSERT_EQ (rows.size(), 11u);
        EXPECT_TRUE (rows[0].header);
        EXPECT_EQ (rows[0].text, "Color Themes");

        const juce::StringArray names {"Classic", "Fire & Ice", "Clean", "Nordic", "Trevic",
                                       "Metal",   "Retro",      "Midnight", "Forest", "Copper"};
        for (int i = 0; i < 10; ++i)
        {
            auto& row = rows[(size_t) i + 1];
            EXPECT_EQ (row.id, 1001 + i);
            ASSERT_NE (row.theme, nullptr);
            EXPECT_EQ (row.theme->name, names[i]);
            EXPECT_EQ (row.text, names[i]);
            // The tick is carried by the custom component, not by the menu item's own flag.
            EXPECT_EQ (row.theme->isSelected, row.id == c.tickedId) << names[i];
            EXPECT_EQ (row.theme->swatchColors, BD_ToolbarMenus::themeSwatches (i));
            EXPECT_FLOAT_EQ (row.theme->scale, 1.5f);
            EXPECT_EQ (row.theme->lookAndFeel, &tickLook);
        }
    }

    EXPECT_EQ (BD_ToolbarMenus::themeSwatches (0).size(), 5u);
    EXPECT_EQ (BD_ToolbarMenus::themeSwatches (4).size(), 4u);
    EXPECT_EQ (BD_ToolbarMenus::themeSwatches (5).size(), 2u);
    // Index 10 is one past the last theme and yields an empty list.
    EXPECT_TRUE (BD_ToolbarMenus::themeSwatches (10).empty());
}

TEST_F (ToolbarMenus, AThemeChoiceIsStoredAndAssignedToTheSharedValueAnythingElseChangesNothing)
{
    juce::SharedResourcePointer<SolvrinSharedTheme> shared;
    juce::Value theme;
    // After referTo both values share one source, so what the handler assigns to theme shows up in
    // the shared object.
    theme.referTo (shared->selectedTheme);

    // 0 is what JUCE gives for a dismissed menu, 1000 and 1011 lie just outside the theme ids, and
    // 2001 belongs to the other menu.
    for (int id : {0, 1000, 1011, 2001, -1})
    {
        EXPECT_EQ (BD_ToolbarMenus::handleThemeResult (id, front, theme), "") << id;
        EXPECT_EQ (config ("theme", "selected"), "<absent>");
        EXPECT_EQ (shared->selectedTheme.toString(), "Classic");
    }

    // 1008 - 1001 = 7, the index of Midnight.
    EXPECT_EQ (BD_ToolbarMenus::handleThemeResult (1008, front, theme), "Midnight");
    EXPECT_EQ (config ("theme", "selected"), "Midnight");
    EXPECT_EQ (shared->selectedTheme.toString(), "Midnight");
}

TEST_F (ToolbarMenus, TheOversamplingMenuTicksTheCurrentStepAndMarksTheStoredDefault)
{
    // Text that is empty or not a number marks step 0, whereas 7 and -1 match no step and mark
    // nothing. The tick follows the current step alone.
    const struct
    {
        const char* stored; // nullptr: nothing stored
        int current;
        int defaultRow; // -1: none marked
    } cases[] = {{nullptr, 0, -1}, {"1", 0, 1}, {"2", 2, 2}, {"", 1, 0}, {"abc", 1, 0}, {"7", 2, -1}, {"-1", 0, -1}};

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored == nullptr ? "nothing stored" : c.stored);
        // The last case's write lands first, not in the file deleted.
        TempDataFolder::dropStoreTree();
        folder.file ("Solvrin.conf").deleteFile();
        if (c.stored != nullptr)
            front.setConfigValue ("oversampling", "default", c.stored);

        auto menu = BD_ToolbarMenus::createOversamplingMenu (3, c.current, BD_ToolbarMenus::readDefaultQuality (front));
        const auto rows = rowsOf (menu);

        ASSERT_EQ (rows.size(), 6u);
        EXPECT_TRUE (rows[0].header);
        EXPECT_EQ (rows[0].text, "Oversampling Quality");
        const char* names[] = {"Off", "Normal", "High"};
        for (int j = 0; j < 3; ++j)
        {
            auto& row = rows[(size_t) j + 1];
            EXPECT_EQ (row.id, 2001 + j);
            EXPECT_EQ (row.text, juce::String (names[j]) + (j == c.defaultRow ? " (default)" : ""));
            EXPECT_EQ (row.ticked, j == c.current);
            EXPECT_TRUE (row.enabled);
        }
        EXPECT_TRUE (rows[4].separator);
        EXPECT_EQ (rows[5].id, 2010);
        EXPECT_EQ (rows[5].text, "Set as Default");
        EXPECT_FALSE (rows[5].ticked);
    }

    // With four steps, row 4 after the header is step 3; -1 marks no default.
    auto four = BD_ToolbarMenus::createOversamplingMenu (4, 3, -1);
    EXPECT_EQ (rowsOf (four)[4].text, "Ultra");
}

TEST_F (ToolbarMenus, ChoosingAStepSetsQualityAsAnEditorChangeAndChangesTheLatency)
{
    ProcessorRig::prepare (*processor, 48000.0, 512, 2);
    const int latencyOff = processor->getReportedLatency();

    BD_ToolbarMenus::handleOversamplingResult (2003, 3, *processor);
    EXPECT_EQ (front.getParamManager()[BDP.oversampling]->getValueInt(), 2);
    EXPECT_TRUE (front.canUndo());
    processor->processParametersChange (false);
    juce::AudioBuffer<float> buffer (2, 512);
    // A new AudioBuffer's samples are uninitialised, so it is silenced before processing.
    buffer.clear();
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    EXPECT_GT (processor->getReportedLatency(), latencyOff);

    // Outside the offered steps: nothing.
    for (int id : {0, 2000, 2004, 2009, 1001})
    {
        BD_ToolbarMenus::handleOversamplingResult (id, 3, *processor);
        EXPECT_EQ (front.getParamManager()[BDP.oversampling]->getValueInt(), 2) << id;
        EXPECT_EQ (config ("oversampling", "default"), "<absent>") << id;
    }

    BD_ToolbarMenus::handleOversamplingResult (2001, 3, *processor);
    EXPECT_EQ (front.getParamManager()[BDP.oversampling]->getValueInt(), 0);
}

TEST_F (ToolbarMenus, SetAsDefaultStoresTheCurrentStepAndANewInstanceStartsThere)
{
    BD_ToolbarMenus::handleOversamplingResult (2002, 3, *processor);
    // Stores whichever step is current, so the choice of 2002 (step 1) has to come first.
    BD_ToolbarMenus::handleOversamplingResult (2010, 3, *processor);
    EXPECT_EQ (config ("oversampling", "default"), "1");

    // Built only after the default is stored, since the step is expected right after construction.
    SolvrinProcessor second;
    EXPECT_EQ (second.getUberParamManager().getParamManager()[BDP.oversampling]->getValueInt(), 1);
}
