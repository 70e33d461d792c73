/*
 * Paints three rotary knobs, each in the same order: knobFrame turns the slider's value and the
 * area into an angle and a square, drawQBRKnobBBase lays down the shaded body, the pointer or
 * marker goes on top, and drawNoiseFinish adds the texture last. Shapes that turn are built around
 * (0, 0) with the tip up and placed by one transform, while gradients and shadow offsets stay
 * fixed to the panel, so the light does not turn with the knob. An invalid frame ends a painter
 * before it draws anything.
 */
#include "LookAndFeelQBR.h"

#include "BinaryData.h"

#include <cmath>

namespace
{
/** What every complete knob needs before it paints: the pointer angle and the
    square it stands in. `valid` is false when the slider's range is empty (the
    angle would divide by zero), the value is not a number, the area has no
    width or height or the scale is not above 0 (the knurl divides by it). */
struct KnobFrame
{
    bool valid = false;
    float angle = 0.0f; // radians, clockwise from 12 o'clock
    int left = 0;       // x' of the square
    int size = 0;       // S, the square's side
};

KnobFrame knobFrame (int x, int width, int height, int sizeLimit, const juce::Slider& slider, float scale)
{
    KnobFrame f;
    const double lo = slider.getMinimum(), hi = slider.getMaximum(), v = slider.getValue();

    if (hi == lo)
        return f;

    const double pi = (double) 3.1415927f;
    const double angle = ((v - lo) / (hi - lo) * 264.0 - 132.0) / 360.0 * 2.0 * pi;

    // Catches a value that is not a number, which passes the range test above. The frame returned
    // here still has valid = false.
    if (! std::isfinite (angle))
        return f;

    f.valid = width > 0 && height > 0 && scale > 0.0f;
    f.angle = (float) angle;
    f.size = juce::jmin (width, height);
    // The division rounds down, so an odd spare pixel ends up on the right: an area 100 by 60 puts
    // the square at 20, and 101 by 60 does as well.
    f.left = width > height ? (int) (((float) (width - height) + 0.5f) / 2.0f) : x;

    if (sizeLimit > 0 && sizeLimit < f.size)
    {
        // Continues the example: a limit of 45 in a square of 60 moves left by 8, from 20 to 28.
        // Only the horizontal position is adjusted, so a limited knob stays at the top of its
        // area.
        f.left += (int) ((float) (f.size - sizeLimit) / 2.0f + 0.5f);
        f.size = sizeLimit;
    }

    return f;
}

// Takes degrees and returns radians, so facet directions can be written in degrees where they are
// used.
float degrees (float d) noexcept
{
    return juce::degreesToRadians (d);
}

// Vertices are given as fractions of `unit`, with y pointing down, so a tip has a negative y. The
// outline is closed here; callers do not repeat the first point.
juce::Path polygon (std::initializer_list<juce::Point<float>> points, float unit)
{
    juce::Path p;
    bool first = true;

    for (auto pt : points)
    {
        if (first)
            p.startNewSubPath (pt * unit);
        else
            p.lineTo (pt * unit);

        first = false;
    }

    p.closeSubPath();
    return p;
}

/** The path mirrored about the y axis. */
juce::Path mirrored (const juce::Path& p)
{
    juce::Path m (p);
    m.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f));
    return m;
}

/** The polygon with each vertex moved `k` pixels towards the y axis (never
    across it). */
juce::Path insetTowardsAxis (std::initializer_list<juce::Point<float>> points, float unit, float k)
{
    juce::Path p;
    bool first = true;

    for (auto pt : points)
    {
        const float px = pt.x * unit;
        // Only x changes, so the shape gets narrower but keeps its length. With k = 1.6 a vertex
        // at 4 moves to 2.4, and one at 1 stops at 0 instead of crossing over and folding the
        // outline.
        const float moved = px > 0.0f ? juce::jmax (0.0f, px - k) : juce::jmin (0.0f, px + k);
        const juce::Point<float> q (moved, pt.y * unit);

        if (first)
            p.startNewSubPath (q);
        else
            p.lineTo (q);

        first = false;
    }

    p.closeSubPath();
    return p;
}

