/*
 * Checks the editor's scale from request to pixel sizes and stored text, then the other settings
 * an editor reads from the shared configuration when it is constructed: refresh rate and version
 * keys. Most tests feed table rows through setScale, the constructor or resetTimer and read the
 * outcome back from the editor's fields and from config(). Values to be read at construction have
 * to be stored before the editor is made. The last tests use the parameter front directly, for the
 * config revision and the undo steps.
 */
#include "EditorRig.h"
#include "support/CommaLocale.h"

using namespace EditorRig;

namespace
{
// A requested scale and what must follow from it. Width is 400 * s and height is 300 * s plus the
// toolbar, so 1.25 gives 500 by 375 + 35 = 410. A value that is not accepted falls back to 1.0,
// not to its nearest neighbour: 2.5 gives 1.0 although 2.0 is closer.
struct ScaleCase
{
    float requested, scale;
    int toolbarHeight, width, height;
    const char* stored;
};

// The four accepted scales, values between and beyond them, and the free range
// above 1.5 (toolbar 28 * s truncated).
const ScaleCase scaleCases[] = {
    {1.0f, 1.0f, 28, 400, 328, "1.00"},   {1.25f, 1.25f, 35, 500, 410, "1.25"},
    {1.5f, 1.5f, 42, 600, 492, "1.50"},   {2.0f, 2.0f, 56, 800, 656, "2.00"},
    {1.1f, 1.0f, 28, 400, 328, "1.00"},   {1.75f, 1.75f, 49, 700, 574, "1.75"},
    {2.5f, 1.0f, 28, 400, 328, "1.00"},   {0.5f, 1.0f, 28, 400, 328, "1.00"},
};
} // namespace

TEST_F (EditorTest, SetScaleSnapsToAcceptedScalesSizesTheEditorAndStoresTheScale)
{
    auto editor = makeEditor();

    for (const auto& c : scaleCases)
    {
        SCOPED_TRACE (c.requested);
        editor->setScale (2.0f); // start from elsewhere, so every case writes
        editor->setScale (c.requested);

        EXPECT_FLOAT_EQ (editor->scale, c.scale);
        EXPECT_EQ (editor->toolbarHeight, c.toolbarHeight);
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        EXPECT_EQ (config ("ui_scale", "scale"), c.stored);
        EXPECT_FLOAT_EQ (editor->toolbarLookAndFeel.scale, c.scale);
        EXPECT_FLOAT_EQ (editor->stateALookAndFeel.scale, c.scale);
    }
}

TEST_F (EditorTest, TheScaleIsStoredWithAPointUnderACommaLocale)
{
    // Hosts and their libraries set LC_NUMERIC; the stored scale is read by
    // every instance and other builds, and written as every value text is.
    CommaLocale locale;
    // The skip returns from the test here; without a comma locale the checks below would pass and
    // prove nothing.
    if (!locale.active)
        GTEST_SKIP() << "no German locale on this machine (scripts/setup.sh generates de_DE.UTF-8)";

    auto editor = makeEditor();
    for (const auto& c : scaleCases)
    {
        SCOPED_TRACE (c.requested);
        editor->setScale (2.0f);
        editor->setScale (c.requested);
        EXPECT_EQ (config ("ui_scale", "scale"), juce::String (c.stored));
    }
}

