// The glyph and A/B look-and-feels of the toolbar, and the glyph look-and-feel
// that the product editors share.

#include "FontAwesomeIcons.h"
#include "LookAndFeelToolbarAB.h"
#include "LookAndFeelToolbarBA.h"
#include "LookAndFeelToolbarSymbol.h"

#include "VariantTestSupport.h"

using namespace variants;

namespace
{
// Makes a one-character string from a code point, the form in which the buttons carry their icon
// as text.
juce::String glyph (int code) { return juce::String::charToString ((juce::juce_wchar) code); }

// Serve both as the colours given to the buttons and as the ones expected back from the painter.
const juce::Colour orange (0xFFFF9A00);
const juce::Colour offColour (0xFFB0C4DE);
} // namespace

//==============================================================================
// Glyph toggles

TEST (LookAndFeelToolbarSymbol, GlyphToggleHeightDependsOnTheCodePoint)
{
    // `design` is the glyph's height at scale 1; the painter multiplies it by the scale.
    struct Case { int code; float design; };
    // Three heights occur: 10, 13 and the general 12.4. The neighbours 0xF0D7 and 0xF0D8 differ,
    // so the choice goes by single code points and not by a range that spans them.
    const Case cases[] = {
        { 0xF060, 10.0f }, { 0xF061, 10.0f }, { 0xF062, 10.0f }, { 0xF063, 10.0f }, { 0xF0D8, 10.0f }, { 0xF004, 10.0f },
        { 0xF27E, 13.0f }, { 0xF013, 12.4f }, { 0xF0D7, 12.4f }, { 0xF128, 12.4f },
    };

    LookAndFeelToolbarSymbol lf;

    for (float s : scales)
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String::toHexString (c.code) + " at " + juce::String (s));
            lf.scale = s;
            juce::ToggleButton toggle (glyph (c.code));
            toggle.setSize (60, 60);

            auto rec = record (60, 60, [&] (juce::Graphics& g) { lf.drawToggleButton (g, toggle, false, false); });
            auto texts = rec.opsOfKind (Kind::text);
            // The dark copy is drawn first so that the glyph itself covers it, leaving only a rim
            // at the lower right.
            ASSERT_EQ (texts.size(), 2u);
            auto& copy = texts[0];
            auto& mark = texts[1];

            EXPECT_EQ (mark.text, glyph (c.code));
            EXPECT_EQ (mark.font.getTypefacePtr(), FontAwesomeIcons::getTypeface());
            // For example, 12.4 at scale 1.5 makes a font 18.6 high.
            EXPECT_FLOAT_EQ (mark.font.getHeight(), c.design * s);
            EXPECT_EQ (copy.colour().getARGB(), 0x99000000u);
            // The copy's offset is one pixel at every scale tested, not one scaled unit.
            EXPECT_NEAR (copy.start.x - mark.start.x, 1.0f, 1.0e-4f);
            EXPECT_NEAR (copy.start.y - mark.start.y, 1.0f, 1.0e-4f);
            // The glyph is centred in the button less 4 pixels at top and bottom (60 - 8 = 52) and
            // 1 at each side (60 - 2 = 58). These insets do not grow with the scale.
            EXPECT_NEAR (mark.start.y, centredBaseline (mark.font, 4.0f, 52.0f), 0.01f);
            EXPECT_NEAR (mark.start.x, centredStartX (mark.font, mark.text, 1.0f, 58.0f), 0.01f);
        }

    // At scale 1 and 2, as drawn: 10, 12.4 and 13 become 20, 24.8 and 26.
    EXPECT_FLOAT_EQ (LookAndFeelToolbarSymbol::glyphHeight (glyph (0xF060)) * 2.0f, 20.0f);
    EXPECT_FLOAT_EQ (LookAndFeelToolbarSymbol::glyphHeight (glyph (0xF013)) * 2.0f, 24.8f);
    EXPECT_FLOAT_EQ (LookAndFeelToolbarSymbol::glyphHeight (glyph (0xF27E)) * 2.0f, 26.0f);
    // Text that is not one of the special glyphs takes the general height. The function is static
    // and knows no scale, which is why the checks above multiply its result themselves.
    EXPECT_FLOAT_EQ (LookAndFeelToolbarSymbol::glyphHeight ("AB"), 12.4f);
}

