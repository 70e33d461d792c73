#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include "support/AwaitWrites.h"
#include "support/MessagePump.h"

/** An editor of `processor` at `scale`, shown in a desktop window of its own
    that owns it, for tests that look at what a musician sees. Call shown()
    before looking: it waits until the curtain is gone and what the editor
    stored as it opened (its missing settings) is written. */
struct ShownEditor
{
    ShownEditor (SolvrinProcessor& processor, float scale = 1.0f) : editor (new SolvrinEditor (&processor))
    {
        editor->setScale (scale);
        window.setContentOwned (editor, true);
        window.setVisible (true);
    }

    /** The editor goes first, from a whole window: the last editor to go
        takes the default look-and-feel with it, and the window that hears
        of that lays out its content again, which must not be an editor
        half destroyed. */
    ~ShownEditor() { window.clearContentComponent(); }

    bool shown()
    {
        return MessagePump::pumpUntil ([this] { return editor->curtain.getParentComponent() == nullptr; })
               && writesDone();
    }

    juce::DocumentWindow window { "Solvrin", juce::Colours::black, 0, true };
    SolvrinEditor* editor;
};
