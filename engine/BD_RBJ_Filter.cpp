/*
 * Computes normalised second-order filter coefficients for nine responses from a type, frequency,
 * q and linear gain. Both setSampleRate and calcCoeff end in recompute, which derives the angle
 * terms and hands them to one rbj_ design method; each of those finishes in rbj_scale. Before a
 * configured filter is changed, startCrossfade copies the current coefficients and state aside, so
 * it has to run before recompute overwrites them.
 */
#include "BD_RBJ_Filter.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;
}

void BD_RBJ_Filter::setSampleRate (double rate) noexcept
{
    sampleRate = rate;
    // Five milliseconds in samples, truncated and at least 1: a rate of 44100 gives 220.
    fadeLength = std::max (1, (int) (rate * 0.005));
    if (type >= 0)
    {
        startCrossfade();
        recompute();
    }
}

void BD_RBJ_Filter::calcCoeff (int newType, double newFreq, double newQ, double newGain) noexcept
{
    // While type is still negative there is no earlier response to fade from, so the copy is
    // skipped.
    if (type >= 0)
        startCrossfade();
    type = newType;
    freq = newFreq;
    q = newQ;
    gain = newGain;
    recompute();
}

void BD_RBJ_Filter::startCrossfade() noexcept
{
    // A change during a running fade restarts the count at full length and replaces the saved set
    // with the current one.
    fadeCount = fadeLength;
    prevA1 = a1;
    prevA2 = a2;
    prevB0 = b0;
    prevB1 = b1;
    prevB2 = b2;
    prevW0 = w0;
    prevW1 = w1;
}

double BD_RBJ_Filter::rbj_w0() const noexcept
{
    // The cap keeps the angle below pi, so its sine, and with it alpha, stays positive for a
    // positive q. At 48000, a freq of 30000 is treated as 23520.
    return twoPi * std::min (freq, 0.49 * sampleRate) / sampleRate;
}

void BD_RBJ_Filter::recompute() noexcept
{
    // An unknown type leaves coefficients and state untouched. The test relies on lowPass and
    // highShelf being the lowest and highest values.
    if (type < lowPass || type > highShelf)
        return;

    const double omega = rbj_w0();
    const double sw = std::sin (omega);
    const double cw = std::cos (omega);
    const double alpha = sw / (2.0 * q);

    switch (type)
    {
        case lowPass:       rbj_lp (cw, alpha); break;
        case highPass:      rbj_hp (cw, alpha); break;
        case bandPassSkirt: rbj_bp (sw, cw, alpha); break;
        case bandPass:      rbj_bp2 (cw, alpha); break;
        case notch:         rbj_bs (cw, alpha); break;
        case allPass:       rbj_ap (cw, alpha); break;
        // The root is taken because the design applies A twice: a gain of 4 gives A = 2, and the
        // centre is raised by A * A = 4.
        case peaking:       rbj_eq (cw, alpha, std::sqrt (gain)); break;
        case lowShelf:      rbj_ls (cw, alpha, std::sqrt (gain)); break;
        case highShelf:     rbj_hs (cw, alpha, std::sqrt (gain)); break;
        default: break;
    }
}

// Divides by a0 so that the leading feedback coefficient becomes 1 and need not be stored. It also
// clears the running state, so each redesign starts from silence.
void BD_RBJ_Filter::rbj_scale (double a0) noexcept
{
    b0 /= a0;
    b1 /= a0;
    b2 /= a0;
    a1 /= a0;
    a2 /= a0;
    w0 = w1 = 0.0;
}

void BD_RBJ_Filter::rbj_lp (double cw, double alpha) noexcept
{
    b0 = (1.0 - cw) * 0.5;
    b1 = 1.0 - cw;
    b2 = (1.0 - cw) * 0.5;
    a1 = -2.0 * cw;
    a2 = 1.0 - alpha;
    rbj_scale (1.0 + alpha);
}

void BD_RBJ_Filter::rbj_hp (double cw, double alpha) noexcept
{
    b0 = (1.0 + cw) * 0.5;
    b1 = -(1.0 + cw);
    b2 = (1.0 + cw) * 0.5;
    a1 = -2.0 * cw;
    a2 = 1.0 - alpha;
    rbj_scale (1.0 + alpha);
}

