/*
 * Checks the help tip from its text to its place on screen: markup is split into runs, runs are
 * laid out and measured or drawn, and the bubble is placed beside a target, fitted to the displays
 * and given an arrow. layoutBody serves both measuring and drawing, and its height feeds
 * calcBounds, whose result in turn goes to arrowFor. Drawn text is examined through a recording
 * graphics context instead of pixels. Displays are passed in as plain rectangles, so results do
 * not depend on the machine's screens. The last test writes images for viewing.
 */
#include "BD_HelpOverlay.h"
#include "BD_HelpTip.h"
#include "support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

namespace
{
using Face = BD_HelpTip::Run::Face;
using Op = RecordingGraphicsContext::Op;

// Writes runs as one string for comparison: bold "Off" followed by plain ": none" becomes
// "B[Off]R[: none]". No runs give an empty string.
juce::String describe (const std::vector<BD_HelpTip::Run>& runs)
{
    juce::StringArray parts;
    for (const auto& run : runs)
        parts.add ((run.face == Face::bold ? "B[" : run.face == Face::italic ? "I[" : "R[") + run.text + "]");
    return parts.joinIntoString ("");
}

/** A tip at scale s; a component, so it is built in place. */
struct ScaledTip : BD_HelpTip
{
    // The scale has to be set before anything is measured, as text sizes, margins and widths all
    // follow from it.
    explicit ScaledTip (float s) { scale = s; }
};

/** The style name of the face a text run was set in ("Regular", "Semibold", "Italic"). */
juce::String styleOf (const Op& op)
{
    // Without a typeface the result is an empty string, so a style check fails instead of
    // dereferencing null.
    auto face = op.font.getTypefacePtr();
    return face != nullptr ? face->getStyle() : juce::String();
}

// Runs layoutBody in drawing mode into a recorder and keeps the text operations alone, so a test
// can ask where each piece of text starts and in which face it was set.
std::vector<Op> recordBody (const BD_HelpTip& tip, const juce::String& text, float x, float y, float width)
{
    RecordingGraphicsContext recorder;
    juce::Graphics g (recorder);
    tip.layoutBody (&g, text, x, y, width, true);
    return recorder.opsOfKind (RecordingGraphicsContext::Kind::text);
}
} // namespace

//==============================================================================
TEST (BD_HelpTip, MarkupLinesSplitIntoRunsWithoutTheirMarkers)
{
    const std::pair<const char*, const char*> cases[] = {
        {"plain words", "R[plain words]"},
        {"**Off**: No oversampling", "B[Off]R[: No oversampling]"},
        {"a *b* c", "R[a ]I[b]R[ c]"},
        {"**Y** / **-** to adjust", "B[Y]R[ / ]B[-]R[ to adjust]"},
        // A key named "*" inside a bold hint is one bold star, not an empty run.
        {"Shortcut: Press ***** to toggle", "R[Shortcut: Press ]B[*]R[ to toggle]"},
        {"**Right-click** for *more*", "B[Right-click]R[ for ]I[more]"},
        // Unclosed markers set the rest of their line and end there.
        {"open **bold to the end", "R[open ]B[bold to the end]"},
        {"half *way", "R[half ]I[way]"},
        {"trailing **", "R[trailing ]"},
        {"**", ""},
        {"*", ""},
        {"", ""},
    };
    // In the "*****" case the first two stars open bold and the last two close it, leaving the
    // middle one as text. Closing at the earliest "**" would give an empty bold run and a stray
    // star.
    for (const auto& [line, expected] : cases)
        EXPECT_EQ (describe (BD_HelpTip::splitRuns (line)), juce::String (expected)) << line;
}