TEST (LookAndFeelToolbarSymbol, GlyphToggleColourFollowsStateWithoutPressingTheFace)
{
    struct Case { const char* name; bool on, enabled; juce::Colour glyphColour; };
    // The toggle state picks the colour and the enabled state only halves its alpha, so the two
    // are independent.
    const Case cases[] = {
        { "off", false, true, offColour },
        { "on: the help button's orange", true, true, orange },
        { "off disabled", false, false, offColour.withMultipliedAlpha (0.5f) },
        { "on disabled", true, false, orange.withMultipliedAlpha (0.5f) },
    };

    LookAndFeelToolbarSymbol lf;
    // Differs from the look-and-feel's own 0xFF666666, so a match shows that the button's colour
    // was used. Its brightness is its largest channel, 0x66 = 102 of 255, or 0.4, and a disabled
    // button's is half that.
    const juce::Colour base (0xFF505A66);

    for (float s : scales)
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (s));
            lf.scale = s;
            juce::ToggleButton help (glyph (0xF128));
            help.setSize (40, 20);
            help.setToggleState (c.on, juce::dontSendNotification);
            help.setEnabled (c.enabled);
            // These are TextButton's colour ids although the component is a ToggleButton: the
            // painter looks its face colour up under them.
            help.setColour (juce::TextButton::buttonColourId, base);
            help.setColour (juce::TextButton::textColourOnId, orange);
            help.setColour (juce::TextButton::textColourOffId, offColour);

            // Drawn as hovered but not held down, so neither hovering nor the toggle state may
            // alter the top of the face.
            auto rec = record (40, 20, [&] (juce::Graphics& g) { lf.drawToggleButton (g, help, true, false); });
            auto texts = rec.opsOfKind (Kind::text);
            ASSERT_EQ (texts.size(), 2u);
            EXPECT_EQ (texts[0].colour().getARGB(), 0x99000000u); // the dark copy never dims
            EXPECT_EQ (texts[1].colour(), c.glyphColour);

            // The face is never pressed by the toggle state: its top colour is the base colour.
            auto paths = rec.opsOfKind (Kind::fillPath);
            // The face is the middle one of the three fills, and its gradient's colour 0 is the
            // top.
            ASSERT_EQ (paths.size(), 3u);
            ASSERT_TRUE (paths[1].isGradient());
            EXPECT_EQ (paths[1].fill.gradient->getColour (0),
                       c.enabled ? base : base.withMultipliedBrightness (0.5f));

            // The rendered glyph shows the colour in its middle.
            auto image = renderOnWhite (40, 20, [&] (juce::Graphics& g) { lf.drawToggleButton (g, help, true, false); });
            bool found = false;

            // Only the middle 16 by 12 pixels are searched, where the centred glyph lies. One
            // matching pixel is enough, as the exact outline depends on the font.
            for (int y = 4; y < 16 && ! found; ++y)
                for (int x = 12; x < 28 && ! found; ++x)
                {
                    // Full orange has red 255, green 154 and blue 0. At half alpha over the
                    // disabled face, whose red is about 40, red comes to about 128 + 20 = 148,
                    // hence the lower limit of 130. The face is itself bluer than it is red, so
                    // for the light blue glyph it is the brightness limit that tells the two
                    // apart.
                    const auto p = image.getPixelAt (x, y);
                    // The face is no brighter than 0.4 (0.2 disabled); the glyph is orange or light blue,
                    // at half alpha when disabled.
                    found = c.on ? (p.getRed() > (c.enabled ? 230 : 130) && p.getRed() > p.getGreen() + 40 && p.getBlue() < 60)
                                 : p.getBrightness() > (c.enabled ? 0.6f : 0.35f) && p.getBlue() > p.getRed();
                }

            EXPECT_TRUE (found);
        }
}

