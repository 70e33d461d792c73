#include "BD_Solvrin_Algorithm.h"

#include "BDPStruct.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace
{
    /** Gain used instead of exp(g / K) below the dB floor: 1e-37 in single precision. */
    constexpr double floorGain = 9.99999991097579e-38;
    constexpr float levelFloorF = 1.0e-37f;
    constexpr double reductionSlope = 2.0;
    constexpr double msScale = 0.5;

    /**
        Relative safety margin of the no-reduction test: 1e-5 of the power ratio
        is about 4e-5 dB of level difference, some forty times what the float
        square roots and the logarithms of the exact comparison can round away
        (about 1e-6 dB).
    */
    constexpr double noReductionMargin = 1.0e-5;
    /** The cached ratio is worked out again once the smoothed target distance has risen this far above it, dB. */
    constexpr double noReductionSlackDb = 0.01;

    /** Sub-samples a run must have left before it moves both channels into lanes. */
    constexpr int minSteadyRun = 4;
}

BD_Solvrin_Algorithm::BD_Solvrin_Algorithm() = default;
BD_Solvrin_Algorithm::~BD_Solvrin_Algorithm() = default;

//==============================================================================
double BD_Solvrin_Algorithm::targetDistanceForDepth (double d) noexcept
{
    const double t = d <= 10.0 ? 18.0 - 1.2 * d : 6.0 - 0.6 * (d - 10.0);
    return std::max (0.1, t);
}

double BD_Solvrin_Algorithm::maxReductionForDepth (double d) noexcept
{
    if (d < 0.01)
        return 0.0;
    if (d > 10.0)
        return -d;
    if (d > 5.0)
        return -0.8 * d - 2.0;
    if (d >= 1.0)
        return -6.0;
    return -6.0 * d;
}

double BD_Solvrin_Algorithm::gainDbForExcess (double excess, double targetDistance, double maxReduction) noexcept
{
    if (excess <= targetDistance)
        return 0.0;
    return std::max (maxReduction, -reductionSlope * (excess - targetDistance));
}

double BD_Solvrin_Algorithm::gainFastWindowForFreq (double freq) noexcept
{
    return freq < 250.0 ? 6.0 - 0.02 * freq : 1.0;
}

double BD_Solvrin_Algorithm::levelToDb (double level) noexcept
{
    // Below the floor -740 dB; at the floor itself K * ln gives -739.9996 dB,
    // so the conversion never decreases as the level rises.
    return level < (double) levelFloorF ? floorDb : dbFactor * std::log (level);
}

void BD_Solvrin_Algorithm::calcTargetDistance() noexcept
{
    targetDistance = targetDistanceForDepth (paramDepth);
}

void BD_Solvrin_Algorithm::calcMaxReduction() noexcept
{
    maxReduction = maxReductionForDepth (paramDepth);
}

//==============================================================================
void BD_Solvrin_Algorithm::setParameters (BD_ParameterStack& mainStack)
{
    stack.copyFrom (mainStack);
    flushPending = true;
    findParameterChanges();
}

void BD_Solvrin_Algorithm::applyFreqAndQ() noexcept
{
    for (auto& f : bandFilters)
        f.calcCoeff (BD_RBJ_Filter::bandPass, paramFreq, 0.71 * paramQ, 1.0);

    gainFastWindowMs = gainFastWindowForFreq (paramFreq);
    for (auto& r : gainFastRms)
        r.setWindow ((float) gainFastWindowMs);
}

void BD_Solvrin_Algorithm::applyChannelMode (int mode) noexcept
{
    channelMode = mode;
    switch (mode)
    {
        case 0:
            linked = 1.0;
            linkWeights[0] = linkWeights[1] = 0.5;
            reductionWeights[0] = reductionWeights[1] = 1.0;
            break;
        case 3:
            linked = 0.0;
            reductionWeights[0] = 1.0;
            reductionWeights[1] = 0.0;
            break;
        case 4:
            linked = 0.0;
            reductionWeights[0] = 0.0;
            reductionWeights[1] = 1.0;
            break;
        default:
            linked = 0.0;
            reductionWeights[0] = reductionWeights[1] = 1.0;
            break;
    }
}

