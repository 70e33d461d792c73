/*
 * Checks the colours, fonts and painted output of LookAndFeelOverlay, and the glyph drawn by
 * FontAwesomeIcons. A drawing test sets lf.scale, wraps a fresh recording context in a
 * juce::Graphics, calls one draw method and then compares the recorded operations by position, so
 * paint order is part of what is pinned. The helpers at the top hold the shared comparisons for
 * plain shapes, gradients and text baselines. Two checks render into a real image instead, because
 * blending and actual ink cannot be read from a list of operations. Expected geometry is
 * recomputed from the scale, with some values also written out as literals to cross-check the
 * formulas.
 */
#include "FontAwesomeIcons.h"
#include "FontManager.h"
#include "LookAndFeelOverlay.h"

#include "LookAndFeelChecks.h"
#include "support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

using Kind = RecordingGraphicsContext::Kind;
using Rec = RecordingGraphicsContext;

namespace
{
// The fractional factors matter most: at 1.25 and 1.5, truncating, rounding and leaving a value
// alone give different results, which 1 and 2 often hide.
const float scales[] = { 1.0f, 1.25f, 1.5f, 2.0f };

// Scales a design length and drops the fraction, so 15 at 1.25 is 18.75 and gives 18. Lengths that
// are summed must be truncated one by one: 15, 3.5 and 4.5 at 1.25 give 18 + 4 + 5 = 27, while
// truncating their scaled sum of 28.75 would give 28.
int trunc (float design, float s) { return (int) (design * s); }

/** Expects `op` to fill the given path with the given plain colour. */
void expectShape (const Rec::Op& op, const juce::Path& expected, juce::uint32 argb, const char* what)
{
    SCOPED_TRACE (what);
    EXPECT_EQ (op.kind, Kind::fillPath);
    EXPECT_TRUE (Rec::pathsMatch (op.path, expected))
        << "bounds " << op.bounds.toString() << " expected " << expected.getBounds().toString();
    // The plain colour is read only as a comparison for non-gradient fills; faces with a gradient
    // go through expectGradient instead.
    EXPECT_FALSE (op.isGradient());
    EXPECT_EQ (op.colour().getARGB(), argb) << std::hex << op.colour().getARGB();
}

/** Expects a vertical linear gradient from `top` at y0 to `bottom` at y1 (x = 0). */
void expectGradient (const Rec::Op& op, juce::uint32 top, float y0, juce::uint32 bottom, float y1)
{
    // Must be a fatal check, because the next line dereferences the gradient pointer, which is
    // null for a plain fill. It returns from this helper only; the calling test carries on.
    ASSERT_TRUE (op.isGradient());
    auto& gradient = *op.fill.gradient;
    EXPECT_FALSE (gradient.isRadial);
    EXPECT_EQ (gradient.getNumColours(), 2);
    EXPECT_EQ (gradient.getColour (0).getARGB(), top) << std::hex << gradient.getColour (0).getARGB();
    EXPECT_EQ (gradient.getColour (1).getARGB(), bottom) << std::hex << gradient.getColour (1).getARGB();
    EXPECT_FLOAT_EQ (gradient.point1.x, 0.0f);
    EXPECT_FLOAT_EQ (gradient.point1.y, y0);
    EXPECT_FLOAT_EQ (gradient.point2.x, 0.0f);
    EXPECT_FLOAT_EQ (gradient.point2.y, y1);
    // Full fill opacity means that any dimming has to sit in the alpha of the two stops, which is
    // why the disabled test passes stop colours already multiplied by 0.4.
    EXPECT_FLOAT_EQ (op.fill.getOpacity(), 1.0f);
}

/** The baseline at which drawFittedText puts one line of `font`, centred in a box. */
float centredBaseline (const juce::Font& font, float boxTop, float boxHeight)
{
    // Half of the spare height goes above the line, then the ascent leads down to the baseline.
    // For a 14 px font in a box at 4 that is 16 high, the result is 4 + 1 + ascent.
    return boxTop + (boxHeight - font.getHeight()) * 0.5f + font.getAscent();
}

// Runs the paint function through JUCE's image renderer on an opaque white ground and returns one
// pixel, so a spot that was not painted comes back as pure white.
juce::Colour pixelOnWhite (const std::function<void (juce::Graphics&)>& paint, int w, int h, int x, int y)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    paint (g);
    return image.getPixelAt (x, y);
}
} // namespace

