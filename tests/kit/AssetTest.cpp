/*
 * Tests how an asset, its stacks and their layers pass down size and scale, show and fade opacity,
 * and report repaints upwards. Nothing waits for real time: the tests call the fades'
 * timerCallback themselves, so step counts and opacities are repeatable. Most tests use a
 * hand-built asset with two stacks, which avoids the manager and its cache. A counting listener on
 * the asset shows which operations send a notice and how many.
 */
#include "KitFixtures.h"

#include <gtest/gtest.h>

using namespace KitFixtures;

namespace
{
struct CountingAssetListener : BD_Asset::Listener
{
    void assetNeedsRepaint (BD_Asset*) override { ++notices; }
    int notices = 0;
};

// All layers of the stack share one bypass alpha and none of them turns with the angle. Each layer
// is moved into the stack, which owns it from then on.
std::unique_ptr<BD_AssetStack> stackOf (const juce::String& name, std::initializer_list<const char*> svgs,
                                        float bypassAlpha = 1.0f)
{
    auto stack = std::make_unique<BD_AssetStack> (name);
    for (auto* svg : svgs)
    {
        auto layer = std::make_unique<BD_AssetLayer>();
        layer->setSvg (svg, false, bypassAlpha);
        stack->addAssetLayer (std::move (layer));
    }
    return stack;
}

/** A two-state asset made by hand: stack 0 the off button, stack 1 the on light. */
std::unique_ptr<BD_Asset> twoStates()
{
    auto asset = std::make_unique<BD_Asset> ("two");
    asset->addAssetStack (stackOf ("two_stack_0", {KitFixtureData::button_off_svg}));
    // Bypass alpha 0 makes the light go out in bypass, while the button body in stack 0 keeps the
    // default of 1 and stays visible.
    asset->addAssetStack (stackOf ("two_stack_1", {KitFixtureData::button_on_svg}, 0.0f));
    return asset;
}
} // namespace

TEST (BD_Asset, TakesItsDesignSizeFromTheFirstLayerAndShowsStackZero)
{
    BD_Asset asset ("knob");
    EXPECT_EQ (asset.scale, 1.0f);
    EXPECT_EQ (asset.alpha, 1.0f);
    EXPECT_EQ (asset.getNumStacks(), 0);

    asset.addAssetStack (stackOf ("knob_stack_0", {KitFixtureData::knob_face_svg, KitFixtureData::knob_body_svg}));
    EXPECT_EQ (asset.getCoreBounds(), juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 200.0f));
    EXPECT_EQ (asset.stacks[0]->alpha, 1.0f);
    // Pixels are design units * scale * 0.5, so 200 units at scale 1 give 100 pixels, and 150 at
    // scale 1.5.
    EXPECT_EQ (asset.getBounds(), juce::Rectangle<int> (0, 0, 100, 100));

    asset.setScale (1.5f);
    EXPECT_EQ (asset.getBounds(), juce::Rectangle<int> (0, 0, 150, 150));
    EXPECT_EQ (asset.stacks[0]->bounds, juce::Rectangle<float> (0.0f, 0.0f, 150.0f, 150.0f));
    EXPECT_EQ (asset.stacks[0]->layers[1]->bounds, juce::Rectangle<float> (0.0f, 0.0f, 150.0f, 150.0f));
    EXPECT_EQ (asset.stacks[0]->layers[1]->scale, 1.5f);

    // A later stack gets neither scale nor bounds until the next setScale.
    asset.addAssetStack (stackOf ("knob_stack_1", {KitFixtureData::button_on_svg}));
    // The new stack's artwork is smaller, but the design size was settled by the first layer of
    // the first stack.
    EXPECT_EQ (asset.getCoreBounds().getWidth(), 200.0f);
    // The value -1 shows that no scale has reached this stack yet.
    EXPECT_EQ (asset.stacks[1]->scale, -1.0f);
    EXPECT_TRUE (asset.stacks[1]->layers[0]->bounds.isEmpty());
    EXPECT_EQ (asset.stacks[1]->alpha, 0.0f);
    asset.setScale (2.0f);
    // The layer is given the asset's full 200 pixels, not a size worked out from its own artwork.
    EXPECT_EQ (asset.stacks[1]->layers[0]->bounds, juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 200.0f));
}

