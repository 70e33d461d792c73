#pragma once

#include "EditorServices.h"

#include <vector>

/** A clock the test sets. */
class ManualEditorClock : public EditorClock
{
public:
    juce::int64 currentTimeMillis() override { return now; }
    juce::int64 now = 1'700'000'000'000;
};

/** The user's sight of the editors as the test decides it: every editor is
    seen while `seen` is true, whether or not it is in a window. For tests
    about what an editor tells, not about whether it is on the screen. */
class ManualEditorSight : public EditorSight
{
public:
    bool isSeen (const juce::Component&) override { return seen; }
    bool seen = true;
};

/** Every editor counted as seen by the user while it lives (the services
    otherwise as they were): for tests that tick editors they never put on
    the screen to read what the editors tell. */
class EveryEditorSeen
{
public:
    EveryEditorSeen() : scope (withSight (sight)) {}

private:
    static EditorServices withSight (EditorSight& s)
    {
        auto services = EditorServices::get();
        services.sight = &s;
        return services;
    }

    ManualEditorSight sight;
    ScopedEditorServices scope;
};

/** A clipboard of its own: remembers every copy, hands out `text`. */
class RecordingEditorClipboard : public EditorClipboard
{
public:
    void copyText (const juce::String& t) override
    {
        copies.add (t);
        text = t;
    }
    juce::String getText() override { return text; }

    juce::StringArray copies;
    juce::String text;
};

/** Records the URLs and folders it is asked to open; opens nothing. */
class RecordingEditorLauncher : public EditorLauncher
{
public:
    bool openUrl (const juce::URL& url) override
    {
        urls.add (url.toString (true));
        return true;
    }
    bool openFolder (const juce::File& folder) override
    {
        folders.add (folder.getFullPathName());
        return true;
    }

    juce::StringArray urls, folders;
};

/** Answers every chooser at once with `answer` (empty: cancelled). */
class RecordingEditorFileDialogs : public EditorFileDialogs
{
public:
    juce::File answer;
    juce::StringArray titles;

protected:
    void launchSave (const juce::String& title, const juce::File&, const juce::String&, Answer result) override
    {
        titles.add (title);
        result (answer);
    }
    void launchOpen (const juce::String& title, const juce::File&, const juce::String&, Answer result) override
    {
        titles.add (title);
        result (answer);
    }
};

/** A full set of recording services, in force for the lifetime of the object. */
struct RecordingEditorServices
{
    RecordingEditorServices() : scope (make (*this)) {}

    ManualEditorClock clock;
    RecordingEditorClipboard clipboard;
    RecordingEditorLauncher launcher;
    RecordingEditorFileDialogs fileDialogs;
    ManualEditorSight sight;

private:
    static EditorServices make (RecordingEditorServices& r)
    {
        EditorServices s;
        s.clock = &r.clock;
        s.clipboard = &r.clipboard;
        s.launcher = &r.launcher;
        s.fileDialogs = &r.fileDialogs;
        s.sight = &r.sight;
        return s;
    }

    ScopedEditorServices scope;
};