//==============================================================================
TEST (LookAndFeelOverlay, StartsAtScaleOneWithItsColourTableOverTheDarkScheme)
{
    // Ids are kept unsigned here to match the hex notation and are cast to int where findColour
    // needs them.
    struct Row { juce::uint32 id, argb; };
    // Ids are spelled as numbers rather than JUCE enum names, so the table pins the numeric id as
    // well as its colour.
    const Row table[] = {
        { 0x1000100, 0xFF111111 }, { 0x1000101, 0xFF111111 }, { 0x1000103, 0xFF111111 }, { 0x1000102, 0xFF111111 },
        { 0x1006501, 0xFF000000 }, { 0x1000200, 0xFFF2F2F2 }, { 0x1000201, 0xFF101010 }, { 0x1000202, 0x20000000 },
        { 0x1000203, 0xFF000000 }, { 0x1000205, 0x00000000 }, { 0x1000206, 0x00000000 }, { 0x1000207, 0x30000000 },
        { 0x1000204, 0xFF000000 }, { 0x1000280, 0x00000000 }, { 0x1000281, 0xFF000000 }, { 0x1000282, 0x00000000 },
        { 0x1000300, 0x00000000 }, { 0x1000400, 0xAA222222 }, { 0x1000501, 0x4C000000 }, { 0x1000500, 0x00000000 },
        { 0x1000502, 0x80FF0000 }, { 0x1000700, 0xFFF4F4F4 }, { 0x1000600, 0xFF101010 }, { 0x1000601, 0xFF000000 },
        { 0x1000800, 0xFF000000 }, { 0x1000900, 0x30222222 }, { 0x1000D00, 0xFFBBBBFF }, { 0x1000C00, 0x00000000 },
        { 0x1000A00, 0xFF101010 }, { 0x1000B00, 0xFFF0F0F0 }, { 0x1000E00, 0x99000000 }, { 0x100E401, 0xFFFFFFFF },
        { 0x100E402, 0xFF000000 }, { 0x100E403, 0x00000000 }, { 0x1002800, 0xFFFFFFFF }, { 0x1002810, 0x00000000 },
        { 0x1002820, 0xFF000000 }, { 0x1001200, 0x00000000 }, { 0x1001300, 0x00000000 }, { 0x1001310, 0x00FFFFFF },
        { 0x1001311, 0x7F0000FF }, { 0x1001312, 0x00000000 }, { 0x1001400, 0xFF000000 }, { 0x1001500, 0xFFFFFFFF },
        { 0x1001600, 0x00000000 }, { 0x1001700, 0x00000000 }, { 0x1005700, 0xFF777777 }, { 0x1001800, 0xFFEDEDED },
        { 0x1001810, 0xFF111111 }, { 0x1001820, 0xFFFFFFFF }, { 0x1001900, 0xFFEEEEEE }, { 0x1001A00, 0xFFAAAAEE },
        { 0x1001B00, 0xFFFFFFFF }, { 0x1001C00, 0xFF000000 }, { 0x1001C10, 0x4C000000 }, { 0x1005800, 0x00000000 },
        { 0x1005801, 0xFF777777 }, { 0x1005812, 0x80000000 }, { 0x1005814, 0x90000000 }, { 0x1003200, 0xFFF6F8F9 },
        { 0x1003210, 0x4C000000 }, { 0x1003220, 0x4C0000FF }, { 0x1003230, 0x800000FF }, { 0x1003240, 0xFF000000 },
        { 0x1003250, 0xFFFF0000 }, { 0x1004010, 0xFF000000 }, { 0x1004013, 0xFF000000 }, { 0x1004011, 0x00000000 },
        { 0x1004012, 0xAABBBBFF }, { 0x1001F00, 0xCC1111EE }, { 0x1005400, 0x66000000 }, { 0x1005410, 0xFF000000 },
        { 0x1000AF0, 0xEEEEEEBB }, { 0x1000AF1, 0x77000000 }, { 0x1000540, 0xA0000000 }, { 0x1000541, 0xFF000000 },
        { 0x1000284, 0xFF000000 }, { 0x1000440, 0x66DDDDDD }, { 0x1000441, 0x99111111 }, { 0x1005000, 0xFFFFFFFF },
        { 0x1005001, 0xFF000000 }, { 0x1005002, 0x66000000 }, { 0x1005003, 0x80FFFF00 }, { 0x1005004, 0xFFB6B600 },
        { 0x1005005, 0xFF000000 }, { 0x1005006, 0xFFD3D3D3 }, { 0x1005007, 0xFF000000 }, { 0x1004500, 0xFFFFFFFF },
        { 0x1004502, 0x20000000 }, { 0x1004503, 0xFF000000 }, { 0x1004504, 0x44999999 }, { 0x1004505, 0x44000000 },
        { 0x1007000, 0xFFE5E5E5 }, { 0x1007001, 0xFFFFFFFF }, { 0x100AD00, 0x00000000 }, { 0x100AD01, 0xFF000000 },
        { 0x1004100, 0xFFFFFFFF }, { 0x1000850, 0xFF000000 },
    };
    // Guards the table itself: the loop below checks only the rows it finds, so a row deleted by
    // accident would otherwise go unnoticed.
    ASSERT_EQ (std::size (table), 98u);

    // Nothing is set on the object before the lookups, so they see the state its constructor
    // leaves.
    LookAndFeelOverlay lf;
    EXPECT_EQ (lf.scale, 1.0f);

    for (auto& row : table)
        EXPECT_EQ (lf.findColour ((int) row.id).getARGB(), row.argb) << std::hex << "id 0x" << row.id;

    // Ids outside the table keep the LookAndFeel_V4 dark scheme.
    checks::expectDarkSchemeFor (lf, { (int) juce::ToggleButton::tickColourId, (int) juce::ToggleButton::tickDisabledColourId,
                                       (int) juce::Slider::thumbColourId + 0x1000 /* not a JUCE id */,
                                       (int) juce::ScrollBar::trackColourId });
}

