#pragma once

#include "LookAndFeelToolbar.h"

/** The toolbar look-and-feel for buttons whose text is one icon-font glyph
    (FontAwesomeIcons): undo, redo, previous and next preset, help, settings.

    Toggle buttons get the layered face, pressed only while the mouse is down
    (an "on" glyph toggle shows its state by the glyph colour, not the face),
    and the glyph over a dark copy. Text buttons get the glyph alone, its colour
    and dark copy following the mouse and the toggle state. Everything else is
    LookAndFeelToolbar's.

    The editor owns one as a member for its glyph toggles. The product editors
    share one more through juce::SharedResourcePointer<LookAndFeelToolbarSymbol>,
    only for its button face: they set its TextButton::buttonColourId and leave
    its `scale` at 1. Message thread only.
*/
class LookAndFeelToolbarSymbol : public LookAndFeelToolbar
{
public:
    LookAndFeelToolbarSymbol() = default;
    ~LookAndFeelToolbarSymbol() override = default;

    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The design height of a toggle's glyph: the arrows, the up caret and the
        heart are drawn smaller, the speech bubble larger than the rest. */
    static float glyphHeight (const juce::String& text);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelToolbarSymbol)
};
