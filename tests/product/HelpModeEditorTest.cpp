// Help mode in Solvrin's own editor: the help button switches it, the overlay
// knows the panel's and the toolbar's controls and areas, follows a rescale,
// and the tip shows beside the item under the mouse. Screens of the tip over
// the editor land in build/tests/product/screens for a person to look at.

#include "PluginEditor.h"

#include "DynamicHelpOverlay.h"
#include "PluginProcessor.h"
#include "parameters/TempDataFolder.h"

#include <gtest/gtest.h>
#include "support/Await.h"
#include "support/MessagePump.h"

namespace
{
using MessagePump::pumpUntil;

class HelpModeEditorTest : public ::testing::Test
{
protected:
    void SetUp() override { editor = std::make_unique<SolvrinEditor> (processor.get()); }

    void TearDown() override
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
        editor.reset();
    }

    void clickHelp() { editor->buttonClicked (&editor->bdHelpButton); }

    /** Puts the editor on the desktop, focused, as a host window shows it. */
    void showOnDesktop()
    {
        editor->setTopLeftPosition (200, 150);
        editor->addToDesktop (0); // undecorated: the window manager does not shift it into a frame
        editor->setVisible (true);
        ASSERT_TRUE (Await::activate (*editor));
        editor->grabKeyboardFocus();
    }

    /** The title of the tip shown once the mouse rests at an editor position. */
    juce::String tipAt (juce::Point<int> position)
    {
        juce::Desktop::setMousePosition (editor->localPointToGlobal (position));
        auto& overlay = *editor->bdHelpOverlay;
        const auto expected = overlay.findItemAt (position);
        if (!pumpUntil ([&] { return overlay.tip.isVisible() && expected && overlay.currentId == expected->id; }))
            return {};
        return overlay.tip.title;
    }

    TempDataFolder home;
    std::unique_ptr<SolvrinProcessor> processor = std::make_unique<SolvrinProcessor>();
    std::unique_ptr<SolvrinEditor> editor;
};
} // namespace

//==============================================================================
TEST_F (HelpModeEditorTest, TheHelpButtonSwitchesHelpModeAndLeavesNoTipWindowBehind)
{
    const int peers = juce::ComponentPeer::getNumPeers();
    const int before = editor->bdHelpButton.getValue();

    clickHelp();
    ASSERT_NE (editor->bdHelpOverlay, nullptr);
    EXPECT_NE (editor->bdHelpButton.getValue(), before);
    // In front of every child but the framework's start-up curtain, which stays on top until it goes.
    const auto& children = editor->getChildren();
    const int at = children.indexOf (editor->bdHelpOverlay.get());
    for (int i = at + 1; i < children.size(); ++i)
        EXPECT_TRUE (children[i]->isAlwaysOnTop()) << i;
    EXPECT_EQ (editor->bdHelpOverlay->getBounds(), editor->getLocalBounds());
    EXPECT_EQ (juce::ComponentPeer::getNumPeers(), peers + 1); // the tip's window

    clickHelp();
    EXPECT_EQ (editor->bdHelpOverlay, nullptr);
    EXPECT_EQ (editor->bdHelpButton.getValue(), before);
    EXPECT_EQ (juce::ComponentPeer::getNumPeers(), peers);
}

TEST_F (HelpModeEditorTest, OverlayKnowsThePanelTheToolbarAndTheMeters)
{
    editor->setScale (1.0f);
    clickHelp();
    const auto& overlay = *editor->bdHelpOverlay;

    juce::StringArray providers;
    for (const auto& entry : overlay.providers)
        providers.add (dynamic_cast<BD_HelpProvider*> (entry.component)->title);
    EXPECT_EQ (providers.joinIntoString ("|"), "Active|Compensate|Focus Listen|Linked L/R|Unlinked L/R|M/S Mode|"
                                               "Theme|Delta Mode|Oversampling Quality|Help|Settings");
    for (size_t i = 0; i < overlay.providers.size(); ++i)
        EXPECT_EQ (overlay.providers[i].yOffset, i < 6 ? editor->toolbarHeight : 0) << i;

    ASSERT_EQ (overlay.sliders.size(), 3u);
    EXPECT_EQ (overlay.sliders[0].slider->title, "Frequency");
    EXPECT_EQ (overlay.sliders[0].area, juce::Rectangle<int> (44, 124 + 28, 100, 100));
    EXPECT_EQ (overlay.sliders[0].side, 3); // left quarter: the tip goes to its right

    juce::StringArray areas;
    for (const auto& area : overlay.areas)
        areas.add (area.title);
    EXPECT_EQ (areas.joinIntoString ("|"), "Undo / Redo|Preset Management|A/B Compare|Reduction Meter");
    EXPECT_EQ (overlay.areas[1].area, editor->prevPresetButton.getBounds()
                                          .getUnion (editor->nextPresetButton.getBounds())
                                          .getUnion (editor->presetBox.getBounds()));
    EXPECT_EQ (overlay.areas[3].area, juce::Rectangle<int> (471, 27 + 28, 45, 213));
    EXPECT_EQ (overlay.areas[3].side, -1);

    EXPECT_EQ (overlay.tip.background, editor->assets.backgroundColour.brighter (0.1f));
}

