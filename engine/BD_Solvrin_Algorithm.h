#pragma once

#include "BD_Algorithm_GUI_Bridge.h"
#include "BD_ParameterStack.h"
#include "BD_Plugin_Algorithm.h"
#include "BD_RBJ_Filter.h"
#include "BD_RMS.h"

#include <armadillo>
#include <limits>
#include <vector>

/**
    The edge-reduction algorithm: one object processes one stream of sub-samples
    (mono or stereo) at the processing rate.

    A band-pass isolates the band; the band's short-term level is followed against
    its long-term level, and when it rises more than the target distance above it
    the band is pulled down by twice the excess, never below the maximum
    reduction. Depth sets both. Around that: loudness compensation, focus
    listening, five channel modes and a reduction meter.

    The engine host owns two instances and drives them through BD_Plugin_Algorithm
    on the thread holding the audio callback lock. init (run on a change of rate,
    oversampling or channel count, through the host's flush) may allocate; the
    per-sample path and flush never do.

    The fields are public so that tests and the engine host can read the derived
    values directly.
*/
class BD_Solvrin_Algorithm final : public BD_Plugin_Algorithm
{
public:
    BD_Solvrin_Algorithm();
    ~BD_Solvrin_Algorithm() override;
    BD_Solvrin_Algorithm (const BD_Solvrin_Algorithm&) = default;
    BD_Solvrin_Algorithm& operator= (const BD_Solvrin_Algorithm&) = default;

    //==============================================================================
    void processMono (double& in, double& out) noexcept override;
    void processStereo (double& inL, double& inR, double& outL, double& outR) noexcept override;
    void findParameterChanges() noexcept override;
    void linkGuiBridge (BD_Algorithm_GUI_Bridge* newBridge) noexcept override { bridge = newBridge; }

    /**
        n consecutive sub-samples, each after one smoothing step of the
        instance's own stack: exactly n rounds of stack.smoothAll() and
        processStereo() (or processMono()), in one call. The engine host runs
        an instance this way while it is the only one in play.
    */
    void processStereoRun (const double* inL, const double* inR, double* outL, double* outR, int n) noexcept;
    void processMonoRun (const double* in, double* out, int n) noexcept;

    /** Takes over the main stack's values and asks for a flush at the next parameter pass. */
    void setParameters (BD_ParameterStack& mainStack);

    /** Sizes and configures everything that depends on rate and channel count. May allocate. */
    void init (int rate, int channels);

    /** Reads every parameter afresh and resets detectors, filters and focus state. */
    void flush() noexcept;

    void calcTargetDistance() noexcept;
    void calcMaxReduction() noexcept;

    //==============================================================================
    /** dB factor: 20 / ln 10 taken to single precision. */
    static constexpr double dbFactor = 8.68588924407959;
    /** A level below this counts as no signal (1e-37 in single precision). */
    static constexpr double levelFloor = (double) 1.0e-37f;
    static constexpr double floorDb = -740.0;
    static constexpr double gateDb = -140.0;
    static constexpr double meterReset = 200.0;

    /** Depth law: distance above the long-term level where reduction starts, dB. */
    static double targetDistanceForDepth (double depth) noexcept;
    /** Depth law: deepest gain allowed, dB (<= 0). */
    static double maxReductionForDepth (double depth) noexcept;
    /** Time constant of the gain's fast follower for a band frequency, ms. */
    static double gainFastWindowForFreq (double freq) noexcept;
    /** Gain law: twice the excess beyond the target distance, never below the maximum reduction (dB). */
    static double gainDbForExcess (double excess, double targetDistance, double maxReduction) noexcept;
    /** A level in dB: dbFactor * ln (level), or floorDb below the level floor. Never decreases with the level. */
    static double levelToDb (double level) noexcept;

    /**
        The fast-followed gain of each channel in dB, worked out when read.

        The per-sample path keeps only the linear gain: the meter needs just the
        dB of the lowest gain of each push, and levelToDb never decreases, so
        the lowest linear gain gives it with one logarithm per push instead of
        one per channel and sub-sample.
    */
    struct GainDbView
    {
        double operator[] (size_t ch) const noexcept { return levelToDb (linear[ch]); }
        size_t size() const noexcept { return linear.size(); }