TEST (LookAndFeelOverlay, EveryFontIsOpenSansRegularAtFourteenTimesScaleUnrounded)
{
    LookAndFeelOverlay lf;
    juce::Label boldLabel ("label", "text");
    // Bold and 20 px on purpose: if getLabelFont handed back the label's own font, both the height
    // and the style checks below would fail.
    boldLabel.setFont (juce::Font (20.0f, juce::Font::bold));
    juce::TextButton button ("caption");
    auto regular = FontManager::getInstance()->getRegularTypeFace (false);

    for (float s : scales)
    {
        SCOPED_TRACE (s);
        // The one object is reused with a new scale, so the font getters have to read the scale at
        // each call rather than keep the value from construction.
        lf.scale = s;

        const juce::Font fonts[] = { lf.getAlertWindowMessageFont(), lf.getAlertWindowFont(), lf.getPopupMenuFont(),
                                     lf.getLabelFont (boldLabel), lf.getTextButtonFont (button) };

        for (auto& font : fonts)
        {
            EXPECT_EQ (font.getTypefacePtr(), regular);
            // Exact comparison is possible because 14 times each of the four factors (14, 17.5, 21
            // and 28) is exactly representable as a float. The title check below needs a tolerance
            // because 1.1 is not.
            EXPECT_EQ (font.getHeight(), 14.0f * s); // 17.5 at 1.25: not rounded
            EXPECT_FALSE (font.isBold() || font.isItalic());
        }

        // JUCE 7's V4 fixes the title at 18 px; ours follows the message font.
        EXPECT_FLOAT_EQ (lf.getAlertWindowTitleFont().getHeight(), 14.0f * s * 1.1f);
        EXPECT_TRUE (lf.getAlertWindowTitleFont().isBold());

        // The combo box text does not scale.
        juce::ComboBox box;
        // Expected to be 14 on every pass of the scale loop, unlike the fonts above.
        EXPECT_EQ (lf.getComboBoxFont (box).getHeight(), 14.0f);
        EXPECT_EQ (lf.getComboBoxFont (box).getTypefacePtr(), regular);
    }
}

TEST (LookAndFeelOverlay, AsTheDefaultItResolvesEveryNameOnlyFontToRegularAndLetsGoWhenRemoved)
{
    // Taken before the overlay is installed, and used as the reference for both the match while it
    // is the default and the mismatch after it is removed.
    auto regular = FontManager::getInstance()->getRegularTypeFace (false);
    // Fresh font objects each time: a font keeps the typeface it once resolved.
    auto asked = []
    {
        // The three fonts differ in family name, size and style, so a match for all of them shows
        // that none of these influences the typeface chosen.
        return std::vector<juce::Font> { juce::Font ("Open Sans", 18.0f, juce::Font::bold),
                                         juce::Font (13.0f, juce::Font::italic),
                                         juce::Font ("Some Family", 30.0f, juce::Font::bold | juce::Font::italic) };
    };

    // Warm JUCE's typeface cache with its own choices first.
    for (auto& f : asked())
        f.getTypefacePtr();

    {
        // The inner scope ends the overlay's life before the last check, which therefore runs with
        // neither the overlay nor its registration in place.
        LookAndFeelOverlay lf;
        LookAndFeelOverlay::installAsDefault (&lf);

        for (auto& f : asked())
        {
            // Asks the overlay directly, while the next line goes through JUCE's own font
            // resolution; the second can fail alone if a cached typeface is still served.
            EXPECT_EQ (lf.getTypefaceForFont (f), regular);
            EXPECT_EQ (f.getTypefacePtr(), regular) << f.getTypefaceName();
        }

        // Has to come before the closing brace, or JUCE would keep a pointer to a destroyed
        // look-and-feel. The checks above are non-fatal, so a mismatch there does not return early
        // and skip this line.
        LookAndFeelOverlay::installAsDefault (nullptr);
    }

    // Back on JUCE's default, a bold name-only font is no longer our regular face.
    EXPECT_NE (juce::Font ("Open Sans", 18.0f, juce::Font::bold).getTypefacePtr(), regular);
}

