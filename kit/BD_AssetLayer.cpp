/*
 * Loads a picture from SVG text, path data or an image and draws it with an opacity that a timed
 * fade can move. The loaders set `kind`, which decides what paint() draws, and the natural size,
 * which setAngle() and paint() use as the SVG canvas. Theme colours take the longest way:
 * setSvgWithThemeColors() stores its inputs, updateTheme() recolours the text through
 * replaceSvgColor(), and setSvg() parses the result. The fade and `alpha` hold the same opacity,
 * so code that sets one directly must set the other too.
 */
#include "BD_AssetLayer.h"

namespace
{
// The mask drops the alpha, and the padding restores zeros that the hex conversion leaves out:
// 0xff0a0b0c becomes "a0b0c", then "#0a0b0c".
juce::String sixDigits (juce::Colour c)
{
    return "#" + juce::String::toHexString ((int)(c.getARGB() & 0x00ffffffu)).paddedLeft ('0', 6);
}

// Keeps the alpha, padded to its two digits: 0x0a0b0c0d gives "0A0B0C0D", not "A0B0C0D".
juce::String eightDigits (juce::Colour c)
{
    return juce::String::toHexString ((int)c.getARGB()).paddedLeft ('0', 8).toUpperCase();
}
} // namespace

BD_AssetLayer::BD_AssetLayer()
{
    // Runs before the callback below is set and hands the fade the starting opacity of 1 held in
    // `alpha`.
    reset();
    setRepaintsOnMouseActivity (false);
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
    setPaintingIsUnclipped (true);

    fade.onFadeValue = [this] (float value)
    {
        alpha = value;
        listeners.call ([this] (Listener& l) { l.layerNeedsRepaint (this); });
    };
}

BD_AssetLayer::~BD_AssetLayer()
{
    reset();
    fade.stopTimedFade();
}

void BD_AssetLayer::reset()
{
    image.setImage (juce::Image());
    drawable.reset();
    path.clear();
    kind = Kind::empty;
    placement = juce::RectanglePlacement::centred;
    pathColor = juce::Colours::white;
    pathLineWidth = 4.0f;
    rotate = true;
    fade.setValue (alpha);
}

void BD_AssetLayer::setName (const juce::String& newName)
{
    juce::Component::setName (newName);
    fade.setName (newName.toStdString());
}

//==============================================================================
void BD_AssetLayer::setSvg (const char* text, bool shouldRotate, float newBypassAlpha)
{
    rotate = shouldRotate;
    bypassAlpha = newBypassAlpha;

    if (text == nullptr)
        return;

    auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (text));
    if (xml == nullptr)
        return;

    // Leading number: "200px" gives 200, a missing attribute 0.
    naturalWidth = xml->getStringAttribute ("width").getFloatValue();
    naturalHeight = xml->getStringAttribute ("height").getFloatValue();
    // createFromSVG returns null when the root is not an svg element. The kind is then still svg
    // and the previous drawing is gone, which is why paint() and setAngle() test the pointer.
    kind = Kind::svg;
    drawable = juce::Drawable::createFromSVG (*xml);
}

void BD_AssetLayer::setSvgWithColorReplacement (const char* text, juce::Colour from, juce::Colour to, bool shouldRotate,
                                                float newBypassAlpha)
{
    const auto replaced = replaceSvgColor (juce::String::fromUTF8 (text != nullptr ? text : ""), from, to);
    // The buffer belongs to `replaced`, which outlives the call; setSvg() parses at once and keeps
    // no pointer to it. The text is not stored either, so updateTheme() cannot repeat this
    // replacement.
    setSvg (replaced.toRawUTF8(), shouldRotate, newBypassAlpha);
}

juce::String BD_AssetLayer::replaceSvgColor (const juce::String& svgText, juce::Colour from, juce::Colour to)
{
    // Nothing to change; the short-form pass would otherwise rewrite "#f0f" as
    // "#ff00ff" (the same colour, but not the same text).
    if (from == to)
        return svgText;

    const auto fromSix = sixDigits (from);
    const auto toSix = sixDigits (to);

    auto result = svgText.replace (fromSix, toSix);
    result = result.replace (eightDigits (from), eightDigits (to));

    // "#rgb" stands for "#rrggbb" only when every pair repeats one digit.
    if (fromSix[1] == fromSix[2] && fromSix[3] == fromSix[4] && fromSix[5] == fromSix[6])
    {
        // For example, #ff00cc pairs up and gives "#f0c", while #ff01cc has no short form and
        // skips this pass.
        const auto shortForm = juce::String ("#") + fromSix[1] + fromSix[3] + fromSix[5];
        result = result.replace (shortForm, toSix);
    }
    return result;
}

