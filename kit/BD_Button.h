#pragma once

#include "BD_Asset.h"
#include "BD_HelpProvider.h"
#include "BD_Palette.h"
#include "BD_Rescale.h"
#include "TransparentButtonLookAndFeel.h"

#include <map>

/**
    The brand button: shows one of several states, each one stack of a BD_Asset,
    and cross-fades between them (400 ms) on a change; or, when it carries an
    icon-font glyph, paints a small gradient plate with the glyph, whose colour
    fades between an off and an on colour.

    Bound to a parameter index, it turns a parameter value into a state: the
    value itself, 1 for an on-value and 0 otherwise, or a value map (listed
    values to stacks 1, 2, 3..., anything else to 0). It fires on mouse-down; the
    owner's Button::Listener asks toggleState() for the next state and writes the
    matching value to the parameter, and feeds parameter changes back through
    setValue(). A right click with onRightClick set runs only that.

    Owned by its parent component; shares its asset with the asset manager's
    cache and the shared TransparentButtonLookAndFeel with every other button.
    Message thread only.
*/
class BD_Button : public juce::Button, public BD_Rescale, public BD_HelpProvider, private BD_Asset::Listener
{
public:
    explicit BD_Button (const juce::String& name);
    ~BD_Button() override;

    //==============================================================================
    /** Takes the asset (one stack per state), names the button after it and
        listens to it; numStates becomes its stack count. */
    void setAsset (std::shared_ptr<BD_Asset> newAsset);
    BD_Asset* getAsset() const noexcept { return asset.get(); }

    /** Binds a parameter index; the state is the value (onValue -1) or 1 for onValue. */
    void setParamIndex (int index, int onValueToUse);

    /** Binds a parameter index through a value map: values[k] shows stack k + 1. */
    void setParamIndex (int index, const std::vector<int>& values);
    int getParamIndex() const noexcept { return paramIndex; }

    /** Shows the state for a parameter value (rounded half to even); the first
        call switches at once, later ones cross-fade. */
    void setValue (float v);
    int getValue() const noexcept { return value; }

    /** Moves to the next state and returns it (see the class notes). */
    int toggleState();

    int getStackIndexForValue (int v) const;
    void setToggleStartState (int state) noexcept { toggleStartState = state; }
    void setHoldType (bool shouldHold);

    /** The state a holding button returns to when it paints (0 until set). */
    void setHeldState (int state) noexcept { heldState = (juce::uint8) juce::jlimit (0, 255, state); }

    /** Remembers a positive state for the next plain toggle, then shows state 0. */
    void unPress();

    void setHitTestPadding (float x, float y) noexcept
    {
        hitTestPaddingX = x;
        hitTestPaddingY = y;
    }
    bool hitTest (int x, int y) override;
    juce::Rectangle<int> getHitBounds() const;

    void setBypass (bool bypassed, int milliseconds);
    void updateTheme();

    /** Stores the scale and places the button at its asset's core bounds; does
        nothing once setModifiedBounds() pinned the button. Without an asset only
        the scale is stored (the owner places such a button). */
    void setScale (float newScale) override;

    /** Pins the button to explicit pixel bounds; later setScale() calls are ignored. */
    void setModifiedBounds (const juce::Rectangle<int>& bounds);

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintButton (juce::Graphics& g, bool, bool) override { paint (g); }
    void buttonStateChanged() override {}

    //==============================================================================
    std::function<void()> onRightClick;

    int numStates = 0;
    juce::juce_wchar glyph = 0;
    juce::Colour glyphOffColour = BD::TOOLBAR_OFF;
    juce::Colour glyphOnColour = BD::TOOLBAR_OFF;
    BD_LinearFade_Timer glyphFade;

private:
    void assetNeedsRepaint (BD_Asset*) override { repaint(); }
    void paintGlyph (juce::Graphics& g);

    std::shared_ptr<BD_Asset> asset;
    float hitTestPaddingX = 0.25f, hitTestPaddingY = 0.25f;
    int toggleStartState = 0;
    int value = -1;
    int onValue = -1;
    int savedState = 1;
    int paramIndex = -1;
    std::map<int, int> valueMap;
    bool useValueMap = false;
    int lastMappedValue = 2;
    // The state that hold mode forces while painting; 0 until setHeldState.
    juce::uint8 heldState = 0;
    bool holdType = false;
    bool pinned = false;
    juce::SharedResourcePointer<TransparentButtonLookAndFeel> transparentLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_Button)
};
