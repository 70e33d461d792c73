#include "ViewKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The keys are read as JUCE 7.0.5's X11 layer reports them from its own
// windows (juce_linux_XWindowSystem.cpp, handleKeyPressEvent), a rule of its
// internals.
#include "JuceInternals.h"

ViewKeys::Receiver* ViewKeys::Receiver::of (juce::Component& editor)
{
    auto* keysEditor = dynamic_cast<Editor*> (&editor);
    auto* receiver = keysEditor != nullptr ? keysEditor->getViewKeys() : nullptr;
    // An editor answers for the keys of its own view only.
    return receiver != nullptr && &receiver->served == &editor ? receiver : nullptr;
}

namespace
{
/** The keypad's keys as JUCE's windows report them with Num Lock on (the
    view's keypad codes name those keys; with Num Lock off a host sends the
    arrows, Home and so on instead): a digit as the digit on the main row, the
    operators as the characters they type, but the minus sign as the soft
    hyphen (U+00AD: JUCE 7.0.5 translates the keypad's minus to XK_hyphen,
    which is that character, and not to XK_minus). The decimal key's code is
    the character it types, which depends on the layout: the host's when it
    gives one. Zero for any other virtual key. */
int keypadCode (int virtualKey, int character)
{
    using namespace ViewKeys;
    if (virtualKey >= numpad0 && virtualKey <= numpad9)
        return '0' + (virtualKey - numpad0);
    switch (virtualKey)
    {
        case multiply:
            return '*';
        case add:
            return '+';
        case subtract:
            return 0xad;
        case divide:
            return '/';
        case decimal:
            return character >= 0x20 ? character : '.';
        case separator:
            return character >= 0x20 ? character : ',';
        default:
            return 0;
    }
}

/** What a keypad key types, where the host gives no character. */
juce::juce_wchar keypadCharacter (int code)
{
    return code == 0xad ? '-' : (juce::juce_wchar)code;
}
} // namespace

juce::KeyPress ViewKeys::decode (int character, int virtualKey, int modifiers)
{
    // Off macOS the view's command flag is Ctrl, and its control flag the
    // Super (Windows) key, for which JUCE's windows report no modifier at all:
    // Super+C typed into one of them is a plain C.
    int flags = 0;
    if ((modifiers & shiftKey) != 0)
        flags |= juce::ModifierKeys::shiftModifier;
    if ((modifiers & alternateKey) != 0)
        flags |= juce::ModifierKeys::altModifier;
    if ((modifiers & commandKey) != 0)
        flags |= juce::ModifierKeys::ctrlModifier;
    const juce::ModifierKeys mods (flags);

    // A key of the keypad is told by its virtual key, whether or not the host
    // gives the character it types.
    if (const int code = keypadCode (virtualKey, character); code != 0)
        return juce::KeyPress (code, mods, character >= 0x20 ? (juce::juce_wchar)character : keypadCharacter (code));

    // A character the key types: its code, as JUCE's windows report it.
    if (character >= 0x20 && character != 0x7f)
        return juce::KeyPress (character, mods, (juce::juce_wchar)character);

    struct Named
    {
        int virtualKey, code;
    };
    static const Named named[] = {
        {back, juce::KeyPress::backspaceKey},   {tab, juce::KeyPress::tabKey},
        {returnKey, juce::KeyPress::returnKey}, {enter, juce::KeyPress::returnKey},
        {escape, juce::KeyPress::escapeKey},    {space, juce::KeyPress::spaceKey},
        {end, juce::KeyPress::endKey},          {home, juce::KeyPress::homeKey},
        {left, juce::KeyPress::leftKey},        {up, juce::KeyPress::upKey},
        {right, juce::KeyPress::rightKey},      {down, juce::KeyPress::downKey},
        {pageUp, juce::KeyPress::pageUpKey},    {pageDown, juce::KeyPress::pageDownKey},
        {insert, juce::KeyPress::insertKey},    {deleteKey, juce::KeyPress::deleteKey},
    };
    for (auto& n : named)
        if (n.virtualKey == virtualKey)
            return juce::KeyPress (n.code, mods, 0);

    if (virtualKey >= f1 && virtualKey <= f12)
        return juce::KeyPress (juce::KeyPress::F1Key + (virtualKey - f1), mods, 0);

    // A digit or letter given by its virtual key alone (with Ctrl held, say):
    // the SDK's helpers send '0'..'9' and 'A'..'Z' as firstAscii + (c - '0'),
    // 'C' as 147. JUCE's windows report letters in lower case unless Shift is
    // down.
    if (virtualKey >= firstAscii)
    {
        auto c = (juce::juce_wchar) (virtualKey - firstAscii + '0');
        const bool digit = c >= '0' && c <= '9', letter = c >= 'A' && c <= 'Z';
        if (letter && !mods.isShiftDown())
            c += 'a' - 'A';
        if (digit || letter)
            return juce::KeyPress ((int)c, mods, 0);
    }
    return {};
}
