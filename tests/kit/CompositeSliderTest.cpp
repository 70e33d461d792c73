/*
 * Tests BD_Slider as a group of child sliders that share one parameter, one name and one scale,
 * with a value label that fades in and out. The Composite fixture builds the usual pair, a rotary
 * knob and a fading label, and places both children in a plain panel. Mouse and editor events are
 * handed straight to the group's handlers. Hover fades are then stepped by hand, while delayed
 * flashes need the message loop to be pumped.
 */
#include "BD_Slider.h"
#include "ControlTestSupport.h"
#include "KitFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include "support/MessagePump.h"

using namespace ControlTests;
using namespace KitFixtures;

namespace
{
using MessagePump::pumpUntil;

/** A knob as the product builds it: a rotary child from the knob asset and a
    fading value label 16 units under it, bound to the gain parameter. */
struct Composite : ::testing::Test
{
    // The order matters: setAsset and setLabelBoundsOffset follow the addSlider call for the child
    // they describe, and setAsset is ignored while there is none. setParamManager comes once both
    // children exist, so one call binds them both.
    void SetUp() override
    {
        auto asset = makeKnob ("composite_knob");
        asset->setCoreBounds ({100.0f, 40.0f, 200.0f, 200.0f});
        knob.addSlider (BD_Slider::rotary);
        knob.setAsset (asset);
        knob.setRotaryParameters (-150.0f, 150.0f, true);
        knob.addSlider (BD_Slider::fadingLabel);
        knob.setLabelBoundsOffset (0.0f, 16.0f, 108.0f, 28.0f);
        knob.setParamManager (params.front.get(), gain);
        for (auto& child : knob.children)
            panel.addAndMakeVisible (*child.slider);
    }

    BetterSlider& rotaryChild() { return *knob.getChild (0); }
    BetterSlider& labelChild() { return *knob.getChild (1); }

    // Members are destroyed in reverse order, so the knob goes first, while the panel and the
    // parameters it is bound to still exist.
    Params params;
    juce::Component panel;
    BD_Slider knob;
};
} // namespace

TEST_F (Composite, ChildrenAreNamedAfterTheAssetAndCounted)
{
    EXPECT_EQ (knob.getName(), "composite_knob");
    EXPECT_EQ (rotaryChild().getName(), "composite_knob#1");
    EXPECT_EQ (labelChild().getName(), "composite_knob#2");
    EXPECT_EQ (rotaryChild().parameter, params[gain]);
    EXPECT_EQ (labelChild().paramIndex, gain);

    // A lone child takes the group's name without a number, and with no asset the name comes from
    // the parameter.
    BD_Slider single;
    single.addSlider (BD_Slider::rotary);
    single.setParamManager (params.front.get(), mode);
    EXPECT_EQ (single.getName(), "slider_mode");
    EXPECT_EQ (single.getChild (0)->getName(), "slider_mode");

    // Two assets named alike keep their common part without trailing blanks and
    // underscores; names with nothing in common keep the first.
    BD_Slider pair;
    pair.addSlider (BD_Slider::rotary);
    pair.setAsset (makeKnob ("freq_knob_ring"));
    pair.addSlider (BD_Slider::bar);
    pair.setAsset (makeKnob ("freq_knob _arc"));
    EXPECT_EQ (pair.getName(), "freq_knob");
    // This asset shares no beginning with freq_knob, so the name found so far stays.
    pair.setAsset (makeKnob ("depth"));
    EXPECT_EQ (pair.getName(), "freq_knob");
}

// The label is centred under the knob in design units: x is 100 + (200 - 108) / 2 = 146 and y is
// 40 + 200 + 16 = 256. Scale 1 halves that to 73 and 128; scale 1.5 takes three quarters, where
// 109.5 rounds to 110.
TEST_F (Composite, ValueLabelHangsUnderTheKnobAtEveryScale)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> knobBounds, labelBounds;
    };
    for (auto c : {Case{1.0f, {50, 20, 100, 100}, {73, 128, 54, 14}}, Case{1.5f, {75, 30, 150, 150}, {110, 192, 81, 21}},
                   Case{2.0f, {100, 40, 200, 200}, {146, 256, 108, 28}}})
    {
        knob.setScale (c.scale);
        EXPECT_EQ (rotaryChild().getBounds(), c.knobBounds) << c.scale;
        EXPECT_EQ (labelChild().getBounds(), c.labelBounds) << c.scale;
    }
}

