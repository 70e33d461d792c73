/*
 * Drives the two rotary sliders with VU arcs through a probe that counts path rebuilds, records
 * repaint requests and counts painted pixels. Setting a range or resizing a slider may rebuild its
 * arc paths, and painting then draws them in either the normal or the overlay pass. The tests
 * check the stored ranges, the moment of each rebuild, the repainted areas and the resulting
 * pixels. Rebuild counts are compared with a baseline taken after the first setSize, since
 * resizing rebuilds too. A range value v sits at 264 * v - 132 degrees on the first slider, while
 * the second sweeps 280 degrees.
 */
#include "RotaryVUSlider.h"
#include "RotaryVUSlider2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** Records what a component asks to have repainted (areas, or "all"). */
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        // Returning true lets the repaint request carry on to the parent as usual; false would end
        // it here.
        ++fullRepaints;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}

    void clear()
    {
        areas.clear();
        fullRepaints = 0;
    }

    std::vector<juce::Rectangle<int>> areas;
    int fullRepaints = 0;
};

/** Draws no knob, so that only the arcs (and marker) reach the image. */
struct NoKnobLookAndFeel : juce::LookAndFeel_V4
{
    void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}
};

/** Counts rebuilds and records repaints. */
template <typename Base>
struct Probe : Base
{
    Probe()
    {
        // The base is a template parameter, so its members are only found through this->.
        this->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        this->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        this->setLookAndFeel (&lookAndFeel);
        // JUCE drops repaint requests of an invisible component before they reach the cached
        // image, so the recorder would stay empty without this.
        this->setVisible (true);
        // The recorder takes the place of the (switched off) image cache, which
        // is where a component's repaint requests pass first.
        this->setCachedComponentImage (recorder);
    }
    ~Probe() override
    {
        // Deletes the recorder, so its pointer must not be used afterwards. The look-and-feel is a
        // member and dies before the Component base does, so it has to be detached here as well.
        this->setCachedComponentImage (nullptr);
        this->setLookAndFeel (nullptr);
    }

    void preparePathsAndDraw() override
    {
        ++rebuilds;
        Base::preparePathsAndDraw();
    }

    /** Counts pixels of the full painting (paint and paintOverChildren) close to `c`. */
    int pixelsOf (juce::Colour c)
    {
        juce::Image image (juce::Image::ARGB, this->getWidth(), this->getHeight(), true);
        {
            // The inner scope destroys the Graphics before any pixel is read, so that all drawing
            // has reached the image.
            juce::Graphics g (image);
            this->paintEntireComponent (g, true);
        }
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // The alpha limit leaves out the faint antialiased edge, and the tolerance of 40
                // per channel absorbs blending, so counts are approximate and tests compare them
                // with loose limits.
                if (p.getAlpha() > 200 && std::abs (p.getRed() - c.getRed()) < 40
                    && std::abs (p.getGreen() - c.getGreen()) < 40 && std::abs (p.getBlue() - c.getBlue()) < 40)
                    ++n;
            }
        return n;
    }

    int anyPixels()
    {
        juce::Image image (juce::Image::ARGB, this->getWidth(), this->getHeight(), true);
        {
            juce::Graphics g (image);
            this->paintEntireComponent (g, true);
        }
        int n = 0;
        // Even the faintest pixel counts here, so a result of 0 means that nothing at all was
        // drawn.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    }

    NoKnobLookAndFeel lookAndFeel;
    RepaintRecorder* recorder = new RepaintRecorder(); // owned by the component
    int rebuilds = 0;
};

using VU = Probe<RotaryVUSlider>;
using VU2 = Probe<RotaryVUSlider2>;

/** The point on the middle of the ring of a w-wide square at `degrees` clockwise from 12 o'clock. */
juce::Point<int> ringPoint (float w, float degrees)
{
    // The radius 0.47 * w lies just inside the outer edge at 0.5 * w. The cosine is subtracted
    // because y grows downwards. With w = 60 and 0 degrees, r is 28.2 and the point is (30, 1.8),
    // which floors to pixel (30, 1).
    const float r = 0.47f * w;
    const float a = degrees * juce::MathConstants<float>::pi / 180.0f;
    return {(int) std::floor (0.5f * w + r * std::sin (a)), (int) std::floor (0.5f * w - r * std::cos (a))};
}

bool anyContains (const std::vector<juce::Rectangle<int>>& areas, juce::Point<int> p)
{
    for (auto& a : areas)
        if (a.contains (p))
            return true;
    return false;
}
} // namespace

