#pragma once

#include "BD_AssetStack.h"
#include "BD_Geometry.h"

/**
    The drawable graphic of one control: its stacks, one per visual state, each
    a list of layers. It shows one stack or cross-fades between stacks, dims its
    layers while bypassed, recolours them on a theme change, takes its design
    size from the first layer of its first stack and places itself from it at the
    current scale.

    Shared through std::shared_ptr between the asset manager's cache and the
    controls that draw it; a control paints it inside its own painting
    (paint (g)) and listens to it: every fade step of a layer, stack or the asset
    itself arrives as assetNeedsRepaint. Owns its stacks. Message thread only.
*/
class BD_Asset : public juce::Component, public BD_Geometry, public BD_AssetStack::Listener
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void assetNeedsRepaint (BD_Asset* asset) = 0;
    };

    explicit BD_Asset (juce::String name);
    ~BD_Asset() override;

    /** Listens to the stack and takes it; the first stack with a layer gives the
        asset its core bounds (the layer's natural size). Ends with setStack (0, true). */
    void addAssetStack (std::unique_ptr<BD_AssetStack> stack);

    /** Shows the stack at once (opacity 1); with `exclusive` every other stack is
        hidden. Repaints the asset component; listeners are not told. */
    void setStack (int index, bool exclusive);

    /** Fades the stack at `index` to 1 and every other stack to 0, all from
        their current opacities, side by side. */
    void crossFadeToStack (int index, float milliseconds);

    /** Fades every layer to its bypassAlpha (bypassed) or back to 1; a call
        with the state already set does nothing, so a running fade is not restarted. */
    void setBypass (bool shouldBeBypassed, int milliseconds);
    bool isBypassed() const noexcept { return bypassed; }

    /** Fades the asset's own opacity; a call with the target of the previous
        call is ignored. */
    void fadeToAlpha (float target, float milliseconds);

    /** Stops the asset's fade and sets its opacity; tells the listeners and
        repaints. Forgets the last fade target, so a later fadeToAlpha to that
        target runs again. */
    void setAlphaDirect (float value);

    /** Stops the asset's fade and sets its opacity without telling the
        listeners or repainting: for painters that set the opacity from inside
        their own painting, where a repaint notice would ask for another paint
        and so paint for ever. Forgets the last fade target like setAlphaDirect. */
    void setAlphaSilently (float value) noexcept;

    /** Rebuilds every layer with the current theme colours, then tells the
        listeners once. */
    void updateTheme();

    void stackNeedsRepaint (BD_AssetStack* stack) override;

    /** Paints every stack in order with the asset's opacity. */
    void paint (juce::Graphics& g) override;

    /** Stores the scale, re-places the asset (once it has core bounds) and hands
        the scale to every stack and layer. */
    void setScale (float newScale) override;

    /** Component bounds = the core bounds in pixels, rounded per value; the
        stacks get the unrounded size at the origin. */
    void updateBounds() override;
    void setModifiedBounds (juce::Rectangle<float> bounds, bool atOrigin) override;

    void setRectanglePlacement (juce::RectanglePlacement placement);
    void setPathLineWidth (float width);
    void setAngle (float degrees);

    int getNumStacks() const noexcept { return (int)stacks.size(); }
    int getNumLayers (int stackIndex) const noexcept;

    /** The natural size of layer 0 of that stack, times the scale (when above 0),
        times 0.5; 0 for a stack that does not exist or has no layers. */
    float getWidth (int stackIndex) const noexcept;
    float getHeight (int stackIndex) const noexcept;
    using juce::Component::getHeight;
    using juce::Component::getWidth;

    /** Deletes all stacks. */
    void reset();

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    std::vector<std::unique_ptr<BD_AssetStack>> stacks;
    juce::ListenerList<Listener> listeners;
    float alpha = 1.0f;
    float fadeTarget = -1.0f;
    bool bypassed = false;

    /** Declared after the stacks: destroyed (and stopped) before them. */
    BD_LinearFade_Timer fade;

private:
    void tellListeners();
    BD_AssetLayer* firstLayer (int stackIndex) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_Asset)
};
