#include "EditorRig.h"
#include "support/ScreenFile.h"

using namespace EditorRig;

// Opens the framework editor in a desktop window at each interface scale and
// writes what it shows to SOLVRIN_FRAMEWORK_SCREEN_DIR (editor_100.png ...),
// for looking at; the checks below hold the frame's broad shape.
TEST_F (EditorTest, EditorInAWindowShowsTheToolbarOnABlackFrameAtEveryScale)
{
    const juce::File folder (SOLVRIN_FRAMEWORK_SCREEN_DIR);
    folder.createDirectory();

    for (float s : {1.0f, 1.25f, 1.5f, 2.0f})
    {
        SCOPED_TRACE (s);
        juce::DocumentWindow window ("Solvrin", juce::Colours::darkgrey, juce::DocumentWindow::closeButton, true);
        auto* editor = new TestEditor (processor.get());
        editor->setScale (s);
        window.setContentOwned (editor, true);
        window.setVisible (true);

        // The curtain is gone after the fourth tick.
        ASSERT_TRUE (pumpUntil ([&] { return editor->ticks >= 4; }));
        EXPECT_EQ (editor->curtain.getParentComponent(), nullptr);

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        const auto name = "editor_" + juce::String (juce::roundToInt (s * 100)) + ".png";
        juce::FileOutputStream out (screenFile (folder, name));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);

        // Below the toolbar the frame is black; the toolbar strip is not.
        EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() - 2), juce::Colour (0xff000000));
        int lit = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < editor->toolbarHeight; ++y)
                lit += image.getPixelAt (x, y).getBrightness() > 0.3f ? 1 : 0;
        EXPECT_GT (lit, 50);

        window.clearContentComponent();
    }
}
