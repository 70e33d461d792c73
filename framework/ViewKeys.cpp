#include "ViewKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

ViewKeys::Receiver* ViewKeys::Receiver::of (juce::Component& editor)
{
    auto* keysEditor = dynamic_cast<Editor*> (&editor);
    auto* receiver = keysEditor != nullptr ? keysEditor->getViewKeys() : nullptr;
    // An editor answers for the keys of its own view only.
    return receiver != nullptr && &receiver->served == &editor ? receiver : nullptr;
}

juce::KeyPress ViewKeys::decode (int character, int virtualKey, int modifiers)
{
    int flags = 0;
    if ((modifiers & shiftKey) != 0)
        flags |= juce::ModifierKeys::shiftModifier;
    if ((modifiers & alternateKey) != 0)
        flags |= juce::ModifierKeys::altModifier;
    if ((modifiers & (commandKey | controlKey)) != 0)
        flags |= juce::ModifierKeys::ctrlModifier;
    const juce::ModifierKeys mods (flags);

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
        {numpad0, juce::KeyPress::numberPad0},
    };
    for (auto& n : named)
        if (n.virtualKey == virtualKey)
            return juce::KeyPress (n.code, mods, 0);

    if (virtualKey > numpad0 && virtualKey <= numpad9)
        return juce::KeyPress (juce::KeyPress::numberPad0 + (virtualKey - numpad0), mods, 0);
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
