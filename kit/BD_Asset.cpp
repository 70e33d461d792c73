/*
 * Combines stacks of layers into one graphic and passes scale, theme, angle and opacity changes
 * down to them. Opacity is set at three levels: the asset's own fade, one value per stack to
 * choose what shows, and one per layer for bypass. Repaint notices travel the other way, from a
 * stack through the asset to its listeners. Most setters loop over the stacks present at that
 * moment, so a stack added later has missed the earlier calls.
 */
#include "BD_Asset.h"

BD_Asset::BD_Asset (juce::String name)
{
    juce::Component::setName (name);
    fade.setName (name.toStdString());
    fade.setValue (1.0f);
    setRepaintsOnMouseActivity (false);
    setInterceptsMouseClicks (false, false);
    BD_Asset::setScale (1.0f); // no core bounds and no stacks yet: only stored
    // The component's own alpha stays at 1, because the asset's opacity is handed to the stacks in
    // paint.
    juce::Component::setAlpha (1.0f);

    fade.onFadeValue = [this] (float value)
    {
        alpha = value;
        tellListeners();
        repaint();
    };
}

BD_Asset::~BD_Asset()
{
    fade.stopTimedFade();
}

void BD_Asset::tellListeners()
{
    listeners.call ([this] (Listener& l) { l.assetNeedsRepaint (this); });
}

void BD_Asset::addAssetStack (std::unique_ptr<BD_AssetStack> stack)
{
    if (stack == nullptr)
        return;

    stack->listeners.add (this);
    stacks.push_back (std::move (stack));

    // The size comes from stack 0, whichever stack was just added, and only while no core size is
    // set. Later stacks of another size leave it alone.
    if (!(coreBounds.getWidth() > 0.0f && coreBounds.getHeight() > 0.0f))
        if (auto* layer = firstLayer (0))
            setCoreBounds ({0.0f, 0.0f, layer->naturalWidth, layer->naturalHeight});

    // Each addition goes back to showing stack 0, so a control picks its state after the last
    // stack is in.
    setStack (0, true);
}

void BD_Asset::setStack (int index, bool exclusive)
{
    // An index that matches no stack hides them all when exclusive, and otherwise changes nothing.
    for (int i = 0; i < (int)stacks.size(); ++i)
    {
        if (i == index)
            stacks[(size_t)i]->setAlphaDirect (1.0f);
        else if (exclusive)
            stacks[(size_t)i]->setAlphaDirect (0.0f);
    }
    repaint();
}

void BD_Asset::crossFadeToStack (int index, float milliseconds)
{
    for (int i = 0; i < (int)stacks.size(); ++i)
        stacks[(size_t)i]->fadeToAlpha (i == index ? 1.0f : 0.0f, milliseconds);
}

void BD_Asset::setBypass (bool shouldBeBypassed, int milliseconds)
{
    if (shouldBeBypassed == bypassed)
        return;

    bypassed = shouldBeBypassed;
    // Hidden stacks are included, so one that is shown later has been given the same bypass state.
    for (auto& stack : stacks)
        for (auto& layer : stack->layers)
            layer->fadeToAlpha (bypassed ? layer->bypassAlpha : 1.0f, (float)milliseconds);
}

void BD_Asset::fadeToAlpha (float target, float milliseconds)
{
    // fadeTarget starts at -1, which is no opacity, so the first call always gets through. The
    // test is against the last target, not the opacity reached so far.
    if (target == fadeTarget)
        return;

    fadeTarget = target;
    fade.retargetTimedFade (target, milliseconds, 0.0f, 60);
}

void BD_Asset::setAlphaDirect (float value)
{
    // Stopped first, so that no later step of the old fade overwrites the new value.
    fade.stopTimedFade();
    alpha = value;
    fade.setValue (value);
    // The opacity no longer follows the last fade: a fade back to its target
    // must run, or the asset would stay where this call left it.
    fadeTarget = -1.0f;
    tellListeners();
    repaint();
}

void BD_Asset::setAlphaSilently (float value) noexcept
{
    fade.stopTimedFade();
    alpha = value;
    fade.setValue (value);
    fadeTarget = -1.0f;
}

void BD_Asset::updateTheme()
{
    for (auto& stack : stacks)
        for (auto& layer : stack->layers)
            layer->updateTheme();

    tellListeners();
}

void BD_Asset::stackNeedsRepaint (BD_AssetStack*)
{
    tellListeners();
}

void BD_Asset::paint (juce::Graphics& g)
{
    for (auto& stack : stacks)
        stack->paint (g, alpha);
}

void BD_Asset::setScale (float newScale)
{
    scale = newScale;

    // Without a core size there is nothing to place, which is the case when the constructor calls
    // this. The scale is stored above because updateBounds reads it.
    if (coreBounds.getWidth() > 0.0f && coreBounds.getHeight() > 0.0f)
        updateBounds();

    for (auto& stack : stacks)
        stack->setScale (newScale);
}

void BD_Asset::updateBounds()
{
    setBounds (designToPixels (coreBounds, scale));
    setModifiedBounds (designToPixelsUnrounded (coreBounds, scale), true);
}

void BD_Asset::setModifiedBounds (juce::Rectangle<float> bounds, bool atOrigin)
{
    // The component's position already holds the offset, so the stacks must not add it again:
    // (12.4, 7.6, 30.5, 20.5) becomes (0, 0, 30.5, 20.5).
    const auto given = atOrigin ? juce::Rectangle<float> (0.0f, 0.0f, bounds.getWidth(), bounds.getHeight()) : bounds;
    for (auto& stack : stacks)
        stack->setBoundsFloat (given);
}

void BD_Asset::setRectanglePlacement (juce::RectanglePlacement placement)
{
    for (auto& stack : stacks)
        stack->setRectanglePlacement (placement);
}

void BD_Asset::setPathLineWidth (float width)
{
    for (auto& stack : stacks)
        stack->setPathLineWidth (width);
}

void BD_Asset::setAngle (float degrees)
{
    for (auto& stack : stacks)
        stack->setAngle (degrees);
}

BD_AssetLayer* BD_Asset::firstLayer (int stackIndex) const noexcept
{
    // Callers get null for a bad index as well as for an empty stack, and must test for it.
    if (stackIndex < 0 || stackIndex >= (int)stacks.size() || stacks[(size_t)stackIndex]->layers.empty())
        return nullptr;
    return stacks[(size_t)stackIndex]->layers.front().get();
}

int BD_Asset::getNumLayers (int stackIndex) const noexcept
{
    if (stackIndex < 0 || stackIndex >= (int)stacks.size())
        return 0;
    return (int)stacks[(size_t)stackIndex]->layers.size();
}

float BD_Asset::getWidth (int stackIndex) const noexcept
{
    if (auto* layer = firstLayer (stackIndex))
        return layer->naturalWidth * (scale > 0.0f ? scale : 1.0f) * 0.5f;
    return 0.0f;
}

float BD_Asset::getHeight (int stackIndex) const noexcept
{
    if (auto* layer = firstLayer (stackIndex))
        return layer->naturalHeight * (scale > 0.0f ? scale : 1.0f) * 0.5f;
    return 0.0f;
}

void BD_Asset::reset()
{
    // The core bounds survive this, so a stack added afterwards does not set the asset's size
    // again.
    stacks.clear();
}