void BD_Solvrin_Algorithm::findParameterChanges() noexcept
{
    if (stack.totalChanges > 0)
    {
        if (stack.isChanged (BDP.compensate))
            paramCompensate = stack.entries[(size_t) BDP.compensate].value;
        if (stack.isChanged (BDP.active))
            paramActive = stack.entries[(size_t) BDP.active].value;
        if (stack.isChanged (BDP.focus_listen))
            paramFocusListen = stack.entries[(size_t) BDP.focus_listen].value;

        if (stack.isChanged (BDP.hostSampleRate) || stack.isChanged (BDP.oversampling)
            || stack.isChanged (BDP.numChannels))
        {
            const int r = std::max (1, (int) stack.valueOr (BDP.hostSampleRate, 1.0f));
            const int f = std::max (1, (int) stack.valueOr (BDP.oversampling, 1.0f));
            const int c = (int) stack.valueOr (BDP.numChannels, 0.0f);
            channelCount = c;
            processingRate = r * f;
            // Only reached after a change of rate or channels: the engine host
            // applies those through its flush, off the per-sample path.
            init (r * f, c);
        }

        if (stack.isChanged (BDP.depth))
        {
            paramDepth = stack.entries[(size_t) BDP.depth].value;
            calcTargetDistance();
            calcMaxReduction();
        }

        const bool freqChanged = stack.isChanged (BDP.freq);
        const bool qChanged = stack.isChanged (BDP.q);
        if (freqChanged)
            paramFreq = stack.entries[(size_t) BDP.freq].value;
        if (qChanged)
            paramQ = stack.entries[(size_t) BDP.q].value;
        if (freqChanged || qChanged)
            applyFreqAndQ();

        if (stack.isChanged (BDP.ch_mode))
            applyChannelMode ((int) stack.entries[(size_t) BDP.ch_mode].value);

        updateListenState();
        stack.clearChanges();
    }

    if (flushPending)
    {
        flush();
        flushPending = false;
    }
}

void BD_Solvrin_Algorithm::updateListenState() noexcept
{
    // Every write to the stack counts a change, so values read here stay
    // current until the next pass.
    const double delta = stack.valueOr (BDP.delta, 0.0f);
    const auto* includeEntry = stack.find (BDP.delta_include_compensate);
    focusTarget = (paramFocusListen > 0.5 && delta <= 0.5) ? 1.0 : 0.0;
    compensationHeard = delta <= 0.5 || (includeEntry != nullptr && includeEntry->value >= 0.5f);
}

