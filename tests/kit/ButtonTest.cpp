/*
 * Drives BD_Button through values, toggles, mouse events, scaling and painting, then checks the
 * resulting state number, stack opacities, bounds and drawn glyphs. Most cases take a button from
 * assetButton, whose asset holds one stack for each state; the rest use a bare button with no
 * asset. A value is first turned into a state, and a state change then moves the stacks' alpha
 * through their own fades. Fades are stepped by hand to their end, so tick counts can be compared
 * exactly without waiting.
 */
#include "BD_Button.h"
#include "ControlTestSupport.h"
#include "KitFixtures.h"
#include "support/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KitFixtures;
using namespace ControlTests;

namespace
{
/** A button with a fresh asset of `states` stacks (states 0 and 1 of the fixture, repeated). */
std::unique_ptr<BD_Button> assetButton (int states = 2, const juce::String& name = "button_probe")
{
    using namespace KitFixtureData;
    const ButtonLayerDef off (button_off_svg, button_off_svgSize, "off", {BD::RED_DARK}, {slot (COL_COMPENSATE_OFF)},
                              1.0f);
    const ButtonLayerDef on (button_on_svg, button_on_svgSize, "on", {BD::RED}, {slot (COL_COMPENSATE_ON)}, 0.0f);
    std::vector<std::vector<ButtonLayerDef>> stacks;
    // Stack 0 holds the off layer alone and each later stack holds off plus on, so states from 1
    // up share the same artwork. Tests tell them apart by state number or stack alpha, not by
    // picture.
    for (int i = 0; i < states; ++i)
        stacks.push_back (i == 0 ? std::vector<ButtonLayerDef>{off} : std::vector<ButtonLayerDef>{off, on});

    auto button = std::make_unique<BD_Button> ("b");
    button->setAsset (BD_AssetManager::getInstance()->createButtonAsset (name, stacks));
    return button;
}

// A state change fades one stack out and another in, each on its own timer, so every stack has to
// be looked at before the answer can be false.
bool anyStackFading (BD_Asset& asset)
{
    for (auto& stack : asset.stacks)
        if (stack->fade.isTimerRunning())
            return true;
    return false;
}

struct ClickCounter : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};
} // namespace

// Three ways lead from value to state. Identity rounds the value, an on-value gives 1 on a match
// and 0 otherwise, and a map gives the position in the list plus one. With the map 2, 3, 4 the
// value 3 stands at position 1 and becomes state 2, which leaves state 0 for values not listed.
TEST (BD_Button, ValueBecomesStateByIdentityOnValueOrMap)
{
    struct Case
    {
        const char* what;
        // -2 is a mark for this table only and never reaches the button, whereas -1 is passed on
        // and selects identity.
        int onValue;              // -2: value map 2, 3, 4
        // The unlisted and NaN rows push a valid value first, so the closing 0 has to come from
        // the last value: 3 gives state 2, then 7 drops it to 0.
        std::vector<float> values; // pushed in order
        int state;                 // after the last
    };
    const Case cases[] = {
        {"identity", -1, {0.5f}, 0},        {"identity", -1, {1.5f}, 2},  // halves to even
        {"identity", -1, {2.5f}, 2},        {"on-value", 1, {1.0f}, 1},
        {"on-value", 1, {2.0f}, 0},         {"on-value 0", 0, {0.0f}, 1},
        {"map", -2, {3.0f}, 2},             {"map", -2, {4.0f}, 3},
        {"map unlisted", -2, {3.0f, 7.0f}, 0}, {"NaN", -1, {1.0f, std::nanf ("")}, 0},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto button = assetButton (4);
        if (c.onValue == -2)
            button->setParamIndex (6, std::vector<int>{2, 3, 4});
        else
            button->setParamIndex (6, c.onValue);

        for (float v : c.values)
            button->setValue (v);
        EXPECT_EQ (button->getValue(), c.state);
        EXPECT_EQ (button->getParamIndex(), 6);
    }
}

TEST (BD_Button, FirstValueSwitchesAtOnceLaterOnesCrossFade)
{
    auto button = assetButton();
    auto& asset = *button->getAsset();
    // Nothing has been shown before this value, so there is no picture to fade from and both
    // alphas must be at their end values straight away.
    button->setValue (1.0f);
    EXPECT_FALSE (anyStackFading (asset));
    EXPECT_EQ (asset.stacks[0]->alpha, 0.0f);
    EXPECT_EQ (asset.stacks[1]->alpha, 1.0f);

    button->setValue (0.0f);
    ASSERT_TRUE (asset.stacks[0]->fade.isTimerRunning());
    EXPECT_EQ (asset.stacks[0]->fade.getWindow(), 400.0f);
    EXPECT_EQ (stepUntilStopped (asset.stacks[0]->fade), 24); // 400 ms at 60 Hz
    // Each stack has its own fade, so finishing stack 0 leaves stack 1 part way; both must be run
    // out before the alphas are compared.
    stepUntilStopped (asset.stacks[1]->fade);
    EXPECT_EQ (asset.stacks[0]->alpha, 1.0f);
    EXPECT_EQ (asset.stacks[1]->alpha, 0.0f);

    // The state already shown changes nothing: no fade starts.
    button->setValue (0.2f);
    EXPECT_FALSE (anyStackFading (asset));
}

