#pragma once

#include "BDPStruct.h"
#include "BD_Algorithm_GUI_Bridge.h"
#include "BD_LinearFade.h"
#include "BD_ParameterStack.h"
#include "Downsampler2xBase.h"
#include "Downsampler4xBase.h"
#include "FirFilterHalfBandBase.h"
#include "SampleOps.h"
#include "Upsampler4xBase.h"

#include <algorithm>
#include <array>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

/**
    The engine host: runs the algorithm at the host rate or oversampled by 2, 4
    or 8, and cross-fades between two algorithm instances (A and B) whenever a
    parameter changes that must not be applied while the signal is heard.

    The processor owns one host. It fills the main parameter stack, calls
    init() once at construction, flush() at every re-initialisation, and then
    processStereo()/processMono() once per host frame on the audio thread, with
    setParam() for every delivered parameter change. All of these run on the
    thread that holds the processor's audio callback lock; the host takes no
    lock of its own. The only hand-over to another thread is the meter bridge,
    linked to whichever instance is heard.

    Changes of category 1 (cross-fade) in the main stack start a switch: the
    silent instance takes the main stack, both run during a wait so the
    incoming one settles, then the weight ramps over the window. Changes of
    category 2 (rate, oversampling, channel count) flush everything, which
    abandons any switch and leaves A alone.

    A non-finite input sample (NaN or infinity from upstream) is taken as 0,
    so the resamplers and the algorithm's states stay finite whatever arrives.

    Only the constructor and init() allocate (resamplers, instances); the
    per-frame path allocates nothing while rate, factor and channel count stay
    put. A flush that changes one of them lets the algorithm re-size its
    per-channel state.

    Stereo frames run the left and right resampling stages together, one
    pass over the coefficients for both channels (and for both inputs of a
    4x stage); while one instance is heard alone and nothing waits for the
    host step, that instance gets the frame's sub-samples in one call. Both
    give exactly the results of the plain sub-sample by sub-sample road.

    @tparam Algorithm  the algorithm class; must be copyable and default-
                       constructible, expose its own `stack`, `instanceNumber`
                       and `instanceIndex`, and `setParameters (BD_ParameterStack&)`
                       next to the BD_Plugin_Algorithm interface. It may add
                       `processStereoRun` and `processMonoRun` (n sub-samples,
                       each after one `stack.smoothAll()`), which the host
                       then uses for a lone instance.
*/
template <typename Algorithm>
class BD_Plugin
{
public:
    static constexpr int maxOversampling = 8;
    static constexpr unsigned int halfBandTaps = 125;

    //==============================================================================
    BD_Plugin()
        : guiBridge (std::make_unique<BD_Algorithm_GUI_Bridge>())
    {
        crossfade.setName ("Plugin_CrossfadeManager");
        crossfade.resetTo (0.0f);
    }

    ~BD_Plugin() = default;

    //==============================================================================
    /**
        Builds the two instances and every resampler anew, and hands the main
        stack to both instances. Allocates: call from the processor's
        constructor, never from the audio thread.
    */
    void init (int instanceNumber)
    {
        instances.resize (2);
        crossfadeWindowMs = defaultCrossfadeWindowMs;
        crossfadeWaitMs = defaultCrossfadeWaitMs;

        for (int i = 0; i < 2; ++i)
        {
            instances[(size_t) i].instanceNumber = instanceNumber;
            instances[(size_t) i].instanceIndex = i;
        }

        for (auto& ch : channels)
        {
            ch.upsampler2x = std::make_unique<FirFilterHalfBandBase<double, double>> (halfBandTaps, 2.0);
            ch.downsampler2x = std::make_unique<Downsampler2xBase<double>> (halfBandTaps);
            ch.upsampler4x = std::make_unique<Upsampler4xBase<double>> (halfBandTaps, 2.0);
            ch.downsampler4x = std::make_unique<Downsampler4xBase<double>> (halfBandTaps);
            ch.upsampler4xFor8x = std::make_unique<Upsampler4xBase<double>> (halfBandTaps, 2.0);
            ch.downsampler4xFor8x = std::make_unique<Downsampler4xBase<double>> (halfBandTaps);
        }

        stereoStagesMatch = channels[0].hasSameCoefficients (channels[1]);

        instances[0].setParameters (mainStack);
        instances[1].setParameters (mainStack);
        mainStack.clearChanges();
    }

