#pragma once

#include "LookAndFeelOverlay.h"

/** The overlay look-and-feel for the text fields of overlays (the share-code
    field): a light grey field with no outline or bevel, labels in the regular
    face at 15 * scale inside a 1-pixel frame, and dark right-click menus.

    Everything else is LookAndFeelOverlay's drawing with this class's colours,
    which differ from LookAndFeelOverlay's in 22 entries (white button colours,
    dark menus and combo boxes, visible slider thumb and track, and a few
    text-field, label, alert-window and file-list colours).

    Owned by the share-code overlay (and the settings overlay), installed on its
    text fields; the owner writes `scale`. Message thread only.
*/
class LfTextEditor : public LookAndFeelOverlay
{
public:
    LfTextEditor();
    ~LfTextEditor() override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    //==============================================================================
    /** Draws a label that is not being edited as its text in `font` and
        `textColour` (as many lines as fit, the label's own minimum horizontal
        scale) inside an opaque black 1-pixel frame; a label being edited gets
        only the frame, in its outline colour. Shared with LfBubbleTextEditor. */
    static void drawLabelInFrame (juce::Graphics&, juce::Label&, const juce::Font& font, juce::Colour textColour);


private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfTextEditor)
};