TEST (BD_Button, ToggleCyclesThroughItsStates)
{
    {
        auto button = assetButton (2);
        button->setValue (0.0f);
        std::vector<int> seen;
        for (int i = 0; i < 4; ++i)
            seen.push_back (button->toggleState());
        EXPECT_EQ (seen, (std::vector<int>{1, 0, 1, 0}));
    }
    {
        auto button = assetButton (3);
        // With three states and start state 1 the cycle is 1, 2, 1, 2: the wrap goes back to the
        // start state and skips 0. State 0 is then reached through unPress or a value, not through
        // a press.
        button->setToggleStartState (1);
        button->setValue (1.0f);
        EXPECT_EQ (button->toggleState(), 2);
        EXPECT_EQ (button->toggleState(), 1);
        EXPECT_EQ (button->toggleState(), 2);
        button->unPress(); // remembers 2
        EXPECT_EQ (button->getValue(), 0);
        EXPECT_EQ (button->toggleState(), 2);
    }
    {
        // Map 2, 3, 4 (stacks 1, 2, 3): value 3 is remembered; from state 0 a
        // press returns to it, then 4, 2, 3 ...
        auto button = assetButton (4);
        // Value 3 becomes state 2 and value 0, not being listed, becomes state 0. The presses then
        // give 2, 3, 1, 2, so the wrap after the last state lands on 1 although no start state was
        // set here.
        button->setParamIndex (6, std::vector<int>{2, 3, 4});
        button->setValue (3.0f);
        button->setValue (0.0f); // another channel mode
        EXPECT_EQ (button->getValue(), 0);
        EXPECT_EQ (button->toggleState(), 2);
        EXPECT_EQ (button->toggleState(), 3);
        EXPECT_EQ (button->toggleState(), 1);
        EXPECT_EQ (button->toggleState(), 2);
        EXPECT_EQ (button->getStackIndexForValue (4), 3);
        EXPECT_EQ (button->getStackIndexForValue (9), 0);
    }
}

TEST (BD_Button, ButtonsWithoutAssetOrStatesAreSafe)
{
    // setScale without an asset stores the scale only; toggling without
    // states keeps the state (no division by zero).
    BD_Button button ("bare");
    button.setBounds (5, 6, 40, 20);
    button.setScale (2.0f);
    EXPECT_EQ (button.getScale(), 2.0f);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (5, 6, 40, 20));

    button.setValue (0.0f);
    EXPECT_EQ (button.numStates, 0);
    EXPECT_EQ (button.toggleState(), 0);
    // These calls have no expectations of their own; the test holds if they return with no asset
    // and no glyph set up.
    button.setBypass (true, 200);
    button.updateTheme();
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    juce::Graphics g (image);
    button.paint (g);
}

TEST (BD_Button, HitTestPaddingInsetsTheClickableArea)
{
    BD_Button button ("hit");
    // At this size the default padding takes 10 pixels off the left and right and 5 off the top
    // and bottom. That leaves x 10 to 29 and y 5 to 14; the far edges are exclusive, so 30 and 15
    // miss.
    button.setBounds (100, 50, 40, 20);
    struct Case
    {
        int x, y;
        bool inside;
    };
    for (auto c : {Case{10, 5, true}, Case{29, 14, true}, Case{9, 5, false}, Case{30, 5, false}, Case{10, 15, false},
                   Case{10, 4, false}})
        EXPECT_EQ (button.hitTest (c.x, c.y), c.inside) << c.x << "," << c.y;
    // Hit bounds are in the parent's coordinates: 100 + 10, 50 + 5, 40 - 20 and 20 - 10.
    EXPECT_EQ (button.getHitBounds(), juce::Rectangle<int> (110, 55, 20, 10));

    button.setHitTestPadding (0.0f, 0.0f);
    EXPECT_TRUE (button.hitTest (0, 0));
    EXPECT_TRUE (button.hitTest (39, 19));

    // With no width there is no pixel to hit, even when the padding is zero.
    button.setSize (0, 20);
    EXPECT_FALSE (button.hitTest (0, 0));
}