    /**
        Full re-initialisation from the main stack: factor, processing rate and
        latency re-derived, resamplers reset, both instances re-read the stack,
        and A alone is heard. Call only after init().
    */
    void flush() noexcept
    {
        const double hostRate = mainStack.valueOr (BDP.hostSampleRate, 0.0f);
        const int v = (int) mainStack.valueOr (BDP.oversampling, 0.0f);

        oversamplingFactor = v > 1 ? v : 1;
        const float processingRate = (float) hostRate * (float) oversamplingFactor;
        msPerSubSample = 1000.0f / processingRate;

        for (auto& ch : channels)
            ch.reset();

        latency = latencyForFactor (v);

        instances[0].setParameters (mainStack);
        instances[1].setParameters (mainStack);
        mainStack.clearChanges();

        instances[0].linkGuiBridge (guiBridge.get());
        instances[1].linkGuiBridge (nullptr);

        switchPending = false;
        crossfade.resetTo (1.0f);
    }

    /**
        Flushes at once when a change of rate, oversampling or channel count
        waits in the main stack, as the next frame's first sub-sample would.
        The processor calls it after each delivery, so the new latency is known
        at the block start even when no frame runs (asleep on silence).
    */
    void applyPendingReinitialisation() noexcept
    {
        if (mainStack.categoryChanges[2] > 0)
            flush();
    }

    /**
        Writes a value into the main stack unsmoothed. A cross-fade entry waits
        there for the next switch; any other entry also goes, smoothed, to each
        instance that is in play. Indices outside the stack are ignored.
    */
    void setParam (int index, float value) noexcept
    {
        const auto* entry = mainStack.find (index);

        if (entry == nullptr)
            return;

        mainStack.set (index, value, false);

        if (entry->category == 1)
            return;

        if (isAInPlay())
            instances[0].stack.set (index, value, true);

        if (isBInPlay())
            instances[1].stack.set (index, value, true);
    }

    /** The current (smoothed) value of an entry in the leading instance's stack; 0 when missing. */
    float getParamValue (int index) const noexcept
    {
        const auto lead = (size_t) leadingInstance();
        return lead < instances.size() ? instances[lead].stack.valueOr (index, 0.0f) : 0.0f;
    }

    //==============================================================================
    /** One host frame, mono: only the left-channel resamplers are used. */
    void processMono (double& in, double& out) noexcept
    {
        const int factor = oversamplingFactor;
        double sub[maxOversampling];
        const int n = upsample (channels[0], factor, finiteOrZero (in), sub);

        if constexpr (hasRuns<Algorithm>::value)
        {
            if (const int lone = loneInstance(); lone >= 0)
            {
                double y[maxOversampling];
                instances[(size_t) lone].processMonoRun (sub, y, n);
                mixLone (lone, n, y, sub);
                out = downsample (channels[0], factor, sub);
                return;
            }
        }

        runSubSamples (n,
                       [&sub] (Algorithm& algo, int j, double* y)
                       {
                           double x = sub[j];
                           algo.processMono (x, y[0]);
                       },
                       sub, nullptr);

        out = downsample (channels[0], factor, sub);
    }

    /** One host frame, stereo. */
    void processStereo (double& inL, double& inR, double& outL, double& outR) noexcept
    {
        const int factor = oversamplingFactor;
        double subL[maxOversampling], subR[maxOversampling];
        const int n = upsampleStereo (factor, finiteOrZero (inL), finiteOrZero (inR), subL, subR);

        if constexpr (hasRuns<Algorithm>::value)
        {
            if (const int lone = loneInstance(); lone >= 0)
            {
                double yL[maxOversampling], yR[maxOversampling];
                instances[(size_t) lone].processStereoRun (subL, subR, yL, yR, n);
                mixLone (lone, n, yL, subL);
                mixLone (lone, n, yR, subR);
                downsampleStereo (factor, subL, subR, outL, outR);
                return;
            }
        }

        runSubSamples (n,
                       [&subL, &subR] (Algorithm& algo, int j, double* y)
                       {
                           double l = subL[j], r = subR[j];
                           algo.processStereo (l, r, y[0], y[1]);
                       },
                       subL, subR);

        downsampleStereo (factor, subL, subR, outL, outR);
    }