void BD_Solvrin_Algorithm::init (int rate, int channels)
{
    processingRate = rate;
    channelCount = channels;

    smoothingCoeff = std::exp (-1.0 / ((double) rate * 10.0 / 1000.0));
    focusMixCoeff = 1.0 / (0.05 * (double) rate);
    focusGainCoeff = 1.0 / ((double) rate * 0.01);

    meterInterval = std::max (1, (int) ((float) rate / 120.0f));
    meterMinimum.resize (2);

    // Storage for at least two channels, so that a stereo frame can never reach
    // past the vectors even if the stack reports an odd channel count.
    const size_t storage = (size_t) std::max (2, channels);
    bandShortRms.resize (storage);
    bandLongRms.resize (storage);
    gainFastRms.resize (storage);
    gainSlowRms.resize (storage);
    bandFilters.resize (storage);
    reduction.resize (storage, 0.0);
    gainDb.linear.resize (storage, 1.0);
    band.resize (storage, 0.0);
    slowReduction.resize (storage, 0.0);
    gain.resize (storage, 0.0);

    for (size_t ch = 0; ch < storage; ++ch)
    {
        BD_RMS* detectors[] = { &bandShortRms[ch], &bandLongRms[ch], &gainFastRms[ch], &gainSlowRms[ch] };
        for (auto* d : detectors)
            d->setSampleRate ((float) rate);
        bandFilters[ch].setSampleRate ((double) rate);

        bandShortRms[ch].setWindow ((float) bandShortWindowMs);
        bandLongRms[ch].setWindow ((float) bandLongWindowMs);
        gainFastRms[ch].setWindow ((float) gainFastWindowMs);
        gainSlowRms[ch].setWindow ((float) gainSlowWindowMs);

        bandShortRms[ch].setInitValue (0.0f);
        bandLongRms[ch].setInitValue (0.0f);
        gainFastRms[ch].setInitValue (1.0f);
        gainSlowRms[ch].setInitValue (1.0f);
    }

    meterData.clear();
    meterData.assign (2, arma::Col<double> (1, arma::fill::zeros));

    smoothedMaxReduction = maxReduction;
    smoothedTargetDistance = targetDistance;
    meterCounter = 0;
    resetMeterMinimum();
}

void BD_Solvrin_Algorithm::resetMeterMinimum() noexcept
{
    meterMinimum[0] = meterMinimum[1] = meterReset;
    meterMinimumGain[0] = meterMinimumGain[1] = std::numeric_limits<double>::infinity();
}

void BD_Solvrin_Algorithm::flush() noexcept
{
    paramDepth = stack.valueOr (BDP.depth, 0.0f);
    paramFreq = stack.valueOr (BDP.freq, 0.0f);
    paramQ = stack.valueOr (BDP.q, 0.0f);
    paramActive = stack.valueOr (BDP.active, 0.0f);
    paramCompensate = stack.valueOr (BDP.compensate, 0.0f);
    paramFocusListen = stack.valueOr (BDP.focus_listen, 0.0f);
    channelMode = (int) stack.valueOr (BDP.ch_mode, 0.0f);

    calcTargetDistance();
    calcMaxReduction();

    for (size_t ch = 0; ch < bandFilters.size(); ++ch)
    {
        bandShortRms[ch].flush();
        bandLongRms[ch].flush();
        gainFastRms[ch].flush();
        gainSlowRms[ch].flush();
        bandFilters[ch].flush();
        bandFilters[ch].calcCoeff (BD_RBJ_Filter::bandPass, paramFreq, 0.71 * paramQ, 1.0);
    }

    focusGain = 1.0;
    focusMix = 0.0;
    smoothedMaxReduction = maxReduction;
    smoothedTargetDistance = targetDistance;
    updateListenState();
}

//==============================================================================
void BD_Solvrin_Algorithm::updateNoReductionRatio() noexcept
{
    // The smoothed distance moves towards targetDistance, so the lower of the
    // two stays at or below it; the caller still checks that at every
    // sub-sample and comes back here when it fails or Active has moved.
    noReductionActive = paramActive;
    noReductionTargetDistance = std::min (smoothedTargetDistance, targetDistance);
    noReductionRatio = 0.0;

    // excess = 20 log10 (s / l) * Active <= distance  <=>  s^2 / l^2 <= exp (2 * distance / (K * Active))
    if (paramActive > 0.0)
        noReductionRatio = std::exp (2.0 * noReductionTargetDistance / (dbFactor * paramActive)) * (1.0 - noReductionMargin);

    noReductionValid = true;
}

inline double BD_Solvrin_Algorithm::exactGain (float shortPower, float longPower) const noexcept
{
    const float s = std::sqrt (shortPower);
    const float l = std::sqrt (longPower);

    if (s < levelFloorF)
        return 1.0;

    const double shortDb = dbFactor * std::log ((double) s);
    const double longDb = levelToDb ((double) l);

    if (shortDb <= gateDb)
        return 1.0;

    const double excess = (shortDb - longDb) * paramActive;
    if (excess <= smoothedTargetDistance)
        return 1.0;

    const double g = gainDbForExcess (excess, smoothedTargetDistance, smoothedMaxReduction);
    return g < floorDb ? floorGain : std::exp (g / dbFactor);
}

