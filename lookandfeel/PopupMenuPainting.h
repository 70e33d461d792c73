#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Painting that the popup menus of the toolbar, context-menu and overlay
    look-and-feels do alike, whatever their own colours, fonts and insets: the
    start of an item row, the etched separator lines and the scroll bands of a
    list too long for the screen.

    Stateless; message thread only (it draws into the caller's context).
*/
class PopupMenuPainting
{
public:
    /** Fills `highlightArea` with the look-and-feel's PopupMenu highlighted
        background when the row is highlighted, then leaves the context set to the
        row's text colour: the highlighted text colour on a highlighted row,
        else `textColour` when given, else the PopupMenu text colour. An inactive
        row's drawing is dimmed to 30 % opacity. */
    static void beginItem (juce::Graphics&, juce::LookAndFeel&, juce::Rectangle<int> highlightArea, bool isActive,
                           bool isHighlighted, const juce::Colour* textColour);

    /** A dark and a light line of one pixel each, across `strip`, the dark one
        one pixel above the middle of the strip (or at its top when the strip is
        under two pixels high). */
    static void drawEtchedSeparator (juce::Graphics&, juce::Rectangle<int> strip, juce::Colour dark, juce::Colour light);

    /** The band at the top (`isScrollUpArrow`) or the bottom of a scrolling
        list: `background` fading toward the items, with a triangle in the text
        colour at half alpha pointing the way the list scrolls. */
    static void drawScrollArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow, juce::Colour background,
                                 juce::Colour text);

private:
    PopupMenuPainting() = delete;
};
