/*
 * Synthesises the signal one sample at a time, adding a harmonic voice and gated bursts, then
 * writes the sum to the channels, with those after the first at 0.9 gain.
 */
#include "TestSignal.h"

#include <cmath>

juce::AudioBuffer<float> TestSignal::make (double sampleRate, double seconds, int channels)
{
    const int length = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> buffer (channels, length);
    buffer.clear();

    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    juce::Random random (20261214);

    const double burstFreqs[] = { 4700.0, 5900.0, 7300.0 };
    double phase = 0.0;
    double burstPhase[3] = { 0.0, 0.0, 0.0 };

    for (int n = 0; n < length; ++n)
    {
        const double t = n / sampleRate;

        // Voiced part: syllables of 250 ms with a smooth envelope.
        const double syllable = std::fmod (t, 0.25) / 0.25;
        const double envelope = std::pow (std::sin (juce::MathConstants<double>::pi * syllable), 2.0);
        const double f0 = 150.0 * (1.0 + 0.02 * std::sin (twoPi * 5.0 * t));
        // Adding up increments keeps the phase continuous while the vibrato moves f0 between 147
        // and 153 Hz.
        phase += twoPi * f0 / sampleRate;
        double voice = 0.0;
        // The frequency limit prevents aliasing; at 8 kHz it is 3600 Hz, which stops a 150 Hz
        // voice after k = 23.
        for (int k = 1; k <= 30 && k * f0 < sampleRate * 0.45; ++k)
            voice += std::sin (k * phase) / (double) k;
        voice *= 0.12 * envelope;

        // Harsh bursts: 60 ms every 400 ms, shaped with a short fade in and out.
        const double inBurst = std::fmod (t, 0.4);
        double harsh = 0.0;
        if (inBurst < 0.06)
        {
            const double shape = std::sin (juce::MathConstants<double>::pi * inBurst / 0.06);
            for (int i = 0; i < 3; ++i)
            {
                // These phases advance only inside a burst, so the next one resumes where the last
                // stopped.
                burstPhase[i] += twoPi * burstFreqs[i] / sampleRate;
                harsh += std::sin (burstPhase[i]);
            }
            harsh = (harsh / 3.0 + 0.3 * (random.nextDouble() * 2.0 - 1.0)) * 0.35 * shape;
        }

        const double sample = voice + harsh;
        for (int ch = 0; ch < channels; ++ch)
            buffer.setSample (ch, n, (float) (sample * (ch == 0 ? 1.0 : 0.9)));
    }
    return buffer;
}
