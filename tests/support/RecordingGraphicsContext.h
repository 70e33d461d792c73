#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A graphics context that draws nothing and records what it is asked to draw,
    so tests can compare a painter's shapes, fills, fonts and text with what
    they should be.

    Coordinates are recorded in device space (the context's origin and
    transforms applied); a painter handed `juce::Graphics g (recorder)` without
    further transforms therefore records its own coordinates. Fills behave as
    JUCE's software renderer treats them: setFill replaces the whole fill,
    setOpacity sets the alpha of the fill in force.

    Text arrives as one glyph per call; consecutive glyphs on one baseline with
    the same font and fill are merged into one Text entry. Whitespace draws no
    glyph, so it is absent from the recorded text (compare with spaces removed).
    Glyph numbers are the characters for JUCE 7's FreeType typefaces.

    Test helper, message thread only.
*/
class RecordingGraphicsContext : public juce::LowLevelGraphicsContext
{
public:
    enum class Kind
    {
        fillPath,   // fillPath, and every rounded rectangle, ellipse or thick line
        fillRect,   // fillRect and each rectangle of fillRectList
        drawLine,   // the context's own one-pixel line
        drawImage,
        text,
        beginLayer,
        endLayer
    };

    struct Op
    {
        Kind kind;
        juce::FillType fill;            // the fill in force (opacity included)
        juce::Path path;                // fillPath, in device space
        juce::Rectangle<float> bounds;  // device-space bounds of the shape, line, image or text run
        juce::Line<float> line;         // drawLine
        juce::Font font;                // text
        juce::String text;              // text, whitespace dropped
        juce::Point<float> start;       // text: the first glyph's origin (baseline)
        float layerOpacity = 1.0f;      // beginLayer

        /** The fill's colour for a plain colour fill (alpha includes any opacity). */
        juce::Colour colour() const { return fill.colour; }
        bool isGradient() const     { return fill.isGradient(); }
    };

    explicit RecordingGraphicsContext (juce::Rectangle<int> deviceClip = { 0, 0, 4096, 4096 });

    const std::vector<Op>& getOps() const noexcept { return ops; }
    void clear() { ops.clear(); }

    /** The entries of one kind, in drawing order. */
    std::vector<Op> opsOfKind (Kind) const;

    /** The text entries joined with "|" between them (handy in failure messages). */
    juce::String allText() const;

    /** True when two paths hold the same elements with points within `tolerance`. */
    static bool pathsMatch (const juce::Path& a, const juce::Path& b, float tolerance = 0.001f);

    /** The path of fillRoundedRectangle (r, cornerSize), as JUCE builds it. */
    static juce::Path roundedRect (juce::Rectangle<float> r, float cornerSize);

    /** The path of fillEllipse (r), as JUCE builds it. */
    static juce::Path ellipse (juce::Rectangle<float> r);

    //==============================================================================
    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override;

    bool clipToRectangle (const juce::Rectangle<int>&) override;
    bool clipToRectangleList (const juce::RectangleList<int>&) override;
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override;
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>&) override;
    juce::Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override;

    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float opacity) override;
    void endTransparencyLayer() override;

    void setFill (const juce::FillType&) override;
    void setOpacity (float) override;
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}

    void fillRect (const juce::Rectangle<int>&, bool replaceExistingContents) override;
    void fillRect (const juce::Rectangle<float>&) override;
    void fillRectList (const juce::RectangleList<float>&) override;
    void fillPath (const juce::Path&, const juce::AffineTransform&) override;
    void drawImage (const juce::Image&, const juce::AffineTransform&) override;
    void drawLine (const juce::Line<float>&) override;

    void setFont (const juce::Font&) override;
    const juce::Font& getFont() override;
    void drawGlyph (int glyphNumber, const juce::AffineTransform&) override;

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::Rectangle<int> clip;
        juce::FillType fill;
        juce::Font font;
    };

    Op makeOp (Kind) const;

    State state;
    std::vector<State> stack;
    std::vector<Op> ops;
};
