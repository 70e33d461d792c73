#pragma once

#include "AbstractOverlay.h"

/**
    The framework editor's context-help mode: a transparent cover over the
    editor while help is on. This build carries only the cover; the help areas
    and their speech bubbles come with the framework's help content.

    Owned by the editor (QuillonBraeLabsEditor::addDynamicHelpOverlay); asks to
    be closed with a change message. Message thread only.
*/
class DynamicHelpOverlay : public AbstractOverlay
{
public:
    DynamicHelpOverlay();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicHelpOverlay)
};