// innerProportion cuts away the middle of the wedge: 0.4 leaves the part from 40 % of the radius
// out to the edge.
juce::Path pieSegment (juce::Rectangle<float> box, float from, float to, float innerProportion)
{
    juce::Path p;
    p.addPieSegment (box, from, to, innerProportion);
    return p;
}

juce::Path ellipse (juce::Rectangle<float> box)
{
    juce::Path p;
    p.addEllipse (box);
    return p;
}

// A point on the box's diagonal: 0 is the top left, 0.5 the centre and 1 the bottom right. Radial
// gradients use one such point as their centre and a second to set their radius.
juce::Point<float> at (juce::Rectangle<float> r, float proportion)
{
    return { r.getX() + proportion * r.getWidth(), r.getY() + proportion * r.getHeight() };
}

/** The last step of every knob: the noise texture, faint, turned with the
    value about the knob's centre and clipped to the knob's outline. */
void drawNoiseFinish (juce::Graphics& g, const juce::Path& outline, juce::Point<float> centre, float angle, int side)
{
    // Asked for at each paint, but the image cache makes repeats cheap. When decoding has failed
    // the knob is left as painted so far.
    const auto noise = LookAndFeelQBR::getKnobNoise();

    if (! noise.isValid() || side <= 0)
        return;

    // Keeps the clip and the low opacity from reaching whatever the caller paints next.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (outline);
    g.setOpacity (0.08f);
    // getClippedImage refers to the cached pixels without copying them, and stops at the image's
    // own bounds when `side` is larger.
    g.drawImageTransformed (noise.getClippedImage ({ 0, 0, side, side }),
                            juce::AffineTransform::rotation (angle, centre.x, centre.y));
}
} // namespace

//==============================================================================
void LookAndFeelQBR::drawQBRKnob (juce::Graphics&, int, int, int, int, juce::Slider&, float) {}

void LookAndFeelQBR::drawQBRKnob (juce::Graphics&, int, int, int, int, int, juce::Slider&, float) {}

int LookAndFeelQBR::knobSizeClass (int width, float scale) noexcept
{
    // Dividing by the scale makes the class independent of zoom: 105 pixels at scale 1.5 count as
    // 70 and give class 1, as 70 pixels at scale 1 do. The fallback serves direct callers, since
    // the painter has already refused such scales.
    const float r = scale > 0.0f ? (float) width / scale : (float) width;

    if (r < 70.0f)
        return 0;
    if (r < 77.0f)
        return 1;
    if (r < 88.0f)
        return 2;
    return 3;
}

juce::Image LookAndFeelQBR::getKnobNoise()
{
    // The cache identifies the image by the address of its data, so all knobs share one decoded
    // copy.
    return juce::ImageCache::getFromMemory (BinaryData::Knob_Noise_png, BinaryData::Knob_Noise_pngSize);
}

