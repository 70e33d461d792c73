#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The pixels of a part of the test display as the X server shows them, read
    by a connection of the test's own (XGetImage of the root window): a few
    milliseconds, where ImageMagick's import starts a process and writes a
    file, which on a busy machine takes longer than a notice that shows for a
    second or two stays up.

    Display tests only (they link libX11); its own file because the X
    headers' macros clash with GoogleTest's. Message thread only.
*/
namespace ScreenArea
{
/** What the screen shows in `area` (clipped to the screen), in the area's own
    coordinates; an invalid image without a display or outside the screen. */
juce::Image grab (juce::Rectangle<int> area);
} // namespace ScreenArea