TEST (BD_HelpTip, AnyMixOfStarsAndLettersSplitsAndLaysOutInBoundedSteps)
{
    // Every string of '*' and 'a' up to ten characters: the split keeps every
    // letter, makes no empty run and never more runs than characters; the loop
    // over all 2046 strings is the bound, no timer.
    const ScaledTip tip (1.0f);
    // Counts the strings really tested: 2 + 4 + ... + 1024 = 2046.
    int checked = 0;
    for (int length = 1; length <= 10; ++length)
        for (int bits = 0; bits < (1 << length); ++bits)
        {
            juce::String line;
            // Bit i decides character i, lowest bit first: length 3 with bits 1 gives "*aa".
            // Counting bits from 0 to 2^length - 1 therefore yields each string of that length
            // once.
            for (int i = 0; i < length; ++i)
                line << ((bits >> i) & 1 ? "*" : "a");

            const auto runs = BD_HelpTip::splitRuns (line);
            int letters = 0;
            for (const auto& run : runs)
            {
                EXPECT_TRUE (run.text.isNotEmpty()) << line;
                // A star can survive as text, as in a bold star, so stars are taken out on both
                // sides and only letters are compared.
                letters += run.text.removeCharacters ("*").length();
            }
            // ASSERT and not EXPECT: one broken rule ends the test at the first bad string instead
            // of reporting up to 2046 of them.
            ASSERT_LE ((int)runs.size(), length) << line;
            ASSERT_EQ (letters, line.removeCharacters ("*").length()) << line;

            // Layout runs only for the 126 strings of up to six characters. Each is set once as a
            // bullet and once as a plain line, so both paths meet the odd markers.
            if (length <= 6)
            {
                EXPECT_GT (tip.layoutBody (nullptr, "- " + line + "\n" + line, 0.0f, 0.0f, 304.0f, false), 0.0f)
                    << line;
            }
            ++checked;
        }
    EXPECT_EQ (checked, 2046);
}

TEST (BD_HelpTip, HintForAKeyNamedStarLaysOutWithTheStarInBold)
{
    const ScaledTip tip (1.0f);
    // Builds the hint straight from an id and its keys, with no shortcut rows needed. The second
    // id is empty, so the 0 for its key plays no part.
    const auto text = "Turns the band on and off." + BD_HelpOverlay::hintForKeys ("active", {}, '*', 0);
    const auto ops = recordBody (tip, text, 0.0f, 0.0f, 304.0f);

    // Stays false if no lone star is drawn at all, so a star that is missing or merged into its
    // neighbours fails as well.
    bool boldStar = false;
    for (const auto& op : ops)
        if (op.text == "*")
            boldStar = styleOf (op).containsIgnoreCase ("semibold");
    EXPECT_TRUE (boldStar);
}

TEST (BD_HelpTip, BodyHeightIsTheSameWhetherDrawnOrMeasured)
{
    // The texts cover a single line, wrapping, bullets with bold runs, an italic note with
    // trailing line breaks, and an empty text.
    const juce::String texts[] = {
        "One line.",
        "A sentence long enough to wrap onto a second and perhaps a third line inside the bubble's width.",
        "Controls the internal oversampling factor.\n\n- **Off**: No oversampling\n- **Normal**: 2x at 44.1/48 kHz\n"
        "- **High**: 4x at 44.1/48 kHz, 2x at 88.2/96 kHz\n\nHigher settings improve audio quality at the cost of CPU "
        "usage.",
        "Note: this whole line is italic and long enough to wrap around the width.\n\n\n",
        "",
    };
    for (const float s : {1.0f, 1.25f, 2.0f})
    {
        const ScaledTip tip (s);
        for (const auto& text : texts)
        {
            // The tip's size is measured before it is painted, so any difference between the two
            // modes would cut text off or leave a gap.
            const float measured = tip.layoutBody (nullptr, text, 0.0f, 0.0f, 304.0f * s, false);
            juce::Image image (juce::Image::ARGB, 700, 700, true);
            juce::Graphics g (image);
            // Drawn from (5, 7) but measured from (0, 0): the result must be a height and not an
            // end position, or it would be 7 too large.
            EXPECT_FLOAT_EQ (tip.layoutBody (&g, text, 5.0f, 7.0f, 304.0f * s, true), measured) << text << " at " << s;
            // Measuring once more after drawing shows that the drawing left nothing behind that
            // changes the layout.
            EXPECT_FLOAT_EQ (tip.layoutBody (nullptr, text, 0.0f, 0.0f, 304.0f * s, false), measured);
        }
    }
}

