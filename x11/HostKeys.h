#pragma once

// Declared only: JUCE's types are all this needs.
namespace juce
{
class ComponentPeer;
class KeyPress;
} // namespace juce

/**
    The keys the editor has no use for, handed on to the host's window as X
    key events (BD_KeyRouting decides which).

    Message thread only.
*/
namespace HostKeys
{
/** Sends the key, going down or up, to the host's window around the peer's
    window: the top-level window the window manager manages (or, without one,
    the outermost window below the screen's root), as an X key event with the
    key's modifiers. True when it was sent. */
bool handOnToHostWindow (juce::ComponentPeer& peer, const juce::KeyPress& key, bool isDown);
} // namespace HostKeys
