#include "TooltipPlacement.h"

namespace
{
/** `start` moved so that [start, start + length) lies in [low, high) where it
    can; a length that does not fit starts at `low`. */
int keepInside (int start, int length, int low, int high)
{
    return juce::jmax (low, juce::jmin (start, high - length));
}
} // namespace

juce::Rectangle<int> TooltipPlacement::besideMouse (juce::Point<int> mouse, int offset, juce::Point<int> size,
                                                    juce::Rectangle<int> parentArea)
{
    juce::Rectangle<int> box (mouse.x + offset, mouse.y + offset, size.x, size.y);

    if (parentArea.isEmpty())
        return box;

    box.setPosition (keepInside (box.getX(), box.getWidth(), parentArea.getX(), parentArea.getRight()),
                     keepInside (box.getY(), box.getHeight(), parentArea.getY(), parentArea.getBottom()));

    if (box.contains (mouse))
        box.setY (keepInside (mouse.y - offset - box.getHeight(), box.getHeight(), parentArea.getY(),
                              parentArea.getBottom()));

    return box;
}
