#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The modifier keys and mouse buttons held right now, asked of the X server
    without touching what JUCE believes of them.

    JUCE's own question (ModifierKeys::getCurrentModifiersRealtime) writes the
    answer into ModifierKeys::currentModifiers and marks JUCE's view of the
    mouse buttons stale; the next mouse move JUCE handles then asks the server
    again and takes the buttons held at that moment as the move's own. A move
    is handled after it was made, and the later the busier the editor is: a
    press made after the move reaches the component the move was over, before
    the press itself arrives, and a click that ends meanwhile is handled once
    from the moves and once more from its own press and release. An editor
    that polls the keys (the panel's hold keys, the tooltips) would make that
    happen all the time, so it asks here.

    Message thread only. Without an X display, JUCE's idea of the current
    modifiers.
*/
namespace RealtimeModifiers
{
juce::ModifierKeys now();
} // namespace RealtimeModifiers
