/*
 * Measures, places and paints a help bubble in a desktop window. calcBounds() lays the body out
 * without drawing to learn its height, puts the bubble beside the target, moves it onto a display
 * if needed and widens it by the frame margin. paint() then runs the same layout code to draw, so
 * both passes must agree on width, scale and spacing. The arrow is worked out from the window's
 * final position and the target, both in screen coordinates. Text, target, side, scale and framing
 * must therefore be set before the bounds are calculated.
 */
#include "BD_HelpTip.h"

#include "BD_Fonts.h"

namespace
{
juce::Font regularFont (float height)
{
    return BD_Fonts::getRegular (height);
}
juce::Font boldFont (float height)
{
    return BD_Fonts::getBold (height);
}
juce::Font italicFont (float height)
{
    return BD_Fonts::getItalic (height);
}

juce::Font fontFor (BD_HelpTip::Run::Face face, float height)
{
    switch (face)
    {
    case BD_HelpTip::Run::bold:
        return boldFont (height);
    case BD_HelpTip::Run::italic:
        return italicFont (height);
    case BD_HelpTip::Run::regular:
        break;
    }
    return regularFont (height);
}

/** The text split at every "\n", empty lines kept. */
juce::StringArray splitLines (const juce::String& text)
{
    juce::StringArray lines;
    int start = 0;
    for (;;)
    {
        const int end = text.indexOfChar (start, '\n');
        if (end < 0)
        {
            // What follows the last break is added too, so "a\n\nb" gives "a", "" and "b", and an
            // empty text gives one empty line.
            lines.add (text.substring (start));
            return lines;
        }
        lines.add (text.substring (start, end));
        start = end + 1;
    }
}

/** A limit that lies within [lo, hi], or the middle when the range is inverted. */
float clampAlong (float v, float lo, float hi) noexcept
{
    // juce::jlimit needs an ordered range, and a bubble too small for the arrow's corner clearance
    // gives an inverted one.
    return lo <= hi ? juce::jlimit (lo, hi, v) : (lo + hi) * 0.5f;
}
} // namespace

//==============================================================================
BD_HelpTip::BD_HelpTip() = default;
BD_HelpTip::~BD_HelpTip() = default;

//==============================================================================
std::vector<BD_HelpTip::Run> BD_HelpTip::splitRuns (const juce::String& line)
{
    // Markers do not nest: what stands between a pair is taken as it is, so "**a *b* c**" is one
    // bold run that keeps its inner asterisks.
    std::vector<Run> runs;
    juce::String plain;
    const auto flushPlain = [&]
    {
        if (plain.isNotEmpty())
            runs.push_back ({plain, Run::regular});
        plain.clear();
    };

    const int n = line.length();
    int i = 0;
    // Every pass consumes at least one character, so the loop ends after at
    // most n passes whatever the markers are.
    while (i < n)
    {
        if (line[i] != '*')
        {
            plain += line[i];
            ++i;
            continue;
        }

        const bool isDouble = i + 1 < n && line[i + 1] == '*';
        const juce::String marker = isDouble ? "**" : "*";
        const int open = i + marker.length();
        // The partner must leave at least one character between the markers, so
        // "*****" is a bold "*" rather than an empty bold run and a stray italic.
        const int close = open + 1 <= n ? line.indexOf (open + 1, marker) : -1;

        flushPlain();
        const auto face = isDouble ? Run::bold : Run::italic;
        // Without a partner the marker is dropped and the rest of the line takes its face: "a * b"
        // gives a regular "a " and an italic " b". A marker at the very end adds nothing.
        if (close < 0)
        {
            if (open < n)
                runs.push_back ({line.substring (open), face});
            break;
        }

        runs.push_back ({line.substring (open, close), face});
        i = close + marker.length();
    }
    flushPlain();
    return runs;
}

float BD_HelpTip::layoutBody (juce::Graphics* g, const juce::String& body, float x, float y, float width,
                              bool draw) const
{
    draw = draw && g != nullptr;
    const float s = scale;
    const float lineHeight = 18.0f * s;
    const float fontHeight = 15.0f * s;
    const float bulletIndent = 12.0f * s;

    float top = y;
    for (const auto& line : splitLines (body))
    {
        if (line.isEmpty())
        {
            top += lineHeight * 0.5f;
            continue;
        }

        float lineX = x;
        float lineWidth = width;
        juce::String item = line;
        const auto trimmed = line.trimStart();
        if (trimmed.startsWith ("- "))
        {
            item = trimmed.substring (2);
            // Moving the start and narrowing the width by the same amount keeps the right edge in
            // place and lines wrapped text up with the first line, clear of the bullet.
            lineX += bulletIndent;
            lineWidth -= bulletIndent;
            if (draw)
            {
                g->setColour (juce::Colours::white);
                g->setFont (regularFont (fontHeight));
                g->drawText (juce::String::charToString ((juce::juce_wchar)0x2022),
                             juce::Rectangle<float> (x, top, 10.0f * s, lineHeight), juce::Justification::centred,
                             false);
            }
        }

        juce::AttributedString paragraph;
        paragraph.setWordWrap (juce::AttributedString::byWord);
        paragraph.setJustification (juce::Justification::topLeft);
        // A note is italic as a whole and its markers are not parsed, so asterisks in it are
        // shown. The bullet has already been cut off, so "- Note:" counts as well.
        if (item.startsWithIgnoreCase ("Note:"))
            paragraph.append (item, italicFont (fontHeight), juce::Colours::white);
        else
            for (const auto& run : splitRuns (item))
                paragraph.append (run.text, fontFor (run.face, fontHeight), juce::Colours::white);

        juce::TextLayout layout;
        layout.createLayout (paragraph, juce::jmax (1.0f, lineWidth));
        const float height = layout.getHeight();
        if (draw)
            layout.draw (*g, {lineX, top, juce::jmax (1.0f, lineWidth), height});

        // The gap follows the last paragraph too, so the returned height includes it.
        top += height + 2.0f * s;
    }
    return top - y;
}