TEST (BD_Asset, SizesPerStackFollowTheScale)
{
    auto asset = twoStates();
    // Pairs of scale and expected size for 72-unit artwork: 72 * 1.5 * 0.5 = 54. Zero and negative
    // scales act as scale 1 and give 36, even though the scale before them was 1.5.
    const float cases[][2] = {{2.0f, 72.0f}, {1.0f, 36.0f}, {1.5f, 54.0f}, {0.0f, 36.0f}, {-1.0f, 36.0f}};
    for (auto& c : cases)
    {
        asset->setScale (c[0]);
        EXPECT_EQ (asset->getWidth (0), c[1]) << c[0];
        EXPECT_EQ (asset->getHeight (1), c[1]) << c[0];
    }
    // Only indices 0 and 1 exist; others report a size of zero and no layers.
    EXPECT_EQ (asset->getWidth (2), 0.0f);
    EXPECT_EQ (asset->getHeight (-1), 0.0f);
    EXPECT_EQ (asset->getNumLayers (1), 1);
    EXPECT_EQ (asset->getNumLayers (5), 0);
}

TEST (BD_Asset, SetStackShowsAtOnceAndOutOfRangeHidesAll)
{
    auto asset = twoStates();
    CountingAssetListener listener;
    asset->addListener (&listener);

    // With false the chosen stack appears on top of those already visible; with true the others
    // are hidden.
    asset->setStack (1, false);
    EXPECT_EQ (asset->stacks[0]->alpha, 1.0f);
    EXPECT_EQ (asset->stacks[1]->alpha, 1.0f);

    asset->setStack (1, true);
    EXPECT_EQ (asset->stacks[0]->alpha, 0.0f);
    EXPECT_EQ (asset->stacks[1]->alpha, 1.0f);

    asset->setStack (7, true);
    EXPECT_EQ (asset->stacks[0]->alpha, 0.0f);
    EXPECT_EQ (asset->stacks[1]->alpha, 0.0f);
    EXPECT_EQ (listener.notices, 0); // setStack repaints the asset only
}

TEST (BD_Asset, CrossFadeOf400MsIsLinearAndLandsExactly)
{
    auto asset = twoStates();
    CountingAssetListener listener;
    asset->addListener (&listener);

    asset->crossFadeToStack (1, 400.0f);
    auto& in = *asset->stacks[1];
    auto& out = *asset->stacks[0];

    // The share of the fade covered by one 60 Hz tick: 16.67 ms of 400 ms, about 0.0417, so 24
    // ticks make a full fade.
    const float step = (1000.0f / 60.0f) / 400.0f;
    int steps = 0;
    // The limit of 100 ends the loop if a fade should fail to stop.
    while (in.fade.isTimerRunning() && steps < 100)
    {
        in.fade.timerCallback();
        out.fade.timerCallback();
        ++steps;
        // The linear formula is checked only while the fade runs. The last tick sets the target
        // value exactly, which the equality checks after the loop rely on.
        if (in.fade.isTimerRunning())
        {
            EXPECT_NEAR (in.alpha, steps * step, 1.0e-5f) << steps;
            EXPECT_NEAR (out.alpha, 1.0f - steps * step, 1.0e-5f) << steps;
        }
    }
    // Adding up rounded steps may fall a hair short of 1 after 24 ticks, in which case a 25th
    // finishes the fade.
    EXPECT_GE (steps, 24);
    EXPECT_LE (steps, 25);
    EXPECT_EQ (in.alpha, 1.0f);
    EXPECT_EQ (out.alpha, 0.0f);
    EXPECT_FALSE (out.fade.isTimerRunning());
    EXPECT_EQ (listener.notices, 2 * steps); // every step of either stack

    // Back again, from the opacities reached halfway.
    asset->crossFadeToStack (0, 400.0f);
    for (int i = 0; i < 12; ++i)
    {
        in.fade.timerCallback();
        out.fade.timerCallback();
    }
    // Both stacks stand at 0.5 after 12 ticks. The new fade spreads the remaining 0.5 over the
    // full 400 ms, so its first tick adds only half a normal step and gives about 0.521.
    asset->crossFadeToStack (1, 400.0f);
    in.fade.timerCallback();
    EXPECT_NEAR (in.alpha, 0.5f + 0.5f * step, 1.0e-5f);
}