TEST_F (EditorTest, ToolbarAtScaleOneLeavesThePresetBox154PixelsBesideTheHelpButton)
{
    auto editor = makeEditor();
    editor->setScale (1.0f);

    EXPECT_EQ (editor->settingsButton.getBounds(), juce::Rectangle<int> (372, 3, 24, 22));
    EXPECT_EQ (editor->helpButton.getBounds(), juce::Rectangle<int> (347, 3, 24, 22));
    EXPECT_EQ (editor->undoButton.getBounds(), juce::Rectangle<int> (3, 3, 24, 22));
    EXPECT_EQ (editor->redoButton.getBounds(), juce::Rectangle<int> (28, 3, 24, 22));
    // The box starts at 28 + 24 + 14 = 66 and gets what the other controls leave: 372 - 5 * 14 -
    // 24 - 2 * 36 - 52 = 154, where 372 is the help button's right edge plus a gap and 52 is
    // redo's right edge.
    EXPECT_EQ (editor->presetBox.getBounds(), juce::Rectangle<int> (66, 3, 154, 22));
    EXPECT_EQ (editor->prevPresetButton.getBounds(), juce::Rectangle<int> (221, 3, 24, 11));
    EXPECT_EQ (editor->nextPresetButton.getBounds(), juce::Rectangle<int> (221, 14, 24, 11));
    EXPECT_EQ (editor->stateAButton.getBounds(), juce::Rectangle<int> (259, 3, 36, 22));
    // A and B take turns in one place, so their bounds have to change together or the button would
    // jump when the snapshot is switched.
    EXPECT_EQ (editor->stateBButton.getBounds(), editor->stateAButton.getBounds());
    EXPECT_EQ (editor->copyAToBButton.getBounds(), juce::Rectangle<int> (296, 3, 36, 22));
    EXPECT_EQ (editor->copyAToBButton.getRight(), 332);
    EXPECT_EQ (editor->curtain.getBounds(), editor->getLocalBounds());
}

TEST_F (EditorTest, ToolbarMeasuresRoundHalfUpAtEveryScale)
{
    // y, h, h2, w, wAB, gap, spacing at each scale: 1.25 gives 3.75 -> 4 and
    // 27.5 -> 28, where truncation would give 3 and 27.
    struct Row
    {
        float s;
        int y, h, h2, w, wAB, g, m;
    };
    // h2 is rounded from 11 * s by itself, not halved from h: at 1.5 it is 16.5 -> 17 while h is
    // 33.
    const Row rows[] = {{1.0f, 3, 22, 11, 24, 36, 1, 14},
                        {1.25f, 4, 28, 14, 30, 45, 1, 18},
                        {1.5f, 5, 33, 17, 36, 54, 2, 21},
                        {2.0f, 6, 44, 22, 48, 72, 2, 28}};

    auto editor = makeEditor();
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.s);
        editor->setScale (r.s);
        const int width = editor->getWidth();

        EXPECT_EQ (editor->settingsButton.getBounds(), juce::Rectangle<int> (width - r.y - r.w - r.g, r.y, r.w, r.h));
        EXPECT_EQ (editor->helpButton.getX(), editor->settingsButton.getX() - r.w - r.g);
        EXPECT_EQ (editor->undoButton.getBounds(), juce::Rectangle<int> (r.y, r.y, r.w, r.h));
        EXPECT_EQ (editor->redoButton.getX(), r.y + r.w + r.g);
        EXPECT_EQ (editor->presetBox.getX(), editor->redoButton.getRight() + r.m);
        EXPECT_EQ (editor->prevPresetButton.getHeight(), r.h2);
        EXPECT_EQ (editor->nextPresetButton.getY(), r.y + r.h2);
        EXPECT_EQ (editor->stateAButton.getBounds(),
                   juce::Rectangle<int> (editor->prevPresetButton.getRight() + r.m, r.y, r.wAB, r.h));
        EXPECT_EQ (editor->copyBToAButton.getX(), editor->stateAButton.getRight() + r.g);
        // The box takes what is left up to the help button, at most 214 scaled.
        const int available = editor->helpButton.getRight() + r.g - 5 * r.m - r.w - 2 * r.wAB
                              - editor->redoButton.getRight();
        // In these rows the free width decides: 154, 190, 229 and 308 pixels, each below 214 * s.
        EXPECT_EQ (editor->presetBox.getWidth(), juce::jmin (editor->scaled (214), available));
        EXPECT_FLOAT_EQ (editor->presetBox.scale, r.s);
    }
}

// The host's factor multiplies the editor's own scale for the menus, 1.5 * 2.0 = 3.0, while the
// toolbar stays as setScale left it.
TEST_F (EditorTest, HostScaleFactorScalesOnlyThePopupMenus)
{
    auto editor = makeEditor();
    editor->setScale (1.5f);
    editor->setScaleFactor (2.0f);

    EXPECT_FLOAT_EQ (editor->contextMenuLookAndFeel.scale, 3.0f);
    EXPECT_FLOAT_EQ (editor->scale, 1.5f);
    EXPECT_EQ (editor->toolbarHeight, 42);
    EXPECT_FLOAT_EQ (editor->toolbarLookAndFeel.scale, 1.5f);
}