        /** The fast-followed linear gain per channel. */
        std::vector<double> linear;
    };

    //==============================================================================
    BD_ParameterStack stack;
    int instanceNumber = 0;
    int instanceIndex = -1;
    int processingRate = 44100;
    int channelCount = 2;
    std::vector<BD_RMS> bandShortRms;
    std::vector<BD_RMS> bandLongRms;
    std::vector<BD_RMS> gainFastRms;
    std::vector<BD_RMS> gainSlowRms;
    std::vector<BD_RBJ_Filter> bandFilters;
    double linked = 1.0;
    double reductionWeights[2] = { 1.0, 1.0 };
    double targetDistance = 6.0;
    double maxReduction = -6.0;
    double compensationFactor = 5.0;
    bool flushPending = false;
    double focusMix = 0.0;
    double focusMixCoeff = 0.0;
    double focusGainTarget = 1.0;
    double focusGain = 1.0;
    double focusGainCoeff = 0.0;
    double smoothedMaxReduction = -6.0;
    double smoothedTargetDistance = 6.0;
    double smoothingCoeff = 0.99;
    double bandShortWindowMs = 0.1;
    double bandLongWindowMs = 300.0;
    double gainFastWindowMs = 1.0;
    double gainSlowWindowMs = 300.0;
    std::vector<double> reduction;
    GainDbView gainDb;
    std::vector<double> band;
    std::vector<double> slowReduction;
    std::vector<double> gain;
    std::vector<arma::Col<double>> meterData;
    double paramActive = 0.0;
    double paramFreq = 1000.0;
    double paramQ = 1.0;
    double paramDepth = 0.0;
    double paramCompensate = 0.0;
    double paramFocusListen = 0.0;
    int channelMode = 0;
    double linkWeights[2] = { 0.5, 0.5 };
    int meterCounter = 0;
    int meterInterval = 400;
    /** Lowest gainDb per channel; folded in from meterMinimumGain at each push. */
    std::vector<double> meterMinimum;
    /** Lowest linear fast-followed gain per channel since the last push; infinite when none. */
    double meterMinimumGain[2] = { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity() };

private:
    template <int N>
    void processCommon (const double* in, double* out) noexcept;

    /**
        Whether every sub-sample from here on takes the same road until the
        stack changes: no change or ramp in the stack, no flush pending, both
        channels' filters without a coefficient cross-fade and every detector
        in its plain form. Only the stack (set through the engine host between
        runs) and a flush change any of that.
    */
    bool isSteadyStereo() const noexcept;
    /** processCommon<2> for n sub-samples while isSteadyStereo() holds: both channels side by side, the same arithmetic. */
    void runSteadyStereo (const double* inL, const double* inR, double* outL, double* outR, int n) noexcept;
    /** computeGain's road past the no-reduction test, from the two mean squares. */
    double exactGain (float shortPower, float longPower) const noexcept;

    void applyFreqAndQ() noexcept;
    void applyChannelMode (int mode) noexcept;
    void updateNoReductionRatio() noexcept;
    void updateListenState() noexcept;
    void computeGain (size_t ch, double x) noexcept;
    void followGain (size_t ch) noexcept;
    void resetMeterMinimum() noexcept;

    /**
        A band whose short-term mean square is at most the long-term one times
        this ratio cannot exceed the target distance, so its gain is 1 without
        any logarithm. Worked out from the Active value and a target distance
        no larger than the smoothed one, with a safety margin far above the
        rounding of the exact comparison; 0 when nothing can be proved.
    */
    double noReductionRatio = 0.0;
    double noReductionTargetDistance = 0.0;
    double noReductionActive = 0.0;
    bool noReductionValid = false;

    /** From Focus Listen, Delta and Delta Include Compensate, re-read whenever the stack reports a change. */
    double focusTarget = 0.0;
    bool compensationHeard = true;
};
