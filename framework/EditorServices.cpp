/*
 * Builds the default set from function-local statics, so its pointers stay valid after system()
 * returns and repeated calls share the same objects.
 */
#include "EditorServices.h"

EditorServices EditorServices::system()
{
    static SystemEditorClock clock;
    static SystemEditorClipboard clipboard;
    static SystemEditorLauncher launcher;
    static SystemEditorFileDialogs fileDialogs;
    static SystemEditorSight sight;

    EditorServices s;
    s.clock = &clock;
    s.clipboard = &clipboard;
    s.launcher = &launcher;
    s.fileDialogs = &fileDialogs;
    s.sight = &sight;
    return s;
}

EditorServices& EditorServices::get()
{
    // Filled on the first call only; later assignments through the reference persist.
    static EditorServices current = system();
    return current;
}
