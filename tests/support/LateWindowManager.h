#pragma once

/**
    Plays a window manager that is still busy with what came before while a
    test makes its late answers happen: the module's question whether the
    window manager has caught up (a _NET_REQUEST_FRAME_EXTENTS about a window
    of its own, sent to the root window) is held back until release(), so
    the window manager answers it only then, and a focus the test gives the
    host's window meanwhile (TimedFocus) is, to the module, an activation the
    window manager made in answer to the click or to a window that closed.

    It watches JUCE's own Xlib calls (its table of the Xlib symbols it loads)
    of the test binary, where the product's editor lives. One at a time. Its
    own file because the X headers' macros clash with GoogleTest's. Message
    thread only; needs JUCE's window system (a display).
*/
class LateWindowManager
{
public:
    LateWindowManager();

    /** Sends what it held back, and stops holding. */
    ~LateWindowManager();

    /** How many questions it holds back now. */
    int heldBack() const;

    /** Sends the questions held back so far; later ones are held again. */
    void release();

private:
    LateWindowManager (const LateWindowManager&) = delete;
    LateWindowManager& operator= (const LateWindowManager&) = delete;
};