//==============================================================================
// Button face

TEST (LookAndFeelOverlay, ButtonFaceShapeAndColoursPerStateAndScale)
{
    // One button state with the gradient stops it should give; secondShadow says whether the extra
    // half-pixel-offset shadow is expected.
    struct State { const char* name; bool over, down; bool secondShadow; juce::uint32 top, bottom; };
    // The last two rows carry the same values: once the button is down, hovering changes nothing.
    // Pressed states also lose the second shadow.
    const State states[] = {
        { "normal",          false, false, true,  0xFFEAEAEA, 0xFFDDDDDD },
        { "hovered",         true,  false, true,  0xFFF9F9F9, 0xFFEBEBEB },
        { "pressed",         false, true,  false, 0xFFE7E7E7, 0xFFD9D9D9 },
        { "hovered+pressed", true,  true,  false, 0xFFE7E7E7, 0xFFD9D9D9 },
    };

    LookAndFeelOverlay lf;
    // A y of 50 separates the two possible gradient placements: one tied to the context runs from
    // 2 to 20 here, one that moved with the button would start at 52.
    const float x = 0.0f, y = 50.0f, w = 100.0f, h = 24.0f;

    for (float s : scales)
        for (auto& st : states)
        {
            SCOPED_TRACE (juce::String (st.name) + " at " + juce::String (s));
            lf.scale = s;
            Rec rec;
            juce::Graphics g (rec);
            lf.drawAwesomeButtonBackground (g, x, y, w, h, st.over, st.down, true);

            auto ops = rec.getOps();
            // Fatal, since the code below indexes into the list. A state with the second shadow
            // has four layers, the others three.
            ASSERT_EQ (ops.size(), st.secondShadow ? 4u : 3u);
            // A running index is used because the optional second shadow shifts the position of
            // the rim and the face.
            size_t i = 0;
            // Only corner radii follow the scale. Offsets and insets stay at 0.5, 1 and 2 px, so
            // at scale 2 the rim has a radius of 6 but is still inset by one pixel.
            expectShape (ops[i++], Rec::roundedRect ({ x, y, w, h }, 3.0f * s), 0x33000000, "shadow");

            if (st.secondShadow)
                expectShape (ops[i++], Rec::roundedRect ({ x + 0.5f, y + 0.5f, w, h }, 4.0f * s), 0x33000000, "second shadow");

            expectShape (ops[i++], Rec::roundedRect ({ x + 1, y + 1, w - 2, h - 2 }, 3.0f * s), 0xFFFFFFFF, "rim");

            auto& face = ops[i];
            // The path is compared directly because expectShape insists on a plain colour, and the
            // face has a gradient.
            EXPECT_TRUE (Rec::pathsMatch (face.path, Rec::roundedRect ({ x + 2, y + 2, w - 4, h - 4 }, 3.0f * s)));
            // The gradient stays in the context's coordinates, whatever y is.
            expectGradient (face, st.top, 2.0f, st.bottom, h - 4.0f);
        }
}

TEST (LookAndFeelOverlay, DisabledFaceIsDrawnAtFortyPercentAndLeavesNoOpacityBehind)
{
    LookAndFeelOverlay lf;

    for (float s : scales)
    {
        lf.scale = s;
        Rec rec;
        juce::Graphics g (rec);
        lf.drawAwesomeButtonBackground (g, 0, 0, 100, 24, false, false, false);
        // This red fill is a probe: if the 0.4 opacity were still active after the call, the last
        // recorded colour would come out translucent.
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, 1, 1);

        auto ops = rec.getOps();
        // Four layers of the unpressed button plus the red probe.
        ASSERT_EQ (ops.size(), 5u);
        // The factor multiplies the alpha a layer already has, so a shadow alpha of 0x33 (51)
        // drops to about 20 rather than being set to 40 percent.
        EXPECT_EQ (ops[0].colour(), juce::Colour (0x33000000).withMultipliedAlpha (0.4f));
        EXPECT_EQ (ops[1].colour(), juce::Colour (0x33000000).withMultipliedAlpha (0.4f));
        EXPECT_EQ (ops[2].colour(), juce::Colour (0xFFFFFFFF).withMultipliedAlpha (0.4f));
        expectGradient (ops[3], juce::Colour (0xFFEAEAEA).withMultipliedAlpha (0.4f).getARGB(), 2.0f,
                        juce::Colour (0xFFDDDDDD).withMultipliedAlpha (0.4f).getARGB(), 20.0f);
        EXPECT_EQ (ops[4].colour(), juce::Colours::red);
    }

    // On a dark background the dimmed face lets the background through.
    auto facePixel = [&] (bool enabled)
    {
        juce::Image image (juce::Image::ARGB, 100, 24, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // The loop above leaves the scale at 2, so it is put back to 1 before measuring.
        lf.scale = 1.0f;
        lf.drawAwesomeButtonBackground (g, 0, 0, 100, 24, false, false, enabled);
        // The middle of the button, well inside the face and clear of the rounded corners.
        return image.getPixelAt (50, 12);
    };

    const auto enabled = facePixel (true), disabled = facePixel (false);
    // The enabled face is opaque, so the pixel lies between the stops 0xEA and 0xDD: at this
    // height about 226, above the limit of 216.
    EXPECT_GT (enabled.getRed(), 0xD8);
    // Each layer at 40 %: the face over the rim over black.
    const float rim = 0.4f * 255.0f;
    // With an enabled value near 226, the expected result is 0.4 * 226 + 0.6 * 102, about 152. The
    // black shadows add nothing on black, and the tolerance of 3 absorbs 8-bit rounding in the
    // separate blends.
    EXPECT_NEAR (disabled.getRed(), 0.4f * (float) enabled.getRed() + 0.6f * rim, 3.0f);
}

