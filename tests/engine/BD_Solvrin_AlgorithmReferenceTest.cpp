// The optimised algorithm against a plain, line-by-line implementation of the
// edge-reduction algorithm written here: same parameter script, same demo
// signal, every output sample and every meter push compared.

#include "AlgorithmRig.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace
{
    // 20 / ln(10), which turns a natural logarithm into decibels. At the floor of 1e-37 the
    // formula gives 20 * -37 = -740, the value toDb returns below it, so the curve has no jump
    // there.
    constexpr double dbFactor = 8.68588924407959;
    constexpr float levelFloor = 1.0e-37f;

    double toDb (double level) { return level < (double) levelFloor ? -740.0 : dbFactor * std::log (level); }

    /** One-pole RMS detector, single precision. */
    struct PlainRms
    {
        float rate = -1, windowMs = 0, a = -1, b = 2, value = 0, start = 0;

        void setSampleRate (float r) { rate = r; }
        // Uses the rate held at this moment, so setSampleRate has to come first and a new rate
        // needs a new window call.
        void setWindow (float ms)
        {
            windowMs = ms;
            a = ms == 0 ? 0.0f : std::exp (-1.0f / (ms * 0.001f * rate));
            b = 1.0f - a;
        }
        void setInitValue (float v) { start = value = v; }
        void flush() { value = start; }
        float calc (float x)
        {
            // A zero window returns the rectified input and leaves the state as it is.
            if (windowMs == 0)
                return std::abs (x);
            value = a * value + b * (x * x);
            return std::sqrt (value);
        }
    };

    /** Constant-peak band-pass biquad with the 5 ms coefficient cross-fade, double precision. */
    struct PlainBandPass
    {
        // False until the first set. It keeps the first coefficients from fading in from an
        // all-zero filter.
        bool typed = false;
        double rate = 44100, a1 = 0, a2 = 0, b0 = 0, b1 = 0, b2 = 0, w0 = 0, w1 = 0;
        double pa1 = 0, pa2 = 0, pb0 = 0, pb1 = 0, pb2 = 0, pw0 = 0, pw1 = 0;
        double freq = 1000, q = 0.71;
        int fadeCount = 0, fadeLength = 441;

        // Must run before recompute, which overwrites the coefficients and clears the state copied
        // here. A fade that is still running is replaced: the current set becomes the old one and
        // the earlier old set is dropped.
        void startFade()
        {
            fadeCount = fadeLength;
            pa1 = a1, pa2 = a2, pb0 = b0, pb1 = b1, pb2 = b2, pw0 = w0, pw1 = w1;
        }
        // Band-pass coefficients divided by a0, with the frequency held at or below 0.49 of the
        // rate. The state is cleared, so the new set starts from silence and the cross-fade covers
        // its build-up.
        void recompute()
        {
            const double omega = 2.0 * M_PI * std::min (freq, 0.49 * rate) / rate;
            const double alpha = std::sin (omega) / (2.0 * q);
            const double a0 = 1.0 + alpha;
            b0 = alpha / a0;
            b1 = 0.0;
            b2 = -alpha / a0;
            a1 = -2.0 * std::cos (omega) / a0;
            a2 = (1.0 - alpha) / a0;
            w0 = w1 = 0.0;
        }
        void setSampleRate (double r)
        {
            rate = r;
            // 5 ms in samples, at least 1 because process divides by it: 220 at 44100 Hz, 882 at
            // 176400 Hz.
            fadeLength = std::max (1, (int) (r * 0.005));
            if (typed)
            {
                startFade();
                recompute();
            }
        }
        void set (double f, double newQ)
        {
            if (typed)
                startFade();
            typed = true;
            freq = f;
            q = newQ;
            recompute();
        }
        double process (double x)
        {
            // Direct form II: v is the value shared by the feedback and output sums, and w0 and w1
            // are its last two values.
            const double v = x - a1 * w0 - a2 * w1;
            const double y = b0 * v + b1 * w0 + b2 * w1;
            w1 = w0;
            w0 = v;
            if (fadeCount <= 0)
                return y;
            // The old set keeps filtering the same input with its own state, so its output
            // continues without a break while it fades.
            const double pv = x - pa1 * pw0 - pa2 * pw1;
            const double py = pb0 * pv + pb1 * pw0 + pb2 * pw1;
            pw1 = pw0;
            pw0 = pv;
            // The weight of the old set. It is 1 on the first sample after a change, because the
            // count is lowered only afterwards, and 1 / fadeLength on the last faded one.
            const double k = (double) fadeCount / (double) fadeLength;
            --fadeCount;
            return y * (1.0 - k) + py * k;
        }
    };

    /** The edge-reduction algorithm written out plainly, per channel and per step. */
    struct PlainAlgorithm
    {
        BD_ParameterStack stack;
        int channelCount = 2;
        PlainRms shortRms[2], longRms[2], fastRms[2], slowRms[2];
        PlainBandPass filters[2];
        double targetDistance = 6, maxReduction = -6, smoothedTarget = 6, smoothedMax = -6, smoothingCoeff = 0.99;
        double focusMix = 0, focusMixCoeff = 0, focusGain = 1, focusGainCoeff = 0;
        double active = 0, freq = 1000, q = 1, depth = 0, compensate = 0, focusListen = 0;
        int mode = 0;
        double fastWindowMs = 1.0;
        // Set by setParameters and used up in findParameterChanges, so the reset happens after the
        // new values and the rate are in place.
        bool flushPending = false;
        bool meterLinked = true;
        int meterCounter = 0, meterInterval = 400;
        // 200 dB lies above any gain that can occur here, so the first reading of an interval
        // always replaces it.
        double meterMin[2] = { 200, 200 };
        std::vector<std::pair<double, double>> pushes;

        float value (int index, float fallback) const { return stack.valueOr (index, fallback); }

        // Copies the main stack, applies what is marked as changed, then resets. Plain writes to
        // the stack during playback take the same path without the reset.
        void setParameters (BD_ParameterStack& main)
        {
            stack.copyFrom (main);
            flushPending = true;
            findParameterChanges();
        }

        // Two lines that meet at depth 10 with 6 dB. They fall from 18 dB at depth 0 towards 0 at
        // depth 20, where the lower limit of 0.1 dB takes over.
        static double targetFor (double d) { return std::max (0.1, d <= 10 ? 18 - 1.2 * d : 6 - 0.6 * (d - 10)); }
        static double maxFor (double d)
        {
            // The limit on the reduction in dB: none below 0.01, then -3 at depth 0.5, -6 from 1
            // to 5, -10 at 10 and -20 at 20. The pieces from 0.01 upwards join without steps.
            if (d < 0.01)
                return 0;
            return d > 10 ? -d : d > 5 ? -0.8 * d - 2 : d >= 1 ? -6 : -6 * d;
        }

        void applyFreqAndQ()
        {
            for (auto& f : filters)
                f.set (freq, 0.71 * q);
            // Below 250 Hz the fast gain window grows so that it suits the longer periods: 1.2 ms
            // at 240 Hz. At 250 Hz the line reaches 1 ms, the value used above.
            fastWindowMs = freq < 250 ? 6 - 0.02 * freq : 1.0;
            for (auto& r : fastRms)
                r.setWindow ((float) fastWindowMs);
        }

        // Applies marked changes in a fixed order. The rate comes before frequency and Q because
        // the filters and windows compute their coefficients from it, and the pending flush comes
        // last so that it resets to the new values.
        void findParameterChanges()
        {
            if (stack.totalChanges > 0)
            {
                auto marked = [this] (int i) { return stack.isChanged (i); };
                if (marked (BDP.compensate))
                    compensate = value (BDP.compensate, 0);
                if (marked (BDP.active))
                    active = value (BDP.active, 0);
                if (marked (BDP.focus_listen))
                    focusListen = value (BDP.focus_listen, 0);
                if (marked (BDP.hostSampleRate) || marked (BDP.oversampling) || marked (BDP.numChannels))
                {
                    // The algorithm runs at the host rate times the oversampling factor. The lower
                    // bound of 1 keeps the divisions by the rate in init defined.
                    const int r = std::max (1, (int) value (BDP.hostSampleRate, 1));
                    const int f = std::max (1, (int) value (BDP.oversampling, 1));
                    init (r * f, (int) value (BDP.numChannels, 0));
                }
                if (marked (BDP.depth))
                {
                    depth = value (BDP.depth, 0);
                    targetDistance = targetFor (depth);
                    maxReduction = maxFor (depth);
                }
                // Frequency and Q are gathered first and applied once. Two separate calls would
                // start a second fade from a half-changed filter with empty state.
                const bool fq = marked (BDP.freq) || marked (BDP.q);
                if (marked (BDP.freq))
                    freq = value (BDP.freq, 0);
                if (marked (BDP.q))
                    q = value (BDP.q, 0);
                if (fq)
                    applyFreqAndQ();
                if (marked (BDP.ch_mode))
                    mode = (int) value (BDP.ch_mode, 0);
                stack.clearChanges();
            }
            if (flushPending)
            {
                flush();
                flushPending = false;
            }
        }

        void init (int rate, int channels)
        {
            channelCount = channels;
            // Time constants at the sub-sample rate: 10 ms for the smoothed limits, 50 ms for the
            // focus blend and 10 ms for the focus gain.
            smoothingCoeff = std::exp (-1.0 / ((double) rate * 10.0 / 1000.0));
            focusMixCoeff = 1.0 / (0.05 * rate);
            focusGainCoeff = 1.0 / (rate * 0.01);
            // About 120 meter pushes a second, whatever the factor: every 367 sub-samples at 44100
            // Hz, every 1470 at 176400 Hz.
            meterInterval = std::max (1, (int) ((float) rate / 120.0f));
            for (int ch = 0; ch < 2; ++ch)
            {
                // Rates go in before the windows below, which depend on them. Both channels are
                // prepared even for mono.
                for (auto* r : { &shortRms[ch], &longRms[ch], &fastRms[ch], &slowRms[ch] })
                    r->setSampleRate ((float) rate);
                filters[ch].setSampleRate (rate);
                shortRms[ch].setWindow (0.1f);
                longRms[ch].setWindow (300.0f);
                fastRms[ch].setWindow ((float) fastWindowMs);
                slowRms[ch].setWindow (300.0f);
                // The level detectors start from silence. The gain detectors start from 1, which
                // means no reduction.
                shortRms[ch].setInitValue (0);
                longRms[ch].setInitValue (0);
                fastRms[ch].setInitValue (1);
                slowRms[ch].setInitValue (1);
            }
            // Both smoothed limits jump to their targets, so a restart doesn't glide in from old
            // settings.
            smoothedMax = maxReduction;
            smoothedTarget = targetDistance;
            meterCounter = 0;
            meterMin[0] = meterMin[1] = 200;
        }

        // Reads the parameters from the stack without looking at change marks, then clears the
        // audio state and snaps the smoothing to its targets.
        void flush()
        {
            depth = value (BDP.depth, 0);
            freq = value (BDP.freq, 0);
            q = value (BDP.q, 0);
            active = value (BDP.active, 0);
            compensate = value (BDP.compensate, 0);
            focusListen = value (BDP.focus_listen, 0);
            mode = (int) value (BDP.ch_mode, 0);
            targetDistance = targetFor (depth);
            maxReduction = maxFor (depth);
            for (int ch = 0; ch < 2; ++ch)
            {
                shortRms[ch].flush();
                longRms[ch].flush();
                fastRms[ch].flush();
                slowRms[ch].flush();
                // The state is cleared before set copies it, so the old set that is faded out also
                // rings from silence.
                filters[ch].w0 = filters[ch].w1 = 0;
                filters[ch].set (freq, 0.71 * q);
            }
            focusGain = 1;
            focusMix = 0;
            smoothedMax = maxReduction;
            smoothedTarget = targetDistance;
        }

        /** One sub-sample of n (1 or 2) channels. */
        void process (const double* in, double* out, int n)
        {
            // Parameter changes come first so they count from this sub-sample on. The two limits
            // then approach their targets step by step.
            findParameterChanges();
            smoothedMax = (1 - smoothingCoeff) * maxReduction + smoothingCoeff * smoothedMax;
            smoothedTarget = (1 - smoothingCoeff) * targetDistance + smoothingCoeff * smoothedTarget;

            double x[2] = { in[0], n == 2 ? in[1] : 0.0 };
            const double delta = value (BDP.delta, 0);
            // Focus listening gives way to Delta. The target is only 0 or 1; focusMix below makes
            // the change gradual.
            const double focusTarget = focusListen > 0.5 && delta <= 0.5 ? 1 : 0;
            const bool midSide = n == 2 && mode > 1;
            if (midSide)
            {
                // Modes 2 to 4 work on mid and side. The halves let the plain sum and difference
                // at the end restore the input: 1 and 0 become 0.5 and 0.5, then 1 and 0 again.
                const double m = (x[0] + x[1]) * 0.5, s = (x[0] - x[1]) * 0.5;
                x[0] = m;
                x[1] = s;
            }

            // The gains start at 1, so a channel that leaves the loop early is passed without
            // reduction.
            double band[2] = {}, gain[2] = { 1, 1 };
            for (int ch = 0; ch < n; ++ch)
            {
                band[ch] = filters[ch].process (x[ch]);
                // Both detectors are fed before the first early exit, since they must follow the
                // signal through silence as well. The band is cut to float here, as the detectors
                // work in single precision.
                const float s = shortRms[ch].calc ((float) band[ch]);
                const float l = longRms[ch].calc ((float) band[ch]);
                if (s < levelFloor)
                    continue;
                const double shortDb = dbFactor * std::log ((double) s);
                const double longDb = toDb (l);
                if (shortDb <= -140)
                    continue;
                // How far the 0.1 ms level stands above the 300 ms level, scaled by active. A peak
                // of 10 dB counts as 6 when active is 0.6.
                const double excess = (shortDb - longDb) * active;
                if (excess <= smoothedTarget)
                    continue;
                // Each dB above the target takes away 2 dB, down to the smoothed limit. With a
                // target of 6 and a limit of -6, an excess of 8 gives -4 dB and an excess of 10
                // stops at -6.
                const double g = std::max (smoothedMax, -2.0 * (excess - smoothedTarget));
                gain[ch] = g < -740 ? 9.99999991097579e-38 : std::exp (g / dbFactor);
            }

            if (n == 2 && mode == 0)
            {
                // Mode 0 gives both channels the mean gain, for example 0.75 for 1 and 0.5. The
                // copies are needed because the first assignment overwrites gain[0].
                const double g0 = gain[0], g1 = gain[1];
                gain[0] = 0.5 * g0 + 0.5 * g1;
                gain[1] = 0.5 * g0 + 0.5 * g1;
            }
            else if (n == 2 && (mode == 3 || mode == 4))
            {
                // Mode 3 keeps the reduction on mid only, mode 4 on side only. A weight of 0
                // brings the other gain back to 1.
                const double weights[2] = { mode == 3 ? 1.0 : 0.0, mode == 3 ? 0.0 : 1.0 };
                for (int ch = 0; ch < 2; ++ch)
                    gain[ch] = (gain[ch] - 1) * weights[ch] + 1;
            }

            double reduction[2] = {}, slowReduction[2] = {}, gainDb[2] = {};
            for (int ch = 0; ch < n; ++ch)
            {
                // The detectors smooth the gain itself. The slow one follows the output of the
                // fast one, not the raw gain, so the order of the two calls matters.
                const float fast = fastRms[ch].calc ((float) gain[ch]);
                const float slow = slowRms[ch].calc (fast);
                slowReduction[ch] = 1.0 - slow;
                reduction[ch] = 1.0 - fast;
                gainDb[ch] = toDb (fast);
            }

            // Both values keep moving even while focus is off, so switching it on finds the gain
            // already settled at 1 + 0.2 * q, which is 1.5 for a Q of 2.5.
            focusMix += (focusTarget - focusMix) * focusMixCoeff;
            focusGain += (1 + 0.2 * q - focusGain) * focusGainCoeff;
            const bool compensationHeard = delta <= 0.5 || value (BDP.delta_include_compensate, 0) >= 0.5f;

            for (int ch = 0; ch < n; ++ch)
            {
                const double r = reduction[ch], b = band[ch];
                // Normal listening subtracts the reduced share of the band from the full signal,
                // so with r = 0 the input passes unchanged. Full focus leaves only the reduced
                // band, raised by focusGain.
                double y = b * (1 - r) * focusGain * focusMix + (x[ch] - r * b) * (1 - focusMix);
                // Compensation adds band signal in proportion to the slow reduction: 0.1 at a
                // setting of 0.5 adds 5 * 0.1 * 0.5 = 0.25 of the band.
                if (compensate > 0 && compensationHeard)
                    y += 5.0 * b * slowReduction[ch] * compensate;
                x[ch] = y;
            }

            if (midSide)
            {
                // Both values are read before either is overwritten, then turned back into left
                // and right.
                const double m = x[0], s = x[1];
                x[0] = m + s;
                x[1] = m - s;
            }

            for (int ch = 0; ch < n; ++ch)
                out[ch] = x[ch];

            if (meterLinked)
            {
                // Holds the deepest gain of the interval so that short reductions between two
                // pushes are still shown. Mono repeats the first channel in the second slot.
                meterMin[0] = std::min (gainDb[0], meterMin[0]);
                meterMin[1] = n == 2 ? std::min (gainDb[1], meterMin[1]) : meterMin[0];
                if (++meterCounter >= meterInterval)
                {
                    meterCounter = 0;
                    pushes.emplace_back (meterMin[0], meterMin[1]);
                    meterMin[0] = meterMin[1] = 200;
                }
            }
        }
    };

    //==============================================================================
    struct ReferenceCase
    {
        int factor;
        int channels;
        int mode;
    };

    // Builds names such as Factor2StereoMode3 from letters and digits, which GoogleTest requires,
    // and different for every case in the list.
    std::string caseName (const ReferenceCase& c)
    {
        return "Factor" + std::to_string (c.factor) + (c.channels == 1 ? "Mono" : "StereoMode" + std::to_string (c.mode));
    }

    // Three factors with one mono and five stereo cases each, 18 in all. Mono needs no further
    // modes because process looks at the mode only for two channels.
    std::vector<ReferenceCase> everyCase()
    {
        std::vector<ReferenceCase> cases;
        for (int factor : { 1, 2, 4 })
        {
            cases.push_back ({ factor, 1, 0 });
            for (int mode = 0; mode <= 4; ++mode)
                cases.push_back ({ factor, 2, mode });
        }
        return cases;
    }
}