TEST (BD_Button, ScaleFollowsTheAssetUntilPinned)
{
    auto button = assetButton();
    // Core bounds are in design units, two to a pixel at scale 1. At 1.5 the factor is 0.75, so
    // 101 gives 75.75 and lands on 76, and 72 gives 54.
    button->getAsset()->setCoreBounds ({101.0f, 41.0f, 72.0f, 72.0f});
    button->setScale (1.0f);
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (50, 20, 36, 36)); // 50.5 -> 50, 20.5 -> 20
    button->setScale (1.5f);
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (76, 31, 54, 54)); // 75.75, 30.75

    // Explicit bounds pin the button: the next setScale moves nothing and is not stored either, so
    // getScale still reports 1.5.
    button->setModifiedBounds ({1, 2, 30, 30});
    button->setScale (2.0f);
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (1, 2, 30, 30));
    EXPECT_EQ (button->getScale(), 1.5f);
}

TEST (BD_Button, RightClickRunsOnlyItsCallback)
{
    auto button = assetButton();
    button->setVisible (true);
    button->setSize (40, 40);
    button->setValue (0.0f);
    ClickCounter counter;
    button->addListener (&counter);
    int rightClicks = 0;
    button->onRightClick = [&] { ++rightClicks; };

    button->mouseDown (mouseEvent (*button, {20, 20}, right));
    // juce::Button declares mouseUp protected while juce::Component has it public. Calling through
    // the base reference compiles and still dispatches to the button's own override.
    static_cast<juce::Component&> (*button).mouseUp (mouseEvent (*button, {20, 20}, 0));
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (counter.clicks, 0);
    EXPECT_EQ (button->getValue(), 0);

    button->mouseDown (mouseEvent (*button, {20, 20}, left));
    static_cast<juce::Component&> (*button).mouseUp (mouseEvent (*button, {20, 20}, 0));
    EXPECT_EQ (counter.clicks, 1); // fires on the press
    EXPECT_EQ (rightClicks, 1);
    // The counter is declared after the button and so is destroyed first; without this call the
    // button would be left holding a pointer to a dead listener.
    button->removeListener (&counter);
}

TEST (BD_Button, GlyphShowsItsShadowOnlyWhenOffAndFadesItsColour)
{
    BD_Button button ("help");
    button.glyph = 0xF059;
    // No asset sets the number of states here, so it is given by hand; at 0 the toggle below would
    // keep its state.
    button.numStates = 2;
    button.glyphOffColour = juce::Colours::grey;
    button.glyphOnColour = juce::Colours::yellow;
    button.glyphFade.configure (0.0f, 0.0f, 300.0f, 0.0f);
    button.glyphFade.finish();
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF404040));
    button.setSize (44, 22);
    button.setValue (0.0f);

    // Paints into a recorder instead of an image and keeps the text operations in drawing order,
    // so the shadow, drawn beneath the glyph, comes first.
    auto glyphOps = [&button]
    {
        RecordingGraphicsContext recorder;
        juce::Graphics g (recorder);
        button.paint (g);
        return recorder.opsOfKind (RecordingGraphicsContext::Kind::text);
    };

    auto off = glyphOps();
    ASSERT_EQ (off.size(), 2u);
    EXPECT_EQ (off[0].colour(), juce::Colours::black.withAlpha (0.15f));
    EXPECT_EQ (off[1].colour(), juce::Colours::grey);

    EXPECT_EQ (button.toggleState(), 1);
    EXPECT_TRUE (button.glyphFade.isTimerRunning());
    EXPECT_EQ (stepUntilStopped (button.glyphFade), 18); // 300 ms at 60 Hz
    auto on = glyphOps();
    ASSERT_EQ (on.size(), 1u);
    EXPECT_EQ (on[0].colour(), juce::Colours::yellow);
}

TEST (BD_Button, HoldModeReturnsToTheHeldStateWhenPainted)
{
    auto button = assetButton();
    button->setSize (36, 36);
    button->setHoldType (true); // held state 0 until set
    button->setValue (0.0f);
    // This moves the button away from its held state. It is the paint below, not setValue, that
    // brings it back to 0.
    button->setValue (1.0f);
    juce::Image image (juce::Image::ARGB, 36, 36, true);
    {
        juce::Graphics g (image);
        button->paint (g);
    }
    EXPECT_EQ (button->getValue(), 0);

    button->setHeldState (1);
    {
        juce::Graphics g (image);
        button->paint (g);
    }
    EXPECT_EQ (button->getValue(), 1);
    EXPECT_TRUE (anyStackFading (*button->getAsset()));
}
