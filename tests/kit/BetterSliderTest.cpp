/*
 * Drives a BetterSlider with synthetic mouse and wheel events and checks both the value it ends on
 * and the gestures the host would see. The fixture owns the parameter set, the slider bound to one
 * of its parameters, and a log that writes S for a gesture's start, v with the value to four
 * decimals, and E for its end. A test places the value, which also empties the log, sends an
 * event, then compares value and log. Slider values are normalized, so 15 in a range of 0 to 20
 * reads 0.75.
 */
#include "BetterSlider.h"
#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ControlTests;

namespace
{
/** A rotary knob bound to one parameter of the test set, with the host's log of it. */
struct Knob : ::testing::Test
{
    void bind (int index)
    {
        slider.setParameterInfo (params[index], index);
        // Drops whatever binding itself caused to be logged, so a test sees only the entries of
        // its own events.
        log.clear();
    }

    void SetUp() override
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 54, 18);
        // Absolute dragging whatever keys are held, so a drag of 70 pixels up is 0.28.
        slider.setVelocityModeParameters (1.0, 1, 0.0, false);
        slider.setSize (60, 60);
        slider.setVisible (true);
        bind (gain);
    }

    // Presses at the knob's centre, moves once and releases. Screen y grows downwards, so pixels
    // up are subtracted. The release adds no left flag, since that button is no longer down.
    void drag (int flags, float pixelsUp)
    {
        slider.mouseDown (mouseEvent (slider, {30, 30}, flags | left));
        slider.mouseDrag (mouseEvent (slider, {30, 30 - pixelsUp}, flags | left));
        slider.mouseUp (mouseEvent (slider, {30, 30 - pixelsUp}, flags));
    }

    void wheelBy (float dy, int flags = 0, bool smooth = false, bool reversed = false)
    {
        slider.mouseWheelMove (mouseEvent (slider, {30, 30}, flags), wheel (dy, smooth, reversed));
    }

    // Sets the starting point silently, then clears the log, so entries from an earlier step of
    // the same test cannot leak into the next comparison.
    void at (double v)
    {
        slider.setValue (v, juce::dontSendNotification);
        log.clear();
    }

    // The order of these three matters: the slider keeps a pointer to its parameter and the log is
    // built on the slider, so destruction in reverse order takes the log first and the parameters
    // last.
    Params params;
    BetterSlider slider { "knob" };
    GestureLog log { slider };
};

/** A parameter that reports one step (so its range would be one value). */
struct OneStep : Parameter
{
    OneStep() : Parameter ("one", "One", "", 0.0, 1.0, 0.0, 0, "", 0) {}
    // An interval of 1 / (count - 1) fits the 0.25 and 1.0 expected for mode and toggle, but with
    // a count of one it would divide by zero.
    int getStepsCount() const override { return 1; }
};
} // namespace

TEST_F (Knob, BindingTakesRangeIntervalResetAndWheelStep)
{
    struct Case
    {
        int index;
        double interval;
        bool editable;
    };
    for (auto c : {Case{gain, 0.0, true}, Case{mode, 0.25, false}, Case{toggle, 1.0, false}})
    {
        BetterSlider s ("s");
        // The text box starts read-only, so an editable box after binding proves that binding made
        // it so. Setting the style after binding would overwrite that result.
        s.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 54, 18);
        s.setParameterInfo (params[c.index], c.index);
        EXPECT_EQ (s.getInterval(), c.interval) << c.index;
        EXPECT_EQ (s.isTextBoxEditable(), c.editable) << c.index;
        EXPECT_EQ (s.getMinimum(), 0.0);
        EXPECT_EQ (s.getMaximum(), 1.0);
        EXPECT_EQ (s.parameter, params[c.index]);
        EXPECT_EQ (s.paramIndex, c.index);
    }

    OneStep one;
    BetterSlider s ("s");
    s.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 54, 18);
    s.setParameterInfo (&one, 9);
    // A single value yields interval 0, like a continuous parameter, yet the box stays read-only
    // as for a stepped one.
    EXPECT_EQ (s.getInterval(), 0.0);
    EXPECT_FALSE (s.isTextBoxEditable());

    EXPECT_EQ (slider.getValue(), 0.5);
    EXPECT_EQ (slider.wheelStep, (double) params[gain]->getIncrement (true));
    EXPECT_EQ (slider.getDoubleClickReturnValue(), 0.5);

    // A preset load installs its values as the defaults, and the framework
    // binds again: the knob still resets to the parameter's own default.
    params[gain]->setDefaultValueLogical (15.0);
    // Had binding followed the installed default, the reset value would now be 15 / 20 = 0.75.
    slider.setParameterInfo (params[gain], gain);
    EXPECT_EQ (slider.getDoubleClickReturnValue(), 0.5);

    // A new range brings its own default, which binding takes.
    params[gain]->setNewRange (0.0, 20.0, 5.0, 1, true);
    slider.setParameterInfo (params[gain], gain);
    // The new default is 5 in a range of 0 to 20, hence 0.25.
    EXPECT_EQ (slider.getDoubleClickReturnValue(), 0.25);
}