void BD_RBJ_Filter::rbj_bp (double sw, double cw, double alpha) noexcept
{
    // Since sw * 0.5 equals q * alpha, the peak gain is q, whereas rbj_bp2 peaks at 1.
    b0 = sw * 0.5;
    b1 = 0.0;
    b2 = -sw * 0.5;
    a1 = -2.0 * cw;
    a2 = 1.0 - alpha;
    rbj_scale (1.0 + alpha);
}

void BD_RBJ_Filter::rbj_bp2 (double cw, double alpha) noexcept
{
    b0 = alpha;
    b1 = 0.0;
    b2 = -alpha;
    a1 = -2.0 * cw;
    a2 = 1.0 - alpha;
    rbj_scale (1.0 + alpha);
}

void BD_RBJ_Filter::rbj_bs (double cw, double alpha) noexcept
{
    b0 = 1.0;
    b1 = -2.0 * cw;
    b2 = 1.0;
    a1 = -2.0 * cw;
    a2 = 1.0 - alpha;
    rbj_scale (1.0 + alpha);
}

void BD_RBJ_Filter::rbj_ap (double cw, double alpha) noexcept
{
    // The numerator is the denominator in reverse order, which keeps the magnitude at 1 and alters
    // only phase.
    b0 = 1.0 - alpha;
    b1 = -2.0 * cw;
    b2 = 1.0 + alpha;
    a1 = -2.0 * cw;
    a2 = 1.0 - alpha;
    rbj_scale (1.0 + alpha);
}

void BD_RBJ_Filter::rbj_eq (double cw, double alpha, double A) noexcept
{
    b0 = 1.0 + alpha * A;
    b1 = -2.0 * cw;
    b2 = 1.0 - alpha * A;
    a1 = -2.0 * cw;
    // A must be above zero here, as alpha is divided by it.
    a2 = 1.0 - alpha / A;
    rbj_scale (1.0 + alpha / A);
}

void BD_RBJ_Filter::rbj_ls (double cw, double alpha, double A) noexcept
{
    // With A = 1 numerator and denominator match, so the shelf passes the signal unchanged.
    const double t = 2.0 * std::sqrt (A) * alpha;
    b0 = A * ((A + 1.0) - (A - 1.0) * cw + t);
    b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cw);
    b2 = A * ((A + 1.0) - (A - 1.0) * cw - t);
    a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cw);
    a2 = (A + 1.0) + (A - 1.0) * cw - t;
    rbj_scale ((A + 1.0) + (A - 1.0) * cw + t);
}

void BD_RBJ_Filter::rbj_hs (double cw, double alpha, double A) noexcept
{
    const double t = 2.0 * std::sqrt (A) * alpha;
    b0 = A * ((A + 1.0) + (A - 1.0) * cw + t);
    b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cw);
    b2 = A * ((A + 1.0) + (A - 1.0) * cw - t);
    a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cw);
    a2 = (A + 1.0) - (A - 1.0) * cw - t;
    rbj_scale ((A + 1.0) - (A - 1.0) * cw + t);
}

void BD_RBJ_Filter::dbgOut (const std::vector<std::string>& tags) const
{
    // Prints only when the caller's tags include this class name.
    if (std::find (tags.begin(), tags.end(), "BD_RBJ_Filter") == tags.end())
        return;

    auto& out = std::cout;
    out << "\n---------- BD_RBJ_Filter::dbgOut IN ----------" << std::flush;
    out << "\n" << std::flush;
    out << "sampleRate: " << sampleRate << std::flush;
    const std::pair<const char*, double> fields[] = { { "a1: ", a1 }, { "a2: ", a2 }, { "b0: ", b0 }, { "b1: ", b1 },
                                                      { "b2: ", b2 }, { "w0: ", w0 }, { "w1: ", w1 } };
    for (const auto& f : fields)
        out << "\n" << f.first << f.second << std::flush;
    out << "\n---------- BD_RBJ_Filter::dbgOut OUT ----------" << std::flush;
}
