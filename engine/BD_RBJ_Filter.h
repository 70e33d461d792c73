#pragma once

#include <string>
#include <vector>

/**
    A second-order IIR filter on the Audio EQ Cookbook formulas, nine types.

    Every change of coefficients restarts the new filter from a zero state and
    cross-fades linearly over 5 ms from the previous coefficient set (which keeps
    running on its own state), so frequency and Q moves do not click.
    Double precision. Audio thread; never allocates.
*/
class BD_RBJ_Filter
{
public:
    enum Type
    {
        lowPass = 0,
        highPass = 1,
        bandPassSkirt = 2,
        bandPass = 3,
        notch = 4,
        allPass = 5,
        peaking = 6,
        lowShelf = 7,
        highShelf = 8
    };

    BD_RBJ_Filter() = default;

    void setSampleRate (double rate) noexcept;
    void calcCoeff (int newType, double newFreq, double newQ, double newGain) noexcept;
    void flush() noexcept { w0 = w1 = 0.0; }

    /** One sample through the filter (and the previous set while a cross-fade runs). */
    double process (double x) noexcept
    {
        const double v = x - a1 * w0 - a2 * w1;
        const double y = b0 * v + b1 * w0 + b2 * w1;
        w1 = w0;
        w0 = v;

        if (fadeCount <= 0)
            return y;

        const double pv = x - prevA1 * prevW0 - prevA2 * prevW1;
        const double py = prevB0 * pv + prevB1 * prevW0 + prevB2 * prevW1;
        prevW1 = prevW0;
        prevW0 = pv;

        const double k = (double) fadeCount / (double) fadeLength;
        --fadeCount;
        return y * (1.0 - k) + py * k;
    }

    /** Debug dump on stdout, only when one of the tags is "BD_RBJ_Filter". */
    void dbgOut (const std::vector<std::string>& tags) const;

    //==============================================================================
    int getType() const noexcept { return type; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getFrequency() const noexcept { return freq; }
    double getQ() const noexcept { return q; }
    int getFadeCount() const noexcept { return fadeCount; }
    int getFadeLength() const noexcept { return fadeLength; }

    /** The current coefficients, normalised by a0: b0, b1, b2, a1, a2. */
    struct Coefficients
    {
        double b0, b1, b2, a1, a2;
    };
    Coefficients getCoefficients() const noexcept { return { b0, b1, b2, a1, a2 }; }

    /** The two state values of the current coefficient set (w0 the newer). */
    double getState0() const noexcept { return w0; }
    double getState1() const noexcept { return w1; }
    /** Hands back the state after a caller ran the filter itself while no cross-fade ran (see process). */
    void setState (double newW0, double newW1) noexcept
    {
        w0 = newW0;
        w1 = newW1;
    }

    /** The angular frequency of the current settings, clamped below Nyquist. */
    double rbj_w0() const noexcept;

private:
    void startCrossfade() noexcept;
    void recompute() noexcept;
    void rbj_scale (double a0) noexcept;

    void rbj_lp (double cw, double alpha) noexcept;
    void rbj_hp (double cw, double alpha) noexcept;
    void rbj_bp (double sw, double cw, double alpha) noexcept;
    void rbj_bp2 (double cw, double alpha) noexcept;
    void rbj_bs (double cw, double alpha) noexcept;
    void rbj_ap (double cw, double alpha) noexcept;
    void rbj_eq (double cw, double alpha, double A) noexcept;
    void rbj_ls (double cw, double alpha, double A) noexcept;
    void rbj_hs (double cw, double alpha, double A) noexcept;

    int type = -1;
    double sampleRate = 44100.0;
    double freq = 1000.0;
    double q = 0.71;
    double gain = 1.0;
    double a1 = 0, a2 = 0, b0 = 0, b1 = 0, b2 = 0;
    double w0 = 0, w1 = 0;
    double prevA1 = 0, prevA2 = 0, prevB0 = 0, prevB1 = 0, prevB2 = 0;
    double prevW0 = 0, prevW1 = 0;
    int fadeCount = 0;
    int fadeLength = 441;
};
