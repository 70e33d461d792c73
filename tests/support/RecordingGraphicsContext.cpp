/*
 * Turns drawing calls into Op entries in device space and paints no pixels. Setters change one
 * current state of transform, clip, fill and font, and makeOp copies the fill and font in force
 * into a new entry, so later setter calls leave earlier entries alone. Saving and restoring swap
 * that state only; the recorded list is never rolled back. The clip answers the painter's queries
 * but holds back no entry, so shapes outside it are recorded too.
 */
#include "RecordingGraphicsContext.h"

#include <cmath>

RecordingGraphicsContext::RecordingGraphicsContext (juce::Rectangle<int> deviceClip)
{
    state.clip = deviceClip;
    state.fill = juce::FillType (juce::Colours::black);
}

std::vector<RecordingGraphicsContext::Op> RecordingGraphicsContext::opsOfKind (Kind kind) const
{
    std::vector<Op> result;

    for (auto& op : ops)
        if (op.kind == kind)
            result.push_back (op);

    return result;
}

juce::String RecordingGraphicsContext::allText() const
{
    juce::StringArray texts;

    for (auto& op : ops)
        if (op.kind == Kind::text)
            texts.add (op.text);

    return texts.joinIntoString ("|");
}

bool RecordingGraphicsContext::pathsMatch (const juce::Path& a, const juce::Path& b, float tolerance)
{
    juce::Path::Iterator ia (a), ib (b);

    for (;;)
    {
        // Both iterators step before either result is examined, so a path that is merely the
        // beginning of the other counts as different, while two empty paths match.
        const bool moreA = ia.next(), moreB = ib.next();

        if (moreA != moreB)
            return false;

        if (! moreA)
            return true;

        if (ia.elementType != ib.elementType)
            return false;

        // The tolerance applies to each coordinate on its own, not to the distance between points:
        // with 0.001, a point 0.0009 off in both x and y still matches.
        const float pa[] = { ia.x1, ia.y1, ia.x2, ia.y2, ia.x3, ia.y3 };
        const float pb[] = { ib.x1, ib.y1, ib.x2, ib.y2, ib.x3, ib.y3 };

        for (int i = 0; i < 6; ++i)
            if (std::abs (pa[i] - pb[i]) > tolerance)
                return false;
    }
}

juce::Path RecordingGraphicsContext::roundedRect (juce::Rectangle<float> r, float cornerSize)
{
    juce::Path p;
    p.addRoundedRectangle (r, cornerSize);
    return p;
}

juce::Path RecordingGraphicsContext::ellipse (juce::Rectangle<float> r)
{
    juce::Path p;
    p.addEllipse (r);
    return p;
}

RecordingGraphicsContext::Op RecordingGraphicsContext::makeOp (Kind kind) const
{
    // The values follow the order of Op's fields, so reordering those means reordering this list.
    // Geometry and text start empty for the caller to fill in.
    Op op { kind, state.fill, {}, {}, {}, state.font, {}, {}, 1.0f };
    return op;
}

//==============================================================================
void RecordingGraphicsContext::setOrigin (juce::Point<int> o)
{
    // The new offset applies before the transform already in force, so it is measured in the
    // painter's units: under a scale of 2, an origin of (10, 0) moves later drawing 20 device
    // pixels.
    state.transform = juce::AffineTransform::translation ((float) o.x, (float) o.y).followedBy (state.transform);
}

void RecordingGraphicsContext::addTransform (const juce::AffineTransform& t)
{
    state.transform = t.followedBy (state.transform);
}

float RecordingGraphicsContext::getPhysicalPixelScaleFactor()
{
    // The determinant is the area scale, so its root is the mean linear scale: 2 by 2 gives 2, and
    // so does 4 by 1. The absolute value keeps mirrored transforms valid.
    return std::sqrt (std::abs (state.transform.getDeterminant()));
}

bool RecordingGraphicsContext::clipToRectangle (const juce::Rectangle<int>& r)
{
    // The clip is one whole-pixel device rectangle, so a fractional or rotated result grows to its
    // enclosing box: a width of 5 from x = 0 at half scale ends at 2.5 and clips at 3.
    state.clip = state.clip.getIntersection (r.toFloat().transformedBy (state.transform).getSmallestIntegerContainer());
    return ! state.clip.isEmpty();
}

bool RecordingGraphicsContext::clipToRectangleList (const juce::RectangleList<int>& list)
{
    // Gaps between the rectangles stay inside the clip: spans 0 to 10 and 90 to 100 clip as 0 to
    // 100.
    return clipToRectangle (list.getBounds());
}

void RecordingGraphicsContext::clipToPath (const juce::Path& p, const juce::AffineTransform& t)
{
    state.clip = state.clip.getIntersection (p.getBoundsTransformed (t.followedBy (state.transform))
                                                 .getSmallestIntegerContainer());
}