TEST_F (Knob, AnEmptyVisualRangeGivesNoNaN)
{
    params[plain]->setNewVisualRange (0.5, 0.5, 0.5, 2);
    bind (plain);
    // Minimum and maximum were both given as 0.5. The slider has to keep a range of some length,
    // because turning a value into a proportion divides by that length.
    EXPECT_LT (slider.getMinimum(), slider.getMaximum());
    EXPECT_TRUE (std::isfinite (slider.valueToProportionOfLength (slider.getValue())));
    wheelBy (1.0f);
    EXPECT_TRUE (std::isfinite (slider.getValue()));
}

TEST_F (Knob, DragSnapsWhileCtrlOrTheRightButtonIsHeldOrTheOtherWayRoundWhenSwapped)
{
    struct Case
    {
        int flags;
        bool swap;
        double value;
    };
    // The raw drag ends at 0.28, and the nearest snap value is 0.25. Swapping exchanges the two
    // results, row by row.
    const Case cases[] = {
        {0, false, 0.28},    {ctrl, false, 0.25},  {right, false, 0.25},
        {0, true, 0.25},     {ctrl, true, 0.28},   {right, true, 0.28},
    };
    for (auto& c : cases)
    {
        slider.swapSnapMode = c.swap;
        at (0.0);
        drag (c.flags, 70.0f);
        EXPECT_NEAR (slider.getValue(), c.value, 1.0e-6) << "flags " << c.flags << " swap " << c.swap;
        EXPECT_FALSE (slider.mouseIsDown);
        // Only the ends of the log are compared, as the number of values logged during the drag is
        // not what this test fixes.
        EXPECT_EQ (log.entries[0], "S");
        EXPECT_EQ (log.entries[log.entries.size() - 1], "E");
    }
}

TEST_F (Knob, SteppedWheelMovesToTheNextSnapValueInOneGesture)
{
    struct Case
    {
        double from;
        float dy;
        int flags;
        bool swap;
        const char* log;
    };
    // A step goes to the neighbouring snap value and does not add a fixed 0.25: from 0.3 one step
    // up is 0.5, not 0.55.
    const Case cases[] = {
        {0.3, 1.0f, ctrl, false, "S v0.5000 E"},   // between 0.25 and 0.5
        {0.3, -1.0f, ctrl, false, "S v0.2500 E"},
        {0.5, 1.0f, ctrl, false, "S v0.7500 E"},   // on a snap value
        {1.0, 1.0f, ctrl, false, "S E"},           // the last: stays, still bracketed
        {0.3, 1.0f, 0, true, "S v0.5000 E"},       // swapped: no Ctrl steps
        {0.3, 1.0f, ctrl | alt, false, "S v0.5000 E"},
        {0.5, 1.0f, ctrl, false, "S v0.7500 E"},
    };
    for (auto& c : cases)
    {
        slider.swapSnapMode = c.swap;
        at (c.from);
        wheelBy (c.dy, c.flags);
        EXPECT_EQ (log.text(), c.log) << c.from << " " << c.dy;
    }

    // Reversed scrolling steps the other way.
    slider.swapSnapMode = false;
    at (0.5);
    // The same upward event from 0.5 now goes down to 0.25.
    wheelBy (1.0f, ctrl, false, true);
    EXPECT_EQ (log.text(), "S v0.2500 E");
}

