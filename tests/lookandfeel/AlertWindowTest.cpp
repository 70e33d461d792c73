/*
 * Checks the overlay look-and-feel's alert boxes from three sides: the buttons and shortcuts of a
 * created window, the operations and pixels that drawAlertBox produces, and the result a shown
 * alert hands to its callback. The drawing tests pass an alert of fixed size straight to
 * drawAlertBox and compare what arrives with geometry computed from the scale. The last test
 * installs the look-and-feel as the default, opens alerts and sends them keys through resultOfKey,
 * so it depends on pumping the message loop.
 */
#include "FontManager.h"
#include "LookAndFeelOverlay.h"

#include "support/MessagePump.h"
#include "support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

// Alert windows measure themselves against the desktop's displays, so these
// tests run on a (virtual) X display.

using Kind = RecordingGraphicsContext::Kind;
using Rec = RecordingGraphicsContext;

namespace
{
const float scales[] = { 1.0f, 1.25f, 1.5f, 2.0f };

// Expected pixel value of a design measure: the product is cut toward zero, not rounded. At scale
// 1.25 a measure of 40.5 gives 50.625 and so 50, while 0.5 stays 0 until the scale reaches 2.
int trunc (float design, float s) { return (int) (design * s); }

// Finds a text button by its position among the text buttons in child order; other children do not
// advance the count. An index past the last one gives null, so callers check numButtons first.
juce::TextButton* buttonAt (juce::AlertWindow& alert, int index)
{
    int found = 0;

    for (auto* child : alert.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            if (found++ == index)
                return b;

    return nullptr;
}

int numButtons (juce::AlertWindow& alert)
{
    int n = 0;

    for (auto* child : alert.getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            ++n;

    return n;
}
} // namespace

//==============================================================================
// Alert boxes

TEST (LookAndFeelOverlayAlert, ButtonsReturnValuesAndShortcutsByCount)
{
    const juce::KeyPress esc (juce::KeyPress::escapeKey), ret (juce::KeyPress::returnKey);

    struct ButtonExpect { int result; std::vector<juce::KeyPress> keys; std::vector<juce::KeyPress> notKeys; };
    struct Case { const char* b1; const char* b2; const char* b3; int count; std::vector<ButtonExpect> buttons; };

    // A lone button returns 0 and takes both Escape and Return. Of two, the first returns 1 on
    // Return and the second 0 on Escape; of three, the results are 1, 2 and 0 and the first does
    // not take Return. "Save" and "skip" share an initial once case is ignored, so only the first
    // keeps the letter. Counts of 0 and 4 give no buttons, even with captions present.
    const Case cases[] = {
        { "OK", "", "", 1, { { 0, { esc, ret }, { juce::KeyPress ('o') } } } },
        { "Delete", "Cancel", "", 2, { { 1, { ret, juce::KeyPress ('d') }, { esc } },
                                       { 0, { esc, juce::KeyPress ('c') }, { ret } } } },
        { "Save", "skip", "", 2, { { 1, { ret, juce::KeyPress ('s') }, {} },
                                   { 0, { esc }, { juce::KeyPress ('s') } } } },
        { "", "", "", 2, { { 1, { ret }, {} }, { 0, { esc }, {} } } },
        { "Yes", "No", "Cancel", 3, { { 1, { juce::KeyPress ('y') }, { ret } },
                                      { 2, { juce::KeyPress ('n') }, {} },
                                      { 0, { esc }, { juce::KeyPress ('c') } } } },
        { "A", "B", "C", 0, {} },
        { "A", "B", "C", 4, {} },
    };

    LookAndFeelOverlay lf;

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.b1) + "/" + c.b2 + "/" + c.b3 + " x" + juce::String (c.count));
        std::unique_ptr<juce::AlertWindow> alert (lf.createAlertWindow ("Title", "Message", c.b1, c.b2, c.b3,
                                                                        juce::MessageBoxIconType::WarningIcon,
                                                                        c.count, nullptr));
        ASSERT_NE (alert, nullptr);
        EXPECT_FALSE (alert->isOpaque());
        // Has to stop the test on a mismatch, because the loop below dereferences what buttonAt
        // returns without a null check.
        ASSERT_EQ (numButtons (*alert), (int) c.buttons.size());

        for (size_t i = 0; i < c.buttons.size(); ++i)
        {
            auto* b = buttonAt (*alert, (int) i);
            EXPECT_EQ (b->getCommandID(), c.buttons[i].result) << i;

            for (auto& k : c.buttons[i].keys)
                EXPECT_TRUE (b->isRegisteredForShortcut (k)) << i << " " << k.getTextDescription();

            for (auto& k : c.buttons[i].notKeys)
                EXPECT_FALSE (b->isRegisteredForShortcut (k)) << i << " " << k.getTextDescription();
        }
    }
}