class AlgorithmAgainstPlainReference : public ::testing::TestWithParam<ReferenceCase> {};

// Both implementations get the same writes at the same sub-samples, and their outputs are compared
// one by one. Reloads, fades and ramps therefore have to begin at the same moment in both.
TEST_P (AlgorithmAgainstPlainReference, DemoSignalGivesTheSameOutputAndMeterThroughAParameterScript)
{
    const auto c = GetParam();
    // The signal is made at the raised rate, so one of its samples is one sub-sample for either
    // side.
    const int rate = 44100 * c.factor;
    const auto signal = TestSignal::make (rate, 0.5, 2);
    const int length = signal.getNumSamples();

    AlgorithmRig rig (44100, c.channels, c.factor);

    // The plain twin starts from a main stack built the way the rig builds its own.
    PlainAlgorithm plain;
    {
        BD_ParameterStack start;
        bd_addSolvrinDspEntries (start);
        start.set (BDP.hostSampleRate, 44100.0f, false);
        start.set (BDP.numChannels, (float) c.channels, false);
        start.set (BDP.oversampling, (float) c.factor, false);
        start.set (BDP.active, 1.0f, false);
        start.set (BDP.compensate, 0.0f, false);
        start.set (BDP.ch_mode, 0.0f, false);
        plain.setParameters (start);
    }

    // Writes reach both the way the engine host delivers them.
    auto set = [&] (int index, float v)
    {
        rig.set (index, v);
        plain.stack.set (index, v, true);
    };
    auto setAndReload = [&] (int index, float v)
    {
        // The rig goes first, because the plain side copies the rig's main stack and has to see
        // the new value in it.
        rig.setAndReload (index, v);
        plain.setParameters (rig.main);
    };

    set (BDP.depth, 10);
    set (BDP.freq, 5900);
    set (BDP.compensate, 0.5f);
    setAndReload (BDP.ch_mode, (float) c.mode);

    // Times are fractions of the signal length and must stay in rising order, because nextStep
    // only moves forward and waits for an exact index.
    const std::vector<std::pair<double, std::function<void()>>> script = {
        { 0.04, [&] { set (BDP.depth, 20); } },                        // 0.1 dB: the band hovers at the threshold
        { 0.12, [&] { set (BDP.depth, 0.5f); } },
        { 0.20, [&] { set (BDP.depth, 16); } },                        // smoothed Depth change
        { 0.32, [&] { set (BDP.freq, 4700); set (BDP.q, 2.5f); } },    // filter cross-fade
        { 0.45, [&] { set (BDP.active, 0.6f); } },                     // a stack ramp
        { 0.55, [&] { set (BDP.compensate, 1); set (BDP.delta, 1); } },
        { 0.62, [&] { setAndReload (BDP.focus_listen, 1); } },         // no focus while Delta is on
        { 0.70, [&] { set (BDP.delta_include_compensate, 1); } },
        { 0.78, [&] { set (BDP.delta, 0); set (BDP.depth, 3); } },     // focus comes in
        { 0.90, [&] { set (BDP.active, 1); set (BDP.freq, 240); } },
    };

    double worst = 0;
    size_t checkedPushes = 0;
    size_t nextStep = 0;

    for (int i = 0; i < length; ++i)
    {
        while (nextStep < script.size() && i == (int) (script[nextStep].first * length))
            script[nextStep++].second();

        const double in[2] = { signal.getSample (0, i), signal.getSample (1, i) };
        double expected[2] = {}, got[2] = {};
        // PlainAlgorithm::process doesn't advance the stack's ramps, so this is done here, once
        // per sub-sample and before the values are read.
        plain.stack.smoothAll();
        plain.process (in, expected, c.channels);

        if (c.channels == 2)
            std::tie (got[0], got[1]) = rig.stereo (in[0], in[1]);
        else
            got[0] = rig.mono (in[0]);

        for (int ch = 0; ch < c.channels; ++ch)
            worst = std::max (worst, std::abs (got[ch] - expected[ch]));

        // The plain side's push sets the moment: the rig must have new meter data at this same
        // sub-sample. Reading it afterwards takes the data before the next push is due.
        if (plain.pushes.size() > checkedPushes)
        {
            ASSERT_TRUE (rig.bridge.hasNewData()) << "sub-sample " << i;
            EXPECT_NEAR (rig.algo.meterData[0][0], plain.pushes.back().first, 1e-9) << "sub-sample " << i;
            EXPECT_NEAR (rig.algo.meterData[1][0], plain.pushes.back().second, 1e-9) << "sub-sample " << i;
            rig.bridge.readData();
            checkedPushes = plain.pushes.size();
        }
    }

    EXPECT_LT (worst, 1e-9);
    // Only full intervals are pushed, hence the whole-number division; a remainder at the end
    // gives no push.
    EXPECT_EQ (checkedPushes, (size_t) (length / plain.meterInterval));

    // The script must have driven the algorithm through real reductions.
    double deepest = 0;
    // Two implementations that merely passed the signal through would also agree, so at least one
    // pushed gain has to go below -3 dB.
    for (const auto& p : plain.pushes)
        deepest = std::min ({ deepest, p.first, p.second });
    EXPECT_LT (deepest, -3.0);
}

// Runs the comparison once per entry of everyCase, with caseName telling the runs apart in the
// test report.
INSTANTIATE_TEST_SUITE_P (EveryFactorAndChannelMode, AlgorithmAgainstPlainReference, ::testing::ValuesIn (everyCase()),
                          [] (const auto& testInfo) { return caseName (testInfo.param); });