    /**
        numFrames host frames, stereo: exactly what numFrames calls of
        processStereo() give, in order. While one instance is heard alone and
        nothing waits for the host step (only setParam() and flush() change
        that, and neither runs meanwhile), the up-samplers run over a stretch
        of frames in a row, the instance gets all their sub-samples in one
        run and the down-samplers follow: each stage's frames no longer wait
        for the previous frame's algorithm run, which is what costs time per
        frame. Otherwise frame by frame. The outputs may be the inputs.
    */
    void processStereoBlock (const double* inL, const double* inR, double* outL, double* outR, int numFrames) noexcept
    {
        if constexpr (hasRuns<Algorithm>::value)
        {
            if (const int lone = loneInstance(); lone >= 0)
            {
                for (int start = 0; start < numFrames; start += maxRunFrames)
                    runStereoStretch (lone, inL + start, inR + start, outL + start, outR + start,
                                      std::min (maxRunFrames, numFrames - start));
                return;
            }
        }

        for (int i = 0; i < numFrames; ++i)
        {
            double l = inL[i], r = inR[i];
            processStereo (l, r, outL[i], outR[i]);
        }
    }

    /** numFrames host frames, mono: exactly what numFrames calls of processMono() give (see processStereoBlock). */
    void processMonoBlock (const double* in, double* out, int numFrames) noexcept
    {
        if constexpr (hasRuns<Algorithm>::value)
        {
            if (const int lone = loneInstance(); lone >= 0)
            {
                for (int start = 0; start < numFrames; start += maxRunFrames)
                    runMonoStretch (lone, in + start, out + start, std::min (maxRunFrames, numFrames - start));
                return;
            }
        }

        for (int i = 0; i < numFrames; ++i)
        {
            double x = in[i];
            processMono (x, out[i]);
        }
    }

    /** Whether the leading instance's entry is in the middle of a ramp (false for a missing entry). */
    bool isParamRamping (int index) const noexcept
    {
        const auto lead = (size_t) leadingInstance();
        const auto* entry = lead < instances.size() ? instances[lead].stack.find (index) : nullptr;
        return entry != nullptr && entry->smoothing;
    }

    /** Whether the blocks run as one stretch now: one instance heard alone, nothing waiting for the host step. */
    bool runsAlone() const noexcept { return hasRuns<Algorithm>::value && loneInstance() >= 0; }

    /** Mono with a side-chain sample, which goes through the right-channel up-sampler. */
    void processMonoSidechain (double& in, double& sideChain, double& out) noexcept
    {
        const int factor = oversamplingFactor;
        double sub[maxOversampling], side[maxOversampling];
        const int n = upsample (channels[0], factor, finiteOrZero (in), sub);
        upsample (channels[1], factor, finiteOrZero (sideChain), side);

        runSubSamples (n,
                       [&sub, &side] (Algorithm& algo, int j, double* y)
                       {
                           double x = sub[j], sc = side[j];
                           algo.processMonoSidechain (x, sc, y[0]);
                       },
                       sub, nullptr);

        out = downsample (channels[0], factor, sub);
    }

    /** Stereo with side-chain samples, repeated for every sub-sample. */
    void processStereoSidechain (double& inL, double& inR, double& sideChainL, double& sideChainR,
                                 double& outL, double& outR) noexcept
    {
        const int factor = oversamplingFactor;
        double subL[maxOversampling], subR[maxOversampling];
        const int n = upsample (channels[0], factor, finiteOrZero (inL), subL);
        upsample (channels[1], factor, finiteOrZero (inR), subR);
        const double sl = finiteOrZero (sideChainL), sr = finiteOrZero (sideChainR);

        runSubSamples (n,
                       [&subL, &subR, sl, sr] (Algorithm& algo, int j, double* y)
                       {
                           double l = subL[j], r = subR[j], scl = sl, scr = sr;
                           algo.processStereoSidechain (l, r, scl, scr, y[0], y[1]);
                       },
                       subL, subR);

        outL = downsample (channels[0], factor, subL);
        outR = downsample (channels[1], factor, subR);
    }

