#pragma once

#include "AbstractOverlay.h"

/**
    A coloured notice strip across the editor's toolbar: one line of text (set
    smaller when it is long; a text too long for that, such as a report that
    names a folder, wraps onto more lines, and the strip grows below the
    toolbar to hold them: heightFor), an optional close button and an
    optional time-out. A click on the strip sends
    its action string, or closes it when it has none; the last 34 pixels (the
    close button's end) never react to a click on the strip itself.

    Like every overlay it never deletes itself: it sends a change message and
    the editor (its owner, QuillonBraeLabsEditor::showBanner) removes it.
    Message thread only.
*/
class InfoBanner : public AbstractOverlay, public juce::Timer
{
public:
    /** timeoutMs 0: no time-out. */
    InfoBanner (juce::Colour colour, const juce::String& text, const juce::String& action, bool closeable,
                int timeoutMs);
    ~InfoBanner() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void setScale (float s) override;
    void buttonClicked (juce::Button* b) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Width of the strip's right end where a click on the strip does nothing, at every scale. */
    static constexpr int deadZoneWidth = 34;

    /** The strip's height at a width, at its scale: oneLineHeight (the
        toolbar's) for a text that fits on one line, more for one that wraps. */
    int heightFor (int width, int oneLineHeight) const;

    /** Where the text lies, laid out in the strip as it is now. */
    juce::Rectangle<float> getTextBounds() const;

    /** The time-out, and every other way of asking to be closed. */
    void timerCallback() override;

    LookAndFeelOverlaySymbol closeButtonLookAndFeel;
    juce::ToggleButton closeButton;
    const juce::Colour colour;
    const juce::String action;
    const juce::String text;

private:
    /** The text's height: the usual one, or smaller where the text would not fit in width. */
    float fittedFontHeight (int width) const;

    /** Width of the text's box in a strip of that width. */
    int textWidth (int width) const;

    /** True when the text fits on one line (set smaller as far as it may be). */
    bool fitsOnOneLine (int width) const;

    /** The text wrapped onto lines at the usual height, in a strip of that width. */
    juce::GlyphArrangement wrapped (int width) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoBanner)
};
