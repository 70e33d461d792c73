/*
 * Adapts a JUCE slider to a parameter, working in normalized values and leaving text and snap
 * points to the parameter. setParameterInfo() loads range, interval, value and reset default. The
 * mouse handlers record the button state and modifiers, which snapValue() reads when the base
 * class or this code is about to set a value. Wheel steps and menu choices compute a target of
 * their own and send it to the listeners synchronously through the same snapValue() and setValue()
 * path.
 */
#include "BetterSlider.h"

#include "LookAndFeelQBR.h"
#include "Parameter.h"

#include <cmath>

namespace
{
constexpr int shiftFlag = juce::ModifierKeys::shiftModifier;
constexpr int ctrlFlag = juce::ModifierKeys::ctrlModifier;
constexpr int altFlag = juce::ModifierKeys::altModifier;
constexpr int rightButtonFlag = juce::ModifierKeys::rightButtonModifier;
} // namespace

BetterSlider::BetterSlider (const juce::String& name) : juce::Slider (name)
{
    setRepaintsOnMouseActivity (false);
    setOpaque (false);
    // BD_Slider::addSlider() turns this buffering off again for its children.
    setBufferedToImage (true);
}

BetterSlider::~BetterSlider()
{
    // An open menu uses this slider's look-and-feel and has it as target, so it is closed before
    // the slider goes.
    if (popupOpen)
        juce::PopupMenu::dismissAllActiveMenus();
}

//==============================================================================
void BetterSlider::setParameterInfo (Parameter* p, int index)
{
    if (p == nullptr)
        return;

    parameter = p;
    paramIndex = index;

    float lo = 0.0f, hi = 1.0f;
    p->getVisualRangeNormalized (lo, hi);
    // The ruler receives the range as the parameter reports it, before the fallback below replaces
    // an empty one.
    if (lo != ruler.valueMin || hi != ruler.valueMax)
    {
        ruler.valueMin = lo;
        ruler.valueMax = hi;
        ruler.repaint();
    }

    // An empty (or reversed) visual range would give the slider no length, and
    // every position derived from it would be NaN: the full range stands in.
    if (!(hi > lo))
    {
        lo = 0.0f;
        hi = 1.0f;
    }

    const int n = p->getStepsCount();
    // A parameter with n steps gets n - 1 equal intervals: 5 steps give 0.25, hence 0, 0.25, 0.5,
    // 0.75 and 1. With 0 or 1 steps the interval is 0, which means continuous. The range is set
    // before the value because JUCE clamps a value to the current range.
    setRange (lo, hi, n > 1 ? 1.0 / (double) (n - 1) : 0.0);
    setValue (snapValue (p->getNormalizedValue(), notDragging), juce::dontSendNotification);
    // An empty visual range has no increment (0 / 0): the wheel then stands still.
    const double increment = (double) p->getIncrement (true);
    wheelStep = std::isfinite (increment) ? increment : 0.0;
    // The parameter's own default, not the one the current preset installed.
    setDoubleClickReturnValue (true, (double) p->logicalToNormalized (p->getRangeDefaultValue()),
                               juce::ModifierKeys::altModifier);

    if (n == 0)
        setTextBoxIsEditable (true);
}

int BetterSlider::snapCount() const noexcept
{
    // Returns 0 without a parameter, so a check for snapCount() > 0 also protects the parameter
    // accesses that follow it.
    return parameter != nullptr ? parameter->getSnapValueArray().size() : 0;
}

double BetterSlider::snapPosition (int k) const
{
    const auto& snaps = parameter->getSnapValueArray();
    // Needs a parameter. An index outside the snap list gives the position of logical value 0.
    return (double) parameter->logicalToNormalized (k >= 0 && k < snaps.size() ? snaps[k] : 0.0);
}

double BetterSlider::snapValue (double attemptedValue, juce::Slider::DragMode)
{
    // Normally Ctrl or the right button turns snapping on during a press; with swapSnapMode set,
    // they turn it off. Without a pressed button the value passes through unchanged, so values set
    // from outside are not pulled to a snap point.
    const bool snapModifier = (dragMods & (ctrlFlag | rightButtonFlag)) != 0;
    if (snapCount() > 0 && mouseIsDown && snapModifier != swapSnapMode)
        return (double) parameter->snapNormalizedValue ((float) attemptedValue);
    return attemptedValue;
}

//==============================================================================
void BetterSlider::mouseEnter (const juce::MouseEvent&)
{
    // Drops a partly collected smooth scroll, so it cannot add to the next visit's first step.
    wheelAccumulator = 0.0;
}

void BetterSlider::mouseExit (const juce::MouseEvent&)
{
    wheelAccumulator = 0.0;
}

