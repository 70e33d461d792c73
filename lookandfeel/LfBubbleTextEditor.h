#pragma once

#include "LookAndFeelOverlay.h"

/** The overlay look-and-feel for the text field of the context-help bubble: a
    white field with no outline, and labels in opaque black regular text at
    15 * scale inside a 1-pixel frame, with no background.

    Its colours are LfTextEditor's except that text-field text stays 0xFF000000
    and label text keeps LookAndFeelOverlay's 0xFF000000. Built only by the
    framework's context-help overlay, which this product never shows; the owner
    writes `scale`. Message thread only.
*/
class LfBubbleTextEditor : public LookAndFeelOverlay
{
public:
    LfBubbleTextEditor();
    ~LfBubbleTextEditor() override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;


private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfBubbleTextEditor)
};