TEST (LookAndFeelToolbarSymbol, GlyphTextButtonFollowsTheStateTable)
{
    struct Case
    {
        const char* name;
        bool over, down, on, enabled;
        // Whether a faint dark copy is drawn beneath the glyph, making two text operations instead
        // of one.
        bool shadow;
        juce::Colour colour;
        // Whether the glyph moves down as if pressed; in the table this follows `down` alone.
        bool sunk;
    };
    const juce::Colour fullOn = orange;
    // In these rows being down, on or hovered gives the full colour, and disabling never dims it.
    // The shadow appears when the button is neither down nor on, unless it is hovered and enabled;
    // a disabled button therefore keeps its shadow under the mouse while still taking the full
    // colour.
    const Case cases[] = {
        { "down", true, true, false, true, false, fullOn, true },
        { "down disabled", false, true, false, false, false, fullOn, true },
        { "on", false, false, true, true, false, fullOn, false },
        { "on disabled", false, false, true, false, false, fullOn, false },
        { "hovered", true, false, false, true, false, fullOn, false },
        { "hovered disabled", true, false, false, false, true, fullOn, false },
        { "idle", false, false, false, true, true, offColour.withAlpha (0.65f), false },
        { "idle disabled", false, false, false, false, true, offColour.withAlpha (0.65f), false },
    };

    LookAndFeelToolbarSymbol lf;
    const int width = 40, height = 30;

    for (float s : scales)
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (s));
            lf.scale = s;
            juce::TextButton button (glyph (0xF013));
            button.setSize (width, height);
            button.setToggleState (c.on, juce::dontSendNotification);
            button.setEnabled (c.enabled);
            button.setColour (juce::TextButton::textColourOnId, orange.withAlpha (0.4f)); // alpha is set, not kept
            button.setColour (juce::TextButton::textColourOffId, offColour);

            // Hover and press reach the painter as arguments, whereas the toggle and enabled
            // states are read from the button.
            auto rec = record (width, height, [&] (juce::Graphics& g) { lf.drawButtonText (g, button, c.over, c.down); });
            auto texts = rec.opsOfKind (Kind::text);
            ASSERT_EQ (texts.size(), c.shadow ? 2u : 1u);
            // The glyph is the last text drawn whether or not a shadow precedes it.
            auto& mark = texts.back();

            // The box in which the glyph is centred. Its origin and size each go through their own
            // trunc call, so the expectation must do the same instead of truncating one exact
            // rectangle.
            const float x0 = (float) trunc (1.5f, s), y0 = (float) trunc (1.5f, s);
            const float w0 = (float) (width - trunc (2.5f, s)), h0 = (float) (height - trunc (0.5f, s));
            // Pressing shifts the box's top and leaves its height alone, so the glyph moves by the
            // whole of dy.
            const float dy = c.sunk ? (float) trunc (0.5f, s) : 0.0f;

            EXPECT_EQ (mark.colour(), c.colour);
            EXPECT_EQ (mark.font.getTypefacePtr(), FontAwesomeIcons::getTypeface());
            // Half the button's height is 15 and the other limit is 18 at scale 1, so the button
            // decides here; the scale would only take over below 15 / 18, about 0.83.
            EXPECT_FLOAT_EQ (mark.font.getHeight(), juce::jmin (0.5f * height, 18.0f * s));
            EXPECT_NEAR (mark.start.x, centredStartX (mark.font, mark.text, x0, w0), 0.01f);
            EXPECT_NEAR (mark.start.y, centredBaseline (mark.font, y0 + dy, h0), 0.01f);

            if (c.shadow)
            {
                EXPECT_EQ (texts[0].colour(), juce::Colours::black.withAlpha (0.15f));
                EXPECT_NEAR (texts[0].start.x - mark.start.x, 1.0f, 1.0e-4f);
                EXPECT_NEAR (texts[0].start.y - mark.start.y, 1.0f, 1.0e-4f);
            }
        }
}

//==============================================================================
// The A/B pair