void BetterSlider::mouseDown (const juce::MouseEvent& e)
{
    // Recorded before the base class runs, because its press handling can already set a value and
    // ask snapValue() for it.
    mouseIsDown = true;
    dragMods = e.mods.getRawFlags();

    if (altResetDisabled && e.mods.isAltDown())
    {
        // Only Shift+Ctrl+Alt resets for the length of this press: an Alt-click
        // starts an ordinary drag.
        const bool enabled = isDoubleClickReturnEnabled();
        // The setter takes all three settings together, so the reset value and its on/off state
        // are read here and passed back unchanged, both now and when Alt is restored after the
        // press.
        const double resetValue = getDoubleClickReturnValue();
        setDoubleClickReturnValue (enabled, resetValue,
                                   juce::ModifierKeys (shiftFlag | ctrlFlag | altFlag));
        juce::Slider::mouseDown (e);
        setDoubleClickReturnValue (enabled, resetValue, juce::ModifierKeys::altModifier);
        return;
    }

    juce::Slider::mouseDown (e);
}

void BetterSlider::mouseDrag (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    // Read again on each move, so pressing or releasing Ctrl in the middle of a drag switches
    // snapping at once.
    dragMods = e.mods.getRawFlags();
    juce::Slider::mouseDrag (e);
}

void BetterSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    // Cleared after the base class, so a value it sets while handling the release still follows
    // the snap rule.
    mouseIsDown = false;
}

void BetterSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const float dy = wheel.deltaY;
    if (dy == 0.0f)
        return;

    const bool inverted = parameter != nullptr && (parameter->getFlags() & Parameter::inverted) != 0;
    double target = getValue();

    // Ctrl chooses between moving along the snap points and moving by steps; swapSnapMode reverses
    // the choice.
    if (e.mods.isCtrlDown() != swapSnapMode && snapCount() > 0)
    {
        const double current = getValue();
        int i = parameter->snapNormalizedValueToIndex ((float) current);
        const double c = snapPosition (i);

        int d = dy > 0.0f ? 1 : -1;
        if (wheel.isSmooth)
        {
            // Smooth wheels send many small deltas, which are summed until they amount to a step.
            // With deltas of 0.02, each adds 0.512: the sums 0.512 and 1.024 wait, then 1.536
            // passes 1.2, gives one step and clears the sum.
            const double a = (double) dy * 25.6 + wheelAccumulator;
            if (std::abs (a) >= 1.2)
            {
                d = a > 0.0 ? 1 : -1;
                wheelAccumulator = 0.0;
            }
            else
            {
                wheelAccumulator = a;
                d = 0;
            }
        }

        if (inverted && swapSnapMode)
            d = -d;
        if (wheel.isReversed)
            d = -d;

        // A value lying between snap points first goes to the neighbour in the scroll direction.
        // With snaps at 0, 0.5 and 1, value 0.4 and index 1, scrolling up keeps index 1 and lands
        // on 0.5, while scrolling down takes index 0.
        if (d > 0 && current >= c)
            ++i;
        else if (d < 0 && c >= current)
            --i;

        // Clamping the index makes the first and last snap points the ends of the travel.
        target = snapPosition (juce::jlimit (0, snapCount() - 1, i));
    }
    else
    {
        double step;
        if (getInterval() == 0.0)
        {
            // A notched wheel moves one wheelStep per event, a smooth one in proportion to its
            // delta. With wheelStep 0.01, a smooth delta of 0.05 gives 1.28 * 0.01 = 0.0128, and a
            // tenth of that with Shift.
            step = wheel.isSmooth ? (double) dy * 25.6 : (dy > 0.0f ? 1.0 : -1.0);
            step *= wheelStep;
            if (e.mods.isShiftDown() && !e.mods.isCtrlDown() && !fineWheelDisabled)
                step *= 0.1;
        }
        else
        {
            step = wheel.isSmooth ? 0.0 : (dy > 0.0f ? getInterval() : -getInterval());
        }

        if (inverted)
            step = -step;
        if (wheel.isReversed)
            step = -step;

        target = getValue() + step;
    }

    // NaN would pass through the clamp below, since all its comparisons are false, so it is
    // stopped here.
    if (!std::isfinite (target))
        return;
    target = juce::jlimit (getMinimum(), getMaximum(), target);

    // One gesture per wheel step carrying only the stepped value. The base
    // slider's press handling is not used for the bracket: with Alt held (the
    // reset modifier) it would reset to the default inside the gesture and
    // leave the step outside it.
    const ScopedDragNotification gesture (*this);
    // The synchronous notification reaches the listeners before the gesture object goes out of
    // scope; an asynchronous one would arrive after the gesture had ended.
    setValue (snapValue (target, notDragging), juce::sendNotificationSync);
}