//==============================================================================
juce::Rectangle<int> BD_HelpTip::placeBubble (juce::Rectangle<int> t, int sideCode, int w, int h, int margin) noexcept
{
    // With a target at (100, 100) sized 40 by 20, a 200 by 80 bubble and a margin of 12, code 0
    // gives (20, 132) and code 1 gives (-112, 70). Positions may lie off the screen here;
    // fitToDisplays() deals with that afterwards.
    switch (sideCode)
    {
    case 0:
        return {t.getX() + t.getWidth() / 2 - w / 2, t.getBottom() + margin, w, h};
    case 1:
        return {t.getX() - w - margin, t.getY() + t.getHeight() / 2 - h / 2, w, h};
    case 3:
        return {t.getRight() + margin, t.getY() + t.getHeight() / 2 - h / 2, w, h};
    default:
        break;
    }
    if (sideCode == 2 || sideCode < 0)
        return {t.getX() + t.getWidth() / 2 - w / 2, t.getY() - h - margin, w, h};
    return {0, 0, w, h};
}

juce::Rectangle<int> BD_HelpTip::fitToDisplays (juce::Rectangle<int> bubble,
                                                const juce::Array<juce::Rectangle<int>>& displayAreas)
{
    if (displayAreas.isEmpty())
        return bubble;

    // A bubble that spans two adjoining displays is left alone when together they cover it, which
    // testing each display by itself would miss.
    if (displayAreas.size() > 1)
    {
        juce::RectangleList<int> all;
        for (const auto& area : displayAreas)
            all.add (area);
        if (all.containsRectangle (bubble))
            return bubble;
    }
    else if (displayAreas.getFirst().contains (bubble))
    {
        return bubble;
    }

    for (const auto& area : displayAreas)
    {
        if (!area.intersects (bubble))
            continue;

        // The left edge is applied before the right, so a bubble wider than the display ends at
        // its right edge and overhangs on the left; height works likewise. On a display from 0 to
        // 1920, a 320 wide bubble at 1800 moves to 1600.
        int x = juce::jmax (bubble.getX(), area.getX());
        if (x + bubble.getWidth() > area.getRight())
            x = area.getRight() - bubble.getWidth();
        int top = juce::jmax (bubble.getY(), area.getY());
        if (top + bubble.getHeight() > area.getBottom())
            top = area.getBottom() - bubble.getHeight();
        return bubble.withPosition (x, top);
    }
    return bubble;
}

juce::Rectangle<int> BD_HelpTip::calcBounds() const
{
    juce::Array<juce::Rectangle<int>> areas;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        areas.add (display.userArea);
    return calcBounds (areas);
}

juce::Rectangle<int> BD_HelpTip::calcBounds (const juce::Array<juce::Rectangle<int>>& displayAreas) const
{
    const float s = scale;
    // The measuring width has to match the one paint() passes on: at scale 1 the bubble is 320
    // wide, and 8 less on each side leaves 304.
    const float bodyHeight = layoutBody (nullptr, text, 0.0f, 0.0f, (float)r (304.0f * s), false);
    const int w = juce::jmax (juce::jmin (r (304.0f * s) + r (16.0f * s), r (320.0f * s)), r (160.0f * s));
    // At scale 1 a body 40 high gives 16 + 18 + 4 + 44 + 8 = 90, where 18 is the title row and 44
    // the body with its slack.
    const int h = r (16.0f * s) + r (18.0f * s) + r (4.0f * s) + r (bodyHeight + 4.0f * s) + r (8.0f * s);
    const int margin = r (12.0f * s);

    // Only the bubble is fitted to the displays; the frame margin is added afterwards and may
    // reach past the screen edge.
    const auto bubble = fitToDisplays (placeBubble (target, side, w, h, margin), displayAreas);
    return bubble.expanded (frameMargin());
}

