/*
 * Checks a level meter in two parts: how its bar, peak and input levels move with pushed values
 * and timer ticks, and which pixels it fills. Pushing a value updates the bar and the peak at
 * once, while ticks without a push let the input level decay. Tests of the levels read the
 * getters, and tests of the drawing paint into a transparent image and count or probe pixels.
 */
#include "BD_BarMeter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::Image paintMeter (BD_BarMeter& meter)
{
    // A meter that was never sized is 0 by 0, so the image is kept at least one pixel wide and
    // high to have something to inspect.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, meter.getWidth()), juce::jmax (1, meter.getHeight()), true);
    juce::Graphics g (image);
    meter.paint (g);
    return image;
}

int countPixels (const juce::Image& image, juce::Colour colour)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y) == colour ? 1 : 0;
    return n;
}
} // namespace

TEST (BD_BarMeter, BarFallsAtATenthPerUpdateAndThePeakHoldsTenUpdates)
{
    BD_BarMeter meter;
    meter.setValue (0.8f);

    for (int update = 1; update <= 16; ++update)
    {
        meter.setValue (0.2f);
        // The bar drops by at most 0.1 per update and stops at the pushed value: from 0.8 it
        // reaches 0.2 at update 6.
        const float bar = juce::jmax (0.2f, 0.8f - 0.1f * (float) update);
        // The peak stays at 0.8 for ten updates and then loses 0.01 per update, ending at 0.74
        // after the sixteenth.
        const float peak = update <= 10 ? 0.8f : 0.8f - 0.01f * (float) (update - 10);
        EXPECT_NEAR (meter.getBarLevel(), bar, 1.0e-5f) << "update " << update;
        EXPECT_NEAR (meter.getPeakLevel(), peak, 1.0e-5f) << "update " << update;
    }

    // A push above the peak moves both at once and restarts the hold.
    meter.setValue (0.9f);
    EXPECT_EQ (meter.getBarLevel(), 0.9f);
    EXPECT_EQ (meter.getPeakLevel(), 0.9f);
    EXPECT_EQ (meter.getHoldCount(), 0);
}

TEST (BD_BarMeter, DecaysOnlyFromTheThirdIdleTick)
{
    BD_BarMeter meter;
    meter.stopTimer(); // ticks are stepped by hand
    meter.setValue (0.5f);

    // The first two ticks after a push change nothing; each one from the third on multiplies the
    // input by 0.85.
    meter.timerCallback();
    meter.timerCallback();
    EXPECT_EQ (meter.getInputLevel(), 0.5f);
    EXPECT_EQ (meter.getBarLevel(), 0.5f);

    float input = 0.5f;
    for (int tick = 3; tick <= 6; ++tick)
    {
        meter.timerCallback();
        input *= 0.85f;
        EXPECT_FLOAT_EQ (meter.getInputLevel(), input);
        // The largest drop is the first, from 0.5 to 0.425. That is 0.075 and within the bar's
        // limit of 0.1, so bar and input stay equal.
        EXPECT_FLOAT_EQ (meter.getBarLevel(), input); // less than 0.1 per tick: follows at once
        EXPECT_EQ (meter.getPeakLevel(), 0.5f);       // still held
    }

    // Had the idle count carried on, the next tick would already have lowered the input to 0.085.
    meter.setValue (0.1f); // a push restarts the idle count
    meter.timerCallback();
    meter.timerCallback();
    EXPECT_EQ (meter.getInputLevel(), 0.1f);
}

TEST (BD_BarMeter, LevelsAreClampedAndNaNReadsAsSilence)
{
    struct Case
    {
        float pushed, level;
    };
    for (auto c : {Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{std::nanf (""), 0.0f},
                   Case{std::numeric_limits<float>::infinity(), 1.0f}})
    {
        // A new meter for each case, since a bar left high by an earlier push would fall only
        // gradually.
        BD_BarMeter meter;
        meter.setValue (c.pushed);
        EXPECT_EQ (meter.getInputLevel(), c.level) << c.pushed;
        EXPECT_EQ (meter.getBarLevel(), c.level) << c.pushed;
        EXPECT_EQ (meter.getPeakLevel(), c.level) << c.pushed;
    }

    BD_BarMeter meter;
    meter.setSize (10, 10);
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    // Calls the drawing directly, past the clamping in setValue, so NaN must be handled here too:
    // all 100 pixels stay untouched.
    meter.drawBar (g, std::nanf (""));
    meter.drawMark (g, std::nanf (""));
    EXPECT_EQ (countPixels (image, juce::Colours::transparentBlack), 100);
}

