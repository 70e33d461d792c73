#pragma once

#include "AbstractOverlay.h"

/**
    A dialog panel: a light window background with a soft shadow under its top
    edge, a title (shown by the QBRDialog's title bar, not painted here), and
    the content area its subclasses lay out in (margin, contentX, contentY,
    contentWidth, recomputed by every layout from the fixed design width 420.5).

    Subclasses paint their content after calling WindowOverlay::paint and call
    WindowOverlay::setScale / resized first. Message thread only.
*/
class WindowOverlay : public AbstractOverlay
{
public:
    explicit WindowOverlay (const juce::String& title);

    /** Fills the whole panel and draws the top shadow; the title is not drawn. */
    virtual void drawWindowBackground (juce::Graphics& g, const juce::String& title);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;
    /** An unchanged scale is not laid out again, but the button and glyph
        look-and-feels take it in every case. */
    void setScale (float s) override;

    /** trunc (v * scale): the overlays' rounding of design values. */
    int scaled (float v) const noexcept { return (int) (v * scale); }

    juce::String title;
    /** The field a dialog of this panel hands the keys to when it opens (the
        name dialogs'), or none. */
    juce::TextEditor* typingField = nullptr;
    /** Inset of the window area inside the panel (0, 0 after every layout). */
    juce::Point<int> windowInset;
    int margin = 0, contentX = 0, contentY = 0, contentWidth = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowOverlay)
};
