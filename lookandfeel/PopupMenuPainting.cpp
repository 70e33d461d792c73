/*
 * Paints the shared parts of popup menus with plain fills and one triangle. beginItem has to run
 * before the row's own text is drawn, since the caller draws with the colour and opacity it leaves
 * in the context. It looks its colours up in the look-and-feel, whereas the separator and the
 * scroll band take theirs as arguments.
 */
#include "PopupMenuPainting.h"

void PopupMenuPainting::beginItem (juce::Graphics& g, juce::LookAndFeel& lf, juce::Rectangle<int> highlightArea,
                                   bool isActive, bool isHighlighted, const juce::Colour* textColour)
{
    auto colour = textColour != nullptr ? *textColour : lf.findColour (juce::PopupMenu::textColourId);

    if (isHighlighted)
    {
        g.setColour (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (highlightArea);
        colour = lf.findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);

    // The opacity must follow setColour, which replaces the whole fill and would undo the dimming.
    if (! isActive)
        g.setOpacity (0.3f);
}

void PopupMenuPainting::drawEtchedSeparator (juce::Graphics& g, juce::Rectangle<int> strip, juce::Colour dark,
                                             juce::Colour light)
{
    // A strip 10 px high loses 4 rows here, so the dark line is row 4 and the light one row 5.
    strip.removeFromTop (juce::jmax (0, strip.getHeight() / 2 - 1)); // rows of 0 or 1 px: the lines start at the top

    g.setColour (dark);
    g.fillRect (strip.removeFromTop (1));
    g.setColour (light);
    g.fillRect (strip.removeFromTop (1));
}

void PopupMenuPainting::drawScrollArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow,
                                         juce::Colour background, juce::Colour text)
{
    const auto w = (float) width, h = (float) height;

    // The band fades toward the items.
    g.setGradientFill (juce::ColourGradient (background, 0.0f, 0.5f * h, background.withAlpha (0.0f), 0.0f,
                                             isScrollUpArrow ? h : 0.0f, false));
    g.fillRect (1, 1, width - 2, height - 2);

    // The arrow is sized by the height alone: a band 20 px high gets a triangle 12 px wide between
    // y 6 and y 12, centred across the width.
    const float hw = 0.5f * w, aw = 0.3f * h;
    const float baseY = (isScrollUpArrow ? 0.6f : 0.3f) * h;
    const float apexY = (isScrollUpArrow ? 0.3f : 0.6f) * h;

    juce::Path arrow;
    arrow.addTriangle (hw - aw, baseY, hw + aw, baseY, hw, apexY);

    g.setColour (text.withAlpha (0.5f));
    g.fillPath (arrow);
}