TEST (BD_BarMeter, BarAndMarkFillTheirRectangleInEachOrientation)
{
    const auto red = juce::Colour (0xFFFF0000);
    const auto mark = red.darker (0.3f);
    struct Case
    {
        int orientation, w, h;
        juce::Rectangle<int> bar;  // the filled rectangle for level 0.25
        juce::Rectangle<int> line; // the mark's pixels for level 0.5 (0.3 x the cross size thick)
    };
    // The bar grows from the bottom, left, top and right in turn. For orientation 0, level 0.25 of
    // 100 pixels is 25, so it starts at y = 75. The mark is 0.3 * 20 = 6 pixels thick and centred
    // on 50, so it covers 47 to 52.
    const Case cases[] = {
        {0, 20, 100, {0, 75, 20, 25}, {0, 47, 20, 6}},
        {1, 100, 20, {0, 0, 25, 20}, {47, 0, 6, 20}},
        {2, 20, 100, {0, 0, 20, 25}, {0, 47, 20, 6}},
        {3, 100, 20, {75, 0, 25, 20}, {47, 0, 6, 20}},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ("orientation " + juce::String (c.orientation));
        BD_BarMeter meter;
        meter.setOrientation (c.orientation);
        meter.setBounds (3, 4, c.w, c.h); // the position in the parent plays no part

        juce::Image bar (juce::Image::ARGB, c.w, c.h, true);
        {
            juce::Graphics g (bar);
            meter.drawBar (g, 0.25f);
        }
        // The pixel count alone would accept a bar in the wrong place; the two opposite corners
        // below fix its position.
        EXPECT_EQ (countPixels (bar, red), c.bar.getWidth() * c.bar.getHeight());
        EXPECT_EQ (bar.getPixelAt (c.bar.getX(), c.bar.getY()), red);
        EXPECT_EQ (bar.getPixelAt (c.bar.getRight() - 1, c.bar.getBottom() - 1), red);

        juce::Image line (juce::Image::ARGB, c.w, c.h, true);
        {
            juce::Graphics g (line);
            meter.drawMark (g, 0.5f);
        }
        int outside = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (!c.line.contains (x, y) && !line.getPixelAt (x, y).isTransparent())
                    ++outside;
        EXPECT_EQ (outside, 0);
        EXPECT_EQ (line.getPixelAt (c.line.getCentreX(), c.line.getCentreY()), mark);
        // Probed one pixel inside the corners: the rim of the mark may be drawn in another shade,
        // but nothing may fall outside it.
        EXPECT_EQ (line.getPixelAt (c.line.getX() + 1, c.line.getY() + 1), mark);
        EXPECT_EQ (line.getPixelAt (c.line.getRight() - 2, c.line.getBottom() - 2), mark);
    }
}

TEST (BD_BarMeter, DrawsNothingWhenThereIsNothingToShow)
{
    BD_BarMeter unsized;
    unsized.setValue (1.0f);
    EXPECT_EQ (countPixels (paintMeter (unsized), juce::Colours::transparentBlack), 1); // zero size until resized

    BD_BarMeter meter;
    meter.setSize (20, 20);
    // Above zero yet too small to show: all 20 * 20 pixels stay transparent.
    meter.setValue (0.0000005f);
    EXPECT_EQ (countPixels (paintMeter (meter), juce::Colours::transparentBlack), 400);

    // An orientation outside 0 to 3 draws nothing, even at full level.
    meter.setOrientation (7);
    meter.setValue (1.0f);
    EXPECT_EQ (countPixels (paintMeter (meter), juce::Colours::transparentBlack), 400);
}
