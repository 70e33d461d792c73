#pragma once

#include "BD_LinearFade_Timer.h"
#include "BD_Rescale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    One drawable piece of a vector asset: an SVG drawing made from embedded SVG
    text (optionally recoloured by text replacement), a bitmap image or a stroked
    path, with its own opacity driven by a 60 Hz timed fade.

    Owned by a BD_AssetStack, which paints it through paint (g, parentAlpha) and
    places it with setBoundsFloat; the layer is a juce::Component only for its
    name and the drawable's transform, and is never added to a parent. A
    theme-coloured layer keeps a pointer to its unaltered SVG bytes (an embedded
    resource) and to live theme slots (normally of COLORS): updateTheme() rebuilds
    its drawing from those bytes with the slots' current colours, so replacements
    never accumulate. Both must outlive the layer.

    Message thread only: loading, theme rebuilds, painting and the fade's timer
    callbacks. Loading and rebuilding parse XML and allocate.
*/
class BD_AssetLayer : public juce::Component, public BD_Rescale
{
public:
    /** Told on every fade step of the layer's opacity. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void layerNeedsRepaint (BD_AssetLayer* layer) = 0;
    };

    enum class Kind
    {
        empty,
        image,
        svg,
        path
    };

    BD_AssetLayer();
    ~BD_AssetLayer() override;

    /** Drops the content (kind empty) and restores the placement, path colour and
        width and the rotate flag; leaves alpha, bypassAlpha, bounds, natural size,
        SVG pointer, colour lists and listeners as they are. */
    void reset();

    /** The component's name, also given to the fade. */
    void setName (const juce::String& newName) override;

    //==============================================================================
    /** Parses zero-terminated SVG text; when it parses, the drawing replaces the
        previous one and the natural size becomes the root's width and height.
        Text that does not parse changes nothing but `rotate` and `bypassAlpha`. */
    void setSvg (const char* text, bool rotate, float bypassAlpha);

    void setSvgWithColorReplacement (const char* text, juce::Colour from, juce::Colour to, bool rotate,
                                     float bypassAlpha);

    /** The text with every occurrence of `from` replaced by `to`, as plain
        case-sensitive substrings, in three passes each on the previous result:
        "#rrggbb" (lower case) by the same form of `to`; "AARRGGBB" (upper case,
        no '#') by the same form of `to`; and, when from's digits pair up, "#rgb"
        by the six-digit form of `to`. The alpha of `to` reaches the text only
        through the eight-digit form. When `from` equals `to` the text is
        returned unchanged. */
    static juce::String replaceSvgColor (const juce::String& svgText, juce::Colour from, juce::Colour to);

    /** Keeps the bytes (not copied) and both lists, then updateTheme(). */
    void setSvgWithThemeColors (const void* svgData, int svgDataSize, const std::vector<juce::Colour>& svgColorList,
                                const std::vector<const juce::Colour*>& themeColorList, bool rotate, float bypassAlpha);

    /** Rebuilds the drawing from the stored SVG bytes, each svgColors entry
        replaced by the current colour of the theme slot at the same index (null
        slots are skipped). Does nothing for a layer without stored bytes. The new
        drawing is unturned until the next setAngle. */
    void updateTheme();

    void setPath (const unsigned char* data, size_t size);
    void setPathColor (juce::Colour colour) { pathColor = colour; }
    void setPathLineWidth (float width) { pathLineWidth = width; }

    /** Ignored for an invalid image; an empty layer takes it as its picture. */
    void addImage (juce::Image newImage);
    juce::DrawableImage& getImage (int index);

    //==============================================================================
    void setBoundsFloat (juce::Rectangle<float> newBounds) { bounds = newBounds; }
    void setRectanglePlacement (juce::RectanglePlacement newPlacement) { placement = newPlacement; }

    /** Turns a rotating SVG layer about the centre of its natural size; any
        other layer ignores it. The angle is not stored. */
    void setAngle (float degrees);

    //==============================================================================
    /** Starts or redirects the fade from its current value to `target` (60 Hz, no
        wait); every step stores `alpha` and tells the listeners. */
    void fadeToAlpha (float target, float milliseconds);

    /** Stops the fade where it is and sets the opacity; listeners are not told. */
    void setAlphaDirect (float value);

    //==============================================================================
    /** Draws the content into `bounds` at alpha x parentAlpha: an SVG layer fits
        its canvas (natural width x height, or the outline of its shapes when the
        document gives no size) with `placement`. A path layer is stroked in its
        own colour whatever the opacities. */
    void paint (juce::Graphics& g, float parentAlpha);
    using juce::Component::paint;

    //==============================================================================
    juce::RectanglePlacement placement{juce::RectanglePlacement::centred};
    juce::Rectangle<float> bounds;
    Kind kind = Kind::empty;
    float naturalWidth = 0.0f;
    float naturalHeight = 0.0f;
    bool rotate = true;
    float alpha = 1.0f;
    float bypassAlpha = 1.0f;

    juce::DrawableImage image;
    std::unique_ptr<juce::Drawable> drawable;
    juce::Path path;
    juce::Colour pathColor{juce::Colours::white};
    float pathLineWidth = 4.0f;

    const void* svg = nullptr;
    int svgSize = 0;
    std::vector<juce::Colour> svgColors;
    std::vector<const juce::Colour*> themeColors;

    juce::ListenerList<Listener> listeners;

    /** Drives `alpha`; declared last so that it stops before anything it touches goes. */
    BD_LinearFade_Timer fade;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_AssetLayer)
};