//==============================================================================
TEST_F (EditorTest, StoredScaleIsReadOnceAtConstructionAndLimitedTo1Point5)
{
    // afterOpen is the text stored once setScale has run on the loaded scale. A decimal comma is
    // accepted on reading, 2.00 is cut to 1.5, and text that is no number counts as 1.0.
    struct Case
    {
        const char* stored; // nullptr: absent
        float scale;
        const char* afterOpen;
    };
    const Case cases[] = {
        {"1,25", 1.25f, "1.25"}, {"abc", 1.0f, "1.00"}, {"2.00", 1.5f, "1.50"},
        {"1.5", 1.5f, "1.50"},   {nullptr, 1.0f, "1.00"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored != nullptr ? c.stored : "absent");
        TempDataFolder::dropStoreTree();
        home.file ("Solvrin.conf").deleteFile();
        if (c.stored != nullptr)
            storeConfig ("ui_scale", "scale", c.stored);

        QuillonBraeLabsEditor bare (processor.get());
        EXPECT_FLOAT_EQ (bare.scale, c.scale);
        if (c.stored == nullptr)
        {
            EXPECT_EQ (config ("ui_scale", "scale"), "1.0");
        }

        // Handing back the scale already in use still rewrites the text: the absent row goes from
        // the constructor's 1.0 to 1.00.
        bare.setScale (bare.scale); // what a product editor does next
        EXPECT_EQ (config ("ui_scale", "scale"), c.afterOpen);
    }
}

// The text is read as unsigned, so -5 wraps to a huge number and ends at the upper limit, 100,
// while 0 and abc end at 5. The period is 1000 / fps in whole milliseconds: 60 gives 16.
TEST_F (EditorTest, StoredRefreshRateIsLimitedTo5To100AsAnUnsignedNumber)
{
    struct Case
    {
        const char* stored; // nullptr: absent
        int fps, periodMs;
    };
    const Case cases[] = {{"-5", 100, 10}, {"0", 5, 200},  {"abc", 5, 200},
                          {"1000", 100, 10}, {"60", 60, 16}, {nullptr, 25, 40}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored != nullptr ? c.stored : "absent");
        TempDataFolder::dropStoreTree();
        home.file ("Solvrin.conf").deleteFile();
        if (c.stored != nullptr)
            storeConfig ("refreshRate", "fps", c.stored);

        auto editor = makeEditor();
        EXPECT_EQ (editor->fps, c.fps);
        EXPECT_EQ (editor->timerThread.periodMs, c.periodMs);
        EXPECT_TRUE (editor->timerThread.isThreadRunning());
        // The limits apply to the rate in use, not to the stored text: 1000 stays stored while the
        // editor runs at 100. A missing entry is filled in with 25.
        EXPECT_EQ (config ("refreshRate", "fps"), c.stored != nullptr ? c.stored : "25");
    }
}

TEST_F (EditorTest, ResetTimerLimitsTheRateAndRestartsTheThread)
{
    auto editor = makeEditor();
    const std::pair<unsigned, int> cases[] = {{0u, 200}, {1000u, 10}, {60u, 16}, {(unsigned) -5, 10}};
    for (const auto& [rate, period] : cases)
    {
        editor->resetTimer (rate);
        EXPECT_EQ (editor->timerThread.periodMs, period) << rate;
        EXPECT_TRUE (editor->timerThread.isThreadRunning());
    }
}

// A stored version other than the running 1.4.0 marks a first run. The last update reply is then
// overwritten as well, even the newer 1.5.0 here.
TEST_F (EditorTest, FirstRunOfANewVersionRewritesBothVersionKeys)
{
    storeConfig ("current_version", "version", "1.3.0");
    storeConfig ("last_update_check", "version", "1.5.0");
    {
        auto editor = makeEditor();
        EXPECT_EQ (config ("current_version", "version"), "1.4.0");
        EXPECT_EQ (config ("last_update_check", "version"), "1.4.0");
        EXPECT_EQ (editor->latestVersion, "1.4.0");
    }

    // The same version again: a newer reply stored since is kept.
    storeConfig ("last_update_check", "version", "1.5.0");
    auto editor = makeEditor();
    EXPECT_EQ (config ("last_update_check", "version"), "1.5.0");
    EXPECT_EQ (editor->latestVersion, "1.5.0");
}

