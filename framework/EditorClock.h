#pragma once

#include <juce_core/juce_core.h>

/**
    The wall clock the editor reads where it measures time in days (the update
    notice's 24-hour pause). Production code uses the system clock; tests put a
    clock of their own in its place through EditorServices. Message thread.
*/
class EditorClock
{
public:
    virtual ~EditorClock() = default;

    /** Milliseconds since the epoch. */
    virtual juce::int64 currentTimeMillis() = 0;
};

/** The real clock: juce::Time::currentTimeMillis(). */
class SystemEditorClock : public EditorClock
{
public:
    juce::int64 currentTimeMillis() override { return juce::Time::currentTimeMillis(); }
};
