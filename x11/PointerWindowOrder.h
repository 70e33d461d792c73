#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    JUCE's front-to-back order of the module's windows, kept in step with the
    window the mouse is in.

    JUCE finds the component under the mouse by its screen position: it asks
    the module's windows, front first in its own order, whether one of them
    covers that point. For the editors a host embeds in windows of its own,
    JUCE keeps one screen position of the host's window for all of them
    (XWindowSystem's parentScreenPosition, set by whichever embedded window
    the mouse last entered or released a button in, or that last moved): to
    JUCE every editor of the module lies where the others lie, and the one in
    front of its order takes the mouse of all of them. JUCE puts a window in front when
    a press arrives in it, but not for the moves, the turns of the wheel and a
    press it learns of while handling a move, which all went to the editor
    clicked last.

    Message thread only.
*/
namespace PointerWindowOrder
{
/** Puts the peer's window at the front of JUCE's order, as a press in it would
    (ComponentPeer::handleBroughtToFront: JUCE's own bookkeeping, with no
    request to the window manager). Nothing when it is there already (only
    windows kept on top of it lie in front), or while a modal component shows:
    JUCE would then bring that one to the front as well and ask the window
    manager to activate it, which a move of the mouse must not do. */
void bringToFront (juce::ComponentPeer& peer);
} // namespace PointerWindowOrder