//==============================================================================
BD_HelpTip::Arrow BD_HelpTip::arrowFor (juce::Rectangle<int> screenBounds) const
{
    const float s = scale;
    const float margin = (float)frameMargin();
    const float base = (float)r (8.0f * s);
    const float width = (float)screenBounds.getWidth();
    const float height = (float)screenBounds.getHeight();
    const auto bubble = juce::Rectangle<float> (0.0f, 0.0f, width, height).reduced (margin);

    Arrow arrow;
    // A target that surrounds the whole window leaves no outer side to point at, so the arrow is
    // dropped.
    arrow.visible = framed && !target.contains (screenBounds);

    const float cx = (float)target.getX() + (float)target.getWidth() * 0.5f - (float)screenBounds.getX();
    const float cy = (float)target.getY() + (float)target.getHeight() * 0.5f - (float)screenBounds.getY();
    // At scale 1 the base is 8, so the arrow's centre line stays 12 from the bubble's corners and
    // its nearer base point 8, clear of the corner radius of 4.
    const float keepOff = 1.5f * base;
    const float ax = clampAlong (cx, bubble.getX() + keepOff, bubble.getRight() - keepOff);
    const float ay = clampAlong (cy, bubble.getY() + keepOff, bubble.getBottom() - keepOff);
    const float half = base * 0.5f;

    // The edge comes from where the target really lies, not from the side code, so it still fits
    // after fitToDisplays() has moved the bubble. Above and below are tested first: a target up
    // and to the left gets a top arrow.
    if (cy < margin)
    {
        arrow.edge = Arrow::top;
        arrow.apex = {ax, 0.0f};
        arrow.base1 = {ax - half, margin};
        arrow.base2 = {ax + half, margin};
    }
    else if (cy > height - margin)
    {
        arrow.edge = Arrow::bottom;
        arrow.apex = {ax, height};
        arrow.base1 = {ax - half, height - margin};
        arrow.base2 = {ax + half, height - margin};
    }
    else if (cx < width * 0.5f)
    {
        arrow.edge = Arrow::left;
        arrow.apex = {0.0f, ay};
        arrow.base1 = {margin, ay - half};
        arrow.base2 = {margin, ay + half};
    }
    else
    {
        arrow.edge = Arrow::right;
        arrow.apex = {width, ay};
        arrow.base1 = {width - margin, ay - half};
        arrow.base2 = {width - margin, ay + half};
    }
    return arrow;
}

void BD_HelpTip::paint (juce::Graphics& g)
{
    const float s = scale;
    const int margin = frameMargin();
    const int base = r (8.0f * s);
    const auto bubble = getLocalBounds().reduced (margin);

    if (!framed)
    {
        // An opaque window: the bubble fills it, square-cornered, with its outline.
        g.fillAll (background);
        g.setColour (background.brighter (0.15f));
        g.drawRect (getLocalBounds(), 1);
        paintText (g, bubble, base);
        return;
    }

    juce::Path bubblePath;
    bubblePath.addRoundedRectangle (bubble.toFloat(), 4.0f * s);

    juce::Path arrowPath;
    const auto arrow = arrowFor (getScreenBounds());
    if (arrow.visible)
        arrowPath.addTriangle (arrow.apex, arrow.base1, arrow.base2);

    // Bubble and arrow cast one shadow together, and it has to be drawn before either is filled or
    // it would darken them.
    juce::Path outline (bubblePath);
    outline.addPath (arrowPath);

    // A soft shadow: darker above and to the sides, lighter below.
    const std::pair<juce::Colour, juce::Point<float>> shadows[] = {{juce::Colour (0x30000000), {0.0f, -s}},
                                                                   {juce::Colour (0x30000000), {-s, 0.0f}},
                                                                   {juce::Colour (0x30000000), {s, 0.0f}},
                                                                   {juce::Colour (0x15000000), {0.0f, s}},
                                                                   {juce::Colour (0x15000000), {s, s}}};
    for (const auto& [colour, offset] : shadows)
    {
        g.setColour (colour);
        g.fillPath (outline, juce::AffineTransform::translation (offset));
    }

    g.setColour (background);
    g.fillPath (bubblePath);
    g.setColour (juce::Colours::white);
    g.fillPath (arrowPath);
    g.setColour (background.brighter (0.15f));
    g.strokePath (bubblePath, juce::PathStrokeType (1.0f));

    paintText (g, bubble, base);
}

void BD_HelpTip::paintText (juce::Graphics& g, juce::Rectangle<int> bubble, int base)
{
    const float s = scale;
    // The left inset also serves as the top one, which holds because paint() reduces the local
    // bounds equally on all sides.
    const int margin = bubble.getX();
    const int textX = margin + base;
    const int textWidth = bubble.getWidth() - 2 * base;
    g.setColour (juce::Colours::white);
    g.setFont (boldFont (16.0f * s));
    g.drawText (title, juce::Rectangle<int> (textX, margin + base, textWidth, r (18.0f * s)),
                juce::Justification::centredLeft, true);

    // These offsets repeat the terms in calcBounds(), each rounded on its own; a change to one
    // needs the same change in the other, or the text no longer fits the bubble.
    layoutBody (&g, text, (float)textX, (float)(margin + base + r (18.0f * s) + r (4.0f * s)), (float)textWidth, true);
}
