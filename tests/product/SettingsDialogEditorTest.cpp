#include "BD_DrawingSectionBody.h"
#include "PluginEditor.h"
#include "SettingsRig.h"
#include "support/Await.h"
#include "support/RecordingEditorServices.h"

using namespace SettingsRig;

// The settings dialog as the product editor opens it from its gear button, in
// a host-like window on a private display.
namespace
{
class SettingsDialogEditorTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        window = std::make_unique<juce::DocumentWindow> ("Host", juce::Colours::darkgrey, 0, true);
        editorOwner = std::make_unique<SolvrinEditor> (processor.get());
        editor = editorOwner.get();
        window->setContentNonOwned (editor, true);
        window->setTopLeftPosition (40, 40);
        window->setVisible (true);
        ASSERT_TRUE (pumpUntil ([&] { return editor->isShowing(); }));
    }

    void TearDown() override { closeEditor(); }

    /** As a host closes the view: the editor leaves its window, then goes. */
    void closeEditor()
    {
        if (window != nullptr)
            window->setContentNonOwned (nullptr, false);
        editorOwner.reset();
        editor = nullptr;
        window.reset();
    }

    BD_SettingsOverlay* overlay()
    {
        return editor->settingsDialog != nullptr
                   ? dynamic_cast<BD_SettingsOverlay*> (editor->settingsDialog->getContentComponent())
                   : nullptr;
    }

    BD_DrawingSectionBody& drawing()
    {
        return dynamic_cast<BD_DrawingSectionBody&> (*overlay()->sections[1].items[0].custom);
    }

    static int openDialogWindows()
    {
        int n = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* w = dynamic_cast<BD_DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                n += w->isVisible() ? 1 : 0;
        return n;
    }

    RecordingEditorServices services;
    std::unique_ptr<juce::DocumentWindow> window;
    std::unique_ptr<SolvrinEditor> editorOwner;
    SolvrinEditor* editor = nullptr;
};
} // namespace

TEST_F (SettingsDialogEditorTest, TheGearOpensOneModalSettingsDialogAndClosingItClearsTheButton)
{
    editor->bdSettingsButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return overlay() != nullptr; }));
    EXPECT_EQ (editor->settingsDialog->getName(), "Settings");
    EXPECT_TRUE (editor->settingsDialog->isCurrentlyModal (false));
    EXPECT_TRUE (editor->mainComponent.dialogOpen);
    EXPECT_EQ (editor->bdSettingsButton.getValue(), 1);
    EXPECT_EQ (overlay()->sections.size(), 7u);
    EXPECT_EQ (overlay()->currentSection, 0);
    EXPECT_EQ (overlay()->palette, &editor->brandLookAndFeel);
    EXPECT_EQ (overlay()->settingsLF.theme.accent, editor->assets.primaryColour);

    // Opening it again replaces it: there is never more than one.
    editor->showBdSettings();
    EXPECT_EQ (openDialogWindows(), 1);

    editor->settingsDialog->closeButtonPressed();
    EXPECT_FALSE (editor->mainComponent.dialogOpen);
    EXPECT_EQ (editor->bdSettingsButton.getValue(), 0);
    EXPECT_EQ (openDialogWindows(), 0);
    ASSERT_NE (editor->settingsDialog, nullptr); // hidden, kept until replaced or the editor goes
}

TEST_F (SettingsDialogEditorTest, TheDialogFollowsTheEditorsScaleInPlace)
{
    editor->setScale (1.25f);
    editor->showBdSettings();
    ASSERT_NE (overlay(), nullptr);
    EXPECT_EQ (overlay()->getBounds(), juce::Rectangle<int> (1, 33, 575, 450));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (drawing().scaleToggles[i].getToggleState(), i == 1) << i;

    // "200%" in the dialog rescales the editor, which rescales the dialog.
    auto* before = overlay();
    drawing().scaleToggles[3].triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return editor->scale == 2.0f; }));
    EXPECT_EQ (overlay(), before);
    EXPECT_EQ (overlay()->getWidth(), 920);
    EXPECT_EQ (overlay()->getHeight(), 720);
    EXPECT_EQ (editor->settingsDialog->getTitleBarHeight(), 52);
    EXPECT_EQ (editor->settingsDialog->getHeight(), 720 + 52 + 2);
    EXPECT_TRUE (drawing().scaleToggles[3].getToggleState());
    EXPECT_FALSE (drawing().scaleToggles[1].getToggleState());
    EXPECT_EQ (config ("ui_scale", "scale"), "2.00");
}

TEST_F (SettingsDialogEditorTest, ClosingTheEditorWithTheDialogOpenTakesTheDialogAlong)
{
    editor->showBdSettings();
    ASSERT_EQ (openDialogWindows(), 1);
    closeEditor();
    EXPECT_EQ (openDialogWindows(), 0);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

// Editor and dialog together on the display at 100% and at 125% (chosen in the
// dialog), written to SOLVRIN_PRODUCT_SCREEN_DIR for looking at.
TEST_F (SettingsDialogEditorTest, ScreenshotsOfTheEditorWithItsDialog)
{
    const juce::File folder (SOLVRIN_PRODUCT_SCREEN_DIR);
    folder.createDirectory();
    editor->setScale (1.0f);
    editor->showBdSettings();

    // Both windows as they paint themselves, the dialog over the editor's.
    // The dialog first: only once the window manager has placed it does JUCE
    // know the part of the editor's window it covers.
    auto shoot = [&] (const juce::String& name)
    {
        auto& dialog = *editor->settingsDialog;
        EXPECT_TRUE (Await::shown (dialog, folder, name));
        EXPECT_TRUE (Await::shown (*window, folder, name, dialog.getScreenBounds()));
    };

    shoot ("editor_with_settings_100");
    drawing().scaleToggles[1].triggerClick();
    ASSERT_TRUE (Await::equals ("the editor's scale", [&] { return editor->scale; }, 1.25f));
    shoot ("editor_with_settings_125");
}
