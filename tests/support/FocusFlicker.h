#pragma once

#include <string>

/**
    Plays a window manager on a loaded machine while a new window of the
    test's opens: the keys are elsewhere whenever JUCE looks for them; then
    they reach the new window just as JUCE handles the window's focus-in, and
    leave it again for an instant while JUCE hands them on.

    It watches JUCE's own Xlib calls (JUCE's table of the Xlib symbols it
    loads) and moves the X keyboard focus through a connection of its own,
    as another program would:
    - from its creation until handOver(), before each look JUCE takes at the
      focus, the focus goes to `elsewhere`, so JUCE finds it there;
    - handOver() gives the focus to the window; the first time JUCE then takes
      a FocusIn event of the window off its queue and its first look finds
      the focus on the window, the focus goes to `elsewhere` before each later
      look JUCE takes while it handles that event (after what JUCE asked for
      before, its own request for the focus included, is done), and back to
      the window when JUCE goes on to its next event. That happens once.

    `elsewhere` must be viewable (the X server refuses the focus to a window
    that is not). One at a time. Its own file because the X headers' macros
    (None, Bool, ...) clash with GoogleTest's. Message thread only; needs
    JUCE's window system (a display).
*/
class FocusFlicker
{
public:
    explicit FocusFlicker (unsigned long elsewhere);
    ~FocusFlicker();

    /** Waits until `window` is viewable (the message loop runs meanwhile) and
        gives it the keys; false when it did not become viewable in time. */
    bool handOver (unsigned long window);

    /** Whether the focus has left the window during JUCE's handling of its
        focus-in and come back. */
    bool happened() const;

    /** How far it got, for a failure message. */
    std::string describe() const;

private:
    FocusFlicker (const FocusFlicker&) = delete;
    FocusFlicker& operator= (const FocusFlicker&) = delete;
};