TEST (BD_HelpTip, AnEmptyLineAddsHalfALine)
{
    for (const float s : {1.0f, 2.0f})
    {
        const ScaledTip tip (s);
        const float joined = tip.layoutBody (nullptr, "First.\nSecond.", 0.0f, 0.0f, 304.0f * s, false);
        const float apart = tip.layoutBody (nullptr, "First.\n\nSecond.", 0.0f, 0.0f, 304.0f * s, false);
        // The only difference between the texts is the empty line, so the subtraction leaves its
        // height alone: half of an 18 pixel line, which is 9 at scale 1 and 18 at scale 2.
        EXPECT_NEAR (apart - joined, 9.0f * s, 0.001f) << s;
    }
}

TEST (BD_HelpTip, SentenceGapAndBoldBulletsLayOutAsParagraphHalfLineAndTwoItems)
{
    // A start away from the origin, so text placed without adding x or y would show up.
    const float s = 1.0f, x = 20.0f, y = 10.0f;
    const ScaledTip tip (s);
    const auto ops =
        recordBody (tip, "Pick a mode.\n\n- **Off**: none\n- **High**: most\nNote: costs CPU", x, y, 304.0f);

    std::vector<Op> bullets, words;
    // A leading "- " is drawn as the bullet character U+2022 in an operation of its own, which
    // lets bullets be told apart from words.
    for (const auto& op : ops)
        (op.text == juce::String::charToString ((juce::juce_wchar)0x2022) ? bullets : words).push_back (op);

    ASSERT_EQ (bullets.size(), 2u);
    for (const auto& bullet : bullets)
    {
        // Centred in a box 10 wide at the line's left edge.
        EXPECT_GT (bullet.start.x, x);
        // The box runs from 20 to 30 with its middle at 25, so a centred glyph that has any width
        // starts left of 25.
        EXPECT_LT (bullet.start.x, x + 5.0f * s);
    }

    // Returns the first operation with exactly this text, or null. The pointers lead into words,
    // which must not change while they are in use.
    const auto find = [&] (const juce::String& text) -> const Op*
    {
        for (const auto& op : words)
            if (op.text == text)
                return &op;
        return nullptr;
    };
    // Recorded text comes without its spaces, hence "Pickamode.". "Off" stands alone because a
    // change of face starts a new piece of text.
    const auto* sentence = find ("Pickamode.");
    const auto* off = find ("Off");
    const auto* high = find ("High");
    const auto* note = find ("Note:costsCPU");
    // All four are dereferenced below, so a miss has to end the test here. The lambda runs only on
    // failure and lists what was drawn instead.
    ASSERT_TRUE (sentence != nullptr && off != nullptr && high != nullptr && note != nullptr) << [&]
    {
        juce::StringArray all;
        for (const auto& op : words)
            all.add (op.text);
        return all.joinIntoString ("|");
    }();

    EXPECT_NEAR (sentence->start.x, x, 0.5f);
    // Item text starts 12 after the line's edge: the bullet's box of 10 and a gap of 2.
    EXPECT_NEAR (off->start.x, x + 12.0f * s, 0.5f);
    EXPECT_TRUE (styleOf (*off).containsIgnoreCase ("semibold"));
    EXPECT_TRUE (styleOf (*high).containsIgnoreCase ("semibold"));
    EXPECT_TRUE (styleOf (*sentence).containsIgnoreCase ("regular"));
    // The line carries no markers; starting with "Note:" is enough to set it in italics.
    EXPECT_TRUE (styleOf (*note).containsIgnoreCase ("italic"));
    EXPECT_NEAR (note->start.x, x, 0.5f);

    // The bullet rows follow a half-line gap: one line of 18 plus the 2 after
    // the sentence, then 9 for the empty line.
    const float lineStep = high->start.y - off->start.y;
    EXPECT_NEAR (off->start.y - sentence->start.y, lineStep + 9.0f * s, 1.0f);
    // The first 9 is the empty line, the second is half of the 18 high bullet line, down to its
    // middle. With a line step of 20 the centre is expected at 10 + 20 + 9 + 9 = 48.
    EXPECT_NEAR (bullets[0].bounds.getCentreY(), y + lineStep + 9.0f * s + 9.0f * s, 2.0f);
}

