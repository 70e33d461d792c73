#include "EditorRig.h"

#include "AddUserPresetOverlay.h"
#include "InfoBanner.h"
#include "support/Await.h"
#include "support/ScreenFile.h"

using namespace EditorRig;

namespace
{
void writePng (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (SOLVRIN_FRAMEWORK_SCREEN_DIR);
    folder.createDirectory();
    juce::FileOutputStream out (screenFile (folder, name));
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

// Opens every framework dialog from its menu entry at scales 1 and 2 and writes
// each window (title bar included) to SOLVRIN_FRAMEWORK_SCREEN_DIR
// (dialog_<id>_<scale>.png) for looking at, and the banner across the toolbar.
TEST_F (EditorTest, EveryDialogAndTheBannerRenderAtScalesOneAndTwo)
{
    auto editor = makeEditor();
    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return editor->ticks >= 4; }));

    for (const float s : {1.0f, 2.0f})
    {
        editor->setScale (s);
        const auto suffix = "_" + juce::String (juce::roundToInt (s * 100)) + ".png";

        for (const int id : {2, 3, 4, 7, 8, 9, 99})
        {
            SCOPED_TRACE (id);
            QuillonBraeLabsEditor::contextMenuClicked (id, editor.get());
            auto* dialog = editor->currentDialog;
            ASSERT_NE (dialog, nullptr);
            if (auto* add = dynamic_cast<AddUserPresetOverlay*> (editor->currentDialogOverlay))
            {
                // The field tells the panel of its text through the message loop.
                add->nameEditor.setText ("Bright Edge", true);
                ASSERT_TRUE (Await::until ("the Create button enabled by the name typed",
                                           [&] { return add->confirmButton.isEnabled(); }));
            }

            const auto image = dialog->createComponentSnapshot (dialog->getLocalBounds());
            writePng (image, "dialog_" + juce::String (id) + suffix);
            EXPECT_EQ (image.getWidth(), dialog->getWidth());
            EXPECT_EQ (dialog->getTitleBarHeight(), (int) (30.5f * s));
        }

        // The notice slot: one with a close button.
        editor->showBanner (juce::Colours::greenyellow.withSaturation (0.5f), "Plugin latency changed to 128 samples.",
                            "", true, 0);
        writePng (editor->createComponentSnapshot ({0, 0, editor->getWidth(), editor->toolbarHeight}),
                  "banner" + suffix);
        editor->removeBanner();

    }

    // No free slot: the notice instead of the name dialog.
    ASSERT_TRUE (fillEveryUserSlot (processor->getUberParamManager(), "Slot "));
    for (const float s : {1.0f, 2.0f})
    {
        editor->setScale (s);
        QuillonBraeLabsEditor::contextMenuClicked (2, editor.get());
        writePng (editor->currentDialog->createComponentSnapshot (editor->currentDialog->getLocalBounds()),
                  "dialog_full_" + juce::String (juce::roundToInt (s * 100)) + ".png");
    }

    editor->removeFromDesktop();
}
