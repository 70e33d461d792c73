#include "LookAndFeelOverlay.h"

#include "support/Await.h"
#include "support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

// Keyboard focus needs a window on a (virtual) X display.

using Rec = RecordingGraphicsContext;

TEST (LookAndFeelOverlayFocus, AFocusedEditableFieldTakesTheFocusedOutlineColourAtFullStrength)
{
    LookAndFeelOverlay lf;
    juce::Component window;
    juce::TextEditor editor;
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFF00FF00));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFF0000FF));
    window.addAndMakeVisible (editor);
    editor.setBounds (10, 10, 120, 24);
    window.setBounds (100, 100, 200, 60);
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);

    // The window manager hands the focus over to the window asynchronously.
    ASSERT_TRUE (Await::activate (window));
    editor.grabKeyboardFocus();
    ASSERT_TRUE (Await::focus (editor, "the field"));

    auto frameColour = [&]
    {
        Rec rec;
        juce::Graphics g (rec);
        lf.drawTextEditorOutline (g, 120, 24, editor);
        return rec.getOps().empty() ? juce::Colour() : rec.getOps()[0].colour();
    };

    EXPECT_EQ (frameColour(), juce::Colour (0xFF0000FF));

    // A read-only field keeps the plain outline even with the focus.
    editor.setReadOnly (true);
    EXPECT_EQ (frameColour(), juce::Colour (0xFF00FF00).withMultipliedAlpha (0.75f));

    window.removeFromDesktop();
}