//==============================================================================
TEST (BD_HelpTip, BubbleGoesBesideItsTargetBySideCode)
{
    // Odd sizes on purpose: half of 41 is taken as 20 and half of 31 as 15, so the rounding of the
    // centre is fixed too.
    const juce::Rectangle<int> t{100, 200, 41, 31};
    const int w = 320, h = 80, m = 12;
    const std::pair<int, juce::Rectangle<int>> cases[] = {
        {0, {100 + 20 - 160, 231 + 12, w, h}},      {1, {100 - 320 - 12, 200 + 15 - 40, w, h}},
        {2, {100 + 20 - 160, 200 - 80 - 12, w, h}}, {-1, {100 + 20 - 160, 200 - 80 - 12, w, h}},
        {3, {141 + 12, 200 + 15 - 40, w, h}},       {7, {0, 0, w, h}},
    };
    // placeBubble does not look at displays: side 0 gives x = 100 + 20 - 160 = -40 and keeps it,
    // as the fitting is a separate step. -1 acts like 2, above the target, and the unknown code 7
    // leaves the bubble at the origin.
    for (const auto& [side, expected] : cases)
        EXPECT_EQ (BD_HelpTip::placeBubble (t, side, w, h, m), expected) << side;
}

TEST (BD_HelpTip, AtTipScaleOneTheBubbleIs320WideAndTheComponent344)
{
    for (const auto& [s, bubbleWidth] : {std::pair<float, int>{1.0f, 320}, {1.25f, 400}, {2.0f, 640}})
    {
        ScaledTip tip (s);
        tip.text = "Short.";
        tip.title = "Freq";
        tip.target = {100, 100, 50, 50};
        tip.side = 3;
        // The text is 8 narrower than the bubble on each side: 320 - 16 = 304 at scale 1.
        const float body = tip.layoutBody (nullptr, tip.text, 0, 0, (float)BD_HelpTip::r (304.0f * s), false);
        const int m = BD_HelpTip::r (12.0f * s);
        // Each part is rounded by itself before adding, so the sum here must be split the same
        // way. At scale 1.25 the 18 becomes 22.5 and is rounded on its own; rounding only the
        // total could differ by a pixel.
        const int h = BD_HelpTip::r (16.0f * s) + BD_HelpTip::r (18.0f * s) + BD_HelpTip::r (4.0f * s) +
                      BD_HelpTip::r (body + 4.0f * s) + BD_HelpTip::r (8.0f * s);

        // An empty display list turns the fitting off, so the bounds are those of the plain
        // placement.
        const auto bounds = tip.calcBounds (juce::Array<juce::Rectangle<int>>());
        EXPECT_EQ (bounds.getWidth(), bubbleWidth + 2 * m) << s;
        // The margin m surrounds the bubble on all sides and gives the arrow its room: at scale 1
        // the component is 320 + 24 = 344 wide.
        EXPECT_EQ (bounds.getHeight(), h + 2 * m) << s;
        // Right of the target, the component starts where the target ends.
        EXPECT_EQ (bounds.getX(), 150) << s;
    }
}

TEST (BD_HelpTip, TargetInTheLeftQuarterGetsATipToItsRightWithTheArrowOnTheLeft)
{
    const juce::Rectangle<int> target{20, 120, 100, 100};
    // The centre is at x 70, left of the quarter at 136, so the overlay would ask for side 3 as
    // well.
    ASSERT_EQ (BD_HelpOverlay::sideFor (target, 544, 295), 3);
    ScaledTip tip (1.0f);
    tip.target = target.translated (500, 300);
    tip.side = 3;
    tip.text = "Frequency of the band.";
    const auto bounds = tip.calcBounds ({juce::Rectangle<int> (0, 0, 1920, 1080)});
    const auto arrow = tip.arrowFor (bounds);
    EXPECT_TRUE (arrow.visible);
    EXPECT_EQ (arrow.edge, BD_HelpTip::Arrow::left);
    // The apex is in the component's own coordinates. The component starts at 520 + 100 = 620, the
    // target's right edge, so an apex at x 0 touches the target.
    EXPECT_FLOAT_EQ (arrow.apex.x, 0.0f);
    EXPECT_NEAR (arrow.apex.y + (float)bounds.getY(), (float)tip.target.getCentreY(), 1.0f);
}