inline void BD_Solvrin_Algorithm::computeGain (size_t c, double x) noexcept
{
    const double b = bandFilters[c].process (x);
    band[c] = b;

    const float shortPower = bandShortRms[c].calcPower ((float) b);
    const float longPower = bandLongRms[c].calcPower ((float) b);

    // Most of the time the band is nowhere near the target distance above its
    // long-term level: the mean squares prove it without a root or a logarithm.
    // The test only ever answers "no reduction" where the exact comparison
    // below would too (a NaN or infinite level takes the exact road).
    if ((double) shortPower <= (double) longPower * noReductionRatio && longPower <= std::numeric_limits<float>::max())
    {
        gain[c] = 1.0;
        return;
    }

    gain[c] = exactGain (shortPower, longPower);
}

inline void BD_Solvrin_Algorithm::followGain (size_t c) noexcept
{
    const float fast = gainFastRms[c].calc ((float) gain[c]);
    const float slow = std::sqrt (gainSlowRms[c].calcPower (fast));
    slowReduction[c] = 1.0 - (double) slow;
    reduction[c] = 1.0 - (double) fast;
    gainDb.linear[c] = (double) fast;
}

template <int N>
__attribute__ ((always_inline)) inline void BD_Solvrin_Algorithm::processCommon (const double* in, double* out) noexcept
{
    if (stack.totalChanges > 0 || flushPending)
        findParameterChanges();

    if (bandFilters.size() < (size_t) N)
    {
        // Not initialised yet (no rate or channel count has reached the stack).
        for (int ch = 0; ch < N; ++ch)
            out[ch] = in[ch];
        return;
    }

    const double c = smoothingCoeff;
    smoothedMaxReduction = (1.0 - c) * maxReduction + c * smoothedMaxReduction;
    smoothedTargetDistance = (1.0 - c) * targetDistance + c * smoothedTargetDistance;

    // Written so that a NaN anywhere forces the ratio to be worked out again.
    if (! (noReductionValid && smoothedTargetDistance >= noReductionTargetDistance
           && smoothedTargetDistance <= noReductionTargetDistance + noReductionSlackDb && paramActive == noReductionActive))
        updateNoReductionRatio();

    double frame[N];
    for (int ch = 0; ch < N; ++ch)
        frame[ch] = in[ch];

    if constexpr (N == 2)
    {
        if (channelMode > 1)
        {
            const double m = (frame[0] + frame[1]) * msScale;
            const double s = (frame[0] - frame[1]) * msScale;
            frame[0] = m;
            frame[1] = s;
        }
    }

    for (int ch = 0; ch < N; ++ch)
        computeGain ((size_t) ch, frame[ch]);

    if constexpr (N == 2)
    {
        if (channelMode == 0 && linked > 0.0)
        {
            const double wCross = linkWeights[0];
            const double wOwn = linkWeights[1];
            const double g0 = gain[0];
            const double g1 = gain[1];
            gain[0] = wOwn * g0 + wCross * g1;
            gain[1] = wCross * g0 + wOwn * g1;
        }
        else if (channelMode == 3 || channelMode == 4)
        {
            for (int ch = 0; ch < 2; ++ch)
                gain[(size_t) ch] = (gain[(size_t) ch] - 1.0) * reductionWeights[ch] + 1.0;
        }
    }

    for (int ch = 0; ch < N; ++ch)
        followGain ((size_t) ch);

    focusMix += (focusTarget - focusMix) * focusMixCoeff;
    focusGainTarget = 1.0 + 0.2 * paramQ;
    focusGain += (focusGainTarget - focusGain) * focusGainCoeff;

    for (int ch = 0; ch < N; ++ch)
    {
        const auto i = (size_t) ch;
        const double x = frame[ch];
        const double r = reduction[i];
        const double b = band[i];
        double y = b * (1.0 - r) * focusGain * focusMix + (x - r * b) * (1.0 - focusMix);
        if (paramCompensate > 0.0 && compensationHeard)
            y += compensationFactor * b * slowReduction[i] * paramCompensate;
        frame[ch] = y;
    }

    if constexpr (N == 2)
    {
        if (channelMode > 1)
        {
            const double m = frame[0];
            const double s = frame[1];
            frame[0] = m + s;
            frame[1] = m - s;
        }
    }

    for (int ch = 0; ch < N; ++ch)
        out[ch] = frame[ch];

    if (bridge != nullptr)
    {
        // The lowest linear gain stands for the lowest dB value (see GainDbView).
        for (int ch = 0; ch < N; ++ch)
            meterMinimumGain[ch] = std::min (gainDb.linear[(size_t) ch], meterMinimumGain[ch]);

        if (++meterCounter >= meterInterval)
        {
            meterCounter = 0;
            meterMinimum[0] = std::min (levelToDb (meterMinimumGain[0]), meterMinimum[0]);

            // A mono stream shows its one channel in both columns.
            meterMinimum[1] = N == 2 ? std::min (levelToDb (meterMinimumGain[1]), meterMinimum[1]) : meterMinimum[0];

            meterData[0][0] = meterMinimum[0];
            meterData[1][0] = meterMinimum[1];
            bridge->pushData (meterData);
            resetMeterMinimum();
        }
    }
}