TEST (LookAndFeelOverlayAlert, BoxShapesBandAndSeparatorPerScale)
{
    LookAndFeelOverlay lf;

    for (float s : scales)
    {
        SCOPED_TRACE (s);
        lf.scale = s;
        juce::AlertWindow alert ("Title", "Message", juce::MessageBoxIconType::InfoIcon);
        alert.setSize (300, 160);
        const float w = 300, h = 160;

        juce::AttributedString text;
        text.append ("Title", lf.getAlertWindowTitleFont());
        juce::TextLayout layout;
        layout.createLayout (text, 200);

        Rec rec;
        juce::Graphics g (rec);
        lf.drawAlertBox (g, alert, { 20, 10, 200, 40 }, layout);

        auto shapes = rec.opsOfKind (Kind::fillPath);
        // Back to front: shadow, white rim, body and title band. With h = 160 the white shape ends
        // at y = 158 and the body at 157, which leaves a one-pixel rim, while the shadow runs on
        // to 160. The corner radii scale, but these insets stay fixed.
        ASSERT_EQ (shapes.size(), 4u);
        EXPECT_TRUE (Rec::pathsMatch (shapes[0].path, Rec::roundedRect ({ 1, 2, w - 2, h - 2 }, 6.0f * s)));
        EXPECT_EQ (shapes[0].colour().getARGB(), 0x22000000u);
        EXPECT_TRUE (Rec::pathsMatch (shapes[1].path, Rec::roundedRect ({ 2, 2, w - 4, h - 4 }, 5.0f * s)));
        EXPECT_EQ (shapes[1].colour().getARGB(), 0xFFFFFFFFu);
        EXPECT_TRUE (Rec::pathsMatch (shapes[2].path, Rec::roundedRect ({ 3, 3, w - 6, h - 6 }, 4.0f * s)));
        EXPECT_EQ (shapes[2].colour().getARGB(), 0xFFEEEEEEu);

        const float bandHeight = (float) trunc (40.5f, s);
        EXPECT_TRUE (Rec::pathsMatch (shapes[3].path, Rec::roundedRect ({ 3, 3, w - 6, bandHeight }, 4.0f * s)));
        ASSERT_TRUE (shapes[3].isGradient());
        EXPECT_EQ (shapes[3].fill.gradient->point1.y, 2.0f + (float) trunc (6.5f, s));
        EXPECT_EQ (shapes[3].fill.gradient->point2.y, 2.0f + (float) trunc (32.5f, s));

        auto rects = rec.opsOfKind (Kind::fillRect);
        ASSERT_EQ (rects.size(), 1u);
        // Covers the lower end of the band: at scale 1 it spans y = 35 to 75, while the band ends
        // at 3 + 40 = 43. Its edges are not truncated, unlike the band's height.
        EXPECT_EQ (rects[0].bounds, juce::Rectangle<float> (3.5f, 2.0f + 33.0f * s, w - 6, 40.0f * s));

        auto lines = rec.opsOfKind (Kind::drawLine);
        const std::vector<juce::uint32> expectedColours = s == 1.0f
            ? std::vector<juce::uint32> { 0x99000000, 0x55000000, 0x22000000, 0x11000000, 0xFFFFFFFF }
            : std::vector<juce::uint32> { 0x99000000, 0x55000000, 0x22000000, 0x15000000, 0x10000000, 0xFFFFFFFF };
        ASSERT_EQ (lines.size(), expectedColours.size());
        const float lineY = 2.5f + 32.0f * s;

        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ (lines[i].colour().getARGB(), expectedColours[i]) << i;
            // The white line goes back to the y of the first shadow line and, being opaque and
            // last, covers it. At scale 1 the shadows lie at 34.5, 35.5, 36.5 and 37.5, the white
            // line at 34.5.
            const float expectedY = i + 1 == lines.size() ? lineY : lineY + (float) i;
            EXPECT_FLOAT_EQ (lines[i].line.getStartY(), expectedY) << i;
        }

        EXPECT_FLOAT_EQ (lines.back().line.getStartX(), 2.5f);
        EXPECT_FLOAT_EQ (lines.back().line.getEndX(), w - 2.5f);

        // The layout is drawn int (0.5 s) lower than the text area says.
        auto texts = rec.opsOfKind (Kind::text);
        ASSERT_EQ (texts.size(), 1u);
        // Drawing the same layout at the plain text area supplies the baseline to compare with, so
        // no font metrics are written into the test. The expected shift is 0 at the first three
        // scales and one pixel at 2.
        Rec reference;
        juce::Graphics rg (reference);
        layout.draw (rg, { 20, 10, 200, 40 });
        EXPECT_FLOAT_EQ (texts[0].start.y - reference.opsOfKind (Kind::text)[0].start.y, (float) trunc (0.5f, s));
    }
}