TEST (RotaryVUSlider, RangesAreClampedAndOrderedInBothSetters)
{
    struct Case
    {
        float a, b, start, end;
    };
    // Clamping and swapping do no arithmetic on the values, so exact float comparison holds: (1.5,
    // 0.25) becomes 0.25 to 1, and (-3, -2) collapses to 0 to 0.
    const Case cases[] = {{0.8f, 0.2f, 0.2f, 0.8f}, {-1.0f, 2.0f, 0.0f, 1.0f}, {0.3f, 0.6f, 0.3f, 0.6f},
                          {1.5f, 0.25f, 0.25f, 1.0f}, {-3.0f, -2.0f, 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        VU vu;
        vu.setSize (60, 60);
        // The last argument differs between the setters: here true means store without redrawing,
        // while in setVUValue2 it makes the second arc visible.
        vu.setVUValue (c.a, c.b, false);
        EXPECT_EQ (vu.vuStart, c.start) << c.a << ", " << c.b;
        EXPECT_EQ (vu.vuEnd, c.end) << c.a << ", " << c.b;
        vu.setVUValue2 (c.a, c.b, true);
        EXPECT_EQ (vu.vu2Start, c.start) << c.a << ", " << c.b;
        EXPECT_EQ (vu.vu2End, c.end) << c.a << ", " << c.b;
    }
}

TEST (RotaryVUSlider, AnUnchangedRangeRebuildsAndRepaintsNothing)
{
    VU vu;
    vu.setSize (60, 60);
    const int afterResize = vu.rebuilds;
    vu.setVUValue (0.2f, 0.8f, false);
    ASSERT_EQ (vu.rebuilds, afterResize + 1);
    vu.recorder->clear();

    vu.setVUValue (0.8f, 0.2f, false); // the same range, the other way round
    vu.setVUValue (0.2f, 0.8f, true);
    EXPECT_EQ (vu.rebuilds, afterResize + 1);
    EXPECT_TRUE (vu.recorder->areas.empty());
    EXPECT_EQ (vu.recorder->fullRepaints, 0);
}

TEST (RotaryVUSlider, NoRedrawStoresTheRangeAndKeepsTheArcUntilTheNextRebuild)
{
    VU vu;
    vu.setSize (60, 60);
    vu.setVUValue (0.0f, 0.5f, false);
    const auto before = vu.vuPath.getBounds();

    vu.setVUValue (0.0f, 1.0f, true);
    EXPECT_EQ (vu.vuEnd, 1.0f);
    EXPECT_EQ (vu.vuPath.getBounds(), before);

    // One extra pixel of height forces a rebuild while the width stays 60, so the arc can only
    // reach further right because of the stored range. The old end 0.5 lies at 264 * 0.5 - 132 = 0
    // degrees, which kept the arc in the left half.
    vu.setSize (60, 61);
    EXPECT_GT (vu.vuPath.getBounds().getRight(), before.getRight());
}

TEST (RotaryVUSlider, AChangedVisibilityAloneWaitsForTheNextRebuild)
{
    VU vu;
    vu.setSize (60, 60);
    const int afterResize = vu.rebuilds;

    vu.setVUValue2 (0.1f, 0.4f, false);
    EXPECT_EQ (vu.rebuilds, afterResize + 1);
    EXPECT_TRUE (vu.vu2Path.isEmpty());

    // After ordering, this is the range already stored, so only the visibility differs, and that
    // alone triggers no rebuild.
    vu.setVUValue2 (0.4f, 0.1f, true);
    EXPECT_TRUE (vu.vu2Visible);
    EXPECT_EQ (vu.rebuilds, afterResize + 1);
    EXPECT_TRUE (vu.vu2Path.isEmpty());

    vu.setSize (70, 70);
    EXPECT_FALSE (vu.vu2Path.isEmpty());
}

TEST (RotaryVUSlider, TheSecondRangeStartsDefinedAndItsFirstSettingBuildsTheArc)
{
    VU vu;
    EXPECT_EQ (vu.vu2Start, 1.0f);
    EXPECT_EQ (vu.vu2End, 1.0f);
    vu.setSize (60, 60);
    const int afterResize = vu.rebuilds;

    // The range must differ from the initial 1 to 1 for this call to rebuild; visibility alone
    // would not do it.
    vu.setVUValue2 (0.3f, 0.6f, true);
    EXPECT_EQ (vu.rebuilds, afterResize + 1);
    EXPECT_FALSE (vu.vu2Path.isEmpty());
}

TEST (RotaryVUSlider, TheDefaultsAndEmptyRangesPaintNothing)
{
    for (bool overlay : {true, false})
    {
        VU vu;
        vu.vuInOverlay = overlay;
        vu.vu2Colour = juce::Colours::blue;
        vu.setSize (60, 60);
        EXPECT_EQ (vu.anyPixels(), 0);

        vu.setVUValue (0.4f, 0.4f, false);
        vu.setVUValue2 (0.7f, 0.7f, true);
        EXPECT_FALSE (vu.vuPath.isEmpty()); // built, though not painted
        EXPECT_EQ (vu.anyPixels(), 0);

        vu.setVUValue (0.0f, 0.5f, false);
        vu.setVUValue2 (0.6f, 1.0f, true);
        EXPECT_GT (vu.pixelsOf (juce::Colours::red), 50);
        EXPECT_GT (vu.pixelsOf (juce::Colours::blue), 50);
    }
}

TEST (RotaryVUSlider, TheArcsArePaintedInThePassThatVuInOverlayChooses)
{
    for (bool overlay : {true, false})
    {
        VU vu;
        vu.vuInOverlay = overlay;
        vu.setSize (60, 60);
        vu.setVUValue (0.0f, 1.0f, false);

        juce::Image inPaint (juce::Image::ARGB, 60, 60, true), inOverlay (juce::Image::ARGB, 60, 60, true);
        {
            juce::Graphics g (inPaint);
            vu.paint (g);
        }
        {
            juce::Graphics g (inOverlay);
            vu.paintOverChildren (g);
        }
        const auto ring = ringPoint (60.0f, 0.0f);
        EXPECT_EQ (inPaint.getPixelAt (ring.x, ring.y).getAlpha() > 0, !overlay);
        EXPECT_EQ (inOverlay.getPixelAt (ring.x, ring.y).getAlpha() > 0, overlay);
    }
}

TEST (RotaryVUSlider, MovingOneEndRepaintsOnlyThePartOfTheRingBetweenOldAndNew)
{
    VU vu;
    vu.setSize (100, 100);
    vu.setVUValue (0.2f, 0.8f, false);
    vu.recorder->clear();

    // The end moves from 79.2 to 105.6 degrees. The probe point at 0.85 lies between them at 92.4
    // degrees and must be covered, while 12 o'clock (value 0.5) and the unmoved start at 0.2 must
    // not be.
    vu.setVUValue (0.2f, 0.9f, false);
    ASSERT_EQ (vu.recorder->areas.size(), 1u);
    const auto area = vu.recorder->areas[0];
    EXPECT_TRUE (area.contains (ringPoint (100.0f, 264.0f * 0.85f - 132.0f)));
    EXPECT_FALSE (area.contains (ringPoint (100.0f, 0.0f)));
    EXPECT_FALSE (area.contains (ringPoint (100.0f, 264.0f * 0.2f - 132.0f)));
    EXPECT_LT (area.getWidth() * area.getHeight(), 100 * 100 / 4);

    // Both ends moved: one area for each, and the untouched middle stays out.
    vu.recorder->clear();
    vu.setVUValue (0.1f, 0.8f, false);
    EXPECT_EQ (vu.recorder->areas.size(), 2u);
    EXPECT_TRUE (anyContains (vu.recorder->areas, ringPoint (100.0f, 264.0f * 0.15f - 132.0f)));
    EXPECT_TRUE (anyContains (vu.recorder->areas, ringPoint (100.0f, 264.0f * 0.85f - 132.0f)));
    EXPECT_FALSE (anyContains (vu.recorder->areas, ringPoint (100.0f, 0.0f)));
    EXPECT_EQ (vu.recorder->fullRepaints, 0);
}

TEST (RotaryVUSlider2, TheSweepIs280DegreesOverTheWholeWidth)
{
    VU2 vu;
    vu.setSize (100, 140); // taller than wide: the ring sits at the top, full width
    EXPECT_EQ (vu.ruler.getBounds(), juce::Rectangle<int> (0, 0, 100, 140));
    vu.setVUValue (0.0f, 1.0f, false);
    const auto b = vu.vuPath.getBounds();
    EXPECT_NEAR (b.getX(), 0.0f, 0.05f);
    EXPECT_NEAR (b.getWidth(), 100.0f, 0.05f);

    // 0 lies at -140 degrees: the ring just past the first variant's -132 is covered.
    EXPECT_GT (vu.pixelsOf (juce::Colours::red), 0);
    VU first;
    first.setSize (100, 100);
    first.setVUValue (0.0f, 1.0f, false);
    // -137 degrees lies between the two start angles, -140 and -132, so only the second slider's
    // arc covers it. Both rings occupy the same 100-wide square at the top, so one point serves
    // both.
    const auto p = ringPoint (100.0f, -137.0f);
    EXPECT_TRUE (vu.vuPath.contains ((float) p.x + 0.5f, (float) p.y + 0.5f));
    EXPECT_FALSE (first.vuPath.contains ((float) p.x + 0.5f, (float) p.y + 0.5f));
}

TEST (RotaryVUSlider2, TooNarrowForItsInsetItBuildsNoSecondArcAndStillPaints)
{
    struct Case
    {
        int width;
        float scale;
        bool arc;
    };
    // The inset is 8 scaled pixels: at that width or below nothing is left.
    const Case cases[] = {{1, 1.0f, false}, {8, 1.0f, false}, {9, 1.0f, true}, {16, 2.0f, false}, {40, 2.0f, true}};
    for (const auto& c : cases)
    {
        VU2 vu;
        vu.scale = c.scale;
        vu.vu2Colour = juce::Colours::blue;
        vu.setSize (c.width, c.width);
        vu.setVUValue2 (0.1f, 0.9f, true);
        EXPECT_EQ (!vu.vu2Path.isEmpty(), c.arc) << c.width << " at " << c.scale;
        const auto b = vu.vu2Path.getBounds();
        EXPECT_TRUE (std::isfinite (b.getX()) && std::isfinite (b.getWidth())) << c.width;
        // The count is ignored; the call only makes sure that painting copes with an empty second
        // arc.
        vu.anyPixels();
    }
}