TEST_F (Composite, ScaleBeforeArtworkIsUsedByTheFirstAsset)
{
    BD_Slider late;
    late.setScale (2.0f);
    late.addSlider (BD_Slider::rotary);
    auto asset = makeKnob ("late_knob");
    late.setAsset (asset);
    // At scale 2 one design unit is one pixel. Had the early scale been lost, the knob would come
    // out at half this size.
    EXPECT_EQ (late.getChild (0)->getBounds(), juce::Rectangle<int> (0, 0, 200, 200));
}

TEST_F (Composite, LabelShowsOnHoverAndFadesAfterTheMouseLeaves)
{
    EXPECT_EQ (labelChild().getAlpha(), 0.0f);

    knob.mouseEnter (mouseEvent (rotaryChild(), {10, 10}));
    EXPECT_EQ (labelChild().getAlpha(), 1.0f);
    EXPECT_TRUE (labelChild().isTextBoxEditable());

    knob.mouseExit (mouseEvent (rotaryChild(), {200, 200}));
    ASSERT_TRUE (knob.fade.isTimerRunning());
    EXPECT_EQ (knob.fade.getTickRateHz(), 20);
    // At 20 Hz a tick is 50 ms, so six ticks use up the wait with the label still opaque and the
    // seventh is the first to lower it.
    for (int tick = 0; tick < 6; ++tick) // 300 ms wait at 20 Hz
        knob.fade.timerCallback();
    EXPECT_EQ (labelChild().getAlpha(), 1.0f);
    knob.fade.timerCallback();
    EXPECT_LT (labelChild().getAlpha(), 1.0f);

    // Re-entering during the fade brings the label back at once.
    knob.mouseEnter (mouseEvent (labelChild(), {5, 5}));
    EXPECT_FALSE (knob.fade.isTimerRunning());
    EXPECT_EQ (labelChild().getAlpha(), 1.0f);

    knob.mouseExit (mouseEvent (labelChild(), {200, 200}));
    // The earlier, interrupted fade leaves nothing behind: the full 6 ticks of wait and 6 of fade
    // run again.
    EXPECT_EQ (stepUntilStopped (knob.fade), 12); // 300 ms wait, then 300 ms of fade
    EXPECT_EQ (labelChild().getAlpha(), 0.0f);
    EXPECT_FALSE (labelChild().isTextBoxEditable());
}

TEST_F (Composite, AnOpenEditorKeepsTheLabel)
{
    auto* label = knob.findTextBoxLabel (1);
    ASSERT_NE (label, nullptr);
    // The editor belongs to no label; it only fills the argument of the callbacks, which are
    // called by hand here.
    juce::TextEditor editor;
    knob.mouseEnter (mouseEvent (labelChild(), {5, 5}));
    knob.editorShown (label, editor);
    knob.mouseExit (mouseEvent (labelChild(), {200, 200}));
    EXPECT_FALSE (knob.fade.isTimerRunning());
    // The mouse has already left, so closing the editor is what starts the fade that mouseExit
    // held back.
    knob.editorHidden (label, editor);
    EXPECT_TRUE (knob.fade.isTimerRunning());
}

TEST_F (Composite, AValueBoxBuiltAnewWhileEditedEndsTheEditingAndTheNewOneIsFollowed)
{
    knob.mouseEnter (mouseEvent (labelChild(), {5, 5}));
    knob.findTextBoxLabel (1)->showEditor();
    ASSERT_TRUE (knob.editing);
    knob.mouseExit (mouseEvent (labelChild(), {200, 200}));
    EXPECT_FALSE (knob.fade.isTimerRunning());

    // A look-and-feel change deletes the box and its open editor without a
    // word: the label no longer counts as edited and fades.
    juce::Component::SafePointer<juce::Label> old (knob.findTextBoxLabel (1));
    labelChild().sendLookAndFeelChange();
    ASSERT_EQ (old.getComponent(), nullptr) << "the value box was built anew";
    EXPECT_FALSE (knob.editing);
    EXPECT_TRUE (knob.fade.isTimerRunning());

    // The new box reports its editing like the first one.
    knob.mouseEnter (mouseEvent (labelChild(), {5, 5}));
    knob.findTextBoxLabel (1)->showEditor();
    EXPECT_TRUE (knob.editing);
    knob.findTextBoxLabel (1)->hideEditor (true);
    EXPECT_FALSE (knob.editing);
}

