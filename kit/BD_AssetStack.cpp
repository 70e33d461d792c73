/*
 * Passes geometry, angle and opacity from an asset down to a group of layers, and repaint requests
 * from the layers back up. Setters act on the layers present at the time of the call, so layers
 * should be added before the stack is laid out. Opacity is not copied into the layers; paint()
 * multiplies it in on the way down.
 */
#include "BD_AssetStack.h"

BD_AssetStack::BD_AssetStack (juce::String name)
{
    juce::Component::setName (name);
    fade.setName (name.toStdString());
    fade.setValue (0.0f);
    setInterceptsMouseClicks (false, false);
    setRepaintsOnMouseActivity (false);

    fade.onFadeValue = [this] (float value)
    {
        alpha = value;
        listeners.call ([this] (Listener& l) { l.stackNeedsRepaint (this); });
    };
}

BD_AssetStack::~BD_AssetStack()
{
    fade.stopTimedFade();
}

// The layer keeps a plain pointer to this stack, which holds because the stack owns it.
void BD_AssetStack::addAssetLayer (std::unique_ptr<BD_AssetLayer> layer)
{
    if (layer == nullptr)
        return;

    layer->listeners.add (this); // a ListenerList adds each listener once
    layers.push_back (std::move (layer));
}

void BD_AssetStack::setScale (float newScale)
{
    scale = newScale;
    for (auto& layer : layers)
        layer->setScale (newScale);

    // Before the first layout `bounds` is 0 x 0, and the layers then keep the bounds they have.
    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
        for (auto& layer : layers)
            layer->setBoundsFloat (bounds);
}

void BD_AssetStack::setBoundsFloat (juce::Rectangle<float> newBounds)
{
    bounds = newBounds;
    for (auto& layer : layers)
        layer->setBoundsFloat (newBounds);
}

void BD_AssetStack::setRectanglePlacement (juce::RectanglePlacement placement)
{
    for (auto& layer : layers)
        layer->setRectanglePlacement (placement);
}

void BD_AssetStack::setPathLineWidth (float width)
{
    for (auto& layer : layers)
        layer->setPathLineWidth (width);
}

void BD_AssetStack::setAngle (float degrees)
{
    for (auto& layer : layers)
        layer->setAngle (degrees);
}

void BD_AssetStack::fadeToAlpha (float target, float milliseconds)
{
    fade.retargetTimedFade (target, milliseconds, 0.0f, 60);
}

void BD_AssetStack::setAlphaDirect (float value)
{
    // Stopped first, so that no later fade step overwrites the new value.
    fade.stopTimedFade();
    alpha = value;
    fade.setValue (value);
}

void BD_AssetStack::layerNeedsRepaint (BD_AssetLayer*)
{
    listeners.call ([this] (Listener& l) { l.stackNeedsRepaint (this); });
}

void BD_AssetStack::paint (juce::Graphics& g, float parentAlpha)
{
    // Opacities multiply: a parent at 1, a stack at 0.5 and a layer at 0.5 draw at 0.25.
    for (auto& layer : layers)
        layer->paint (g, parentAlpha * alpha);
}

void BD_AssetStack::reset()
{
    setRepaintsOnMouseActivity (false);
    // Pointers to the layers end here; alpha, scale and bounds stay.
    layers.clear();
}
