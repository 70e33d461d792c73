#pragma once

// Declared only: the VST3 client's translation unit includes this beside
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

    The VST3 client asks the processor's active editor for its Receiver
    (Receiver::of): an editor whose view takes keys is a ViewKeys::Editor.

    Message thread only (the host calls the view there).
*/
namespace ViewKeys
{
/** A key as the view receives it (its character, its virtual key code and
    its modifier flags, as IPlugView::onKeyDown has them) in JUCE's terms, as
    JUCE reports the same key typed into a window of its own; an invalid
    KeyPress for a key JUCE has no code for (a modifier alone, a media key). */
juce::KeyPress decode (int character, int virtualKey, int modifiers);

/** What an editor does with the keys its view is handed. */
class Receiver
{
public:
    virtual ~Receiver() = default;

    /** A key went down: true when the editor used it. */
    virtual bool viewKeyDown (const juce::KeyPress& key) = 0;

    /** A key went up: true when the editor used it (or its going down). */
    virtual bool viewKeyUp (const juce::KeyPress& key) = 0;

    /** The receiver serving `editor`: the one it gives as a ViewKeys::Editor;
        null when it is none, or gives none. */
    static Receiver* of (juce::Component& editor);

protected:
    /** `editor` is the editor whose view's keys this receives; that editor
        gives it out (Editor::getViewKeys). */
    explicit Receiver (const juce::Component& editor) : served (editor) {}

private:
    const juce::Component& served;

    Receiver (const Receiver&) = delete;
    Receiver& operator= (const Receiver&) = delete;
};

/** An editor whose view takes the keys the host hands it: the VST3 client
    finds it by a dynamic_cast of the processor's active editor. */
class Editor
{
public:
    virtual ~Editor() = default;

    /** What this editor does with the keys its view is handed; null while it
        takes none. */
    virtual Receiver* getViewKeys() = 0;
};

/** The view's virtual key codes and modifier flags this needs (the VST3
    SDK's VirtualKeyCodes and KeyModifier). */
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
    commandKey = 1 << 2, // Windows: Ctrl; macOS: Cmd. So Ctrl everywhere but macOS.
    controlKey = 1 << 3  // Windows: the Windows key; macOS: Ctrl. So the Super key here.
};
} // namespace ViewKeys