TEST (LookAndFeelOverlay, ButtonColourOnlySwitchesTheFaceOnOrOff)
{
    LookAndFeelOverlay lf;
    juce::TextButton button ("OK");
    button.setSize (80, 24);

    // Pairs of button colour and expected operation count. Only the alpha decides: white with
    // alpha 0 draws nothing, while black with alpha 1 out of 255 already gives the full four
    // layers.
    const juce::uint32 cases[][2] = { { 0x00FFFFFF, 0 }, { 0x00000000, 0 }, { 0x01000000, 4 }, { 0xFFFF0000, 4 } };

    for (auto& c : cases)
    {
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (c[0]));
        Rec rec;
        juce::Graphics g (rec);
        // The blue argument is a decoy; the gradient expected below has none of it.
        lf.drawButtonBackground (g, button, juce::Colours::blue, false, false);
        EXPECT_EQ (rec.getOps().size(), (size_t) c[1]) << std::hex << c[0];

        // Also keeps back() away from an empty list in the two transparent cases.
        if (c[1] > 0)
            expectGradient (rec.getOps().back(), 0xFFEAEAEA, 2.0f, 0xFFDDDDDD, 20.0f); // never tinted
    }
}

//==============================================================================
// Caption

TEST (LookAndFeelOverlay, CaptionHasAnOpaqueWhiteCopyOnePixelBelow)
{
    struct Case { int height; bool enabled; bool toggled; };
    // Heights 24 and 30 reach the indent cap of 4, height 10 stays below it with 3. The disabled
    // case halves the caption's alpha, and the toggled one switches to the On text colour.
    const Case cases[] = { { 24, true, false }, { 10, true, false }, { 30, false, false }, { 24, true, true } };

    LookAndFeelOverlay lf;

    for (float s : scales)
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.height) + " high at " + juce::String (s));
            lf.scale = s;
            juce::TextButton button ("Delete");
            button.setSize (120, c.height);
            button.setEnabled (c.enabled);
            button.setToggleState (c.toggled, juce::dontSendNotification);
            button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF223344));
            button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFF884422));

            Rec rec;
            juce::Graphics g (rec);
            lf.drawButtonText (g, button, false, false);

            auto texts = rec.opsOfKind (Kind::text);
            // The white copy is recorded first, so the caption lies on top of it where they
            // overlap.
            ASSERT_EQ (texts.size(), 2u) << rec.allText();
            auto& copy = texts[0];
            auto& caption = texts[1];
            EXPECT_EQ (copy.text, "Delete");
            EXPECT_EQ (caption.text, "Delete");

            EXPECT_EQ (copy.colour(), juce::Colours::white);
            // Only the caption fades when the button is disabled; the copy is checked as opaque
            // white in every case.
            const auto expected = juce::Colour (c.toggled ? 0xFF884422 : 0xFF223344).withMultipliedAlpha (c.enabled ? 1.0f : 0.5f);
            EXPECT_EQ (caption.colour(), expected);

            EXPECT_EQ (caption.font.getHeight(), 14.0f * s);
            EXPECT_NEAR (copy.start.y - caption.start.y, 1.0f, 1.0e-4f);
            EXPECT_FLOAT_EQ (copy.start.x, caption.start.x);

            // For 24 px, 0.3 * 24 rounds to 7 and is capped at 4, leaving a 16 px box; for 10 px
            // it rounds to 3, leaving only 4 px.
            const int yIndent = juce::jmin (4, juce::roundToInt (0.3f * (float) c.height));
            // Gives 1, 1, 2 and 3 for the four scales. The white copy sits at this offset and the
            // caption one pixel higher, hence the minus 1 in the baseline below.
            const int dy = trunc (1.5f, s);
            const float boxHeight = (float) (c.height - 2 * yIndent);

            // The centring formula is applied only where the line fits its box. At 24 px high that
            // means scale 1 alone (14 in 16), at 30 px every scale but 2 (28 in 22), and at 10 px
            // none.
            if (caption.font.getHeight() <= boxHeight)
            {
                EXPECT_NEAR (caption.start.y, centredBaseline (caption.font, (float) (yIndent + dy - 1), boxHeight), 0.01f);
            }
        }
}

