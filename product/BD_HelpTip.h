#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The speech bubble of help mode: a bold title over a formatted description,
    with an arrow pointing at the control or area it describes.

    Owned by BD_HelpOverlay as a member (never a child component); the overlay
    puts it on the desktop as a small always-on-top window of its own that
    ignores clicks and keys, and sets target, title, text, scale and side before
    asking calcBounds() where it goes. All sizes are design values times the tip
    scale (the user-interface scale times the editor's dialog factor).

    The description uses a small mark-up, line by line: "- " starts a bullet
    item, a line starting with "Note:" is set in italic, "**" encloses bold and
    "*" italic runs; an empty line is half a line high. A marker without its
    closing partner sets the rest of its line and ends there, so any text, a
    key named "*" included, lays out in a bounded number of steps.

    Message thread only; painting and layout allocate.
*/
class BD_HelpTip : public juce::Component
{
public:
    BD_HelpTip();
    ~BD_HelpTip() override;

    //==============================================================================
    /** The component bounds for the current target, fitted onto the user areas
        of the desktop's displays: the bubble and, when framed, its frame. */
    juce::Rectangle<int> calcBounds() const;

    /** The same, fitted onto the given display user areas (the desktop's order). */
    juce::Rectangle<int> calcBounds (const juce::Array<juce::Rectangle<int>>& displayAreas) const;

    /** Lays out the description from (x, y) in the given width and returns its
        height; draws it into `g` only when `draw` is set (g may then not be null). */
    float layoutBody (juce::Graphics* g, const juce::String& body, float x, float y, float width, bool draw) const;

    void paint (juce::Graphics&) override;

    //==============================================================================
    /** v rounded to the nearest integer, halves up (v + 0.5 truncated). */
    static int r (float v) noexcept { return (int)(v + 0.5f); }

    /** Where a bubble of w x h goes beside the target for a side code (0 below,
        1 left, 2 or negative above, 3 right, anything else at the origin). */
    static juce::Rectangle<int> placeBubble (juce::Rectangle<int> target, int side, int w, int h, int margin) noexcept;

    /** Moves a bubble that leaves the displays into the first display it overlaps;
        one that lies within them, or overlaps none, stays. */
    static juce::Rectangle<int> fitToDisplays (juce::Rectangle<int> bubble,
                                               const juce::Array<juce::Rectangle<int>>& displayAreas);

    /** The arrow as drawn in local coordinates, for a tip at `screenBounds`. */
    struct Arrow
    {
        enum Edge
        {
            top,
            bottom,
            left,
            right
        };

        bool visible = false;
        Edge edge = top;
        juce::Point<float> apex, base1, base2;
    };

    Arrow arrowFor (juce::Rectangle<int> screenBounds) const;

    /** One run of a description line and the face it is set in. */
    struct Run
    {
        enum Face
        {
            regular,
            bold,
            italic
        };

        juce::String text;
        Face face = regular;
    };

    /** Splits one line into runs at its "**" and "*" markers; the markers are
        dropped. A marker needs at least one character before its partner, and
        one without a partner sets the rest of the line. Never more runs than
        the line has characters. */
    static std::vector<Run> splitRuns (const juce::String& line);

    //==============================================================================
    juce::Rectangle<int> target;
    juce::String title, text;
    float scale = 1.0f;
    int side = -1;
    juce::Colour background{0xFF2A2A2A};

    /** Whether the window has a transparent frame around the bubble for the
        arrow and the shadow. Where the desktop cannot show translucent windows
        (an X server without a compositing manager) that frame would come out
        black, so the tip is then an opaque window the size of the bubble,
        without arrow or shadow, at the same place. */
    bool framed = true;

    /** The frame around the bubble: r(12 x scale) when framed, else 0. */
    int frameMargin() const noexcept { return framed ? r (12.0f * scale) : 0; }

private:
    void paintText (juce::Graphics& g, juce::Rectangle<int> bubble, int base);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_HelpTip)
};
