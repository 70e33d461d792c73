#pragma once

#include "LfBubbleTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DynamicHelpOverlay;

/**
    The speech bubble of the framework's help mode: a window of its own on the
    desktop (so it can reach beyond the editor), holding a bold title and a
    wrapped text, with an arrow pointing at the help area it explains.

    The window is larger than the bubble by a margin of round (14 * scale) on
    every side, which holds the arrow and the shadow. Owned by its
    DynamicHelpOverlay, which places and shows it on its timer; it takes no
    mouse clicks or keys. Message thread only.
*/
class DynamicHelpTip : public juce::Component
{
public:
    explicit DynamicHelpTip (DynamicHelpOverlay& owner);
    ~DynamicHelpTip() override;

    /** The bubble (without the window margin) in screen coordinates, placed
        by `position` against `targetArea` and kept on the screens. Updates
        screenOffset. */
    juce::Rectangle<int> getBubbleBounds();

    /** How far r must move to lie inside the display user areas it overlaps:
        for each overlapping display in order, the top (or bottom) and left (or
        right) edge differences; a later display overwrites an earlier one. */
    juce::Point<int> getScreenOverlap (const juce::Rectangle<int>& r) const;

    /** The bubble for a position code without any fitting to the screens
        (-1 picks a side from where the area lies in the editor's window). */
    juce::Rectangle<int> placeBubble (int positionCode, juce::Rectangle<int> bubble) const;

    /** Sizes the window to the bubble plus the margin. */
    void updateWindowBounds();

    /** The window margin round (14 * scale). */
    int getMargin() const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    juce::Point<int> screenOffset;
    LfBubbleTextEditor bubbleLook;
    juce::TextEditor textEditor;
    juce::String title;
    int position = -1;
    juce::Rectangle<int> targetArea;
    int maxWidth = 300;
    DynamicHelpOverlay& owner;
    float scale = 1.0f;

private:
    /** The display user areas; tests of the placement replace them. */
    juce::RectangleList<int> getScreens() const;

public:
    /** When not empty, used instead of the real displays (tests). */
    juce::RectangleList<int> screensForTesting;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicHelpTip)
};