//==============================================================================
// Toggle buttons and tick boxes

TEST (LookAndFeelOverlay, TickBoxWorkedExamples)
{
    LookAndFeelOverlay lf;
    juce::ToggleButton dummy;

    for (float s : scales)
    {
        SCOPED_TRACE (s);
        lf.scale = s;
        const float w = 15.0f * s;
        // The drawn circle is larger than the size passed in: it grows by 2 * s and moves down by
        // s from the y of 2. At scale 1 a 15 px box becomes 17 px wide, starting at y 3.
        const float bx = 0.0f, by = 2.0f + s, bw = w + 2.0f * s;

        Rec rec;
        juce::Graphics g (rec);
        lf.drawTickBox (g, dummy, 0.0f, 2.0f, w, w, true, true, false, false);
        auto ops = rec.getOps();
        // Four layers for the box, then two for the dot, which are there because the box is
        // ticked.
        ASSERT_EQ (ops.size(), 6u);

        expectShape (ops[0], Rec::ellipse ({ bx + 1.5f, by + 2.0f, bw - 2, bw - 2 }), 0x22000000, "outer shadow");
        expectShape (ops[1], Rec::ellipse ({ bx + 2.5f, by + 3.0f, bw - 4, bw - 4 }), 0x22000000, "inner shadow");
        expectShape (ops[2], Rec::ellipse ({ bx + 2.0f, by + 2.0f, bw - 4, bw - 4 }), 0xFFFFFFFF, "rim");
        EXPECT_TRUE (Rec::pathsMatch (ops[3].path, Rec::ellipse ({ bx + 3.5f, by + 3.5f, bw - 7, bw - 7 })));
        // The gradient ends at the passed width minus 4, not at the enlarged width, and ignores
        // the box position, as with the button face.
        expectGradient (ops[3], 0xFFE7E7E7, 2.0f, 0xFFD9D9D9, w - 4.0f);

        // An inset of 6 * s on each side leaves a dot of 17s - 12s = 5s. Its copy is drawn first
        // and lies one pixel right and down at every scale.
        const float d = 6.0f * s;
        expectShape (ops[4], Rec::ellipse ({ bx + d + 1, by + d + 1, bw - 2 * d, bw - 2 * d }), 0x22000000, "dot copy");
        expectShape (ops[5], Rec::ellipse ({ bx + d, by + d, bw - 2 * d, bw - 2 * d }), 0xFF000000, "dot");
    }

    // The numbers written out for scale 1 and 2.
    lf.scale = 1.0f;
    {
        Rec rec;
        juce::Graphics g (rec);
        lf.drawTickBox (g, dummy, 0, 2, 15, 15, true, true, true, false);
        // From a 17 px circle at (0, 3): 3.5 and 3 + 3.5 for the origin, 17 - 7 = 10 for the size.
        EXPECT_EQ (rec.getOps()[3].bounds, juce::Rectangle<float> (3.5f, 6.5f, 10, 10));
        EXPECT_EQ (rec.getOps()[5].bounds, juce::Rectangle<float> (6, 9, 5, 5));
        EXPECT_EQ (rec.getOps()[4].bounds, juce::Rectangle<float> (7, 10, 5, 5));
        expectGradient (rec.getOps()[3], 0xFFF9F9F9, 2.0f, 0xFFEBEBEB, 11.0f);
    }
    lf.scale = 2.0f;
    {
        Rec rec;
        juce::Graphics g (rec);
        lf.drawTickBox (g, dummy, 0, 2, 30, 30, true, true, false, false);
        // At scale 2 the circle is 34 px at y 4, so the face is 34 - 7 = 27 wide; the 3.5 px inset
        // has not doubled.
        EXPECT_EQ (rec.getOps()[3].bounds, juce::Rectangle<float> (3.5f, 7.5f, 27, 27));
        EXPECT_EQ (rec.getOps()[5].bounds, juce::Rectangle<float> (12, 16, 10, 10));
        expectGradient (rec.getOps()[3], 0xFFE7E7E7, 2.0f, 0xFFD9D9D9, 26.0f);
    }
}

