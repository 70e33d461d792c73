#pragma once

#include "KeyEvents.h"

#include <functional>

/**
    Tells when the window manager has handled everything the X server sent it
    before a moment: a click it answers by activating the window clicked, or a
    window that closed whose focus it hands on.

    Such an answer of the window manager's (an activation of the host's
    window, stamped with the server's present time) comes whenever it comes
    on a busy machine, also after the plug-in's own answer to the same click.
    Asked here, the window manager says when it is done: it answers a
    _NET_REQUEST_FRAME_EXTENTS about a fresh window of the module's by setting
    the window's _NET_FRAME_EXTENTS, and it handles what it is sent in order,
    so whatever it did about earlier events reached the server first.

    Message thread only; the answer comes as JUCE reads its events
    (KeyEvents::Reader). No window manager that says it answers such
    requests (_NET_SUPPORTED), or no X display: nothing is awaited.
*/
class WindowManagerCatchUp final : private KeyEvents::Reader
{
public:
    /** `caughtUp` runs once the window manager has answered, as JUCE reads the answer. */
    explicit WindowManagerCatchUp (std::function<void()> caughtUp);
    ~WindowManagerCatchUp() override;

    /** Asks the window manager (again: an earlier question is dropped); false
        when nothing can be awaited (no such window manager). */
    bool ask();

    /** Whether an answer is awaited. */
    bool isWaiting() const { return probe != 0; }

    /** Drops the question: no answer is awaited any more. */
    void cancel();

private:
    void eventRead (_XEvent& event) override;

    std::function<void()> caughtUp;
    unsigned long probe = 0;
};