    //==============================================================================
    /**
        Sets the window and the wait of every later switch (both the current and
        the default values), in ms. The processor calls it after each
        re-initialisation.
    */
    void setCrossfadeTimes (float windowMs, float waitMs) noexcept
    {
        crossfadeWindowMs = defaultCrossfadeWindowMs = windowMs;
        crossfadeWaitMs = defaultCrossfadeWaitMs = waitMs;
    }

    float getCrossfadeWindowMs() const noexcept { return crossfadeWindowMs; }
    float getCrossfadeWaitMs() const noexcept { return crossfadeWaitMs; }

    /** Latency of the current road in host samples, as computed by the last flush(). */
    int getLatency() const noexcept { return latency; }
    int getOversamplingFactor() const noexcept { return oversamplingFactor; }
    float getMsPerSubSample() const noexcept { return msPerSubSample; }

    BD_ParameterStack& getMainStack() noexcept { return mainStack; }
    const BD_ParameterStack& getMainStack() const noexcept { return mainStack; }

    BD_Algorithm_GUI_Bridge* getGuiBridge() const noexcept { return guiBridge.get(); }

    /** 0 for A, 1 for B. */
    Algorithm& getInstance (int index) noexcept { return instances[(size_t) index]; }
    const Algorithm& getInstance (int index) const noexcept { return instances[(size_t) index]; }
    int getNumInstances() const noexcept { return (int) instances.size(); }

    const BD_LinearFade& getCrossfade() const noexcept { return crossfade; }
    bool isSwitchPending() const noexcept { return switchPending; }
    int getBridgedInstance() const noexcept { return bridgedInstance; }

    /** A when the cross-fade weight is above 0.5, else B. */
    int leadingInstance() const noexcept { return crossfade.getValue() > 0.5f ? 0 : 1; }
    bool isAInPlay() const noexcept { return crossfade.getValue() > 0.0f || ! crossfade.isFinished(); }
    bool isBInPlay() const noexcept { return crossfade.getValue() < 1.0f || ! crossfade.isFinished(); }

    /**
        The delay, in host samples, of the up- and down-sampling chain of a
        factor: 61 at 2x, 92 at 4x, 107 at 8x (for 125-tap stages), 0 otherwise.
    */
    static int latencyForFactor (int factor) noexcept
    {
        constexpr int k = (int) (halfBandTaps / 2);  // branch length of one stage: 62

        switch (factor)
        {
            case 2: return k - 1;
            case 4: return (k - 1) / 2 + k;
            case 8: return ((k - 1) / 2 + k) / 2 + k - 1;
            default: return 0;
        }
    }

private:
    /** Whether the algorithm can run several sub-samples per call (processStereoRun, processMonoRun). */
    template <typename T, typename = void>
    struct hasRuns : std::false_type {};

    template <typename T>
    struct hasRuns<T, std::void_t<decltype (std::declval<T&>().processStereoRun (nullptr, nullptr, nullptr, nullptr, 0)),
                                  decltype (std::declval<T&>().processMonoRun (nullptr, nullptr, 0))>> : std::true_type {};

    //==============================================================================
    /** The twelve resamplers of one channel. */
    struct ChannelResamplers
    {
        std::unique_ptr<FirFilterHalfBandBase<double, double>> upsampler2x;
        std::unique_ptr<Downsampler2xBase<double>> downsampler2x;
        std::unique_ptr<Upsampler4xBase<double>> upsampler4x;
        std::unique_ptr<Downsampler4xBase<double>> downsampler4x;
        std::unique_ptr<Upsampler4xBase<double>> upsampler4xFor8x;
        std::unique_ptr<Downsampler4xBase<double>> downsampler4xFor8x;

        /** Whether every stage matches its counterpart, so that the stereo helpers may pair them. */
        bool hasSameCoefficients (const ChannelResamplers& other) const noexcept
        {
            return upsampler2x->hasSameCoefficients (*other.upsampler2x)
                && downsampler2x->hasSameCoefficients (*other.downsampler2x)
                && upsampler4x->hasSameCoefficients (*other.upsampler4x)
                && downsampler4x->hasSameCoefficients (*other.downsampler4x)
                && upsampler4xFor8x->hasSameCoefficients (*other.upsampler4xFor8x)
                && downsampler4xFor8x->hasSameCoefficients (*other.downsampler4xFor8x);
        }

