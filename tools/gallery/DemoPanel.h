#pragma once

#include <juce_core/juce_core.h>

/** Writes PNG sheets of a demo panel of the brand controls (three composite
    knobs, six buttons, two meters, bound to a parameter set of the gallery's
    own and drawn from the kit's test artwork) in every theme, at scales 1 and
    2, and once more with the bypass dimming on. Returns false when a file
    cannot be written. */
bool renderDemoPanels (const juce::File& folder);