TEST_F (HelpModeEditorTest, HelpModeFollowsARescale)
{
    editor->setScale (1.0f);
    clickHelp();
    editor->setScale (2.0f);

    const auto& overlay = *editor->bdHelpOverlay;
    EXPECT_EQ (overlay.getBounds(), editor->getLocalBounds());
    EXPECT_FLOAT_EQ (overlay.scale, 2.0f);
    EXPECT_FLOAT_EQ (overlay.tip.scale, 2.0f * editor->dialogScaleFactor);
    ASSERT_EQ (overlay.sliders.size(), 3u);
    EXPECT_EQ (overlay.sliders[0].area, juce::Rectangle<int> (88, 247 + 56, 200, 200));
    EXPECT_EQ (overlay.areas.back().area, juce::Rectangle<int> (942, 54 + 56, 89, 425));
}

TEST_F (HelpModeEditorTest, HoveringShowsTheTipOfTheItemUnderTheMouse)
{
    editor->setScale (1.0f);
    showOnDesktop();
    clickHelp();

    EXPECT_EQ (tipAt ({94, 202}), "Frequency");
    EXPECT_TRUE (editor->bdHelpOverlay->tip.text.startsWith ("Determines the center frequency"));
    EXPECT_FALSE (editor->bdHelpOverlay->tip.text.contains ("Shortcut:")); // keys are off by default
    EXPECT_EQ (tipAt (editor->presetBox.getBounds().getCentre()), "Preset Management");
    EXPECT_EQ (tipAt ({493, 150}), "Reduction Meter");
    EXPECT_EQ (tipAt (editor->themeButton.getBounds().getCentre()), "Theme");

    // The tip floats beside the editor's window and leaves with help mode.
    auto* tipPeer = editor->bdHelpOverlay->tip.getPeer();
    ASSERT_NE (tipPeer, nullptr);
    clickHelp();
    EXPECT_FALSE (juce::ComponentPeer::isValidPeer (tipPeer));
}

TEST_F (HelpModeEditorTest, ScreensOfTheTipOverTheEditor)
{
    // The editor at scales 1 and 2 in two themes, the tip beside the Freq knob
    // and beside the oversampling button, framed (a desktop with a compositing
    // manager) and opaque (one without); the editor and the tip window are
    // snapshotted and put together where they sit on the screen.
    const juce::File dir (SOLVRIN_PRODUCT_SCREEN_DIR);
    ASSERT_TRUE (dir.createDirectory());
    showOnDesktop();
    editor->shortcutOverlay.enabled = true; // the tips end with their keys

    for (const auto* theme : {"Classic", "Nordic"})
        for (const float s : {1.0f, 2.0f})
        {
            editor->applyThemeFromConfig (theme);
            editor->setScale (s);
            clickHelp();
            const std::pair<const char*, juce::Point<int>> targets[] = {
                {"freq", editor->bdHelpOverlay->sliders[0].area.getCentre()},
                {"oversampling", editor->oversamplingButton.getBounds().getCentre()}};
            for (const auto& [target, position] : targets)
                for (const bool framed : {false, true})
                {
                    const juce::String name = juce::String (target) + (framed ? "_composited" : "_opaque");
                    ASSERT_TRUE (tipAt (position).isNotEmpty()) << name;
                    auto& tip = editor->bdHelpOverlay->tip;
                    // As a desktop with a compositing manager shows it (framed), and as this one does.
                    tip.framed = framed;
                    tip.setOpaque (!framed);
                    tip.setBounds (tip.calcBounds());
                    const auto editorArea = editor->getScreenBounds();
                    const auto all = editorArea.getUnion (tip.getScreenBounds()).expanded (8);

                    juce::Image screen (juce::Image::ARGB, all.getWidth(), all.getHeight(), true);
                    {
                        juce::Graphics g (screen);
                        g.fillAll (juce::Colour (0xFF5A5A5A));
                        g.drawImageAt (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f),
                                       editorArea.getX() - all.getX(), editorArea.getY() - all.getY());
                        g.drawImageAt (tip.createComponentSnapshot (tip.getLocalBounds(), true, 1.0f),
                                       tip.getScreenX() - all.getX(), tip.getScreenY() - all.getY());
                    }
                    const auto file =
                        dir.getChildFile (juce::String ("help_") + name + "_" + juce::String (theme).toLowerCase() +
                                          "_x" + juce::String ((int)s) + ".png");
                    file.deleteFile();
                    juce::FileOutputStream out (file);
                    ASSERT_TRUE (out.openedOk());
                    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (screen, out));
                }
            clickHelp();
        }
}

