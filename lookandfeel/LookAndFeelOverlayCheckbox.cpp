/*
 * Paints the tick box in layers: the button face first, then, only when ticked, a faint check mark
 * and a black one over it. The face is given the hover, pressed and enabled states; the mark
 * ignores them.
 */
#include "LookAndFeelOverlayCheckbox.h"

#include "FontAwesomeIcons.h"

//==============================================================================
LookAndFeelOverlayCheckbox::LookAndFeelOverlayCheckbox()
{
    // Runs after the base constructor, so these colours replace the ones set there.
    applyColours (lightFieldColours);
}

LookAndFeelOverlayCheckbox::~LookAndFeelOverlayCheckbox() = default;

void LookAndFeelOverlayCheckbox::drawTickBox (juce::Graphics& g, juce::Component& component,
                                              float x, float y, float w, float h, bool ticked, bool,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    drawAwesomeButtonBackground (g, x, y + 3.0f, w, h, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown,
                                 component.isEnabled());

    if (! ticked)
        return;

    // The glyph is centred in the face grown by d on every side, so a narrow
    // face never cuts the mark off.
    const float d = 10.0f * scale;
    // At scale 1 a box of (4, 2, 20, 20) has its face at (4, 5, 20, 20) and gives the area (-6,
    // -5, 40, 40); both have their centre at (14, 15).
    const juce::Rectangle<float> area (x - d, y + 3.0f - d, juce::jmax (0.0f, w + 2.0f * d),
                                       juce::jmax (0.0f, h + 2.0f * d));
    const float size = 13.0f * scale;

    g.setColour (juce::Colour (0x22000000));
    FontAwesomeIcons::drawIcon (g, FontAwesomeIcons::check, size, area.translated (2.0f, -1.0f));

    g.setColour (juce::Colour (0xFF000000));
    FontAwesomeIcons::drawIcon (g, FontAwesomeIcons::check, size, area.translated (1.0f, -2.0f));
}
