// Offline render: runs audio through the edge-reduction engine and reports what it did.
//
//   solvrin_render [--in file.wav] [--out out.wav] [--depth D] [--freq Hz] [--q Q]
//                  [--mode 0-4] [--compensate 0|1] [--seconds S] [--rate Hz]
//                  [--quality 1|2|4|8] [--impulse] [--focus-at S] [--mode-at S --mode-to 0-4]
//
// Without --in it renders the built-in demo signal; --impulse renders a unit
// impulse instead and reports where it comes out. --focus-at and --mode-at
// change Focus Listen or Ch Mode mid-render, which the engine applies by
// cross-fading between its two algorithm instances.

#include "BDPStruct.h"
#include "BD_Algorithm_GUI_Bridge.h"
#include "BD_Plugin.h"
#include "BD_Solvrin_Algorithm.h"
#include "BD_Solvrin_DspEntries.h"
#include "TestSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace
{
    // Takes a recording wholly in memory through one engine, frame by frame, and gathers its
    // measurements in the same loop that overwrites the input with the output. The command line
    // becomes an Options, which main uses to choose the audio, set up the Engine and place
    // mid-render switches. The audio must exist before the Engine, because a file's own sample
    // rate and channel count decide how the engine is prepared. Writing the WAV comes after the
    // loop, and the report is printed only if that succeeds.
    struct Options
    {
        juce::String in, out = "solvrin_out.wav";
        float depth = 10.0f, freq = 6000.0f, q = 1.0f, mode = 0.0f, compensate = 0.0f;
        // Both apply only to generated audio; with an input file its own length and rate are used
        // instead.
        double seconds = 6.0, rate = 44100.0;
        int quality = 1;
        bool impulse = false;
        // In seconds from the start. A negative value means no switch, so 0 is a valid time and
        // switches at the very first sample.
        double focusAt = -1.0, modeAt = -1.0;
        float modeTo = 2.0f;
    };

    void usage()
    {
        std::printf ("usage: solvrin_render [--in file.wav] [--out out.wav] [--depth 0-20] [--freq Hz] [--q 0.1-10]\n"
                     "                      [--mode 0-4] [--compensate 0|1] [--seconds S] [--rate Hz]\n"
                     "                      [--quality 1|2|4|8] [--impulse] [--focus-at S] [--mode-at S --mode-to 0-4]\n");
    }

    // Returns false for anything it can't use, which main answers with the usage text and exit
    // code 2. Numbers aren't checked here apart from the quality: text that isn't a number reads
    // as 0, and a repeated option keeps its last value.
    bool parse (int argc, char** argv, Options& o)
    {
        for (int i = 1; i < argc; ++i)
        {
            const juce::String key (argv[i]);
            // Handled before the check for a following value, since this flag takes none and may
            // be the last argument.
            if (key == "--impulse")
            {
                o.impulse = true;
                continue;
            }
            if (key == "--help" || key == "-h" || i + 1 >= argc)
                return false;
            // Steps past the value, so the loop's own increment lands on the next option. Whatever
            // follows an option is its value, even if it starts with dashes.
            const juce::String value (argv[++i]);
            if (key == "--in")              o.in = value;
            else if (key == "--out")        o.out = value;
            else if (key == "--depth")      o.depth = value.getFloatValue();
            else if (key == "--freq")       o.freq = value.getFloatValue();
            else if (key == "--q")          o.q = value.getFloatValue();
            else if (key == "--mode")       o.mode = value.getFloatValue();
            else if (key == "--compensate") o.compensate = value.getFloatValue();
            else if (key == "--seconds")    o.seconds = value.getDoubleValue();
            else if (key == "--rate")       o.rate = value.getDoubleValue();
            else if (key == "--quality")    o.quality = value.getIntValue();
            else if (key == "--focus-at")   o.focusAt = value.getDoubleValue();
            else if (key == "--mode-at")    o.modeAt = value.getDoubleValue();
            else if (key == "--mode-to")    o.modeTo = value.getFloatValue();
            else
                return false;
        }
        // The engine supports these oversampling factors only.
        return o.quality == 1 || o.quality == 2 || o.quality == 4 || o.quality == 8;
    }

    /** The engine host, prepared as the processor prepares it. */
    struct Engine
    {
        // The settings go into the main stack before init and flush, and the latency is read only
        // after both, for the cross-fade times.
        Engine (double rate, int channels, const Options& o)
        {
            auto& main = host.getMainStack();
            bd_addSolvrinDspEntries (main);
            const std::pair<int, float> values[] = {
                { BDP.hostSampleRate, (float) rate }, { BDP.numChannels, (float) channels },
                { BDP.oversampling, (float) o.quality }, { BDP.active, 1.0f },
                { BDP.freq, o.freq },                 { BDP.q, o.q },
                { BDP.depth, o.depth },               { BDP.ch_mode, o.mode },
                { BDP.compensate, o.compensate },
            };
            for (const auto& [index, value] : values)
                main.set (index, value, false);
            host.init (1);
            // The wait is given in milliseconds: a latency of 96 samples at 48 kHz gives 2 * 1000
            // * 96 / 48000 = 4 ms.
            host.flush();
            // Switches wait twice the latency, then fade over 50 ms.
            host.setCrossfadeTimes (50.0f, (float) (2.0 * 1000.0 * host.getLatency() / rate));
        }

        /** The instance that is heard. */
        const BD_Solvrin_Algorithm& heard() const { return host.getInstance (host.leadingInstance()); }

        BD_Plugin<BD_Solvrin_Algorithm> host;
    };
}

