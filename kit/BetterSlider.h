#pragma once

#include "ParamManagerComponent.h"
#include "RotaryRuler.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The slider behind every knob: a juce::Slider bound to one Parameter, whose
    value is the parameter's normalized value (0..1), shown and typed in the
    parameter's own text form.

    Binding (setParameterInfo) takes the range (the visual range, in normalized
    units), the interval (1 / (steps - 1) for a stepped parameter), the reset
    value (the default given with the parameter's range or visual range, not
    the one a preset installs; double click, or Alt-click) and the wheel step
    from the parameter; the framework binds again whenever the default changes.
    On top of the JUCE slider it snaps to the parameter's snap values while
    Ctrl or the right button is held during a drag (the other way round with
    swapSnapMode), steps through the snap values or moves continuously on the
    wheel (Shift: a tenth, unless fineWheelDisabled), reporting every wheel step
    to the listeners as one complete gesture, and offers the snap values in a
    popup menu.

    Owned by a BD_Slider (or whoever creates it); the parameter belongs to its
    list. The owner writes the public members directly. Message thread only.
*/
class BetterSlider : public juce::Slider, public ParamManagerComponent
{
public:
    using StringConvert = void (*) (double value, juce::String* text);

    explicit BetterSlider (const juce::String& name);
    ~BetterSlider() override;

    //==============================================================================
    void setParameterInfo (Parameter* p, int index) override;
    void setStringConvert (StringConvert convert) noexcept { stringConvert = convert; }

    /** The normalized position of snap value k; an index outside the list gives
        the position of the logical value 0. Needs a bound parameter. */
    double snapPosition (int k) const;

    /** The step popup's items (ids 1..count, the current snap value ticked). */
    juce::PopupMenu createStepMenu() const;

    /** Shows the step popup asynchronously; needs a bound parameter. */
    void showPopup();

    /** Applies a popup choice; a null slider (deleted meanwhile) or a dismissed
        menu (0) changes nothing. */
    static void popupMenuFinishedCallback (int result, BetterSlider* slider);

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override {}
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override {}
    void resized() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    double snapValue (double attemptedValue, juce::Slider::DragMode dragMode) override;

    //==============================================================================
    StringConvert stringConvert = nullptr;
    RotaryRuler ruler;
    float scale = 1.0f;
    double wheelStep = 0.05;
    bool swapSnapMode = false;
    bool fineWheelDisabled = false;
    bool altResetDisabled = false;
    double wheelAccumulator = 0.0;
    bool mouseIsDown = false;
    int dragMods = 0;
    bool popupOpen = false;
    bool showMarker = false;
    float markerValue = 0.5f;
    bool showDot = false;
    juce::Colour dotColour = juce::Colours::black;
    juce::Rectangle<float> dotBounds;

protected:
    /** Fills the centre dot when showDot is set and dotColour is not transparent:
        in dotBounds when set, else in a place derived from the slider's size. */
    void paintDot (juce::Graphics& g) const;

private:
    int snapCount() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetterSlider)
};