        void reset() noexcept
        {
            if (upsampler2x != nullptr)          upsampler2x->reset();
            if (downsampler2x != nullptr)        downsampler2x->reset();
            if (upsampler4x != nullptr)          upsampler4x->reset();
            if (downsampler4x != nullptr)        downsampler4x->reset();
            if (upsampler4xFor8x != nullptr)     upsampler4xFor8x->reset();
            if (downsampler4xFor8x != nullptr)   downsampler4xFor8x->reset();
        }
    };

    /**
        Both channels of a host frame to sub-samples; returns the sub-sample
        count. With matching stages each convolution pass serves both
        channels; the results are those of upsample() per channel.
    */
    int upsampleStereo (int factor, double xL, double xR, double* subL, double* subR) noexcept
    {
        if (factor <= 1 || ! stereoStagesMatch)
        {
            const int n = upsample (channels[0], factor, xL, subL);
            upsample (channels[1], factor, xR, subR);
            return n;
        }

        auto& l = channels[0];
        auto& r = channels[1];

        if (factor == 2)
        {
            FirFilterHalfBandBase<double, double>::processSampleStereo (*l.upsampler2x, *r.upsampler2x, xL, xR, subL, subR);
            return 2;
        }

        if (factor == 4)
        {
            Upsampler4xBase<double>::processSampleStereo (*l.upsampler4x, *r.upsampler4x, xL, xR, subL, subR);
            return 4;
        }

        double halfL[2], halfR[2];
        FirFilterHalfBandBase<double, double>::processSampleStereo (*l.upsampler2x, *r.upsampler2x, xL, xR, halfL, halfR);
        Upsampler4xBase<double>::processSampleStereo (*l.upsampler4xFor8x, *r.upsampler4xFor8x, halfL[0], halfR[0], subL, subR);
        Upsampler4xBase<double>::processSampleStereo (*l.upsampler4xFor8x, *r.upsampler4xFor8x, halfL[1], halfR[1],
                                                      subL + 4, subR + 4);
        return 8;
    }

    /** Both channels' sub-samples back to one host frame; the results are those of downsample() per channel. */
    void downsampleStereo (int factor, const double* subL, const double* subR, double& outL, double& outR) noexcept
    {
        if (factor <= 1 || ! stereoStagesMatch)
        {
            outL = downsample (channels[0], factor, subL);
            outR = downsample (channels[1], factor, subR);
            return;
        }

        auto& l = channels[0];
        auto& r = channels[1];

        if (factor == 2)
        {
            Downsampler2xBase<double>::processSampleStereo (*l.downsampler2x, *r.downsampler2x, subL, subR, outL, outR);
            return;
        }

        if (factor == 4)
        {
            Downsampler4xBase<double>::processSampleStereo (*l.downsampler4x, *r.downsampler4x, subL, subR, outL, outR);
            return;
        }

        double midL[2], midR[2];
        Downsampler4xBase<double>::processSampleStereo (*l.downsampler4xFor8x, *r.downsampler4xFor8x, subL, subR,
                                                        midL[0], midR[0]);
        Downsampler4xBase<double>::processSampleStereo (*l.downsampler4xFor8x, *r.downsampler4xFor8x, subL + 4, subR + 4,
                                                        midL[1], midR[1]);
        Downsampler2xBase<double>::processSampleStereo (*l.downsampler2x, *r.downsampler2x, midL, midR, outL, outR);
    }

    /** Host sample to sub-samples on the given road; returns the sub-sample count. */
    static int upsample (ChannelResamplers& ch, int factor, double x, double* sub) noexcept
    {
        if (factor <= 1)
        {
            sub[0] = x;
            return 1;
        }

        if (factor == 2)
        {
            ch.upsampler2x->processSample (x, sub);
            return 2;
        }

        if (factor == 4)
        {
            ch.upsampler4x->processSample (x, sub);
            return 4;
        }

        double half[2];
        ch.upsampler2x->processSample (x, half);
        ch.upsampler4xFor8x->processSample (half[0], sub);
        ch.upsampler4xFor8x->processSample (half[1], sub + 4);
        return 8;
    }

