#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The message boxes of the framework's settings and help overlays. They are
    always asynchronous: a box returns at once and its answer arrives later on
    the message thread (button 1 gives 1, the last button 0), so no modal loop
    runs inside a handler while the host may delete the editor.

    The production form shows juce::AlertWindows; tests put a recorder in its
    place (ScopedReplacement) to see the boxes and answer them. Message thread.
*/
class OverlayMessageBoxes
{
public:
    using Callback = std::function<void (int result)>;
    using Presenter = std::function<void (const juce::MessageBoxOptions& options, Callback callback)>;

    /** Shows a box; `callback` may be empty. */
    static void show (const juce::MessageBoxOptions& options, Callback callback = {});

    /** Puts another presenter in force for its lifetime. */
    class ScopedReplacement
    {
    public:
        explicit ScopedReplacement (Presenter replacement);
        ~ScopedReplacement();

    private:
        Presenter previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedReplacement)
    };

private:
    static Presenter& current();
};