void BD_Solvrin_Algorithm::processMono (double& in, double& out) noexcept
{
    const double input[1] = { in };
    double output[1];
    processCommon<1> (input, output);
    out = output[0];
}

void BD_Solvrin_Algorithm::processStereo (double& inL, double& inR, double& outL, double& outR) noexcept
{
    const double input[2] = { inL, inR };
    double output[2];
    processCommon<2> (input, output);
    outL = output[0];
    outR = output[1];
}

void BD_Solvrin_Algorithm::processStereoRun (const double* inL, const double* inR, double* outL, double* outR,
                                             int n) noexcept
{
    if (n < minSteadyRun)
    {
        for (int j = 0; j < n; ++j)
        {
            stack.smoothAll();
            const double input[2] = { inL[j], inR[j] };
            double output[2];
            processCommon<2> (input, output);
            outL[j] = output[0];
            outR[j] = output[1];
        }
        return;
    }

    for (int j = 0; j < n; ++j)
    {
        stack.smoothAll();

        // With nothing ramping, smoothAll() does nothing for the rest of the run
        // either. Setting the lanes up costs about what a few sub-samples gain.
        if (n - j >= minSteadyRun && isSteadyStereo())
        {
            runSteadyStereo (inL + j, inR + j, outL + j, outR + j, n - j);
            return;
        }

        const double input[2] = { inL[j], inR[j] };
        double output[2];
        processCommon<2> (input, output);
        outL[j] = output[0];
        outR[j] = output[1];
    }
}

void BD_Solvrin_Algorithm::processMonoRun (const double* in, double* out, int n) noexcept
{
    for (int j = 0; j < n; ++j)
    {
        stack.smoothAll();
        processCommon<1> (in + j, out + j);
    }
}

//==============================================================================
bool BD_Solvrin_Algorithm::isSteadyStereo() const noexcept
{
    if (stack.totalChanges > 0 || stack.anySmoothing || flushPending || bandFilters.size() < 2
        || channelCount != 2)
        return false;

    for (size_t ch = 0; ch < 2; ++ch)
        if (bandFilters[ch].getFadeCount() > 0 || ! bandShortRms[ch].isPlain() || ! bandLongRms[ch].isPlain()
            || ! gainFastRms[ch].isPlain() || ! gainSlowRms[ch].isPlain())
            return false;

    return true;
}