TEST (LookAndFeelOverlay, TickBoxIgnoresItsEnabledFlag)
{
    LookAndFeelOverlay lf;
    juce::ToggleButton dummy;

    // Each call records into its own context, so two lists can be compared operation by operation.
    auto draw = [&] (bool enabled, bool ticked, bool highlighted, bool down)
    {
        Rec rec;
        juce::Graphics g (rec);
        lf.drawTickBox (g, dummy, 0.0f, 2.0f, 15.0f, 15.0f, ticked, enabled, highlighted, down);
        return rec.getOps();
    };

    for (bool ticked : { false, true })
        for (bool highlighted : { false, true })
            for (bool down : { false, true })
            {
                SCOPED_TRACE (juce::String (ticked ? "ticked" : "clear") + (highlighted ? " highlighted" : "")
                              + (down ? " down" : ""));
                const auto enabled = draw (true, ticked, highlighted, down);
                const auto disabled = draw (false, ticked, highlighted, down);
                // Fatal because the loop below uses one index for both lists.
                ASSERT_EQ (enabled.size(), disabled.size());

                for (size_t i = 0; i < enabled.size(); ++i)
                {
                    EXPECT_EQ (disabled[i].bounds, enabled[i].bounds) << i;
                    EXPECT_EQ (disabled[i].isGradient(), enabled[i].isGradient()) << i;

                    if (enabled[i].isGradient())
                        for (int c = 0; c < 2; ++c)
                            EXPECT_EQ (disabled[i].fill.gradient->getColour (c), enabled[i].fill.gradient->getColour (c));
                    else
                        EXPECT_EQ (disabled[i].colour(), enabled[i].colour()) << i;
                }
            }
}

TEST (LookAndFeelOverlay, ToggleButtonDrawsAHighlightedTickBoxAndItsLabelBesideIt)
{
    LookAndFeelOverlay lf;

    for (float s : scales)
        for (bool down : { false, true })
            for (bool enabled : { true, false })
            {
                SCOPED_TRACE (juce::String (s) + (down ? " down" : " up") + (enabled ? " enabled" : " disabled"));
                lf.scale = s;
                juce::ToggleButton button ("Check for updates");
                button.setSize (300, 24);
                button.setEnabled (enabled);
                button.setToggleState (true, juce::dontSendNotification);
                button.setColour (juce::ToggleButton::textColourId, juce::Colour (0xFF203040));

                Rec rec;
                juce::Graphics g (rec);
                // Passes false for highlighted, yet the lighter hover gradient is expected below
                // whenever the button is up: the toggle asks for a highlighted tick box
                // regardless, and being down overrides that.
                lf.drawToggleButton (g, button, false, down);

                auto shapes = rec.opsOfKind (Kind::fillPath);
                // Six shapes since the button is toggled on; index 3 is the gradient face and
                // index 5 the dot.
                ASSERT_EQ (shapes.size(), 6u);
                const float tick = 15.0f * s;
                EXPECT_TRUE (Rec::pathsMatch (shapes[0].path, Rec::ellipse ({ 1.5f, 2.0f + s + 2.0f, tick + 2 * s - 2, tick + 2 * s - 2 })));

                // The button's half opacity when disabled gives way to the tick
                // box's own colours, which are the same either way.
                expectGradient (shapes[3], down ? 0xFFE7E7E7 : 0xFFF9F9F9, 2.0f, down ? 0xFFD9D9D9 : 0xFFEBEBEB,
                                tick - 4.0f);
                EXPECT_EQ (shapes[5].colour().getARGB(), 0xFF000000u);

                auto texts = rec.opsOfKind (Kind::text);
                ASSERT_EQ (texts.size(), 2u) << rec.allText();
                // The expected text has no spaces: the blanks in the label do not show up in what
                // the recorder collects.
                EXPECT_EQ (texts[0].text, "Checkforupdates");
                // White copy one pixel above the label; the label keeps full strength.
                EXPECT_EQ (texts[0].colour(), juce::Colours::white);
                EXPECT_EQ (texts[1].colour(), juce::Colour (0xFF203040));
                EXPECT_NEAR (texts[1].start.y - texts[0].start.y, 1.0f, 1.0e-4f);
                EXPECT_EQ (texts[1].font.getHeight(), 14.0f * s);

                // The tick width and two gaps, each truncated on its own before adding; the label
                // starts at this whole pixel.
                const int left = trunc (15.0f, s) + trunc (3.5f, s) + trunc (4.5f, s);
                EXPECT_FLOAT_EQ (texts[1].start.x, (float) left);
            }
}