TEST (BD_HelpTip, BubbleIsFittedOntoTheDisplays)
{
    const juce::Rectangle<int> one{0, 0, 1920, 1080};
    const juce::Rectangle<int> left{0, 0, 1000, 800}, right{1000, 0, 1000, 800};
    struct Case
    {
        const char* what;
        juce::Array<juce::Rectangle<int>> displays;
        juce::Rectangle<int> bubble, expected;
    };
    const Case cases[] = {
        {"inside the only display", {one}, {100, 100, 320, 80}, {100, 100, 320, 80}},
        {"past the right edge", {one}, {1800, 100, 320, 80}, {1600, 100, 320, 80}},
        {"past the left and top edges", {one}, {-50, -20, 320, 80}, {0, 0, 320, 80}},
        {"past the bottom edge", {one}, {100, 1050, 320, 80}, {100, 1000, 320, 80}},
        {"wider than the display: right edge wins",
         {juce::Rectangle<int> (0, 0, 300, 500)},
         {-10, 10, 320, 80},
         {-20, 10, 320, 80}},
        {"across two displays, within their union", {left, right}, {900, 100, 320, 80}, {900, 100, 320, 80}},
        {"leaving the union: into the first it overlaps", {left, right}, {900, 760, 320, 80}, {680, 720, 320, 80}},
        {"only on the second display", {left, right}, {1800, 100, 320, 80}, {1680, 100, 320, 80}},
        {"overlapping no display", {one}, {3000, 100, 320, 80}, {3000, 100, 320, 80}},
        {"no displays at all", {}, {3000, 100, 320, 80}, {3000, 100, 320, 80}},
    };
    // A bubble within the union of the displays stays put, even across a border. Otherwise it is
    // moved into the first display it overlaps, left and top edges first, then right and bottom.
    // With a 300 wide display, x -10 first becomes 0, then 300 - 320 = -20. With no overlap it is
    // left alone.
    for (const auto& c : cases)
        EXPECT_EQ (BD_HelpTip::fitToDisplays (c.bubble, c.displays), c.expected) << c.what;
}

TEST (BD_HelpTip, BubbleClampedAtTheRightEdgeStillPointsAtTheTarget)
{
    const juce::Rectangle<int> display{0, 0, 1920, 1080};
    ScaledTip tip (1.0f);
    tip.target = {1880, 400, 30, 30}; // centre 1895, close to the right edge
    tip.side = 0;
    tip.text = "Frequency of the band.";

    const auto bounds = tip.calcBounds ({display});
    // Centred on 1895 the bubble would run from 1735 to 2055, so it is pushed back to 1600. The
    // component is 12 larger on each side and may reach past the display.
    EXPECT_EQ (bounds.getRight() - 12, display.getRight()); // the bubble's right edge meets the display's
    const auto arrow = tip.arrowFor (bounds);
    ASSERT_TRUE (arrow.visible);
    EXPECT_EQ (arrow.edge, BD_HelpTip::Arrow::top);
    // The arrow follows the target and not the bubble's middle: 1895 - 1588 = 307 within the 344
    // wide component.
    EXPECT_FLOAT_EQ (arrow.apex.x + (float)bounds.getX(), 1895.0f);
    EXPECT_FLOAT_EQ (arrow.apex.y, 0.0f);

    // Pushed further than the corners allow, the arrow stays 1.5 x 8 from them.
    tip.target = {1915, 400, 4, 30};
    const auto far = tip.calcBounds ({display});
    // The target's centre is now 1917, which would put the apex at 1917 - 1588 = 329. The limit is
    // 344 - 12 for the margin - 12 for the corner = 320.
    EXPECT_FLOAT_EQ (tip.arrowFor (far).apex.x, (float)far.getWidth() - 12.0f - 12.0f);
}