    /** Sub-samples back to one host sample on the given road. */
    static double downsample (ChannelResamplers& ch, int factor, const double* sub) noexcept
    {
        if (factor <= 1)
            return sub[0];

        if (factor == 2)
            return ch.downsampler2x->processSample (sub);

        if (factor == 4)
            return ch.downsampler4x->processSample (sub);

        const double mid[2] = { ch.downsampler4xFor8x->processSample (sub),
                                ch.downsampler4xFor8x->processSample (sub + 4) };
        return ch.downsampler2x->processSample (mid);
    }

    /** Re-initialisation, switch start, cross-fade step and bridge link for one sub-sample. */
    void processCommonBase() noexcept
    {
        if (mainStack.categoryChanges[2] > 0)
            flush();
        else if (mainStack.categoryChanges[1] > 0)
            switchPending = true;

        if (switchPending && crossfade.isFinished())
        {
            switchPending = false;
            crossfade.setDirection (crossfade.getValue() > 0.5f);
            crossfade.setWindow (crossfadeWindowMs);
            crossfade.setWaitTime (crossfadeWaitMs);
            crossfade.begin();

            const size_t heard = crossfade.getValue() > 0.5f ? 1 : 0;
            instances[heard].setParameters (mainStack);
            mainStack.clearChanges();
        }

        if (! crossfade.isFinished())
            crossfade.update (msPerSubSample);

        const int lead = leadingInstance();

        if (lead != bridgedInstance)
        {
            instances[(size_t) lead].linkGuiBridge (guiBridge.get());
            instances[(size_t) (1 - lead)].linkGuiBridge (nullptr);
            bridgedInstance = lead;
        }
    }

    /**
        Whether the host step has nothing to do for a whole frame: no change
        waits in the main stack, no switch is pending or running, and the
        bridge already follows the leading instance. Only frames and the
        processor's calls change any of that, so it holds for every sub-sample
        of the frame, with the same instances in play and the same weight.
    */
    bool isAtRest() const noexcept
    {
        return mainStack.categoryChanges[2] == 0 && mainStack.categoryChanges[1] == 0 && ! switchPending
            && crossfade.isFinished() && leadingInstance() == bridgedInstance;
    }

    /**
        The instance that runs alone for the whole frame (0 for A, 1 for B),
        or -1 when the host step has work to do or both are in play.
    */
    int loneInstance() const noexcept
    {
        if (! isAtRest())
            return -1;

        const bool aInPlay = isAInPlay();
        const bool bInPlay = isBInPlay();
        return aInPlay == bInPlay ? -1 : (aInPlay ? 0 : 1);
    }

    /** Frames of one lone-instance stretch: its sub-samples live on the stack (16 KiB at 8x). */
    static constexpr int maxRunFrames = 32;

    /** Sub-samples per host frame on the road of a factor, as upsample() gives them. */
    static int subSamplesFor (int factor) noexcept
    {
        return factor <= 1 ? 1 : (factor == 2 || factor == 4 ? factor : maxOversampling);
    }

    // The runs read only sub-samples the up-samplers wrote just before; GCC
    // cannot follow that through the factor's branches and warns.
#if ! defined (__clang__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

    /** Up to maxRunFrames stereo frames with instance `lone` heard alone: each stage over all frames in turn. */
    void runStereoStretch (int lone, const double* inL, const double* inR, double* outL, double* outR,
                           int numFrames) noexcept
    {
        const int factor = oversamplingFactor;
        double subL[maxRunFrames * maxOversampling], subR[maxRunFrames * maxOversampling];
        double yL[maxRunFrames * maxOversampling], yR[maxRunFrames * maxOversampling];

        const int stride = subSamplesFor (factor);
        const int n = numFrames * stride;

        if (factor <= 1)
        {
            // The host rate: the frames are the sub-samples (non-finite ones
            // taken as 0, as on every other road into the instances).
            for (int i = 0; i < n; ++i)
            {
                subL[i] = finiteOrZero (inL[i]);
                subR[i] = finiteOrZero (inR[i]);
            }
            instances[(size_t) lone].processStereoRun (subL, subR, yL, yR, n);
            mixLone (lone, n, yL, outL);
            mixLone (lone, n, yR, outR);
            return;
        }

        for (int i = 0; i < numFrames; ++i)
            upsampleStereo (factor, finiteOrZero (inL[i]), finiteOrZero (inR[i]), subL + i * stride, subR + i * stride);

        instances[(size_t) lone].processStereoRun (subL, subR, yL, yR, n);
        mixLone (lone, n, yL, subL);
        mixLone (lone, n, yR, subR);

        for (int i = 0; i < numFrames; ++i)
            downsampleStereo (factor, subL + i * stride, subR + i * stride, outL[i], outR[i]);
    }

