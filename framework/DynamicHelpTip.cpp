/*
 * Sizes, places and paints the speech bubble for one help area. The size follows from the text
 * measured in textEditor, so the text, font, scale and targetArea have to be set before
 * updateWindowBounds runs. That method asks getBubbleBounds for a rectangle, which placeBubble
 * proposes and getScreenOverlap helps to correct, and then grows the window around it by the
 * margin. The distance the bubble was slid to stay on the screens is left in screenOffset, where
 * paint reads it to keep the arrow on the area.
 */
#include "DynamicHelpTip.h"

#include "DynamicHelpOverlay.h"
#include "FontManager.h"

#include <cmath>

namespace
{
/** floor (x + 0.5): the help bubble's rounding. */
int roundHalfUp (float x)
{
    return (int) std::floor (x + 0.5f);
}
} // namespace

DynamicHelpTip::DynamicHelpTip (DynamicHelpOverlay& o) : owner (o)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);

    textEditor.setMultiLine (true, true);
    textEditor.setReadOnly (true);
    textEditor.setCaretVisible (false);
    textEditor.setScrollbarsShown (false);
    // Without indents and border the text starts at the editor's own corner, so the offsets set in
    // updateWindowBounds are those of the text itself.
    textEditor.setIndents (0, 0);
    textEditor.setBorder ({});
    textEditor.setLookAndFeel (&bubbleLook);
    addAndMakeVisible (textEditor);
}

DynamicHelpTip::~DynamicHelpTip()
{
    textEditor.setLookAndFeel (nullptr);
}

int DynamicHelpTip::getMargin() const noexcept
{
    return roundHalfUp (14.0f * scale);
}

juce::RectangleList<int> DynamicHelpTip::getScreens() const
{
    if (!screensForTesting.isEmpty())
        return screensForTesting;

    return juce::Desktop::getInstance().getDisplays().getRectangleList (true);
}

juce::Rectangle<int> DynamicHelpTip::placeBubble (int code, juce::Rectangle<int> bubble) const
{
    const auto s = scale;
    // The gap equals getMargin(), so for sides 0, 1 and 3 the window's edge falls exactly on the
    // area's edge, and the arrow, whose tip lies on the window's edge, touches the area.
    const int g = roundHalfUp (14.0f * s);
    const int x = targetArea.getX(), y = targetArea.getY(), w = targetArea.getWidth(), h = targetArea.getHeight();
    const int width = bubble.getWidth(), height = bubble.getHeight();

    if (code == -1)
    {
        // Near the window's sides the bubble goes beside the area, towards the
        // middle; elsewhere above or below it, towards the middle.
        const auto window = owner.getScreenBounds();
        const auto left = (float) (x - window.getX());
        const auto ww = (float) juce::jmax (1, window.getWidth());

        // The area's left edge decides between beside and above or below, its centre which of the
        // two. In a window 1000 wide, an area 40 wide starting at 100 is under 180 and its centre
        // 120 is left of 500, so the bubble goes to its right (3).
        if (left < 0.18f * ww || left > 0.82f * ww)
            code = x + w / 2 < window.getCentreX() ? 3 : 1;
        else
            code = y + h / 2 < window.getCentreY() ? 0 : 2;
    }

    switch (code)
    {
        case 0: return { x + w / 2 - width / 2, y + h + g, width, height };
        case 1: return { x - width - g, y + h / 2 - height / 2, width, height };
        case 2: return { x + w / 2 - width / 2, y - g - height + 1, width, height };
        case 3: return { x + w + g, y + h / 2 - height / 2, width, height };
        case 4: return { x + w / 2 - width / 2, y + h / 2 + g, width, height };
        default: return { 0, 0, width, height };
    }
}

juce::Rectangle<int> DynamicHelpTip::getBubbleBounds()
{
    const auto s = scale;
    const int pad = roundHalfUp (9.0f * s);
    // At scale 1 a text 200 wide gives 200 + 18 = 218, and a text 40 high gives 20 + 40 + 27 = 87.
    const int width = juce::jmax (roundHalfUp (180.0f * s),
                                  juce::jmin (roundHalfUp ((float) maxWidth * s), textEditor.getTextWidth() + 2 * pad));
    const int height = roundHalfUp (20.0f * s) + textEditor.getTextHeight() + 3 * pad;

    auto bubble = placeBubble (position, { 0, 0, width, height });
    const auto screens = getScreens();

    if (screens.containsRectangle (bubble))
    {
        screenOffset = {};
        return bubble;
    }

    const auto overlap = getScreenOverlap (bubble);
    screenOffset = overlap;

    // Leaving the screens across the side the bubble stands on: try the
    // opposite side. Leaving along that side: slide it by the overlap.
    int code = position;
    // The flip below needs a real side, so for -1 the side placeBubble chose is read back from
    // where the bubble landed.
    if (code == -1)
    {
        const auto placed = placeBubble (-1, bubble);
        code = placed.getX() >= targetArea.getRight() ? 3
             : placed.getRight() <= targetArea.getX() ? 1
             : placed.getY() >= targetArea.getBottom() ? 0
                                                       : 2;
    }

    const bool beside = code == 1 || code == 3;
    auto moved = bubble;

    if (overlap.x != 0)
    {
        if (beside)
        {
            // The flip replaces the slide in x, so that part of the offset is dropped; y is kept
            // for the step below.
            moved = placeBubble (code == 1 ? 3 : 1, bubble).withY (moved.getY());
            screenOffset.x = 0;
        }
        else
        {
            moved = moved.translated (overlap.x, 0);
        }
    }

    if (overlap.y != 0)
    {
        if (!beside && (code == 0 || code == 2 || code == 4))
        {
            // withX keeps a horizontal slide made above, which placeBubble would undo; its offset
            // stays in screenOffset.x for the arrow.
            moved = placeBubble (code == 2 ? 0 : 2, bubble).withX (moved.getX());
            screenOffset.y = 0;
        }
        else
        {
            moved = moved.translated (0, overlap.y);
        }
    }

    if (screens.containsRectangle (moved))
        return moved;

    // Reached when flipping and sliding did not help, or when the bubble touches no screen and the
    // overlap is therefore zero: it is centred over the area.
    screenOffset = {};
    return { targetArea.getX() + targetArea.getWidth() / 2 - width / 2,
             targetArea.getY() + targetArea.getHeight() / 2 - height / 2, width, height };
}