TEST (BD_HelpTip, WithoutTranslucentWindowsTheTipIsAnOpaqueBubbleInTheSamePlace)
{
    ScaledTip tip (1.0f);
    tip.target = {100, 100, 50, 50};
    tip.side = 3;
    tip.title = "Freq";
    tip.text = "Short.";
    const auto framedBounds = tip.calcBounds (juce::Array<juce::Rectangle<int>>());

    tip.framed = false;
    const auto bounds = tip.calcBounds (juce::Array<juce::Rectangle<int>>());
    // Without the frame the margin falls away, but the bubble itself must not move: it is the
    // framed rectangle less 12 on each side.
    EXPECT_EQ (bounds, framedBounds.reduced (12));
    EXPECT_FALSE (tip.arrowFor (bounds).visible);

    // The snapshot paints the component at its current size, so the bounds have to be set first.
    tip.setBounds (bounds);
    const auto image = tip.createComponentSnapshot (tip.getLocalBounds(), true, 1.0f);
    // Three pixels above the bottom edge lies within the 8 pixels of padding below the text, so no
    // letter can cover the sample.
    EXPECT_EQ (image.getPixelAt (bounds.getWidth() / 2, bounds.getHeight() - 3), tip.background);
    EXPECT_EQ (image.getPixelAt (0, bounds.getHeight() / 2), tip.background.brighter (0.15f)); // outline, no arrow
}

TEST (BD_HelpTip, NoArrowWhenTheTipLiesInsideItsTarget)
{
    ScaledTip tip (1.0f);
    tip.target = {0, 0, 1000, 800};
    // The first rectangle ends at 444 and lies wholly within the target, so there is no edge to
    // point across. The second reaches 1244, past the target's right edge at 1000, and keeps its
    // arrow although the two overlap.
    EXPECT_FALSE (tip.arrowFor ({100, 100, 344, 120}).visible);
    EXPECT_TRUE (tip.arrowFor ({900, 100, 344, 120}).visible);
}

//==============================================================================
TEST (BD_HelpTip, RendersSheetsForAPersonToLookAt)
{
    // Tips in the editor's tint (every theme's background brightened by 0.1)
    // over a dark and a light backdrop, at scales 1 and 2, with the target to
    // their left and below them; written for a person to look at.
    const juce::File dir (SOLVRIN_PRODUCT_RENDER_DIR);
    ASSERT_TRUE (dir.createDirectory());
    const std::pair<const char*, juce::Colour> backgrounds[] = {{"dark", juce::Colour (0xFF1F1F1F)},
                                                                {"light", juce::Colour (0xFFB9B4AA)}};
    for (const float s : {1.0f, 2.0f})
        for (const auto& [name, colour] : backgrounds)
        {
            juce::Image sheet (juce::Image::ARGB, juce::roundToInt (760 * s), juce::roundToInt (330 * s), true);
            juce::Graphics g (sheet);
            g.fillAll (colour);

            // Placed so that the two tips do not meet: at scale 1 the first bubble spans x 62 to
            // 382, the second 430 to 750 on a sheet 760 wide.
            const std::pair<juce::Rectangle<int>, int> targets[] = {{juce::Rectangle<int> (10, 100, 40, 40) * s, 3},
                                                                    {juce::Rectangle<int> (560, 230, 60, 60) * s, 2}};
            for (const auto& [target, side] : targets)
            {
                ScaledTip tip (s);
                tip.background = juce::Colour (0xFF242423).brighter (0.1f);
                tip.target = target;
                tip.side = side;
                tip.title = side == 3 ? "Oversampling Quality" : "Frequency";
                tip.text = side == 3
                               ? "Controls the internal oversampling factor.\n\n- **Off**: No oversampling\n"
                                 "- **Normal**: 2x at 44.1/48 kHz\n- **High**: 4x at 44.1/48 kHz, 2x at 88.2/96 kHz\n\n"
                                 "Higher settings improve audio quality at the cost of CPU usage."
                               : "Centre frequency of the band to tame.\nNote: *italic* works too." +
                                     BD_HelpOverlay::hintForKeys ("freq_down", "freq_up", 'Y', 'X');
                tip.setBounds (tip.calcBounds (juce::Array<juce::Rectangle<int>>()));
                g.setColour (juce::Colours::orange);
                g.drawRect (target, 1);
                // The tip paints from its own origin, so the origin is moved to its position.
                // Without the restore, the next target and tip would be drawn shifted by this
                // one's offset.
                g.saveState();
                g.setOrigin (tip.getPosition());
                tip.paintEntireComponent (g, false);
                g.restoreState();
            }

            const auto file =
                dir.getChildFile (juce::String ("help_tip_") + name + "_x" + juce::String ((int)s) + ".png");
            // A JUCE file output stream opens an existing file at its end, so an image from an
            // earlier run has to go first or the new data would be written after it.
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
        }
}
