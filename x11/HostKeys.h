#pragma once

// Declared only: the VST3 client's translation unit includes this before
// JUCE's modules, which it includes with settings of its own.
namespace juce
{
class Component;
class ComponentPeer;
class KeyPress;
} // namespace juce

/**
    The keys the editor has no use for go to the host.

    A key reaches the editor by one of three roads, and a key that nothing in
    the editor uses goes on to the host:

    - A click on the editor gives the editor's own window the X keyboard focus
      (JUCE takes it for every window clicked), and the X server then sends the
      keys there, past the host. JUCE hands them to the component that has the
      keys and up through its parents; handOnToHostWindow sends a key none of
      them used on to the host's top-level window, where it would have gone had
      the host kept the focus.
    - A host that keeps the keyboard focus in its own window hands each key to
      the editor's view (IPlugView::onKeyDown and onKeyUp) and handles the key
      itself when the view answers that the editor did not take it.
    - While the host's window has the focus and the mouse is over the editor,
      the X server sends the keys to the editor's window all the same (the
      window under the mouse gets them when it lies inside the focused one),
      but nothing in the editor has the keys, so JUCE hands them to no part of
      it. What the editor does not use of them goes on to the host's window.

    On the last two roads deliver and release walk the key through the editor
    as JUCE walks the keys of a window that has the focus, and tell whether
    anything used it.

    Message thread only.
*/
namespace HostKeys
{
/** True while deliver or release runs: the editor's window does not have the
    keys, and the editor answers whether it used the key instead of handing
    it on itself. */
bool isDelivering();

/** While a key is delivered: whether it started at `component` or inside
    it, so `component` has had it already. */
bool startedInside (const juce::Component& component);

/** Hands a key to the editor while its window does not have the keys: first
    to the component of the editor that has them (or last had them, or else
    the editor), then up through its parents to the editor, as JUCE does for
    the keys of a window that has them; while a menu or another modal
    component is up, to that one. True when one of them used the key. */
bool deliver (juce::Component& editor, const juce::KeyPress& key);

/** A key went up while the editor's window does not have the keys: the same
    components hear of it (keyStateChanged). True when one of them used that,
    or when the editor took `key` going down: its going up is then the
    editor's too. `key` may be invalid where the key going up is not known. */
bool release (juce::Component& editor, const juce::KeyPress& key);

/** A key as the VST3 view receives it (its character, its virtual key code
    and its modifier flags, as IPlugView::onKeyDown has them) in JUCE's terms;
    an invalid KeyPress for a key JUCE has no code for (a modifier alone, a
    media key). */
juce::KeyPress fromViewKey (int character, int virtualKey, int modifiers);

/** Sends the key, going down or up, to the host's window around the peer's
    window: the top-level window the window manager manages (or, without one,
    the outermost window below the screen's root), as an X key event with the
    key's modifiers. True when it was sent. */
bool handOnToHostWindow (juce::ComponentPeer& peer, const juce::KeyPress& key, bool isDown);

/** The VST3 view's virtual key codes and modifier flags this needs. */
namespace View
{
    // clang-format off
    enum VirtualKey
    {
        back = 1, tab, clear, returnKey, pause, escape, space, next, end, home,
        left, up, right, down, pageUp, pageDown,
        select, print, enter, snapshot, insert, deleteKey, help,
        numpad0, numpad1, numpad2, numpad3, numpad4, numpad5, numpad6, numpad7, numpad8, numpad9,
        multiply, add, separator, subtract, decimal, divide,
        f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
        numLock, scroll, shift, control, alt,
        firstAscii = 128 // then the upper-case ASCII letters and digits, offset by this
    };
    // clang-format on

    enum Modifier
    {
        shiftKey = 1 << 0,
        alternateKey = 1 << 1,
        commandKey = 1 << 2, // Ctrl outside macOS
        controlKey = 1 << 3
    };
} // namespace View
} // namespace HostKeys