//==============================================================================
juce::String BetterSlider::getTextFromValue (double value)
{
    // A custom converter takes precedence over the parameter's own text; with neither, the value
    // is shown with two decimals.
    if (stringConvert != nullptr)
    {
        juce::String text;
        stringConvert (value, &text);
        return text;
    }
    if (parameter != nullptr)
        return parameter->normalizedToTextLabel ((float) value);
    return juce::String (value, 2);
}

double BetterSlider::getValueFromText (const juce::String& text)
{
    float normalized = 0.0f;
    if (parameter != nullptr && parameter->textToNormalizedFromUI (text, normalized))
        return (double) normalized;
    // Text that cannot be parsed gives back the current value, so the edit changes nothing.
    return getValue();
}

//==============================================================================
juce::PopupMenu BetterSlider::createStepMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    // Item ids start at 1 because JUCE reports 0 for a menu closed without a choice. The caller
    // must make sure that a parameter is set.
    const int current = parameter->snapNormalizedValueToIndex ((float) getValue()) + 1;
    const auto& snaps = parameter->getSnapValueArray();
    for (int k = 1; k <= snaps.size(); ++k)
        menu.addItem (k, parameter->logicalToTextLabel (snaps[k - 1]), true, k == current);
    return menu;
}

void BetterSlider::showPopup()
{
    // One menu at a time: the flag stays set until popupMenuFinishedCallback() clears it.
    if (popupOpen || parameter == nullptr)
        return;

    const int current = parameter->snapNormalizedValueToIndex ((float) getValue()) + 1;
    auto menu = createStepMenu();
    popupOpen = true;
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withItemThatMustBeVisible (current)
                            .withMinimumWidth (getWidth())
                            .withMaximumNumColumns (1)
                            .withStandardItemHeight (juce::jlimit (12, 24, getHeight())),
                        juce::ModalCallbackFunction::forComponent (popupMenuFinishedCallback, this));
}

void BetterSlider::popupMenuFinishedCallback (int result, BetterSlider* slider)
{
    // JUCE passes null if the slider was deleted while its menu was open.
    if (slider == nullptr)
        return;

    // Cleared ahead of the early returns, so the menu can be opened again after being dismissed.
    slider->popupOpen = false;
    if (result == 0 || slider->parameter == nullptr)
        return;

    // Discards any text still being edited, so it cannot replace the chosen value afterwards.
    slider->hideTextBox (true);
    // Read afresh because the value may have changed while the menu was open. Choosing the entry
    // that is already current sends nothing.
    const int current = slider->parameter->snapNormalizedValueToIndex ((float) slider->getValue());
    if (result == current + 1 || result <= 0)
        return;

    // Turns the id back into an index: result 3 is snap point 2.
    const double target = slider->snapPosition (result - 1);
    slider->setValue (slider->snapValue (target, notDragging), juce::sendNotificationSync);
}

//==============================================================================
void BetterSlider::paintOverChildren (juce::Graphics& g)
{
    // Painting the slider at this stage puts it on top of its child components, with the marker
    // and the dot above it.
    juce::Slider::paint (g);

    if (showMarker)
        LookAndFeelQBR::drawMarker (g, 0, 0, getWidth(), getHeight() - getTextBoxHeight(), markerValue, scale);

    paintDot (g);
}

void BetterSlider::paintDot (juce::Graphics& g) const
{
    if (!showDot || dotColour.isTransparent())
        return;

    juce::Rectangle<float> r;
    // Explicit bounds come first, then a fixed circle for sliders 54 pixels wide, then a size
    // derived from the value box.
    if (dotBounds.getWidth() > 0.0f && dotBounds.getHeight() > 0.0f)
    {
        r = dotBounds;
    }
    else if (getWidth() == 54)
    {
        r = {15.785714f, 14.285714f, 21.428572f, 21.428572f};
    }
    else
    {
        // With a value box 70 wide and 60 high in a slider 80 wide, d is 20 and the ellipse is 40
        // by 20 at x 19, y 20. The lower limit of 0 keeps small sizes from turning negative.
        const float d = (float) getTextBoxWidth() / 3.5f;
        r = {d - 1.0f, d, juce::jmax (0.0f, (float) getWidth() - 2.0f * d),
             juce::jmax (0.0f, (float) getTextBoxHeight() - 2.0f * d)};
    }
    g.setColour (dotColour);
    g.fillEllipse (r);
}

void BetterSlider::resized()
{
    juce::Slider::resized();
    // The ruler covers the part above the value box, the same height the marker uses: 80 pixels
    // with an 18 pixel box leave 62. A box taller than the slider gives height 0.
    ruler.setBounds (getLocalBounds().withHeight (juce::jmax (0, getHeight() - getTextBoxHeight())));
}
