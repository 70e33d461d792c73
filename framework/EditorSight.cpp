/*
 * Requires both window checks; isViewable is asked only once isShowing holds.
 */
#include "EditorSight.h"

#include "WindowPositions.h"

bool SystemEditorSight::isSeen (const juce::Component& editor)
{
    return WindowPositions::isShowing (editor) && WindowPositions::isViewable (editor);
}