TEST_F (Knob, SmoothSteppedWheelCollectsTravelUpTo1Point2)
{
    at (0.3);
    // Smooth travel is dy times 25.6, so 0.04 adds 1.024, which stays below the threshold of 1.2.
    wheelBy (0.04f, ctrl, true); // 1.024: no step, onto the nearest snap value
    EXPECT_EQ (log.text(), "S v0.2500 E");
    EXPECT_NEAR (slider.wheelAccumulator, 1.024, 1.0e-6);

    log.clear();
    wheelBy (0.04f, ctrl, true); // 2.048: one step, the travel starts again
    EXPECT_EQ (log.text(), "S v0.5000 E");
    // The 0.848 beyond the threshold is discarded, not carried into the next step.
    EXPECT_EQ (slider.wheelAccumulator, 0.0);

    wheelBy (0.04f, ctrl, true);
    // The event before left travel waiting again; leaving the knob must drop it, or a later scroll
    // would step too early.
    slider.mouseExit (mouseEvent (slider, {100, 100}));
    EXPECT_EQ (slider.wheelAccumulator, 0.0);
}

TEST_F (Knob, ContinuousWheelStepsAndShiftGivesATenthOnlyWithoutCtrlAndUnlessDisabled)
{
    bind (plain);
    const double step = slider.wheelStep;
    ASSERT_GT (step, 0.0);
    struct Case
    {
        int flags;
        bool fineDisabled;
        double moved;
    };
    // With Ctrl held the expected move is still one continuous step, so this parameter does not
    // snap to listed values; Ctrl only cancels the tenth that Shift would give.
    for (auto c : {Case{0, false, step}, Case{shift, false, step * 0.1}, Case{shift | ctrl, false, step},
                   Case{shift, true, step}})
    {
        slider.fineWheelDisabled = c.fineDisabled;
        at (0.5);
        wheelBy (1.0f, c.flags);
        EXPECT_NEAR (slider.getValue() - 0.5, c.moved, 1.0e-9) << c.flags << " " << c.fineDisabled;
        // Start, one value, end.
        EXPECT_EQ (log.entries.size(), 3);
    }

    // A smooth event moves by its travel times the step.
    slider.fineWheelDisabled = false;
    at (0.5);
    wheelBy (0.05f, 0, true);
    // 0.05 x 25.6 is 1.28 steps.
    EXPECT_NEAR (slider.getValue(), 0.5 + 0.05 * 25.6 * step, 1.0e-6);

    // dy = 0 sends nothing at all.
    at (0.5);
    wheelBy (0.0f);
    EXPECT_TRUE (log.entries.isEmpty());
}

TEST_F (Knob, InvertedParameterReversesTheContinuousWheelAlwaysAndTheSteppedOneWhenSwapped)
{
    bind (invGain);
    const double step = slider.wheelStep;
    at (0.5);
    wheelBy (1.0f);
    EXPECT_NEAR (slider.getValue(), 0.5 - step, 1.0e-9);

    // Snap values 0, 5, 10, 15, 20 sit at 1, 0.75, 0.5, 0.25, 0 when inverted.
    at (0.5);
    wheelBy (1.0f, ctrl);
    // From 10 at 0.5 the next value is 15, which sits at 0.25, so the slider's value falls
    // although the list is followed upwards.
    EXPECT_EQ (log.text(), "S v0.2500 E"); // the next listed value
    slider.swapSnapMode = true;
    at (0.5);
    wheelBy (1.0f);
    // Swapped, the same scroll goes back to 5, at 0.75.
    EXPECT_EQ (log.text(), "S v0.7500 E");
}

TEST_F (Knob, SteppedSliderMovesByItsIntervalAndIgnoresSmoothTravel)
{
    bind (mode);
    at (0.5);
    wheelBy (1.0f);
    EXPECT_EQ (log.text(), "S v0.7500 E");
    log.clear();
    wheelBy (0.3f, 0, true);
    // The smooth event still opens and closes a gesture, but no value lies between and the slider
    // stays at 0.75.
    EXPECT_EQ (log.text(), "S E");
}

TEST_F (Knob, AltWheelIsOneGestureCarryingOnlyTheStep)
{
    // Alt is the single-click reset modifier: a wheel step must not reset to
    // the default (0.5) inside its gesture and then land outside it.
    bind (plain);
    const double step = slider.wheelStep;
    at (0.3);
    wheelBy (1.0f, alt);
    EXPECT_EQ (log.text(), "S v" + juce::String (0.3 + step, 4) + " E");
    // Checked apart from the log, since a reset that came without a log entry would show only
    // here.
    EXPECT_NEAR (slider.getValue(), 0.3 + step, 1.0e-9);
}