void BD_AssetLayer::setSvgWithThemeColors (const void* svgData, int svgDataSize,
                                           const std::vector<juce::Colour>& svgColorList,
                                           const std::vector<const juce::Colour*>& themeColorList, bool shouldRotate,
                                           float newBypassAlpha)
{
    // Everything goes into members first, because updateTheme() takes its input only from them,
    // now and at each later theme change.
    svg = svgData;
    svgSize = svgDataSize;
    svgColors = svgColorList;
    themeColors = themeColorList;
    rotate = shouldRotate;
    bypassAlpha = newBypassAlpha;
    updateTheme();
}

void BD_AssetLayer::updateTheme()
{
    if (svg == nullptr || svgSize == 0)
        return;

    // Always from the stored bytes, so one theme's colours never reach the next.
    auto text = juce::String::fromUTF8 (static_cast<const char*> (svg), svgSize);

    // Lists of unequal length are used up to the shorter one: three colours with two slots give
    // two replacements, and the third colour stays as drawn.
    const auto count = std::min (svgColors.size(), themeColors.size());
    for (size_t i = 0; i < count; ++i)
        if (themeColors[i] != nullptr)
            text = replaceSvgColor (text, svgColors[i], *themeColors[i]);

    setSvg (text.toRawUTF8(), rotate, bypassAlpha);
}

void BD_AssetLayer::setPath (const unsigned char* data, size_t size)
{
    // Clearing first means that null or empty data leaves an empty outline with a natural size of
    // 0 x 0, not the previous path.
    path.clear();
    if (data != nullptr && size > 0)
        path.loadPathFromData (data, size);

    kind = Kind::path;
    const auto pathBounds = path.getBounds();
    naturalWidth = pathBounds.getWidth();
    naturalHeight = pathBounds.getHeight();
}

void BD_AssetLayer::addImage (juce::Image newImage)
{
    if (!newImage.isValid())
        return;

    if (kind == Kind::empty)
    {
        image.setImage (newImage);
        naturalWidth = (float)newImage.getWidth();
        naturalHeight = (float)newImage.getHeight();
    }
    kind = Kind::image;
}

juce::DrawableImage& BD_AssetLayer::getImage (int)
{
    return image;
}

//==============================================================================
void BD_AssetLayer::setAngle (float degrees)
{
    if (!rotate || kind != Kind::svg || drawable == nullptr)
        return;

    // setTransform replaces the former transform, so angles do not add up: 30 and then 90 degrees
    // leaves the drawing at 90, about 1.571 radians. On a 200 x 100 canvas the pivot is (100, 50).
    drawable->setTransform (juce::AffineTransform::rotation (degrees * juce::MathConstants<float>::pi / 180.0f,
                                                             naturalWidth * 0.5f, naturalHeight * 0.5f));
}

//==============================================================================
void BD_AssetLayer::fadeToAlpha (float target, float milliseconds)
{
    fade.retargetTimedFade (target, milliseconds, 0.0f, 60);
}

void BD_AssetLayer::setAlphaDirect (float value)
{
    // The timer has to stop before the value is set, or its next step would overwrite it. Setting
    // the fade as well makes the next fadeToAlpha() start from here.
    fade.stopTimedFade();
    alpha = value;
    fade.setValue (value);
}

//==============================================================================
void BD_AssetLayer::paint (juce::Graphics& g, float parentAlpha)
{
    const float opacity = alpha * parentAlpha;

    switch (kind)
    {
    // With centred placement, a 200 x 100 canvas in bounds of 100 x 100 is scaled by 0.5 and drawn
    // 100 x 50, 25 below the top.
    case Kind::svg:
        if (drawable == nullptr)
            break;

        // Fit the document's canvas, not the outline of what it draws: a
        // pointer or a lit dot covers only part of its canvas and must keep
        // its place and size on it (and turn about the canvas centre).
        if (naturalWidth > 0.0f && naturalHeight > 0.0f)
            drawable->draw (g, opacity,
                            placement.getTransformToFit ({0.0f, 0.0f, naturalWidth, naturalHeight}, bounds));
        else
            drawable->drawWithin (g, bounds, placement, opacity);
        break;

    case Kind::image:
        image.drawWithin (g, bounds, placement, opacity);
        break;

    case Kind::path:
    {
        // Works on a copy, so that each paint scales the loaded outline and not the result of the
        // last one. Proportions are not kept: the outline is stretched to fill both sides of
        // `bounds`, and `placement` plays no part.
        auto p = path;
        p.applyTransform (p.getTransformToScaleToFit (bounds, false, juce::Justification::centred));
        g.setColour (pathColor);
        // The width is applied after the scaling, so the stretch does not distort the stroke. A
        // line width of 4 at a factor of 1 gives a stroke of 2.
        g.strokePath (p, juce::PathStrokeType (pathLineWidth * getScaleOrOne() * 0.5f));
        break;
    }

    case Kind::empty:
        break;
    }
}