TEST_F (EditorTest, NoCurrentVersionEntryCountsAsANewVersion)
{
    auto editor = makeEditor();
    EXPECT_EQ (config ("current_version", "version"), "1.4.0");
    EXPECT_EQ (config ("last_update_check", "version"), "1.4.0");
}

//==============================================================================
TEST_F (EditorTest, ConstructionRegistersTheEditorAndBuildsTheToolbar)
{
    QuillonBraeLabsEditor* address;
    {
        auto editor = makeEditor();
        address = editor.get();
        EXPECT_TRUE (QuillonBraeLabsEditor::valid (address));
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->defaultLookAndFeel);
        EXPECT_EQ (editor->undoButton.getButtonText(), juce::String::charToString (0xF060));
        EXPECT_EQ (editor->copyAToBButton.getButtonText(), "A > B");
        EXPECT_EQ (editor->copyBToAButton.getTooltip(), "Copy B to A");
        EXPECT_EQ (&editor->stateBButton.getLookAndFeel(), &editor->stateBLookAndFeel);
        EXPECT_FALSE (editor->undoButton.getWantsKeyboardFocus());
        EXPECT_TRUE (editor->curtain.isVisible());
        EXPECT_TRUE (editor->curtain.isAlwaysOnTop());
        // Item ids are the preset index plus one, since 0 means no selection in a JUCE combo box;
        // id 1 is preset 0.
        EXPECT_EQ (editor->presetBox.getSelectedId(), 1);
        EXPECT_GT (editor->presetBox.getNumItems(), 0);
    }
    // address dangles here, so it may be passed as a value but not followed. The refusal by
    // reference() is what keeps a late tick off a deleted editor.
    EXPECT_FALSE (QuillonBraeLabsEditor::valid (address));
    EXPECT_FALSE (QuillonBraeLabsEditor::reference (address));
}

//==============================================================================
// What the editor relies on from the parameter front.

TEST_F (EditorTest, WritingAnEqualConfigValueLeavesTheRevisionAlone)
{
    // A value is written behind, and its write landing moves the revision
    // too: each look comes once the writes on their way have landed.
    auto& front = processor->getUberParamManager();
    front.setConfigValue ("ui_scale", "scale", "1.25");
    ASSERT_TRUE (writesDone());
    // The result is dropped: the call takes over the current revision as the starting point for
    // the checks below.
    front.isConfigModified (true, true);

    // An editor that follows another's scale stores the same value again. If that moved the
    // revision, open editors could keep prompting each other to apply it.
    front.setConfigValue ("ui_scale", "scale", "1.25");
    ASSERT_TRUE (writesDone());
    EXPECT_FALSE (front.isConfigModified (true, true));

    front.setConfigValue ("ui_scale", "scale", "1.50");
    ASSERT_TRUE (writesDone());
    EXPECT_TRUE (front.isConfigModified (true, true));
    EXPECT_FALSE (front.isConfigModified (true, true)) << "the first call took the revision over";
}

TEST_F (EditorTest, HostChangesMakeNoUndoStepAndAPasteMakesOne)
{
    auto& front = processor->getUberParamManager();
    ASSERT_FALSE (front.canUndo());

    front.setParameterFromHost (BDP.depth, 0.8f);
    EXPECT_FALSE (front.canUndo());

    juce::XmlElement pasted ("state");
    front.getStateForCopy (pasted);
    front.setParameterFromHost (BDP.depth, 0.2f);
    front.setParameterFromHost (BDP.q, 0.9f);
    front.setStateFromPaste (pasted, false);
    EXPECT_NEAR (front.getParamManager()[BDP.depth]->getNormalizedValue(), 0.8, 1.0e-3);

    // One undo returns both values and leaves nothing more to undo, so the paste was a single step
    // and the host changes added none.
    ASSERT_TRUE (front.undo());
    EXPECT_NEAR (front.getParamManager()[BDP.depth]->getNormalizedValue(), 0.2, 1.0e-3);
    EXPECT_NEAR (front.getParamManager()[BDP.q]->getNormalizedValue(), 0.9, 1.0e-3);
    EXPECT_FALSE (front.canUndo());
}