    /** The mono form of runStereoStretch, on the left-channel resamplers. */
    void runMonoStretch (int lone, const double* in, double* out, int numFrames) noexcept
    {
        const int factor = oversamplingFactor;
        double sub[maxRunFrames * maxOversampling], y[maxRunFrames * maxOversampling];

        const int stride = subSamplesFor (factor);
        const int n = numFrames * stride;

        if (factor <= 1)
        {
            for (int i = 0; i < n; ++i)
                sub[i] = finiteOrZero (in[i]);
            instances[(size_t) lone].processMonoRun (sub, y, n);
            mixLone (lone, n, y, out);
            return;
        }

        for (int i = 0; i < numFrames; ++i)
            upsample (channels[0], factor, finiteOrZero (in[i]), sub + i * stride);

        instances[(size_t) lone].processMonoRun (sub, y, n);
        mixLone (lone, n, y, sub);

        for (int i = 0; i < numFrames; ++i)
            out[i] = downsample (channels[0], factor, sub + i * stride);
    }
#if ! defined (__clang__)
 #pragma GCC diagnostic pop
#endif

    /** The cross-fade mix of a frame in which only instance `lone` ran (the other one's output counts as 0). */
    __attribute__ ((always_inline)) void mixLone (int lone, int n, const double* y, double* result) const noexcept
    {
        const double f = (double) crossfade.getValue();

        for (int j = 0; j < n; ++j)
        {
            const double a = lone == 0 ? y[j] : 0.0;
            const double b = lone == 1 ? y[j] : 0.0;
            result[j] = a * f + b * (1.0 - f);
        }
    }

    /**
        The frame's n sub-samples: for each, the host step, then each instance
        in play smooths its stack and runs (run (instance, j, result)); the
        results are mixed by the cross-fade weight into left[j] (and right[j]).
        At rest the host step is skipped, since it would change nothing.
    */
    template <typename RunInstance>
    void runSubSamples (int n, RunInstance&& run, double* left, double* right) noexcept
    {
        if (! isAtRest())
        {
            for (int j = 0; j < n; ++j)
            {
                processCommonBase();
                runInstances (run, j, isAInPlay(), isBInPlay(), left, right);
            }
            return;
        }

        const bool aInPlay = isAInPlay();
        const bool bInPlay = isBInPlay();

        for (int j = 0; j < n; ++j)
            runInstances (run, j, aInPlay, bInPlay, left, right);
    }

    template <typename RunInstance>
    void runInstances (RunInstance& run, int j, bool aInPlay, bool bInPlay, double* left, double* right) noexcept
    {
        double a[2] = { 0.0, 0.0 };
        double b[2] = { 0.0, 0.0 };

        if (aInPlay)
        {
            instances[0].stack.smoothAll();
            run (instances[0], j, a);
        }

        if (bInPlay)
        {
            instances[1].stack.smoothAll();
            run (instances[1], j, b);
        }

        const double f = (double) crossfade.getValue();
        left[j] = a[0] * f + b[0] * (1.0 - f);

        if (right != nullptr)
            right[j] = a[1] * f + b[1] * (1.0 - f);
    }

    //==============================================================================
    BD_ParameterStack mainStack;
    std::vector<Algorithm> instances;
    std::unique_ptr<BD_Algorithm_GUI_Bridge> guiBridge;
    BD_LinearFade crossfade;
    bool switchPending = false;
    float crossfadeWindowMs = 10.0f;
    float crossfadeWaitMs = 10.0f;
    float defaultCrossfadeWindowMs = 10.0f;
    float defaultCrossfadeWaitMs = 10.0f;
    float msPerSubSample = 1000.0f / 44100.0f;
    int bridgedInstance = -1;
    std::array<ChannelResamplers, 2> channels;
    /** The two channels' stages compute the same filters (always, as init builds them): stereo frames pair them. */
    bool stereoStagesMatch = false;
    int oversamplingFactor = 1;
    int latency = 0;
};