//==============================================================================
void LookAndFeelQBR::drawQBRKnobBBase (juce::Graphics& g, const juce::Rectangle<float>& box, float u)
{
    const float x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    // The shadows shrink by 2 x u, which on a tiny knob can exceed its size; the clamp gives an
    // empty ellipse then.
    const auto sized = [] (float rx, float ry, float rw, float rh)
    { return juce::Rectangle<float> (rx, ry, juce::jmax (0.0f, rw), juce::jmax (0.0f, rh)); };

    // Shadows: a wide faint one all round, then three offset down-right.
    g.setColour (juce::Colour (0x18000000));
    g.fillEllipse (sized (x - u, y - u, w + 2 * u, h + 2 * u));
    g.setColour (juce::Colour (0x25000000));
    g.fillEllipse (sized (x + 3 * u, y + 3 * u, w - 2 * u, h - 2 * u));
    // This shadow reaches furthest, 3 x u past the box at the right and bottom, so callers need to
    // leave a margin around the box they pass.
    g.fillEllipse (sized (x + u, y + u, w + 2 * u, h + 2 * u));
    g.fillEllipse (sized (x + u, y + u, w, h));

    // Rims, lit from the top left.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffa0a0a0), x, y, juce::Colour (0xff080808),
                                             x + 0.6f * w, y + 0.6f * h, false));
    // The next two ellipses are inset by 0.5 x u and 1.2 x u, so what stays visible is an outer
    // rim 0.5 x u wide and a second one 0.7 x u wide. Changing the order would bury the rims.
    g.fillEllipse (box);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffa0a0a0).darker (0.8f), x, y,
                                             juce::Colour (0xff080808).darker (0.3f), x + 0.8f * w, y + 0.8f * h,
                                             false));
    g.fillEllipse (box.reduced (0.5f * u));

    // The face's gradient starts at the context's origin on purpose: knobs further
    // right and down come out darker, as if lit by one lamp at the panel's corner.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff535353), 0.0f, 0.0f, juce::Colour (0xff060606),
                                             x + 0.9f * w, y + 0.9f * h, false));
    g.fillEllipse (box.reduced (1.2f * u));

    // The sheen is radial, centred up and left of the middle, and fades to transparent white so
    // that it lightens the face without leaving an edge.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x20ffffff), x + 0.18f * w, y + 0.18f * h,
                                             juce::Colour (0x00ffffff), x + 0.45f * w, y + 0.45f * h, true));
    g.fillEllipse (box);
}

//==============================================================================
void LookAndFeelQBR::drawQBRKnobB (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider,
                                   float scale)
{
    // A limit of 0 means none, as knobFrame ignores limits that are not positive.
    drawQBRKnobB (g, x, y, width, height, 0, slider, scale);
}