int main (int argc, char** argv)
{
    Options o;
    if (! parse (argc, argv, o))
    {
        usage();
        return 2;
    }

    juce::AudioBuffer<float> audio;
    double rate = o.rate;
    // An input file wins over --impulse when both are given.
    if (o.in.isNotEmpty())
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (o.in);
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
        {
            std::fprintf (stderr, "Cannot read '%s' as audio.\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
        // Must come before the casts to int below, as the buffer counts samples in an int. At
        // least one channel is needed because the loop reads channel 0 unconditionally.
        if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() || reader->numChannels < 1)
        {
            std::fprintf (stderr, "'%s' is too long or has no channels.\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
        // From here on the engine, the switch times and the output file all follow the file's
        // rate, not --rate.
        rate = reader->sampleRate;
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        std::printf ("Input: %s (%d ch, %.0f Hz, %.2f s)\n", file.getFullPathName().toRawUTF8(),
                     audio.getNumChannels(), rate, audio.getNumSamples() / rate);
    }
    else if (o.impulse)
    {
        // At least one sample, so that the impulse has a place even with --seconds 0.
        audio.setSize (2, std::max (1, (int) (rate * o.seconds)));
        audio.clear();
        audio.setSample (0, 0, 1.0f);
        audio.setSample (1, 0, 1.0f);
        std::printf ("Input: unit impulse (2 ch, %.0f Hz, %.2f s)\n", rate, o.seconds);
    }
    else
    {
        audio = TestSignal::make (rate, o.seconds, 2);
        std::printf ("Input: built-in demo signal (2 ch, %.0f Hz, %.2f s)\n", rate, o.seconds);
    }

    // Only the first two channels are treated; further channels pass through.
    const int processed = std::min (2, audio.getNumChannels());
    Engine engine (rate, processed, o);

    double deepestDb = 0.0, sumDb = 0.0;
    // count goes up once per channel and sample, so the average is taken over both channels
    // together.
    long count = 0, pushes = 0;
    double inPeak = 0.0, outPeak = 0.0;

    // With no switch asked for this is -1, which the loop's n never equals. 1.5 s at 44100 Hz
    // gives sample 66150.
    const int focusAt = o.focusAt >= 0 ? (int) (o.focusAt * rate) : -1;
    const int modeAt = o.modeAt >= 0 ? (int) (o.modeAt * rate) : -1;
    double impulsePeak = 0.0;
    int impulsePeakAt = -1;
    double previous[2] = { 0.0, 0.0 };
    double largestStep = 0.0, largestStepInFade = 0.0;
    int largestStepAt = -1;
    // A switch's wait and 50 ms ramp, plus the latency, fit in this many samples.
    const int fadeSpan = (int) (0.06 * rate) + 3 * engine.host.getLatency();
    // The window includes its first sample and excludes its end. At 48 kHz with a latency of 100
    // samples it spans 2880 + 300 = 3180 samples, while wait (200), ramp (2400) and latency (100)
    // take 2700.
    auto inFade = [&] (int n) { return (focusAt >= 0 && n >= focusAt && n < focusAt + fadeSpan)
                                    || (modeAt >= 0 && n >= modeAt && n < modeAt + fadeSpan); };
    auto* bridge = engine.host.getGuiBridge();

    for (int n = 0; n < audio.getNumSamples(); ++n)
    {
        // Switches are set before the sample is processed, so sample n is the first the engine
        // receives after the change.
        if (n == focusAt)
            engine.host.setParam (BDP.focus_listen, 1.0f);
        if (n == modeAt)
            engine.host.setParam (BDP.ch_mode, o.modeTo);

        // Copied out first, because the output is written back to the same place in the buffer.
        double in[2] = { audio.getSample (0, n), processed > 1 ? audio.getSample (1, n) : 0.0 };
        double out[2] = { 0.0, 0.0 };
        if (processed == 2)
            engine.host.processStereo (in[0], in[1], out[0], out[1]);
        else
            engine.host.processMono (in[0], out[0]);

        // Looks at the first channel only. The strict comparison keeps the earliest of equal
        // peaks, and the position stays -1 if the output is silent throughout.
        if (std::abs (out[0]) > impulsePeak)
        {
            impulsePeak = std::abs (out[0]);
            impulsePeakAt = n;
        }

        for (int ch = 0; ch < processed; ++ch)
        {
            inPeak = std::max (inPeak, std::abs (in[ch]));
            // Measured in double, before the sample is narrowed to float and later to 24 bits.
            outPeak = std::max (outPeak, std::abs (out[ch]));
            audio.setSample (ch, n, (float) out[ch]);
            // Asked for anew at each sample, since the leading instance can change during the
            // render.
            const auto& gainDb = engine.heard().gainDb;
            if ((size_t) ch < gainDb.size())
            {
                // Reduction is negative in dB, so the deepest is the minimum; it stays 0 if no
                // gain falls below 0 dB.
                deepestDb = std::min (deepestDb, gainDb[(size_t) ch]);
                sumDb += gainDb[(size_t) ch];
                ++count;
            }
            // The first sample has no predecessor, so its jump from silence isn't counted. Later,
            // going from 0.2 to -0.1 is a step of 0.3.
            const double step = n > 0 ? std::abs (out[ch] - previous[ch]) : 0.0;
            if (inFade (n))
                largestStepInFade = std::max (largestStepInFade, step);
            else if (step > largestStep)
            {
                largestStep = step;
                largestStepAt = n;
            }
            previous[ch] = out[ch];
        }
        // Polled once per sample, so at most one push is counted for each input sample, whatever
        // the oversampling.
        if (bridge->hasNewData())
        {
            bridge->readData();
            ++pushes;
        }
    }

    const juce::File outFile = juce::File::getCurrentWorkingDirectory().getChildFile (o.out);
    // JUCE opens an existing file for appending, so an old render would otherwise stay in front of
    // the new one. The input is already in memory and its reader closed.
    outFile.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (outFile.createOutputStream());
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (stream != nullptr)
        writer.reset (wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 24, {}, 0));
    // Covers both failures, as the writer also stays null when the stream could not be opened.
    // Until the release below, the stream still belongs to its unique_ptr and is freed on this
    // return.
    if (writer == nullptr)
    {
        std::fprintf (stderr, "Cannot write '%s'.\n", outFile.getFullPathName().toRawUTF8());
        return 1;
    }
    stream.release(); // the writer owns it now
    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
    {
        std::fprintf (stderr, "Writing '%s' failed.\n", outFile.getFullPathName().toRawUTF8());
        return 1;
    }
    // Destroying the writer completes the WAV header and closes the file before the report is
    // printed.
    writer.reset();

    // Shows the settings the render began with; a mode set by --mode-at doesn't appear here.
    std::printf ("Settings: Depth %.1f, Freq %.0f Hz, Q %.2f, Ch Mode %d, Compensate %s\n", o.depth, o.freq, o.q,
                 (int) o.mode, o.compensate >= 0.5f ? "on" : "off");
    std::printf ("Quality: %dx oversampling\n", engine.host.getOversamplingFactor());
    std::printf ("Latency: %d samples\n", engine.host.getLatency());
    if (o.impulse)
        std::printf ("Impulse peak: %.6f at sample %d\n", impulsePeak, impulsePeakAt);
    if (focusAt >= 0 || modeAt >= 0)
        std::printf ("Cross-fade switches: heard instance at the end %c\n", engine.host.leadingInstance() == 0 ? 'A' : 'B');
    if (focusAt >= 0 || modeAt >= 0)
        std::printf ("Largest step between output samples during the cross-fades: %.4f\n", largestStepInFade);
    std::printf ("Largest step between output samples%s: %.4f at sample %d\n",
                 focusAt >= 0 || modeAt >= 0 ? " elsewhere" : "", largestStep, largestStepAt);
    std::printf ("Peak reduction: %.2f dB\n", deepestDb);
    std::printf ("Average reduction: %.2f dB\n", count > 0 ? sumDb / (double) count : 0.0);
    std::printf ("Meter pushes: %ld (every %d sub-samples)\n", pushes, engine.host.getInstance (0).meterInterval);
    // The floor makes silence print as -200 dBFS instead of minus infinity; a peak of 0.5 prints
    // as -6.02.
    std::printf ("Peak level: in %.2f dBFS, out %.2f dBFS\n", juce::Decibels::gainToDecibels (inPeak, -200.0),
                 juce::Decibels::gainToDecibels (outPeak, -200.0));
    std::printf ("Output: %s\n", outFile.getFullPathName().toRawUTF8());
    return 0;
}
