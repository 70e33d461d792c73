#pragma once

#include "KeyEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    What the X server says of one window of the module that a host embeds in
    a window of its own (an editor's): the host's top-level window around it,
    whether the X keyboard focus is on it, whether the pointer is in it (the
    window the server reports under the pointer, which it is not while any
    window on the way is unmapped or another window lies over it) and whether
    it is on the screen. All of it follows the X events JUCE reads on its
    connection (KeyEvents::Reader): focus in and out, the pointer entering and
    leaving, and the windows on the way up to the top-level one being
    reparented, mapped, unmapped, moved or destroyed, which the watch selects
    on each of those windows before it asks about it, so no change between
    its question and its answer goes unheard. The server is asked only when
    the watch starts, and again when one of those windows is reparented after
    it was asked about, or shown: an editor at rest costs no request.

    Every request about a window of the host's is made inside a
    ScopedXErrorTrap: the host may destroy it at any moment. Message thread
    only. Without an X display the watch watches nothing.
*/
class HostWindowWatch final : private KeyEvents::Reader
{
public:
    /** What changed, as `onChange` hears it. */
    enum class Change
    {
        focus,    ///< the X keyboard focus came to the window or left it
        crossing, ///< the pointer came into the window or left it
        reparented, ///< the host's top-level window around it may be another (or none)
        viewable, ///< the window came on the screen or left it
        moved     ///< a window on the way was moved or resized
    };

    explicit HostWindowWatch (std::function<void (Change)> onChange);
    ~HostWindowWatch() override;

    /** Watches the peer's window (again, when it is another one); null stops. */
    void watch (juce::ComponentPeer* peer);

    /** The window watched (its X id), 0 for none. */
    unsigned long window() const { return own; }

    /** The host's top-level window around the window (the one the window
        manager manages, or without one the one below the root); 0 when the
        window is a top-level window itself (not embedded) or none is
        watched. */
    unsigned long host() const { return hostWindow; }

    /** Whether the X keyboard focus is on the window itself. */
    bool hasFocus() const { return focused; }

    /** Whether the server has the pointer in the window (or a window inside it). */
    bool pointerInside() const { return pointerIn; }

    /** Whether the window and every window around it are mapped. */
    bool isViewable() const { return viewable; }

    /** Where the window's top-left corner lies on the screen, in pixels of
        the window system. */
    juce::Point<int> screenPosition() const { return origin; }

    /** The watch of a window of the module, when there is one. */
    static HostWindowWatch* of (unsigned long window);

    /** Tests set it: it runs as the watch's walk up the window tree comes to
        each window, once the watch has selected the window's events and
        before the server is asked about it (every window below has been), so
        a test can change the tree between two steps. */
    std::function<void (unsigned long window)> onWalkStep;

private:
    void eventRead (_XEvent& event) override;

    /** Walks up from the window once more: the host's window, the windows on
        the way (selected for their structure events and properties), the focus, the
        pointer, whether it is viewable and where. */
    void survey();
    /** Surveys again and tells what that changed. */
    void surveyAgain();
    /** The atom a window manager marks the windows it manages with. */
    unsigned long wmStateAtom();
    void forgetAncestors();
    bool isAncestor (unsigned long window) const;
    /** Whether an event of `window` with `serial` happened before the last
        walk asked the server about the window: the walk's answer holds it. */
    bool answered (unsigned long window, unsigned long serial) const;
    void askViewable();
    void askPlace();

    std::function<void (Change)> onChange;
    unsigned long own = 0, hostWindow = 0;
    /** A window on the way up and the serial of the walk's first request
        about it. */
    struct Step
    {
        unsigned long window = 0, asked = 0;
    };
    juce::Array<Step> ancestors; ///< from the parent up to the frame below the root, ours left out
    bool focused = false, pointerIn = false, viewable = false;
    unsigned long surveyed = 0; ///< the serial of the first request of the last survey
    unsigned long ownAsked = 0; ///< the serial of the walk's first request about the window
    unsigned long wmState = 0;
    juce::Point<int> origin;
};