TEST_F (Composite, AltClickLeavesTheValueBoxReadOnlyUntilRelease)
{
    knob.mouseEnter (mouseEvent (rotaryChild(), {10, 10}));
    juce::ModifierKeys seen;
    knob.onMouseDown = [&] (juce::ModifierKeys mods) { seen = mods; };
    knob.mouseDown (mouseEvent (rotaryChild(), {10, 10}, alt | left));
    EXPECT_FALSE (labelChild().isTextBoxEditable());
    EXPECT_TRUE (seen.isAltDown());
    // Alt is still held in this event, so it is the release of the button and not of the key that
    // makes the box editable again.
    knob.mouseUp (mouseEvent (rotaryChild(), {10, 10}, alt));
    EXPECT_TRUE (labelChild().isTextBoxEditable());
}

TEST_F (Composite, OnlyTheLatestFlashFades)
{
    const auto start = juce::Time::getMillisecondCounter();
    knob.flashLabel (20);
    knob.flashLabel (300);
    EXPECT_EQ (labelChild().getAlpha(), 1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return knob.fade.isTimerRunning(); }));
    // The first flash would have started the fade after about 20 ms, so a start this late must
    // come from the second. The bound sits 10 ms under 300 to allow for timer rounding.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 290u);
    // A flash has already waited out its own delay, so its fade starts without the 300 ms wait
    // used after hovering.
    EXPECT_EQ (knob.fade.getWaitTime(), 0.0f);
}

TEST (BD_Slider, AFlashOutlivingItsSliderTouchesNothing)
{
    Params params;
    auto knob = std::make_unique<BD_Slider>();
    knob->addSlider (BD_Slider::fadingLabel);
    knob->setParamManager (params.front.get(), gain);
    knob->flashLabel (1);
    // The slider dies while its 1 ms call is still pending, and that call must find out that its
    // target is gone.
    knob.reset();

    // The mark is the timer's own: a test that fails ends before it fires.
    const auto later = std::make_shared<bool> (false);
    // Due well after the 1 ms flash, so once this mark is set the flash's call has had its turn.
    juce::Timer::callAfterDelay (30, [later] { *later = true; });
    EXPECT_TRUE (pumpUntil ([&] { return *later; })); // the flash's call has run by now
}

TEST (BD_Slider, UnboundAndEmptySlidersAreSafe)
{
    Params params;
    BD_Slider empty;
    EXPECT_FALSE (empty.isVisible());
    EXPECT_EQ (empty.getValue(), 0.0f);
    EXPECT_EQ (empty.findTextBoxLabel (0), nullptr);
    empty.setAsset (makeKnob ("orphan")); // no child yet: ignored
    empty.setRotaryParameters (0, 1, true);
    empty.setLabelBoundsOffset (0, 16, 10, 10);
    empty.flashLabel (10);

    BD_Slider knob;
    knob.addSlider (BD_Slider::rotary);
    knob.addSlider (BD_Slider::fadingLabel);
    EXPECT_EQ (knob.findTextBoxLabel (7), nullptr);
    EXPECT_EQ (knob.findTextBoxLabel (-1), nullptr);
    EXPECT_EQ (knob.findTextBoxLabel (0), nullptr); // the knob has no value box
    EXPECT_NE (knob.findTextBoxLabel (1), nullptr);

    knob.setParamManager (params.front.get(), -1);
    EXPECT_FALSE (knob.isVisible());
    // While unbound, the group's setValue is ignored and getValue reads the first child, so the
    // 0.2 set here survives the 0.9 below.
    knob.getChild (0)->setValue (0.2, juce::dontSendNotification);
    knob.setValue (0.9f, juce::sendNotificationSync);
    EXPECT_EQ (knob.getValue(), 0.2f);

    knob.setParamManager (params.front.get(), gain);
    EXPECT_TRUE (knob.isVisible());
    // Once bound, a value reaches the parameter and comes back to the children, the label
    // included. 0.75 is a snap position of gain and exact in binary, so plain equality holds.
    knob.setValue (0.75f, juce::sendNotificationSync);
    EXPECT_EQ (knob.getValue(), 0.75f);
    EXPECT_EQ (knob.getChild (1)->getValue(), 0.75);
}

TEST (BD_Slider, BypassAndThemeReachTheArtworkOnly)
{
    Params params;
    BD_Slider knob;
    knob.addSlider (BD_Slider::rotary);
    auto asset = makeKnob ("bypass_knob");
    knob.setAsset (asset);
    // The label child has no asset, so the calls below must also cope with a child that has no
    // artwork.
    knob.addSlider (BD_Slider::fadingLabel);
    knob.setParamManager (params.front.get(), gain);

    knob.setBypass (true, 200);
    EXPECT_TRUE (asset->isBypassed());
    knob.updateTheme();
}