TEST (BD_Asset, BypassFadesLayersToTheirBypassAlphaOnce)
{
    auto asset = twoStates();
    auto& lit = *asset->stacks[1]->layers[0];  // bypass alpha 0
    auto& body = *asset->stacks[0]->layers[0]; // bypass alpha 1

    asset->setBypass (false, 200); // not bypassed yet: nothing
    EXPECT_FALSE (lit.fade.isTimerRunning());

    asset->setBypass (true, 200);
    EXPECT_TRUE (lit.fade.isTimerRunning());
    EXPECT_FALSE (body.fade.isTimerRunning()); // already at its bypass alpha
    for (int i = 0; i < 5; ++i)
        lit.fade.timerCallback();
    const float reached = lit.alpha;

    // A repeated request must change nothing: the opacity is the same right after the call, and
    // the next tick carries on downwards from there.
    asset->setBypass (true, 200); // the running fade is not restarted
    EXPECT_EQ (lit.alpha, reached);
    lit.fade.timerCallback();
    EXPECT_LT (lit.alpha, reached);
    stepUntilStopped (lit.fade);
    EXPECT_EQ (lit.alpha, 0.0f);

    // Un-bypassing brings every layer to 1, also one set elsewhere before.
    body.setAlphaDirect (0.4f);
    asset->setBypass (false, 200);
    stepUntilStopped (lit.fade);
    stepUntilStopped (body.fade);
    EXPECT_EQ (lit.alpha, 1.0f);
    EXPECT_EQ (body.alpha, 1.0f);
}

TEST (BD_Asset, RepaintNoticesTravelUpFromLayerToStackToAsset)
{
    RestoreClassic restore;
    auto knob = makeKnob();
    CountingAssetListener listener;
    knob->addListener (&listener);

    knob->updateTheme();
    EXPECT_EQ (listener.notices, 1); // once, after every layer is rebuilt

    knob->setStack (0, true);
    knob->setAngle (30.0f);
    knob->setScale (2.0f);
    // Changing stack, angle or scale sends no notice, so code that relies on this listener alone
    // would not hear of them.
    EXPECT_EQ (listener.notices, 1);

    auto& ring = *knob->stacks[0]->layers[2];
    ring.fadeToAlpha (0.0f, 50.0f);
    const int steps = stepUntilStopped (ring.fade);
    // One notice for each tick of the layer's fade, passed on through its stack. The 1 is the
    // earlier theme update.
    EXPECT_EQ (listener.notices, 1 + steps);

    knob->stacks[0]->fadeToAlpha (0.5f, 50.0f);
    const int stackSteps = stepUntilStopped (knob->stacks[0]->fade);
    EXPECT_EQ (listener.notices, 1 + steps + stackSteps);

    knob->setAlphaDirect (0.9f);
    // Setting the opacity directly sends a single notice at once, without any fade.
    EXPECT_EQ (listener.notices, 2 + steps + stackSteps);
    knob->removeListener (&listener);
}

TEST (BD_Asset, FadeToAlphaIgnoresARepeatedTargetButNotAfterSetAlphaDirect)
{
    auto asset = twoStates();
    CountingAssetListener listener;
    asset->addListener (&listener);

    asset->fadeToAlpha (0.0f, 100.0f);
    asset->fade.timerCallback();
    const float reached = asset->alpha;
    // The request is compared with the remembered target, not with the current opacity, so it is
    // dropped both during the fade and after it.
    asset->fadeToAlpha (0.0f, 100.0f); // same target, while running: ignored
    EXPECT_EQ (asset->alpha, reached);
    stepUntilStopped (asset->fade);
    EXPECT_EQ (asset->alpha, 0.0f);
    asset->fadeToAlpha (0.0f, 100.0f); // same target, finished: still ignored
    EXPECT_FALSE (asset->fade.isTimerRunning());

    // A fade in, then a direct reset to invisible: fading in again must work.
    asset->fadeToAlpha (1.0f, 100.0f);
    stepUntilStopped (asset->fade);
    EXPECT_EQ (asset->alpha, 1.0f);
    asset->setAlphaDirect (0.0f);
    // No opacity equals -1, so the next request cannot count as a repeat. If the target stayed at
    // 1, the fade in below would be ignored and the asset would remain invisible.
    EXPECT_EQ (asset->fadeTarget, -1.0f);
    asset->fadeToAlpha (1.0f, 100.0f);
    EXPECT_TRUE (asset->fade.isTimerRunning());
    stepUntilStopped (asset->fade);
    EXPECT_EQ (asset->alpha, 1.0f);

    asset->fadeToAlpha (1.0f, 100.0f); // and a repeat of that target is ignored again
    EXPECT_EQ (asset->fadeTarget, 1.0f);
    EXPECT_FALSE (asset->fade.isTimerRunning());
}