void LookAndFeelQBR::drawQBRKnobB (juce::Graphics& g, int x, int y, int width, int height, int sizeLimit,
                                   juce::Slider& slider, float u)
{
    const auto frame = knobFrame (x, width, height, sizeLimit, slider, u);

    if (! frame.valid)
        return;

    const float theta = frame.angle;
    const float S = (float) frame.size;

    // Indexed by size class. The smallest knobs get a marker half as wide again, and larger cap
    // insets, which make the cap smaller: 0.266 leaves a rim about 0.47 x D across, 0.238 one
    // about 0.52 x D.
    static constexpr float halfWidths[] = { 0.0585f, 0.039f, 0.039f, 0.039f };
    static constexpr float capRims[] = { 0.26595744f, 0.25f, 0.23809525f, 0.23809525f };
    static constexpr float capTops[] = { 0.28723407f, 0.27f, 0.25714287f, 0.25714287f };
    // The class comes from the width of the area, not from the square: an area 100 by 60 at scale
    // 1 has a side of 60 but still uses class 3.
    const int sizeClass = knobSizeClass (width, u);
    const float w = halfWidths[sizeClass], a = capRims[sizeClass], b = capTops[sizeClass];

    // With S = 110 and u = 1, D is 108 - 20 = 88. K then starts 11 pixels in from the left and 12
    // down, so the body sits u lower than the centre of its square.
    const float D = juce::jmax (0.0f, juce::jmax (0.0f, S - 2 * u) - 2 * S / 11.0f);
    const juce::Rectangle<float> K ((float) frame.left + u + S / 11.0f, (float) y + 2 * u + S / 11.0f, D, D);
    const auto C = K.getCentre();
    // Turns about K's own centre, not the square's, which lies u higher; otherwise the marker line
    // would wobble against the body as the value changes.
    const auto T = juce::AffineTransform::rotation (theta).translated (C);

    drawQBRKnobBBase (g, K, u);

    const auto H = K.reduced (0.098f * S);
    // Two white glows share one ellipse: a wide faint one centred up and left, then a tighter,
    // stronger one nearer the middle. Both are radial and fade to nothing.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x3bffffff), at (H, 0.32f), juce::Colour (0x00ffffff),
                                             at (H, 0.75f), true));
    g.fillEllipse (H);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xb5ffffff), at (H, 0.43f), juce::Colour (0x00ffffff),
                                             at (H, 0.69f), true));
    g.fillEllipse (H);

    const auto E = K.reduced (0.18f * S);
    // The gradient's centre is the top-left corner and its radius ends at the middle of E, so
    // everything further down and right has the dark end colour.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff707070), E.getTopLeft(), juce::Colour (0xff202020),
                                             E.getCentre(), true));
    g.fillEllipse (E);

    {
        juce::Graphics::ScopedSaveState save (g);

        // The knurl turns with the value; its count follows the scale so the
        // grooves keep their width in pixels.
        const auto R = K.reduced (5.3f * u);
        // At u = 1 there are 35 grooves about 10.3 degrees apart, each filling 36 % of its step;
        // at u = 2 there are 70. A fractional count is rounded up, so u = 1.25 draws 44.
        const float step = juce::MathConstants<float>::twoPi / (35.0f * u);
        juce::Path knurl;

        for (int k = 0; (float) k < 35.0f * u; ++k)
            knurl.addPieSegment (R, theta + ((float) k + 0.24f) * step, theta + ((float) k + 0.6f) * step, 0.4f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0x84101010), R.getCentre(), juce::Colour (0x84000000),
                                                 R.getBottomRight(), true));
        g.fillPath (knurl);

        g.setColour (juce::Colour (0xf2ffffff));
        // The marker is a wedge starting at 40 % of the radius. Its inner end lies under the cap,
        // which is why the cap has to be painted afterwards.
        g.fillPath (pieSegment (K.reduced (5.0f * u), theta - w, theta + w, 0.4f));

        juce::Path line;
        // A straight bar over the outer eighth of the diameter, on top of the wedge: with D = 88
        // it is 2.6 pixels wide and 11 long.
        line.addRectangle (-0.015f * D, -0.5f * D, 0.03f * D, 0.125f * D);
        g.fillPath (line, T);

        const auto rim = K.reduced (0.18375f * D);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x66b3b3b3), rim.getTopLeft(), juce::Colour (0xff000000),
                                                 rim.getBottomRight(), false));
        g.fillEllipse (K.reduced (a * D));
        g.setColour (juce::Colour (0xff242424));
        // The inset b is larger than a, so a ring of the shaded rim stays visible around the flat
        // top: about 1.7 pixels for class 3 with D = 88.
        g.fillEllipse (K.reduced (b * D));

        g.setColour (juce::Colour (0xf2ffffff));
        // A short stub three times as wide as the marker. With D = 88 and u = 1 it runs from about
        // 26 to 34 pixels from the centre, just outside the class 3 cap, whose radius is 23.
        g.fillPath (pieSegment (K.reduced (9.6f * u), theta - 3 * w, theta + 3 * w, 0.76f));
    }

    drawNoiseFinish (g, ellipse (K.expanded (0.5f)), C, theta, (int) (D + 20 * u));
}

//==============================================================================
void LookAndFeelQBR::drawQBRChickenKnob (juce::Graphics& g, int x, int y, int width, int height,
                                         juce::Slider& slider, float scale)
{
    drawQBRChickenKnob (g, x, y, width, height, 0, slider, scale);
}

