/*
 * Sends each box to the one presenter shared by the whole program, or to juce::AlertWindow while
 * that is empty, as it is at first.
 */
#include "OverlayMessageBoxes.h"

OverlayMessageBoxes::Presenter& OverlayMessageBoxes::current()
{
    static Presenter presenter;
    return presenter;
}

void OverlayMessageBoxes::show (const juce::MessageBoxOptions& options, Callback callback)
{
    if (auto& presenter = current())
    {
        presenter (options, std::move (callback));
        return;
    }

    juce::AlertWindow::showAsync (options, [callback] (int result)
                                  {
                                      // Calling an empty std::function would throw, and callers
                                      // may leave the callback out.
                                      if (callback)
                                          callback (result);
                                  });
}

OverlayMessageBoxes::ScopedReplacement::ScopedReplacement (Presenter replacement) : previous (current())
{
    current() = std::move (replacement);
}

// Restores what the constructor found, so nested replacements must end in reverse order.
OverlayMessageBoxes::ScopedReplacement::~ScopedReplacement()
{
    current() = std::move (previous);
}
