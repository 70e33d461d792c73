/*
 * Holds the scale that overlays lay themselves out by, passing each change on through the virtual
 * resized(), and paints text in two passes, a white copy first and the text over it.
 */
#include "AbstractOverlay.h"

#include "FontManager.h"

AbstractOverlay::AbstractOverlay() : juce::Component ("")
{
    // JUCE keeps the painted overlay as an image and reuses it until repaint() marks it stale.
    setBufferedToImage (true);
}

AbstractOverlay::~AbstractOverlay()
{
    // Children may still point at the overlay's look-and-feels while they go.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

void AbstractOverlay::setScale (float s)
{
    if (s == scale)
        return;

    scale = s;
    // Called directly because a new scale need not change the bounds; the scale is already stored,
    // so overrides lay out with the new value.
    resized();
    repaint();
}

void AbstractOverlay::drawText (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
                                bool bold, juce::Justification justification, bool useColour, juce::Colour colour,
                                float fontHeight)
{
    auto* fonts = FontManager::getInstance();
    g.setFont (bold ? fonts->getBoldFont (fontHeight, false) : fonts->getRegularFont (fontHeight, false));

    g.setColour (juce::Colours::white.withAlpha (0.5f));
    // The final true lets a line too long for the box end in an ellipsis.
    g.drawText (text, x, y + 1, width, height, justification, true);

    g.setColour (useColour ? colour : juce::Colour (0x55000000));
    g.drawText (text, x, y, width, height, justification, true);
}

void AbstractOverlay::drawMultiLineText (juce::Graphics& g, const juce::String& text, int x, int y, int maxWidth,
                                         juce::Colour colour)
{
    g.setFont (FontManager::getInstance()->getRegularFont (14.0f * scale, false));

    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.drawMultiLineText (text, x, y + 1, maxWidth, juce::Justification::left, 0.0f);

    g.setColour (colour);
    g.drawMultiLineText (text, x, y, maxWidth, juce::Justification::left, 0.0f);
}