void LookAndFeelQBR::drawQBRChickenKnob (juce::Graphics& g, int x, int y, int width, int height, int sizeLimit,
                                         juce::Slider& slider, float u)
{
    const auto frame = knobFrame (x, width, height, sizeLimit, slider, u);

    if (! frame.valid)
        return;

    // Gives the caller its own fill back, which the base and the facets below replace many times.
    juce::Graphics::ScopedSaveState save (g);

    const float theta = frame.angle;
    const float S = (float) frame.size;
    const float left = (float) frame.left, top = (float) y;

    // With S = 100 and u = 1 the body is 58 across and starts 21 pixels in, so its centre falls on
    // the square's centre, the point the pointer turns about. Changing the size without the offset
    // would part the two.
    const float D = juce::jmax (0.0f, juce::jmax (0.0f, S - 2 * u) - 0.4f * S);
    const juce::Rectangle<float> K (left + u + 0.2f * S, top + u + 0.2f * S, D, D);
    drawQBRKnobBBase (g, K, u);

    const auto G = K.reduced (5.0f * u);
    {
        // The stop at 0.95 has the same colour as the centre, so the tint is even over most of the
        // disc and fades out in the last 5 % of the radius.
        juce::ColourGradient shade (juce::Colour (0x50202020), G.getCentre(), juce::Colour (0x00202020),
                                    { G.getCentreX(), G.getBottom() }, true);
        shade.addColour (0.95, juce::Colour (0x50202020));
        g.setGradientFill (shade);
        g.fillEllipse (G);
    }

    const auto H = K.reduced (0.05f * S);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x34ffffff), at (H, 0.45f), juce::Colour (0x00ffffff),
                                             at (H, 0.65f), true));
    g.fillEllipse (H);

    // The pointer, in a frame turned with the value about the square's centre.
    const float F = juce::jmax (0.0f, S - 2 * S / 50.0f);
    const juce::Point<float> P (left + S / 50.0f, top + S / 50.0f);
    const juce::Point<float> C (left + S / 2.0f, top + S / 2.0f);
    const auto T = juce::AffineTransform::rotation (theta).translated (C);

    // The points run clockwise on screen, as JUCE's ellipse does. The noise clip below joins the
    // two outlines, and opposite directions would cancel where they overlap.
    const std::initializer_list<juce::Point<float>> barPoints {
        { -0.04f, -0.49f }, { 0.04f, -0.49f }, { 0.14f, 0.41f }, { 0.12f, 0.45f }, { -0.12f, 0.45f }, { -0.14f, 0.41f }
    };
    const auto bar = polygon (barPoints, F);
    const auto tipCap = polygon ({ { -0.04f, -0.49f }, { 0.04f, -0.49f }, { 0.04f, -0.474f }, { -0.04f, -0.474f } }, F);
    // The left half only, up to the centre line. The right half is this path mirrored, so both
    // stay symmetrical when a point is edited.
    const auto leftSide = polygon (
        { { -0.04f, -0.49f }, { 0.0f, -0.49f }, { 0.0f, 0.45f }, { -0.091f, 0.436f }, { -0.128f, 0.436f },
          { -0.14f, 0.41f } },
        F);
    const auto leftTail = polygon ({ { -0.14f, 0.41f }, { -0.128f, 0.41f }, { -0.1f, 0.436f }, { -0.12f, 0.45f } }, F);
    const auto tailFace = polygon ({ { 0.12f, 0.45f }, { -0.12f, 0.45f }, { -0.1f, 0.436f }, { 0.1f, 0.436f } }, F);
    const juce::Path insets[] = { insetTowardsAxis (barPoints, F, 0.8f), insetTowardsAxis (barPoints, F, 1.6f),
                                  insetTowardsAxis (barPoints, F, 2.4f) };

    // Shadows fall down-right, the last ones spreading out in steps that follow the scale.
    g.setColour (juce::Colour (0x18000000));
    // The offset is applied after the rotation, so the shadow falls to the lower right at every
    // pointer angle instead of turning with it.
    g.fillPath (bar, T.translated (0.008f * F, 0.008f * F));
    g.fillPath (bar, T.scaled (0.98f, 0.98f, C.x, C.y).translated (0.03f * F, 0.03f * F));
    g.fillPath (bar, T.scaled (0.95f, 0.95f, C.x, C.y).translated (0.05f * F, 0.05f * F));

    // The number of steps is cut to a whole number: 4 at u = 1, and 0 below u = 0.25, where the
    // loop is skipped and the division by m never happens. The last step is 2 % larger and 0.09 x
    // F away.
    const int m = (int) (4 * u);

    for (int j = 1; j <= m; ++j)
    {
        const float t = (float) j / (float) m;
        const float grow = 1.0f + 0.01999998f * t;
        g.fillPath (insets[0], T.scaled (grow, grow, C.x, C.y).translated (0.09f * F * t, 0.09f * F * t));
    }

    // Facets catch the light by the direction they face.
    const auto facet = [&] (const juce::Path& p, float facingDegrees)
    {
        // facingDegrees is the pointer angle at which the facet is brightest. Pointing straight
        // up, the left side at 35 gives l = 0.91 and a brightness of 0.45, while the right side at
        // -125 gives l = 0.21 and 0.02. Squaring l deepens that contrast.
        const float l = LookAndFeelQBR::getBrightness (theta, degrees (facingDegrees), false);
        g.setColour (juce::Colours::white.withMultipliedBrightness (0.55f * l * l));
        g.fillPath (p, T);
    };

    facet (leftSide, 35.0f);
    facet (mirrored (leftSide), -125.0f);

    const float topLight = LookAndFeelQBR::getBrightness (theta, degrees (-45.0f), false);
    // Keeps the pointer's top between 0.75 and 0.97 of its colour, brightest when it points to -45
    // degrees, towards the light.
    const float B = 0.75f + 0.22f * topLight * topLight;
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff606060).darker (0.1f).withMultipliedBrightness (B).withAlpha (0.55f), P,
                              juce::Colour (0xff060606).darker (0.2f).withMultipliedBrightness (B).withAlpha (0.55f),
                              P + juce::Point<float> (0.9f * F, 0.9f * F), false));

    // Each fill is 55 % opaque, so the three overlap to about 55, 80 and 91 % cover from the edge
    // inwards. The facets show through most along the sides, which gives the bar a rounded look.
    for (auto& inset : insets)
        g.fillPath (inset, T);

    // The insets keep the full length of the bar and would cover its ends, so the tail and tip
    // facets follow them.
    facet (leftTail, 85.0f);
    facet (mirrored (leftTail), 185.0f);
    g.setColour (juce::Colours::white.withMultipliedBrightness (0.55f * topLight));
    g.fillPath (tipCap, T);
    facet (tailFace, 135.0f);

    // The white line joins two pieces. With S = 100 and u = 1 the bar runs from 47 to 28.7 pixels
    // from the centre, and the wedge takes over at the body's edge, 29, and goes in to 12.8.
    const float A = juce::jmax (0.0f, F - 2 * u);
    juce::Path line;
    line.addRectangle (-0.0085f * A, -0.5f * A, 0.017f * A, 0.195f * A);
    g.setColour (juce::Colour (0xe9ffffff));
    g.fillPath (line, T);
    g.fillPath (pieSegment (K, theta - 0.025f, theta + 0.025f, 0.44f));

    // Body and pointer form one clip, so the texture runs across both without a seam.
    auto outline = ellipse (K.expanded (0.5f));
    outline.addPath (bar, T);
    drawNoiseFinish (g, outline, C, theta, (int) (F + 10 * u));
}

