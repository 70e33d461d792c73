// Offline render: runs audio through the edge-reduction engine and reports what it did.
//
//   solvrin_render [--in file.wav] [--out out.wav] [--depth D] [--freq Hz] [--q Q]
//                  [--mode 0-4] [--compensate 0|1] [--seconds S] [--rate Hz]
//
// Without --in it renders the built-in demo signal.

#include "BDPStruct.h"
#include "BD_Algorithm_GUI_Bridge.h"
#include "BD_Solvrin_Algorithm.h"
#include "BD_Solvrin_DspEntries.h"
#include "TestSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace
{
    struct Options
    {
        juce::String in, out = "solvrin_out.wav";
        float depth = 10.0f, freq = 6000.0f, q = 1.0f, mode = 0.0f, compensate = 0.0f;
        double seconds = 6.0, rate = 44100.0;
    };

    void usage()
    {
        std::printf ("usage: solvrin_render [--in file.wav] [--out out.wav] [--depth 0-20] [--freq Hz] [--q 0.1-10]\n"
                     "                      [--mode 0-4] [--compensate 0|1] [--seconds S] [--rate Hz]\n");
    }

    bool parse (int argc, char** argv, Options& o)
    {
        for (int i = 1; i < argc; ++i)
        {
            const juce::String key (argv[i]);
            if (key == "--help" || key == "-h" || i + 1 >= argc)
                return false;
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
            else
                return false;
        }
        return true;
    }

    /** The algorithm driven as the engine host drives one instance at the host rate. */
    struct Engine
    {
        Engine (double rate, int channels, const Options& o)
        {
            bd_addSolvrinDspEntries (main);
            const std::pair<int, float> values[] = {
                { BDP.hostSampleRate, (float) rate }, { BDP.numChannels, (float) channels },
                { BDP.oversampling, 1.0f },           { BDP.active, 1.0f },
                { BDP.freq, o.freq },                 { BDP.q, o.q },
                { BDP.depth, o.depth },               { BDP.ch_mode, o.mode },
                { BDP.compensate, o.compensate },
            };
            for (const auto& [index, value] : values)
                main.set (index, value, false);
            algo.setParameters (main);
            algo.linkGuiBridge (&bridge);
        }

        BD_ParameterStack main;
        BD_Solvrin_Algorithm algo;
        BD_Algorithm_GUI_Bridge bridge;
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
        if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() || reader->numChannels < 1)
        {
            std::fprintf (stderr, "'%s' is too long or has no channels.\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
        rate = reader->sampleRate;
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        std::printf ("Input: %s (%d ch, %.0f Hz, %.2f s)\n", file.getFullPathName().toRawUTF8(),
                     audio.getNumChannels(), rate, audio.getNumSamples() / rate);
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
    long count = 0, pushes = 0;
    double inPeak = 0.0, outPeak = 0.0;

    for (int n = 0; n < audio.getNumSamples(); ++n)
    {
        engine.algo.stack.smoothAll();
        double in[2] = { audio.getSample (0, n), processed > 1 ? audio.getSample (1, n) : 0.0 };
        double out[2] = { 0.0, 0.0 };
        if (processed == 2)
            engine.algo.processStereo (in[0], in[1], out[0], out[1]);
        else
            engine.algo.processMono (in[0], out[0]);

        for (int ch = 0; ch < processed; ++ch)
        {
            inPeak = std::max (inPeak, std::abs (in[ch]));
            outPeak = std::max (outPeak, std::abs (out[ch]));
            audio.setSample (ch, n, (float) out[ch]);
            deepestDb = std::min (deepestDb, engine.algo.gainDb[(size_t) ch]);
            sumDb += engine.algo.gainDb[(size_t) ch];
            ++count;
        }
        if (engine.bridge.hasNewData())
        {
            engine.bridge.readData();
            ++pushes;
        }
    }

    const juce::File outFile = juce::File::getCurrentWorkingDirectory().getChildFile (o.out);
    outFile.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (outFile.createOutputStream());
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (stream != nullptr)
        writer.reset (wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 24, {}, 0));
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
    writer.reset();

    std::printf ("Settings: Depth %.1f, Freq %.0f Hz, Q %.2f, Ch Mode %d, Compensate %s\n", o.depth, o.freq, o.q,
                 (int) o.mode, o.compensate >= 0.5f ? "on" : "off");
    std::printf ("Latency: 0 samples\n");
    std::printf ("Peak reduction: %.2f dB\n", deepestDb);
    std::printf ("Average reduction: %.2f dB\n", count > 0 ? sumDb / (double) count : 0.0);
    std::printf ("Meter pushes: %ld (every %d sub-samples)\n", pushes, engine.algo.meterInterval);
    std::printf ("Peak level: in %.2f dBFS, out %.2f dBFS\n", juce::Decibels::gainToDecibels (inPeak, -200.0),
                 juce::Decibels::gainToDecibels (outPeak, -200.0));
    std::printf ("Output: %s\n", outFile.getFullPathName().toRawUTF8());
    return 0;
}
