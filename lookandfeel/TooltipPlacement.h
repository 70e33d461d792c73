#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the toolbar and context-menu look-and-feels open a tooltip: below and
    to the right of the mouse, shifted back inside the screen area when it would
    leave it.

    The box keeps its size however little room there is: a tooltip taller or
    wider than the area starts at the area's top or left edge and runs past the
    other one. A box that the shift would put under the mouse pointer goes above
    the pointer instead, because JUCE's tooltip window hides its tip as soon as
    the mouse enters it. Pure function; any thread.
*/
class TooltipPlacement
{
public:
    /** The box of `size` whose top-left corner is `offset` pixels right of and
        below `mouse`, moved inside `parentArea` as described above. An empty
        `parentArea` leaves the box beside the mouse. */
    static juce::Rectangle<int> besideMouse (juce::Point<int> mouse, int offset, juce::Point<int> size,
                                             juce::Rectangle<int> parentArea);

private:
    TooltipPlacement() = delete;
};