TEST_F (HelpModeEditorTest, FrameworkHelpAreasNameTheButtonsAndTheKnobsByTheirParameters)
{
    editor->setScale (1.0f);
    editor->genHelpAreas();

    juce::StringArray names;
    for (const auto& area : editor->helpAreas)
        names.add (area.name);
    ASSERT_EQ (names.size(), 12) << names.joinIntoString ("|");
    EXPECT_EQ (names[9] + "|" + names[10] + "|" + names[11],
               juce::String ("knob_freq_param|knob_q_param|knob_depth_param"));
    EXPECT_EQ (editor->helpAreas[9].area, juce::Rectangle<int> (44, 124 + 28, 100, 100));
    EXPECT_EQ (editor->helpAreas[9].side, 3);
    EXPECT_EQ (editor->bdHelpOverlay, nullptr); // the framework path leaves help mode off
}

TEST_F (HelpModeEditorTest, TheFrameworkHelpOverlayGetsTheToolbarAreasThenThePanelsAndTheKnobs)
{
    editor->setScale (1.0f);
    DynamicHelpOverlay overlay;
    editor->createHelpContent (&overlay);

    juce::StringArray ids;
    for (int i = 0; i < overlay.getNumHelpAreas(); ++i)
        ids.add (overlay.getHelpArea (i).helpId);
    EXPECT_EQ (ids.joinIntoString ("|"), juce::String ("undoRedo|presetManagement|abStates|settings|help|"
                                         "button_active|button_compensate|button_focus_listen|button_lr_linked|"
                                         "button_lr_unlinked|button_ms|button_theme|button_delta|button_oversampling|"
                                         "knob_freq_param|knob_q_param|knob_depth_param"));
    ASSERT_EQ (overlay.getNumHelpAreas(), 17);

    // Panel buttons sit below the toolbar; the bubble side follows the quarter
    // and half of the editor the area lies in.
    struct Case
    {
        int index;
        juce::Rectangle<int> area;
        int position;
    };
    const auto below = [this] (BD_Button& b) { return b.getHitBounds().translated (0, editor->toolbarHeight); };
    for (auto c : { Case { 5, below (editor->mainComponent.activeButton), 3 },
                    Case { 8, below (editor->mainComponent.linkedButton), 0 },
                    Case { 12, editor->deltaButton.getHitBounds(), 1 },
                    Case { 14, { 44, 124 + 28, 100, 100 }, 3 },
                    Case { 15, { 205, 82 + 28, 79, 79 }, 2 } })
    {
        const auto& area = overlay.getHelpArea (c.index);
        EXPECT_EQ (area.area, c.area) << area.helpId;
        EXPECT_EQ (area.position, c.position) << area.helpId;
        EXPECT_EQ (area.spare, -1) << area.helpId;
    }

    // The buttons' areas lead to the product's help texts.
    juce::String title, text;
    ASSERT_TRUE (overlay.findHelp (overlay.getHelpArea (5).helpId, title, text));
    EXPECT_EQ (title, "Active");
    ASSERT_TRUE (overlay.findHelp (overlay.getHelpArea (11).helpId, title, text));
    EXPECT_EQ (title, "Theme");
}

TEST_F (HelpModeEditorTest, WithShortcutsOnTheTipsNameTheKeysOfTheShortcutEditor)
{
    editor->setScale (1.0f);
    editor->shortcutOverlay.enabled = true;
    clickHelp();
    auto& overlay = *editor->bdHelpOverlay;
    EXPECT_EQ (overlay.shortcuts, &editor->shortcutOverlay);

    const auto textAt = [&] (juce::Point<int> p) { return overlay.findItemAt (p)->text; };
    EXPECT_TRUE (textAt ({94, 202}).endsWith ("\n\nShortcut: **Y** / **X** to adjust"));
    EXPECT_TRUE (textAt (editor->deltaButton.getBounds().getCentre()).endsWith ("\n\nShortcut: Press **D** to toggle"));
    const auto focus =
        editor->mainComponent.focusListenButton.getHitBounds().getCentre().translated (0, editor->toolbarHeight);
    EXPECT_TRUE (textAt (focus).endsWith ("\n\nShortcut: Hold **Alt** to temporarily activate"));

    editor->shortcutOverlay.enabled = false;
    EXPECT_FALSE (textAt ({94, 202}).contains ("Shortcut:"));
}