void BD_Solvrin_Algorithm::runSteadyStereo (const double* inL, const double* inR, double* outL, double* outR,
                                            int n) noexcept
{
    // The state of both channels lives in registers for the whole run, one
    // channel per lane; every lane does exactly the scalar operations of
    // processCommon<2> in the same order (SSE2 rounds each operation as the
    // scalar code does), so the results are bit-identical.
    const auto cL = bandFilters[0].getCoefficients();
    const auto cR = bandFilters[1].getCoefficients();
    const __m128d a1 = _mm_set_pd (cR.a1, cL.a1), a2 = _mm_set_pd (cR.a2, cL.a2);
    const __m128d b0 = _mm_set_pd (cR.b0, cL.b0), b1 = _mm_set_pd (cR.b1, cL.b1), b2 = _mm_set_pd (cR.b2, cL.b2);
    __m128d w0 = _mm_set_pd (bandFilters[1].getState0(), bandFilters[0].getState0());
    __m128d w1 = _mm_set_pd (bandFilters[1].getState1(), bandFilters[0].getState1());

    // Band detectors: short L, short R, long L, long R.
    const __m128 bandA = _mm_set_ps (bandLongRms[1].getCoeffA(), bandLongRms[0].getCoeffA(),
                                     bandShortRms[1].getCoeffA(), bandShortRms[0].getCoeffA());
    const __m128 bandB = _mm_set_ps (bandLongRms[1].getCoeffB(), bandLongRms[0].getCoeffB(),
                                     bandShortRms[1].getCoeffB(), bandShortRms[0].getCoeffB());
    __m128 bandPower = _mm_set_ps (bandLongRms[1].getStoredValue(), bandLongRms[0].getStoredValue(),
                                   bandShortRms[1].getStoredValue(), bandShortRms[0].getStoredValue());

    // Gain followers: fast L, fast R (lanes 0-1); slow L, slow R in their own vector.
    const __m128 fastA = _mm_set_ps (0.0f, 0.0f, gainFastRms[1].getCoeffA(), gainFastRms[0].getCoeffA());
    const __m128 fastB = _mm_set_ps (0.0f, 0.0f, gainFastRms[1].getCoeffB(), gainFastRms[0].getCoeffB());
    const __m128 slowA = _mm_set_ps (0.0f, 0.0f, gainSlowRms[1].getCoeffA(), gainSlowRms[0].getCoeffA());
    const __m128 slowB = _mm_set_ps (0.0f, 0.0f, gainSlowRms[1].getCoeffB(), gainSlowRms[0].getCoeffB());
    __m128 fastPower = _mm_set_ps (0.0f, 0.0f, gainFastRms[1].getStoredValue(), gainFastRms[0].getStoredValue());
    __m128 slowPower = _mm_set_ps (0.0f, 0.0f, gainSlowRms[1].getStoredValue(), gainSlowRms[0].getStoredValue());

    const bool midSide = channelMode > 1;
    const bool linkedMode = channelMode == 0 && linked > 0.0;
    const bool weightedMode = channelMode == 3 || channelMode == 4;
    const bool compensating = paramCompensate > 0.0 && compensationHeard;
    const double c = smoothingCoeff;
    const __m128d one = _mm_set1_pd (1.0);

    double bandOut[2] = { band[0], band[1] };
    double gains[2] = { gain[0], gain[1] };
    double fast[2] = { gainDb.linear[0], gainDb.linear[1] };
    double reductionOut[2] = { reduction[0], reduction[1] };
    double slowReductionOut[2] = { slowReduction[0], slowReduction[1] };

    // Two passes over chunks of the run: the band side (filter, band
    // detectors, gains) of every sub-sample first, then the follower side
    // (followers, focus, output, meter). Neither side of a sub-sample reads
    // anything the other side of a later one writes, so the values are those
    // of the interleaved order; but each pass's sub-samples overlap in the
    // processor instead of waiting for the long chain through both.
    constexpr int chunk = 64;
    alignas (16) double frames[chunk][2];
    alignas (16) double bands[chunk][2];
    alignas (16) double chunkGains[chunk][2];

    for (int first = 0; first < n; first += chunk)
    {
        const int count = std::min (chunk, n - first);

        for (int j = 0; j < count; ++j)
        {
            smoothedMaxReduction = (1.0 - c) * maxReduction + c * smoothedMaxReduction;
            smoothedTargetDistance = (1.0 - c) * targetDistance + c * smoothedTargetDistance;

            if (! (noReductionValid && smoothedTargetDistance >= noReductionTargetDistance
                   && smoothedTargetDistance <= noReductionTargetDistance + noReductionSlackDb
                   && paramActive == noReductionActive))
                updateNoReductionRatio();

            double frame[2] = { inL[first + j], inR[first + j] };
            if (midSide)
            {
                const double m = (frame[0] + frame[1]) * msScale;
                const double s = (frame[0] - frame[1]) * msScale;
                frame[0] = m;
                frame[1] = s;
            }
            const __m128d x = _mm_loadu_pd (frame);
            _mm_store_pd (frames[j], x);

            // The band-pass of BD_RBJ_Filter::process, both channels.
            const __m128d v = _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (a1, w0)), _mm_mul_pd (a2, w1));
            const __m128d y = _mm_add_pd (_mm_add_pd (_mm_mul_pd (b0, v), _mm_mul_pd (b1, w0)), _mm_mul_pd (b2, w1));
            w1 = w0;
            w0 = v;
            _mm_store_pd (bands[j], y);

            // BD_RMS::calcPower of the short and long detectors: a * value + b * (x * x).
            const __m128 bandF = _mm_cvtpd_ps (y);               // L, R, 0, 0
            const __m128 bandF2 = _mm_movelh_ps (bandF, bandF);  // L, R, L, R
            bandPower = _mm_add_ps (_mm_mul_ps (bandA, bandPower), _mm_mul_ps (bandB, _mm_mul_ps (bandF2, bandF2)));
            alignas (16) float powers[4];
            _mm_store_ps (powers, bandPower);

            double* g = chunkGains[j];
            for (int ch = 0; ch < 2; ++ch)
            {
                const float shortPower = powers[ch];
                const float longPower = powers[2 + ch];
                if ((double) shortPower <= (double) longPower * noReductionRatio
                    && longPower <= std::numeric_limits<float>::max())
                    g[ch] = 1.0;
                else
                    g[ch] = exactGain (shortPower, longPower);
            }

            if (linkedMode)
            {
                const double wCross = linkWeights[0];
                const double wOwn = linkWeights[1];
                const double g0 = g[0];
                const double g1 = g[1];
                g[0] = wOwn * g0 + wCross * g1;
                g[1] = wCross * g0 + wOwn * g1;
            }
            else if (weightedMode)
            {
                for (int ch = 0; ch < 2; ++ch)
                    g[ch] = (g[ch] - 1.0) * reductionWeights[ch] + 1.0;
            }
        }

        for (int j = 0; j < count; ++j)
        {
            const __m128d x = _mm_load_pd (frames[j]);
            const __m128d y = _mm_load_pd (bands[j]);

            // followGain: the fast follower's level, then the slow one's mean square of it.
            const __m128 g = _mm_cvtpd_ps (_mm_load_pd (chunkGains[j]));
            fastPower = _mm_add_ps (_mm_mul_ps (fastA, fastPower), _mm_mul_ps (fastB, _mm_mul_ps (g, g)));
            const __m128 fastLevel = _mm_sqrt_ps (fastPower);
            slowPower = _mm_add_ps (_mm_mul_ps (slowA, slowPower), _mm_mul_ps (slowB, _mm_mul_ps (fastLevel, fastLevel)));
            const __m128 slowLevel = _mm_sqrt_ps (slowPower);
            const __m128d fastD = _mm_cvtps_pd (fastLevel);
            const __m128d slowReductionD = _mm_sub_pd (one, _mm_cvtps_pd (slowLevel));
            const __m128d r = _mm_sub_pd (one, fastD);

            focusMix += (focusTarget - focusMix) * focusMixCoeff;
            focusGainTarget = 1.0 + 0.2 * paramQ;
            focusGain += (focusGainTarget - focusGain) * focusGainCoeff;

            // b * (1 - r) * focusGain * focusMix + (x - r * b) * (1 - focusMix) [+ compensation].
            const __m128d mix = _mm_set1_pd (focusMix);
            __m128d out = _mm_add_pd (
                _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (y, _mm_sub_pd (one, r)), _mm_set1_pd (focusGain)), mix),
                _mm_mul_pd (_mm_sub_pd (x, _mm_mul_pd (r, y)), _mm_sub_pd (one, mix)));
            if (compensating)
                out = _mm_add_pd (out, _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_set1_pd (compensationFactor), y),
                                                               slowReductionD),
                                                   _mm_set1_pd (paramCompensate)));

            double result[2];
            _mm_storeu_pd (result, out);
            if (midSide)
            {
                const double m = result[0];
                const double s = result[1];
                result[0] = m + s;
                result[1] = m - s;
            }
            outL[first + j] = result[0];
            outR[first + j] = result[1];

            _mm_storeu_pd (fast, fastD);
            _mm_storeu_pd (reductionOut, r);
            _mm_storeu_pd (slowReductionOut, slowReductionD);

            if (bridge != nullptr)
            {
                for (int ch = 0; ch < 2; ++ch)
                    meterMinimumGain[ch] = std::min (fast[ch], meterMinimumGain[ch]);

                if (++meterCounter >= meterInterval)
                {
                    meterCounter = 0;
                    meterMinimum[0] = std::min (levelToDb (meterMinimumGain[0]), meterMinimum[0]);
                    meterMinimum[1] = std::min (levelToDb (meterMinimumGain[1]), meterMinimum[1]);
                    meterData[0][0] = meterMinimum[0];
                    meterData[1][0] = meterMinimum[1];
                    bridge->pushData (meterData);
                    resetMeterMinimum();
                }
            }
        }

        bandOut[0] = bands[count - 1][0];
        bandOut[1] = bands[count - 1][1];
        gains[0] = chunkGains[count - 1][0];
        gains[1] = chunkGains[count - 1][1];
    }

    // Hand the state back to its owners.
    alignas (16) float stored[4];
    _mm_store_ps (stored, bandPower);
    bandShortRms[0].setValue (stored[0]);
    bandShortRms[1].setValue (stored[1]);
    bandLongRms[0].setValue (stored[2]);
    bandLongRms[1].setValue (stored[3]);
    _mm_store_ps (stored, fastPower);
    gainFastRms[0].setValue (stored[0]);
    gainFastRms[1].setValue (stored[1]);
    _mm_store_ps (stored, slowPower);
    gainSlowRms[0].setValue (stored[0]);
    gainSlowRms[1].setValue (stored[1]);

    double state0[2], state1[2];
    _mm_storeu_pd (state0, w0);
    _mm_storeu_pd (state1, w1);
    bandFilters[0].setState (state0[0], state1[0]);
    bandFilters[1].setState (state0[1], state1[1]);

    for (size_t ch = 0; ch < 2; ++ch)
    {
        band[ch] = bandOut[ch];
        gain[ch] = gains[ch];
        gainDb.linear[ch] = fast[ch];
        reduction[ch] = reductionOut[ch];
        slowReduction[ch] = slowReductionOut[ch];
    }
}
