#pragma once

// Header only; the target that includes it links the kit.

#include "BD_Asset.h"

/** Shows one state of a kit asset at once, without waiting for its fades: what
    the contact sheets draw and what the product artwork tests read back.
    Message thread only, like the asset. */
namespace AssetPose
{
/** Runs every fade of the asset (layers, stacks, the asset) to its end. */
inline void finishFades (BD_Asset& asset)
{
    auto run = [] (BD_LinearFade_Timer& fade)
    {
        for (int i = 0; fade.isTimerRunning() && i < 1000; ++i)
            fade.timerCallback();
    };
    for (auto& stack : asset.stacks)
    {
        run (stack->fade);
        for (auto& layer : stack->layers)
            run (layer->fade);
    }
    run (asset.fade);
}

/** One state of the asset at once, bypassed or not, turned to a knob angle. */
inline void pose (BD_Asset& asset, int stack, bool bypassed, float degrees = 0.0f)
{
    asset.setStack (stack, true);
    asset.setBypass (bypassed, 10);
    finishFades (asset);
    asset.setAngle (degrees);
}
} // namespace AssetPose