bool RecordingGraphicsContext::clipRegionIntersects (const juce::Rectangle<int>& r)
{
    return state.clip.intersects (r.toFloat().transformedBy (state.transform).getSmallestIntegerContainer());
}

juce::Rectangle<int> RecordingGraphicsContext::getClipBounds() const
{
    // Painters ask in their own coordinates, so the device clip goes back through the inverse: 100
    // pixels under a scale of 2 are reported as 50.
    return state.clip.toFloat().transformedBy (state.transform.inverted()).getSmallestIntegerContainer();
}

bool RecordingGraphicsContext::isClipEmpty() const
{
    return state.clip.isEmpty();
}

void RecordingGraphicsContext::saveState()
{
    stack.push_back (state);
}

void RecordingGraphicsContext::restoreState()
{
    // A restore without a matching save leaves the state as it is.
    if (! stack.empty())
    {
        state = stack.back();
        stack.pop_back();
    }
}

void RecordingGraphicsContext::beginTransparencyLayer (float opacity)
{
    // Saved here and restored in endTransparencyLayer, so state changes within a layer end with
    // it. The opacity is kept on this entry alone and not multiplied into the fills drawn inside.
    saveState();
    auto op = makeOp (Kind::beginLayer);
    op.layerOpacity = opacity;
    ops.push_back (op);
}

void RecordingGraphicsContext::endTransparencyLayer()
{
    ops.push_back (makeOp (Kind::endLayer));
    restoreState();
}

void RecordingGraphicsContext::setFill (const juce::FillType& f)
{
    state.fill = f;
}

void RecordingGraphicsContext::setOpacity (float opacity)
{
    state.fill.setOpacity (opacity);
}

//==============================================================================
void RecordingGraphicsContext::fillRect (const juce::Rectangle<int>& r, bool)
{
    fillRect (r.toFloat());
}

void RecordingGraphicsContext::fillRect (const juce::Rectangle<float>& r)
{
    auto op = makeOp (Kind::fillRect);
    op.bounds = r.transformedBy (state.transform);
    ops.push_back (op);
}

void RecordingGraphicsContext::fillRectList (const juce::RectangleList<float>& list)
{
    for (auto& r : list)
        fillRect (r);
}

void RecordingGraphicsContext::fillPath (const juce::Path& p, const juce::AffineTransform& t)
{
    auto op = makeOp (Kind::fillPath);
    op.path = p;
    op.path.applyTransform (t.followedBy (state.transform));
    op.bounds = op.path.getBounds();
    ops.push_back (op);
}

void RecordingGraphicsContext::drawImage (const juce::Image& image, const juce::AffineTransform& t)
{
    auto op = makeOp (Kind::drawImage);
    op.bounds = image.getBounds().toFloat().transformedBy (t.followedBy (state.transform));
    ops.push_back (op);
}

void RecordingGraphicsContext::drawLine (const juce::Line<float>& l)
{
    auto op = makeOp (Kind::drawLine);
    auto a = l.getStart(), b = l.getEnd();
    state.transform.transformPoints (a.x, a.y, b.x, b.y);
    op.line = { a, b };
    // Spanned by the two end points without any thickness, so a horizontal line has bounds of zero
    // height.
    op.bounds = juce::Rectangle<float> (a, b);
    ops.push_back (op);
}

//==============================================================================
void RecordingGraphicsContext::setFont (const juce::Font& f)
{
    state.font = f;
}

const juce::Font& RecordingGraphicsContext::getFont()
{
    return state.font;
}

void RecordingGraphicsContext::drawGlyph (int glyphNumber, const juce::AffineTransform& t)
{
    const auto character = (juce::juce_wchar) glyphNumber;

    // Leaving before the merge test means a space neither adds to a run nor splits it.
    if (juce::CharacterFunctions::isWhitespace (character))
        return;

    juce::Point<float> origin;
    t.followedBy (state.transform).transformPoint (origin.x, origin.y);

    const auto height = state.font.getHeight();
    // The width is an estimate of 0.6 of the font height, 12 for a height of 20, so text bounds
    // are approximate horizontally.
    const juce::Rectangle<float> glyphBox (origin.x, origin.y - state.font.getAscent(), height * 0.6f, height);

    if (! ops.empty())
    {
        auto& last = ops.back();

        // Only the latest entry can grow, so a shape drawn between two glyphs splits the text. The
        // x test compares with the run's first glyph, so text starting further left on the same
        // baseline opens a new entry.
        if (last.kind == Kind::text && last.start.y == origin.y && last.font == state.font
            && last.fill == state.fill && origin.x >= last.start.x)
        {
            last.text += juce::String::charToString (character);
            last.bounds = last.bounds.getUnion (glyphBox);
            return;
        }
    }

    auto op = makeOp (Kind::text);
    op.text = juce::String::charToString (character);
    op.start = origin;
    op.bounds = glyphBox;
    ops.push_back (op);
}