TEST (LookAndFeelToolbarAB, LettersSitDPixelsEitherSideOfTheCentreInTheirStateColours)
{
    struct Scale { float s; int d; };
    // The offsets equal 5.5 * s cut to whole pixels: 5.5, 6.875, 8.25 and 11 give 5, 6, 8 and 11.
    // Scaling the first entry instead would give 10 at scale 2.
    const Scale scaleTable[] = { { 1.0f, 5 }, { 1.25f, 6 }, { 1.5f, 8 }, { 2.0f, 11 } };

    LookAndFeelToolbarAB ab;
    LookAndFeelToolbarBA ba;
    const int width = 60, height = 30;

    for (auto& [s, d] : scaleTable)
        for (bool aInUse : { true, false })
            for (bool enabled : { true, false })
                for (bool on : { false, true })
                {
                    SCOPED_TRACE (juce::String (aInUse ? "A/B" : "B/A") + " at " + juce::String (s)
                                  + (enabled ? "" : " disabled") + (on ? " on" : ""));
                    // Casting both arms to the common base gives the conditional a single type,
                    // and lets one body of checks serve both classes.
                    LookAndFeelToolbar& lf = aInUse ? (LookAndFeelToolbar&) ab : (LookAndFeelToolbar&) ba;
                    lf.scale = s;
                    // The toggle's own text must not show up: the four texts expected below are
                    // the two letters and their dark copies.
                    juce::ToggleButton toggle ("ignored");
                    toggle.setSize (width, height);
                    toggle.setEnabled (enabled);
                    // No expectation below depends on `on`: which letter is bright is fixed by the
                    // class, not by the toggle state.
                    toggle.setToggleState (on, juce::dontSendNotification);
                    toggle.setColour (juce::TextButton::textColourOnId, orange); // not used by the letters
                    toggle.setColour (juce::TextButton::textColourOffId, orange);

                    auto rec = record (width, height, [&] (juce::Graphics& g) { lf.drawToggleButton (g, toggle, false, false); });
                    auto texts = rec.opsOfKind (Kind::text);
                    ASSERT_EQ (texts.size(), 4u) << rec.allText();

                    const float e = enabled ? 1.0f : 0.5f;
                    const auto bright = juce::Colours::white.withMultipliedAlpha (e);
                    // The two alphas multiply, so the dim letter of a disabled pair ends at 0.5 *
                    // 0.5 = 0.25.
                    const auto dim = juce::Colours::white.withAlpha (0.5f).withMultipliedAlpha (e);
                    const char* letters[] = { "A", "B" };

                    for (int i = 0; i < 2; ++i)
                    {
                        // The drawing order is A's copy, A, B's copy, B, so letter i and its copy
                        // sit at 2i + 1 and 2i.
                        auto& copy = texts[(size_t) (2 * i)];
                        auto& letter = texts[(size_t) (2 * i + 1)];
                        const int offset = i == 0 ? -d : d;

                        EXPECT_EQ (letter.text, letters[i]);
                        // The copy keeps its alpha for the dim letter and for a disabled pair;
                        // only the letters fade.
                        EXPECT_EQ (copy.colour().getARGB(), 0x55000000u);
                        // True for A when A is in use and for B when it is not, so exactly one
                        // letter of the pair is bright.
                        EXPECT_EQ (letter.colour(), (i == 0) == aInUse ? bright : dim);
                        EXPECT_FLOAT_EQ (letter.font.getHeight(), 14.0f * s);
                        // Shifting the box without narrowing it moves the letter's centre by
                        // exactly d. At scale 1 the box is 58 wide: A's starts at -4 and is
                        // centred on 25, B's starts at 6 and is centred on 35, either side of the
                        // button's centre at 30.
                        EXPECT_NEAR (letter.start.x, centredStartX (letter.font, letters[i], (float) (1 + offset), (float) (width - 2)), 0.01f);
                        EXPECT_NEAR (letter.start.y, centredBaseline (letter.font, 4.0f, (float) (height - 8)), 0.01f);
                        EXPECT_NEAR (copy.start.x - letter.start.x, 1.0f, 1.0e-4f);
                        EXPECT_NEAR (copy.start.y - letter.start.y, 1.0f, 1.0e-4f);
                    }

                    // A disabled pair: the bright letter at half alpha, the dim one at a quarter.
                    if (! enabled)
                    {
                        // Index 1 is the letter A and index 3 the letter B. The tolerance absorbs
                        // the 8-bit alpha: a quarter is stored as 64 of 255, about 0.251.
                        EXPECT_NEAR (texts[aInUse ? 1 : 3].colour().getFloatAlpha(), 0.5f, 0.01f);
                        EXPECT_NEAR (texts[aInUse ? 3 : 1].colour().getFloatAlpha(), 0.25f, 0.01f);
                    }
                }
}

//==============================================================================
// The shared glyph look-and-feel

TEST (LookAndFeelToolbarSymbol, ProductEditorsShareOneInstanceUntilTheLastLetsGo)
{
    using Shared = juce::SharedResourcePointer<LookAndFeelToolbarSymbol>;
    // Watches the shared object without keeping it alive; it turns null when the object is
    // deleted.
    juce::WeakReference<juce::LookAndFeel> first;

    {
        Shared one;
        // A count of 1 requires that nothing else in the process holds the shared instance when
        // this test starts.
        EXPECT_EQ (one.getReferenceCount(), 1);
        first = &one.getObject();

        {
            // A second holder in an inner scope: it joins the existing object, and its end must
            // lower the count without deleting anything.
            Shared two;
            EXPECT_EQ (&two.getObject(), &one.getObject());
            EXPECT_EQ (two.getReferenceCount(), 2);

            // What one editor writes, the other sees.
            two->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF303030));
            // Written through `two` and read through `one`, so a colour set by one holder applies
            // to all of them.
            EXPECT_EQ (one->findColour (juce::TextButton::buttonColourId).getARGB(), 0xFF303030u);
            EXPECT_EQ (one->scale, 1.0f);
        }

        EXPECT_EQ (one.getReferenceCount(), 1);
        EXPECT_NE (first.get(), nullptr); // still alive for the remaining editor
    }

    EXPECT_EQ (first.get(), nullptr); // deleted with the last holder

    // Asking again after the deletion builds a new object, so the 0xFF303030 written earlier must
    // not survive in it.
    Shared later;
    EXPECT_EQ (later.getReferenceCount(), 1);
    EXPECT_EQ (later->findColour (juce::TextButton::buttonColourId).getARGB(), 0xFF666666u); // fresh table colours
    EXPECT_EQ (later->scale, 1.0f);
}