TEST_F (Knob, DoubleClickAndAltClickResetToTheVisualDefault)
{
    at (0.9);
    slider.mouseDoubleClick (mouseEvent (slider, {30, 30}, left, 2));
    EXPECT_EQ (slider.getValue(), 0.5);

    at (0.9);
    slider.mouseDown (mouseEvent (slider, {30, 30}, alt | left));
    slider.mouseUp (mouseEvent (slider, {30, 30}, alt));
    EXPECT_EQ (slider.getValue(), 0.5);
    // The whole reset happens in one bracket, and the release that follows adds no second E.
    EXPECT_EQ (log.text(), "S v0.5000 E");

    // With the Alt reset disabled an Alt-click starts a drag; Shift+Ctrl+Alt resets.
    slider.altResetDisabled = true;
    at (0.9);
    slider.mouseDown (mouseEvent (slider, {30, 30}, alt | left));
    slider.mouseUp (mouseEvent (slider, {30, 30}, alt));
    EXPECT_EQ (slider.getValue(), 0.9);
    at (0.9);
    slider.mouseDown (mouseEvent (slider, {30, 30}, shift | ctrl | alt | left));
    slider.mouseUp (mouseEvent (slider, {30, 30}, shift | ctrl | alt));
    EXPECT_EQ (slider.getValue(), 0.5);
}

TEST_F (Knob, TextsComeFromTheParameter)
{
    EXPECT_EQ (slider.getTextFromValue (0.75), params[gain]->normalizedToTextLabel (0.75f));
    EXPECT_NEAR (slider.getValueFromText ("15"), 0.75, 1.0e-6);
    at (0.3);
    // Text that cannot be parsed gives back the current value, so a typing error leaves the knob
    // where it was.
    EXPECT_EQ (slider.getValueFromText ("not a number"), 0.3);

    BetterSlider unbound ("u");
    unbound.setValue (0.25);
    EXPECT_EQ (unbound.getTextFromValue (0.5), "0.50");
    // Without a parameter even a valid number is not taken: the result is the current 0.25, not
    // 0.8.
    EXPECT_EQ (unbound.getValueFromText ("0.8"), 0.25);

    // A converter set here takes precedence over the text of the parameter that is still bound.
    slider.setStringConvert ([] (double v, juce::String* text) { *text = "<" + juce::String (v, 1) + ">"; });
    EXPECT_EQ (slider.getTextFromValue (0.5), "<0.5>");
}

TEST_F (Knob, StepPopupListsTheSnapValuesAndAppliesAChoice)
{
    at (0.5);
    const auto menu = slider.createStepMenu();
    juce::StringArray names;
    int ticked = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        names.add (it.getItem().text);
        if (it.getItem().isTicked)
            ticked = it.getItem().itemID;
    }
    EXPECT_EQ (names.size(), 5);
    EXPECT_EQ (names[1], params[gain]->logicalToTextLabel (5.0));
    // Item ids count from 1, because a popup menu reports 0 when dismissed. Id 3 is therefore the
    // third value, 10, which is the current 0.5.
    EXPECT_EQ (ticked, 3);

    slider.popupOpen = true;
    BetterSlider::popupMenuFinishedCallback (3, &slider); // the current one again
    EXPECT_FALSE (slider.popupOpen);
    EXPECT_TRUE (log.entries.isEmpty());
    BetterSlider::popupMenuFinishedCallback (0, &slider); // dismissed
    BetterSlider::popupMenuFinishedCallback (2, nullptr); // slider gone
    EXPECT_TRUE (log.entries.isEmpty());

    BetterSlider::popupMenuFinishedCallback (5, &slider);
    // Id 5 is the last value, 20, so 1.0. The choice is logged as a bare value, with no S or E
    // around it.
    EXPECT_EQ (log.text(), "v1.0000");
}

TEST_F (Knob, RulerCoversTheKnobAreaAboveTheTextBox)
{
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 54, 18);
    slider.setSize (80, 100);
    // The height is 100 less the 18 of the text box, which leaves 82.
    EXPECT_EQ (slider.ruler.getBounds(), juce::Rectangle<int> (0, 0, 80, 82));
    EXPECT_EQ (slider.ruler.valueMin, 0.0f);
    EXPECT_EQ (slider.ruler.valueMax, 1.0f);
    EXPECT_EQ (slider.ruler.getParentComponent(), nullptr);
}