juce::Point<int> DynamicHelpTip::getScreenOverlap (const juce::Rectangle<int>& r) const
{
    juce::Point<int> d;

    if (r.isEmpty())
        return d;

    for (auto& screen : getScreens())
    {
        if (screen.isEmpty() || !screen.intersects (r))
            continue;

        int dx = 0, dy = 0;

        if (r.getY() < screen.getY())
            dy = screen.getY() - r.getY();
        // The differences are signed moves: a bottom at 1110 on a screen ending at 1080 gives -30.
        // When both edges stick out, the bottom's value replaces the top's.
        if (r.getBottom() > screen.getBottom())
            dy = screen.getBottom() - r.getBottom();
        if (r.getX() < screen.getX())
            dx = screen.getX() - r.getX();
        if (r.getRight() > screen.getRight())
            dx = screen.getRight() - r.getRight();

        d = { dx, dy };
    }

    return d;
}

void DynamicHelpTip::updateWindowBounds()
{
    const int m = getMargin();
    const auto bubble = getBubbleBounds();
    setBounds (bubble.expanded (m));

    // The text sits inside the bubble: a short text's field is narrowed, or
    // its white would show beyond the rounded body (half a padding of slack
    // keeps the measured widest line from wrapping again).
    const int pad = roundHalfUp (9.0f * scale);
    // At scale 1 the text starts 20 + 18 = 38 below the bubble's top, which leaves one padding of
    // 9 from the 47 that getBubbleBounds adds to the text height.
    textEditor.setTopLeftPosition (pad + m, roundHalfUp (20.0f * scale) + roundHalfUp (18.0f * scale) + m);
    // The width can shrink here but not grow, so a new text has to be laid out at its full width
    // before this call.
    textEditor.setSize (juce::jmax (0, juce::jmin (textEditor.getWidth(), bubble.getWidth() - pad - pad / 2)),
                        textEditor.getHeight());
}

void DynamicHelpTip::paint (juce::Graphics& g)
{
    const auto s = scale;
    const int m = getMargin();
    const auto body = getLocalBounds().reduced (m).withWidth (juce::jmax (0, getWidth() - 2 * m))
                          .withHeight (juce::jmax (0, getHeight() - 2 * m)).toFloat();

    juce::Path path;
    path.addRoundedRectangle (body, (float) roundHalfUp (4.0f * s));

    const auto window = getScreenBounds();

    if (!targetArea.contains (window))
    {
        const int half = roundHalfUp (8.0f * s) / 2;
        const auto centre = targetArea.getCentre();

        if (centre.x < window.getX() || centre.x >= window.getRight())
        {
            const bool left = centre.x < window.getCentreX();
            // A bubble slid by -30 has its middle 30 above the area's, so subtracting the offset
            // moves the arrow 30 down again.
            const float y = (float) (getHeight() / 2 - screenOffset.y);
            const float baseX = left ? body.getX() : body.getRight();
            const float tipX = left ? 0.0f : (float) getWidth();
            path.addTriangle (baseX, y - (float) half, tipX, y, baseX, y + (float) half);
        }
        else
        {
            const bool top = centre.y < window.getCentreY();
            const float x = (float) (getWidth() / 2 - screenOffset.x);
            const float baseY = top ? body.getY() : body.getBottom();
            const float tipY = top ? 0.0f : (float) getHeight();
            path.addTriangle (x - (float) half, baseY, x, tipY, x + (float) half, baseY);
        }
    }

    // u is -s rounded half up: at scale 1 the three are -1, 1 and 2, at scale 1.5 they are -1, 2
    // and 3.
    const int u = (int) std::floor (0.5f - s), d = roundHalfUp (s), d2 = roundHalfUp (2.0f * s);
    const juce::Point<int> dark[] = { { 0, u }, { u, 0 }, { d, 0 } };
    const juce::Point<int> light[] = { { 0, d }, { d, d }, { d2, d2 } };

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x30));
    for (auto o : dark)
        g.fillPath (path, juce::AffineTransform::translation ((float) o.x, (float) o.y));

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x15));
    for (auto o : light)
        g.fillPath (path, juce::AffineTransform::translation ((float) o.x, (float) o.y));

    // The opaque fill has to come after the translucent copies, so that they show just as a rim
    // around the bubble and arrow.
    g.setColour (juce::Colours::white);
    g.fillPath (path);

    g.setColour (juce::Colours::black);
    g.setFont (FontManager::getInstance()->getBoldFont ((float) roundHalfUp (16.0f * s), false));
    g.drawText (title, roundHalfUp (24.0f * s), roundHalfUp (22.0f * s), getWidth() - 2 * roundHalfUp (23.0f * s),
                roundHalfUp (20.0f * s), juce::Justification::centredLeft, true);
}
