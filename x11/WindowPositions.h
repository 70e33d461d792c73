#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Where a component lies on the screen, and where the mouse pointer is
    relative to it, measured from the component's own window on the X server.

    JUCE computes both from the component's screen position, and for the
    editors a host embeds in windows of its own it keeps one screen position
    for all of them: the host window that last had the mouse (XWindowSystem's
    parentScreenPosition). To JUCE every editor of the module thus lies where
    the others lie: an editor finds the pointer over itself while it is over
    the same place of another editor, and a dialog that follows its editor
    jumps to the other editor whenever the mouse crosses it. The X server
    tells where each window really is.

    Message thread only. Without an X display or a window, JUCE's answers.
*/
namespace WindowPositions
{
/** Where the pointer is, in the component's coordinates. */
juce::Point<int> pointerRelativeTo (const juce::Component& component);

/** Whether the pointer is over the component (pointerRelativeTo lies in
    its bounds). For a component that fills a window whose events are
    followed (HostWindowWatch: an editor in its host's window) that is
    whether the pointer is in the window, as the X server says, and nothing
    is asked; there a window lying over it (a menu) keeps the pointer off it. */
bool isPointerOver (const juce::Component& component);

/** Where the component's top-left corner lies on the screen. */
juce::Point<int> screenPositionOf (const juce::Component& component);

/** Component::isShowing, without asking the X server for a window that
    lies inside a host's (HostWindowWatch follows it): such a window is never
    minimised itself (the window manager minimises the host's window), so
    JUCE's question of the server, asked on every call, tells nothing there. */
bool isShowing (const juce::Component& component);

/** Whether the component's window is on the screen: it and every window
    around it mapped. A host may hide the window it embeds the editor's in
    without a word to the plug-in, so JUCE still shows the editor. */
bool isViewable (const juce::Component& component);
} // namespace WindowPositions