//==============================================================================
void LookAndFeelQBR::drawQBRChickenKnobB (juce::Graphics& g, int x, int y, int width, int height,
                                          juce::Slider& slider, float scale)
{
    drawQBRChickenKnobB (g, x, y, width, height, 0, slider, scale);
}

void LookAndFeelQBR::drawQBRChickenKnobB (juce::Graphics& g, int x, int y, int width, int height, int sizeLimit,
                                          juce::Slider& slider, float u)
{
    const auto frame = knobFrame (x, width, height, sizeLimit, slider, u);

    if (! frame.valid)
        return;

    juce::Graphics::ScopedSaveState save (g);

    const float theta = frame.angle;
    const float S = (float) frame.size;
    const float left = (float) frame.left, top = (float) y;

    // The body is smaller than in drawQBRChickenKnob: S = 100 and u = 1 give 48 pixels starting 26
    // in, again centred on the square.
    const float D = juce::jmax (0.0f, juce::jmax (0.0f, S - 2 * u) - 0.5f * S);
    const juce::Rectangle<float> K (left + u + 0.25f * S, top + u + 0.25f * S, D, D);
    const juce::Point<float> C (left + S / 2.0f, top + S / 2.0f);
    const auto T = juce::AffineTransform::rotation (theta).translated (C);
    drawQBRKnobBBase (g, K, u);

    // Shapes in units of S, in the pointer's frame (tip up).
    const auto pt = [S] (float px, float py) { return juce::Point<float> (px * S, py * S); };

    juce::Path head;
    head.addEllipse (-0.1f * S, -0.24f * S, 0.2f * S, 0.49f * S);

    juce::Path outline;
    // Clockwise like the ellipse of the body, because a scaled copy of this path is joined to it
    // in the noise clip at the end.
    outline.startNewSubPath (pt (-0.1f, -0.49f));
    outline.lineTo (pt (0.04f, -0.49f));
    outline.quadraticTo (pt (0.12f, -0.26f), pt (0.12f, -0.1f));
    outline.lineTo (pt (0.09f, 0.44f));
    outline.lineTo (pt (-0.09f, 0.44f));
    outline.lineTo (pt (-0.12f, -0.1f));
    outline.quadraticTo (pt (-0.12f, -0.26f), pt (-0.04f, -0.49f));
    outline.closeSubPath();

    const auto tipTriangle = polygon ({ { -0.04f, -0.49f }, { 0.04f, -0.49f }, { 0.0f, -0.3f } }, S);

    juce::Path leftHalf;
    leftHalf.startNewSubPath (pt (-0.1f, -0.49f));
    leftHalf.lineTo (pt (0.0f, -0.49f));
    leftHalf.lineTo (pt (0.0f, 0.44f));
    leftHalf.lineTo (pt (-0.09f, 0.44f));
    leftHalf.lineTo (pt (-0.12f, 0.0f));
    leftHalf.quadraticTo (pt (-0.12f, -0.26f), pt (-0.04f, -0.49f));
    leftHalf.closeSubPath();

    juce::Path leftInner;
    leftInner.startNewSubPath (pt (-0.08f, -0.3f));
    leftInner.lineTo (pt (0.0f, -0.3f));
    leftInner.lineTo (pt (0.0f, 0.0f));
    leftInner.lineTo (pt (-0.116f, 0.0f));
    leftInner.quadraticTo (pt (-0.12f, -0.3f), pt (-0.08f, -0.3f));
    leftInner.closeSubPath();

    juce::Path leftUpper;
    leftUpper.startNewSubPath (pt (-0.1f, -0.49f));
    leftUpper.lineTo (pt (0.0f, -0.49f));
    leftUpper.lineTo (pt (0.0f, 0.0f));
    leftUpper.lineTo (pt (-0.12f, 0.0f));
    leftUpper.quadraticTo (pt (-0.13f, -0.26f), pt (-0.04f, -0.49f));
    leftUpper.closeSubPath();

    const auto tailTriangle = polygon ({ { 0.09f, 0.44f }, { -0.09f, 0.44f }, { 0.0f, 0.2f } }, S);

    // Scales about (0, 0), which is the pivot, so a copy shrinks evenly from both sides and stays
    // centred when it turns.
    const auto copyOf = [&outline] (float sx, float sy)
    {
        juce::Path p (outline);
        p.applyTransform (juce::AffineTransform::scale (sx, sy));
        return p;
    };
    // From widest to narrowest. With S = 100 the outline is 12 pixels wide on each side at its
    // broadest and the copies are 10.9, 7.2 and 6.7, so the facets stay uncovered along the edges.
    const juce::Path copies[] = { copyOf (0.91f, 0.97f), copyOf (0.6f, 0.94f), copyOf (0.56f, 0.9f) };

    // The gradients start at the square's corner and are not turned, so the shading stays put
    // while the pointer moves through it.
    const juce::Point<float> topLeft (left, top);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff606060).brighter (0.3f), topLeft,
                                             juce::Colour (0xff060606).darker (0.9f),
                                             topLeft + juce::Point<float> (0.8f * S, 0.8f * S), false));
    g.fillPath (head, T);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff606060), topLeft, juce::Colour (0xff060606),
                                             topLeft + juce::Point<float> (0.8f * S, 0.8f * S), false));
    g.fillPath (head, T.scaled (0.95f, 0.95f, C.x, C.y));

    // Eight soft shadows whatever the scale: the pointer stands well off the panel.
    struct Shadow { float grow, move; };
    static constexpr Shadow shadows[] = { { 1.0f, 0.005f }, { 1.05f, 0.01f }, { 1.07f, 0.03f }, { 1.1f, 0.06f },
                                          { 1.0f, 0.1f },   { 1.0f, 0.05f },  { 0.98f, 0.03f }, { 0.95f, 0.05f } };
    g.setColour (juce::Colour (0x18000000));

    // Grows the outline about the pivot first, then shifts it on screen. The furthest shadow moves
    // 0.1 x S, 10 pixels for S = 100.
    for (auto& s : shadows)
        g.fillPath (outline, T.scaled (s.grow, s.grow, C.x, C.y).translated (s.move * S, s.move * S));

    const auto facet = [&] (const juce::Path& p, float facingDegrees)
    {
        // Here l is used as it is, and the peak is 0.33. Pointing straight up, the upper left at
        // 35 gets 0.30 and the upper right at -125 gets 0.07, a gentler contrast than squaring
        // would give.
        const float l = LookAndFeelQBR::getBrightness (theta, degrees (facingDegrees), false);
        g.setColour (juce::Colour (0xfffffff0).withMultipliedBrightness (0.33f * l));
        g.fillPath (p, T);
    };

    // The facets are opaque and overlap, so the order counts: the long halves first, then the
    // upper parts, the inner parts and the two end triangles over them.
    facet (leftHalf, 60.0f);
    facet (mirrored (leftHalf), -150.0f);
    facet (leftUpper, 35.0f);
    facet (mirrored (leftUpper), -125.0f);
    facet (leftInner, 50.0f);
    facet (mirrored (leftInner), -140.0f);
    facet (tipTriangle, -45.0f);
    facet (tailTriangle, 135.0f);

    // These two fills are 70 to 80 % opaque and let the facets show through; the third, narrowest
    // copy is solid and forms the ridge.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff606060).withAlpha (0.7f), topLeft,
                                             juce::Colour (0xff060606).withAlpha (0.8f),
                                             topLeft + juce::Point<float> (0.9f * S, 0.9f * S), false));
    g.fillPath (copies[0], T);
    g.fillPath (copies[1], T);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff606060).darker (0.3f), topLeft,
                                             juce::Colour (0xff060606).darker (0.3f),
                                             topLeft + juce::Point<float> (S, S), true));
    g.fillPath (copies[2], T);

    const float side = juce::jmax (0.0f, S - 4.0f);
    g.setColour (juce::Colour (0xbbffffff));
    // The inner proportion keeps the marker on the pointer alone: with S = 100 it runs from 33.6
    // to 48 pixels from the centre, outside the body's radius of 24. The 2-pixel border is fixed,
    // whatever the scale.
    g.fillPath (pieSegment ({ left + 2.0f, top + 2.0f, side, side }, theta - 0.024f, theta + 0.024f, 0.7f));

    // Uses the first copy instead of the full outline, so beyond the body the pointer's outermost
    // edge stays free of texture and its facets keep a clean line.
    auto clip = ellipse (K);
    clip.addPath (copies[0], T);
    drawNoiseFinish (g, clip, C, theta, (int) (side + 10 * u));
}
