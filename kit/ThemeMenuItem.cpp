/*
 * Paints and sizes one theme row from the values copied in at construction. Positions are design
 * pixels times the scale: tick at 10, name from 25, swatches from 120.
 */
#include "ThemeMenuItem.h"

#include "BD_Palette.h"

ThemeMenuItem::ThemeMenuItem (const juce::String& nameToUse, std::vector<juce::Colour> swatches, bool selected,
                              float scaleToUse, juce::LookAndFeel* tickLookAndFeel)
    : name (nameToUse), swatchColors (std::move (swatches)), isSelected (selected), scale (scaleToUse),
      lookAndFeel (tickLookAndFeel)
{
}

ThemeMenuItem::~ThemeMenuItem() = default;

void ThemeMenuItem::getIdealSize (int& width, int& height)
{
    // The 100 design pixels right of the swatch start hold six whole swatches of 16.
    width = (int) (220.0f * scale);
    height = (int) (22.0f * scale);
}

void ThemeMenuItem::mouseUp (const juce::MouseEvent&)
{
    // Ends the menu with this item's ID as its result.
    triggerMenuItem();
}

void ThemeMenuItem::paint (juce::Graphics& g)
{
    const float s = scale;
    const int h = getHeight();

    if (isItemHighlighted())
    {
        g.setColour (BD::WHITE_DARK.withAlpha (0.3f));
        g.fillAll();
    }

    g.setFont (juce::Font (14.0f * s));
    g.setColour (BD::TEXT_LABEL);
    g.drawText (name, (int) (25.0f * s), 0, (int) (100.0f * s), h, juce::Justification (33), true);

    // The weak reference reads as null once the look-and-feel is deleted; the row then paints
    // without a tick.
    if (auto* tickLookAndFeel = lookAndFeel.get(); isSelected && tickLookAndFeel != nullptr)
    {
        const auto tick = tickLookAndFeel->getTickShape (1.0f);
        const juce::Rectangle<float> box (10.0f * s, ((float) h - 8.0f * s) * 0.5f, 8.0f * s, 8.0f * s);
        g.fillPath (tick, tick.getTransformToScaleToFit (box, true, juce::Justification (36)));
    }

    const int side = (int) (16.0f * s);
    int x = (int) (120.0f * s);
    // A 22-pixel row leaves 3 pixels above and below a 16-pixel swatch.
    const int y = (h - side) / 2;
    for (auto& colour : swatchColors)
    {
        g.setColour (colour);
        g.fillRect (x, y, side, side);
        x += side;
    }
}
