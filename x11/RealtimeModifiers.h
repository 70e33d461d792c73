#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What JUCE answers when asked for the current modifiers in real time (the
    modifier keys as its events last told it, the mouse buttons as the X
    server holds them now), without what JUCE does when asked.

    JUCE's own question (ModifierKeys::getCurrentModifiersRealtime) also
    writes the buttons into ModifierKeys::currentModifiers and marks JUCE's
    view of them stale; the next mouse move JUCE handles then asks the server
    again and takes the buttons held at that moment for the move's own. A move
    is handled after it was made, the later the busier the host: a press made
    after the move then reaches the component the move was over, before the
    press itself arrives, and a click that ended meanwhile is handled once from
    the moves and once more from its own press and release. An editor that
    polls the modifiers (the panel's hold keys sixty times a second, the
    tooltips) made that happen all the time, so it asks here.

    Message thread only. Without an X display, JUCE's idea of the current
    modifiers.
*/
namespace RealtimeModifiers
{
juce::ModifierKeys now();
} // namespace RealtimeModifiers
