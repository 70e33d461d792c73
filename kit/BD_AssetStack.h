#pragma once

#include "BD_AssetLayer.h"

/**
    One visual state of a BD_Asset: its layers, painted in order with one common
    opacity that a 60 Hz timed fade drives. Born invisible (alpha 0).

    Owns its layers and listens to each of them: a layer's fade step becomes
    stackNeedsRepaint for the stack's listeners (its asset). A juce::Component for
    its name only; never added to a parent, painted by its asset through
    paint (g, parentAlpha). Message thread only.
*/
class BD_AssetStack : public juce::Component, public BD_Rescale, public BD_AssetLayer::Listener
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void stackNeedsRepaint (BD_AssetStack* stack) = 0;
    };

    explicit BD_AssetStack (juce::String name);
    ~BD_AssetStack() override;

    /** Listens to the layer and takes it; the layer gets neither scale nor bounds here. */
    void addAssetLayer (std::unique_ptr<BD_AssetLayer> layer);

    /** Stores the scale in the stack and every layer; re-gives `bounds` to the
        layers when they have a positive width and height. */
    void setScale (float newScale) override;

    void setBoundsFloat (juce::Rectangle<float> newBounds);
    void setRectanglePlacement (juce::RectanglePlacement placement);
    void setPathLineWidth (float width);
    void setAngle (float degrees);

    /** Starts or redirects the stack's fade (60 Hz, no wait); every step stores
        `alpha` and tells the listeners. */
    void fadeToAlpha (float target, float milliseconds);

    /** Stops the fade where it is and sets the opacity; listeners are not told. */
    void setAlphaDirect (float value);

    void layerNeedsRepaint (BD_AssetLayer* layer) override;

    /** Paints every layer in order at parentAlpha x alpha. */
    void paint (juce::Graphics& g, float parentAlpha);
    using juce::Component::paint;

    /** Deletes all layers. */
    void reset();

    std::vector<std::unique_ptr<BD_AssetLayer>> layers;
    float alpha = 0.0f;
    juce::Rectangle<float> bounds;
    juce::ListenerList<Listener> listeners;
    BD_LinearFade_Timer fade;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_AssetStack)
};
