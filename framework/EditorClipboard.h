#pragma once

#include "OutsideText.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The system clipboard as the editor sees it (Copy State, Paste State). The
    production form is the desktop clipboard; tests record what is copied and
    hand out what they choose. Message thread.

    Another program's clipboard content is outside bytes: JUCE hands them over
    in a juce::String as they came. The desktop form gives them only when they
    are UTF-8 text (OutsideText), else an empty text.
*/
class EditorClipboard
{
public:
    virtual ~EditorClipboard() = default;

    virtual void copyText (const juce::String& text) = 0;
    virtual juce::String getText() = 0;
};

/** juce::SystemClipboard. */
class SystemEditorClipboard : public EditorClipboard
{
public:
    void copyText (const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard (text); }
    juce::String getText() override
    {
        return OutsideText::check (juce::SystemClipboard::getTextFromClipboard()).value_or (juce::String());
    }
};
