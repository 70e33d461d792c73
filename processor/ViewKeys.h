#pragma once

// Declared only: the VST3 client's translation unit includes this before
// JUCE's modules, which it includes with settings of its own.
namespace juce
{
class Component;
class KeyPress;
} // namespace juce

/**
    The keys a VST3 host hands the editor's view (IPlugView::onKeyDown and
    onKeyUp): a host that keeps the keyboard focus in its own window passes
    each key to the view and handles it itself when the view answers that the
    editor did not use it.

    Message thread only (the host calls the view there).
*/
namespace ViewKeys
{
/** A key as the view receives it (its character, its virtual key code and
    its modifier flags, as IPlugView::onKeyDown has them) in JUCE's terms; an
    invalid KeyPress for a key JUCE has no code for (a modifier alone, a media
    key). */
juce::KeyPress decode (int character, int virtualKey, int modifiers);

/** What an editor does with the keys its view is handed. It is found by the
    editor component it serves (of), for as long as it lives. */
class Receiver
{
public:
    virtual ~Receiver();

    /** A key went down: true when the editor used it. */
    virtual bool viewKeyDown (const juce::KeyPress& key) = 0;

    /** A key went up: true when the editor used it (or its going down). */
    virtual bool viewKeyUp (const juce::KeyPress& key) = 0;

    /** The receiver serving `editor`; null when there is none. */
    static Receiver* of (const juce::Component& editor);

protected:
    explicit Receiver (const juce::Component& editor);

private:
    const juce::Component& owner;

    Receiver (const Receiver&) = delete;
    Receiver& operator= (const Receiver&) = delete;
};

/** The view's virtual key codes and modifier flags this needs. */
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
    firstAscii = 128 // then '0'..'9' and 'A'..'Z' as firstAscii + (c - '0'), as the SDK's helpers send them
};
// clang-format on

enum Modifier
{
    shiftKey = 1 << 0,
    alternateKey = 1 << 1,
    commandKey = 1 << 2, // Ctrl outside macOS
    controlKey = 1 << 3
};
} // namespace ViewKeys