TEST (LookAndFeelOverlayAlert, SizesAndFlags)
{
    LookAndFeelOverlay lf;
    const std::pair<float, int> buttonHeights[] = { { 1.0f, 22 }, { 1.25f, 28 }, { 1.5f, 33 }, { 2.0f, 45 } };

    for (auto [s, height] : buttonHeights)
    {
        lf.scale = s;
        EXPECT_EQ (lf.getAlertWindowButtonHeight(), height);
    }

    EXPECT_EQ (lf.getAlertBoxWindowFlags(), 0);
}

TEST (LookAndFeelOverlayAlert, RenderedSeparatorRowsAtScaleOne)
{
    LookAndFeelOverlay lf;
    juce::AlertWindow alert ("Title", "Message", juce::MessageBoxIconType::NoIcon);
    alert.setSize (200, 120);
    juce::TextLayout empty;

    juce::Image image (juce::Image::ARGB, 200, 120, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    lf.drawAlertBox (g, alert, { 0, 0, 0, 0 }, empty);

    // Separator on row 34 (white over dark), shadow below, body further down.
    const int x = 100;
    // A one-pixel line centred on y = 34.5 fills exactly row 34. The fainter shadow lines fall on
    // the rows below, so the brightness must rise from row 35 to row 37.
    EXPECT_EQ (image.getPixelAt (x, 34).getARGB(), 0xFFFFFFFFu);
    EXPECT_LT (image.getPixelAt (x, 35).getBrightness(), image.getPixelAt (x, 36).getBrightness());
    EXPECT_LT (image.getPixelAt (x, 36).getBrightness(), image.getPixelAt (x, 37).getBrightness());
    EXPECT_EQ (image.getPixelAt (x, 80).getARGB(), 0xFFEEEEEEu);
    // The band darkens toward the separator.
    EXPECT_GT (image.getPixelAt (x, 10).getBrightness(), image.getPixelAt (x, 30).getBrightness());
}


//==============================================================================
namespace
{
/** Opens an alert through the default look-and-feel, sends it one key and
    returns the result its callback receives (-1 if it never closes). */
int resultOfKey (const juce::MessageBoxOptions& options, const juce::KeyPress& key, juce::Image* snapshot = nullptr)
{
    int result = -1;
    bool done = false;
    juce::AlertWindow::showAsync (options, [&] (int r) { result = r; done = true; });

    // The alert is already modal when showAsync returns, which is how it is found without a
    // handle. The -2 below tells "no alert opened" from "opened but never closed".
    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

    if (alert == nullptr)
        return -2;

    // Has to come before the key, which closes the window.
    if (snapshot != nullptr)
        *snapshot = alert->createComponentSnapshot (alert->getLocalBounds());

    static_cast<juce::Component*> (alert)->keyPressed (key);

    // The callback arrives through the message loop, so the loop must run before the result can be
    // read.
    MessagePump::pumpUntil ([&] { return done; });

    return result;
}
} // namespace

TEST (LookAndFeelOverlayAlert, ShownAlertsCloseWithTheirShortcutResults)
{
    LookAndFeelOverlay lf;
    LookAndFeelOverlay::installAsDefault (&lf);

    const auto info = juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::InfoIcon)
                          .withTitle ("Export").withMessage ("The local data was exported.");
    const auto question = juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::QuestionIcon)
                              .withTitle ("Delete local data").withMessage ("Delete every preset and setting?");

    juce::Image snapshot;
    EXPECT_EQ (resultOfKey (info.withButton ("OK"), juce::KeyPress (juce::KeyPress::escapeKey), &snapshot), 0);
    EXPECT_EQ (resultOfKey (info.withButton ("OK"), juce::KeyPress (juce::KeyPress::returnKey)), 0);
    EXPECT_EQ (resultOfKey (question.withButton ("Delete").withButton ("Cancel"), juce::KeyPress ('d')), 1);
    EXPECT_EQ (resultOfKey (question.withButton ("Delete").withButton ("Cancel"), juce::KeyPress ('c')), 0);
    EXPECT_EQ (resultOfKey (question.withButton ("Delete").withButton ("Cancel"), juce::KeyPress (juce::KeyPress::returnKey)), 1);

    // The box is painted by our look-and-feel: transparent corners, white rim, light body, no icon.
    ASSERT_TRUE (snapshot.isValid());
    EXPECT_EQ (snapshot.getPixelAt (0, 0).getAlpha(), 0);
    // The white shape ends two pixels above the bottom of the window and the body three, so this
    // row shows the rim alone.
    EXPECT_EQ (snapshot.getPixelAt (snapshot.getWidth() / 2, snapshot.getHeight() - 3).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (snapshot.getPixelAt (6, 60).getARGB(), 0xFFEEEEEEu);

    // The look-and-feel is a local, so the default must stop pointing at it before it goes out of
    // scope.
    LookAndFeelOverlay::installAsDefault (nullptr);
}
