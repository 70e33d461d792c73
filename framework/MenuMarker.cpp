/*
 * Fills the component's bounds with a blue ellipse and centres a white icon-font glyph on it, both
 * sized from the component, so the marker scales with it.
 */
#include "MenuMarker.h"

#include "FontAwesomeIcons.h"
#include "FontManager.h"

void MenuMarker::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();

    g.setColour (juce::Colour (0xff0084f2));
    g.fillEllipse (bounds.toFloat());

    g.setColour (juce::Colours::white);
    g.setFont (FontManager::getIconFont ((float) getHeight()));
    g.drawText (juce::String::charToString ((juce::juce_wchar) 0xF12A), bounds, juce::Justification::centred, false);
}
