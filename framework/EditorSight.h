#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Whether the user can see an editor now. An editor tells its notices (a
    file set aside, a write that failed, a new latency, an update) only while
    it is seen: a host may build an editor it never shows (Ardour builds one
    and lets it go at once to learn whether the plug-in has an editor at all)
    or keep one hidden, and what such an editor took would be lost to the
    user. Production code asks the X server (SystemEditorSight); tests that
    are not about sight put one of their own in its place through
    EditorServices. Message thread.
*/
class EditorSight
{
public:
    virtual ~EditorSight() = default;

    /** True while the editor is on the screen: shown, and its window and every
        window around it mapped. */
    virtual bool isSeen (const juce::Component& editor) = 0;
};

/** What the X server says of the editor's window (WindowPositions): in a
    host, followed from the window's events, with no request of the server. */
class SystemEditorSight : public EditorSight
{
public:
    bool isSeen (const juce::Component& editor) override;
};