TEST (LookAndFeelOverlay, ToggleLabelStartsWhereTheScaleTableSays)
{
    // Literal positions that do not go through trunc, so an error shared by that helper and the
    // drawing code would still show. At 1.5 the sum is 22 + 5 + 6 = 33.
    const std::pair<float, int> expected[] = { { 1.0f, 22 }, { 1.25f, 27 }, { 1.5f, 33 }, { 2.0f, 46 } };
    LookAndFeelOverlay lf;

    for (auto [s, left] : expected)
    {
        lf.scale = s;
        juce::ToggleButton button ("Label");
        button.setSize (200, 30);
        Rec rec;
        juce::Graphics g (rec);
        lf.drawToggleButton (g, button, false, false);
        // The last text operation is the label itself; its white copy comes before it.
        EXPECT_FLOAT_EQ (rec.opsOfKind (Kind::text).back().start.x, (float) left) << s;
    }
}

TEST (LookAndFeelOverlay, ToggleWidthIsMeasuredWithTheSmallDefaultFont)
{
    struct Case { float s; int height; float fontHeight; int tickWidth; int gap; };
    // The measuring font is far smaller than the drawn one: a 30 px high button at scale 2 is
    // measured at 13 px, though its label is drawn at 28. That row expects the text width plus 49
    // + 17 = 66 px.
    const Case cases[] = { { 1.0f, 20, 12.0f, 20, 8 }, { 2.0f, 30, 13.0f, 49, 17 }, { 1.25f, 10, 6.0f, 13, 10 } };

    for (auto& c : cases)
    {
        LookAndFeelOverlay lf;
        lf.scale = c.s;
        juce::ToggleButton button ("Show update notifications");
        // The starting width of 10 is far too narrow for the caption, so the expected width can
        // only come from the call below, which must leave the height alone.
        button.setSize (10, c.height);
        lf.changeToggleButtonWidthToFitText (button);

        // A font without a family name resolves through the current default look-and-feel. This
        // test does not install the overlay, so the measure is taken with the default font, not
        // with Open Sans.
        const int textWidth = juce::Font (c.fontHeight, juce::Font::plain).getStringWidth (button.getButtonText());
        EXPECT_EQ (button.getWidth(), textWidth + c.tickWidth + c.gap) << c.s;
        EXPECT_EQ (button.getHeight(), c.height);
    }
}

//==============================================================================
// Icon glyph

TEST (FontAwesomeIcons, DrawIconCentresTheGlyphInTheCurrentColourAndLeavesTheFontSelected)
{
    Rec rec;
    juce::Graphics g (rec);
    g.setColour (juce::Colour (0xFF336699));
    // Off the origin and not square, so mixing up x and y or ignoring the position would move the
    // glyph visibly.
    const juce::Rectangle<float> area (10, 20, 40, 30);
    FontAwesomeIcons::drawIcon (g, FontAwesomeIcons::check, 13.0f, area);

    auto texts = rec.opsOfKind (Kind::text);
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_EQ (texts[0].text, juce::String::charToString (0xF00C));
    EXPECT_EQ (texts[0].colour(), juce::Colour (0xFF336699));
    EXPECT_EQ (texts[0].font.getTypefacePtr(), FontAwesomeIcons::getTypeface());
    EXPECT_EQ (texts[0].font.getHeight(), 13.0f);

    // The icon font is still selected after the call, so a caller that draws ordinary text next
    // has to set its own font first.
    const auto font = g.getCurrentFont();
    EXPECT_EQ (font.getTypefacePtr(), FontAwesomeIcons::getTypeface());
    EXPECT_EQ (font.getHeight(), 13.0f);

    const float glyphWidth = font.getStringWidthFloat (juce::String::charToString (0xF00C));
    // The recorded start is the glyph's left edge on the baseline, so half the advance width is
    // added before comparing with the area's centre of 30.
    EXPECT_NEAR (texts[0].start.x + glyphWidth * 0.5f, area.getCentreX(), 0.5f);
    // Here the box is 30 high at y 20, so the baseline is 20 + (30 - 13) / 2 = 28.5 plus the
    // ascent of the icon font.
    EXPECT_NEAR (texts[0].start.y, centredBaseline (font, area.getY(), area.getHeight()), 0.01f);

    // And it really puts ink at the centre.
    const auto centre = pixelOnWhite ([] (juce::Graphics& gg)
                                      {
                                          gg.setColour (juce::Colours::black);
                                          FontAwesomeIcons::drawIcon (gg, FontAwesomeIcons::check, 40.0f, { 0, 0, 60, 60 });
                                      }, 60, 60, 30, 32);
    // The ground is white with a brightness of 1, so a dark pixel proves the glyph was rendered. A
    // recorded text operation alone would also pass for a glyph without an outline.
    EXPECT_LT (centre.getBrightness(), 0.5f);
}
