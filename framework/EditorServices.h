#pragma once

#include "EditorClipboard.h"
#include "EditorClock.h"
#include "EditorFileDialogs.h"
#include "EditorLauncher.h"
#include "EditorSight.h"

/**
    What the editors reach outside the process through: the wall clock, the
    clipboard, the URL and folder opener, the file choosers and the X
    server's word on whether an editor is on the screen (EditorSight). One
    process-wide set, the system's by default; tests replace
    entries with recording ones (ScopedEditorServices) and every editor then
    uses those. The pointers are not owned. Message thread only.

    The update check talks to its service through each editor's own AsyncUrl;
    tests point it at a loopback server (UpdateService).
*/
struct EditorServices
{
    EditorClock* clock = nullptr;
    EditorClipboard* clipboard = nullptr;
    EditorLauncher* launcher = nullptr;
    EditorFileDialogs* fileDialogs = nullptr;
    EditorSight* sight = nullptr;

    /** The set in force. */
    static EditorServices& get();

    /** The system's set. */
    static EditorServices system();
};

/** Puts another set in force for its lifetime and restores the previous one. */
class ScopedEditorServices
{
public:
    explicit ScopedEditorServices (const EditorServices& replacement) : previous (EditorServices::get())
    {
        EditorServices::get() = replacement;
    }

    ~ScopedEditorServices() { EditorServices::get() = previous; }

private:
    EditorServices previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedEditorServices)
};
