// Loads the built Solvrin.vst3 through JUCE's VST3 hosting, as a DAW does, and
// renders audio through it with a factory preset.
//
//   solvrin_host [--vst3 path] [--in file.wav] [--out out.wav] [--preset index]
//                [--quality 0|1|2] [--seconds S] [--rate Hz] [--block N]
//                [--editor] [--screenshot file.png]
//
// Without --in it renders the built-in demo signal. --editor shows the
// plug-in's editor in a window while the signal plays through it (in a loop,
// at real-time pace, to no output) until the window is closed; --screenshot
// saves a picture of the editor instead of rendering. Both need a display.

#include "EditorWindow.h"
#include "PluginHost.h"
#include "TestSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>

namespace
{
    // The defaults stand for options not given. A quality of -1 is below the valid range and
    // leaves the plug-in's own setting alone, and seconds and rate shape only the demo signal, as
    // a file brings its own length and rate.
    struct Options
    {
        juce::String vst3, in, out = "solvrin_out.wav", screenshot;
        int preset = 2, quality = -1, block = 512;
        double seconds = 6.0, rate = 44100.0;
        bool editor = false;
    };

    // Walks the arguments once, letting a later option overwrite an earlier one of the same name.
    // It returns false on an unknown key or a key without its value, which main answers with the
    // usage text and exit code 2.
    bool parse (int argc, char** argv, Options& o)
    {
        for (int i = 1; i < argc; ++i)
        {
            const juce::String key (argv[i]);
            // Handled ahead of the check for a following value, because this flag takes none and
            // may be the last argument.
            if (key == "--editor")
            {
                o.editor = true;
                continue;
            }
            if (i + 1 >= argc)
                return false;
            const juce::String value (argv[++i]);
            // Text that is not a number reads as 0. The block size is raised to at least 1, since
            // the render loop in main advances by it and would never end with a step of 0.
            if (key == "--vst3")          o.vst3 = value;
            else if (key == "--in")       o.in = value;
            else if (key == "--out")      o.out = value;
            else if (key == "--preset")   o.preset = value.getIntValue();
            else if (key == "--quality")  o.quality = value.getIntValue();
            else if (key == "--seconds")  o.seconds = value.getDoubleValue();
            else if (key == "--rate")     o.rate = value.getDoubleValue();
            else if (key == "--block")    o.block = juce::jmax (1, value.getIntValue());
            else if (key == "--screenshot") o.screenshot = value;
            else
                return false;
        }
        return true;
    }

    /** Plays the input through the plug-in in a loop at real-time pace, to no
        output, so that its editor shows a living signal. */
    class Player : public juce::Thread
    {
    public:
        // Keeps references to the plug-in and the input, so both must outlive the thread, and the
        // input must not change while it runs. The input needs at least ch channels.
        Player (juce::AudioProcessor& p, const juce::AudioBuffer<float>& in, int ch, int blockSize, double sampleRate)
            : juce::Thread ("player"), plugin (p), input (in), channels (ch), block (blockSize), rate (sampleRate)
        {
        }

        void run() override
        {
            juce::AudioBuffer<float> buffer (channels, block);
            juce::MidiBuffer midi;
            int position = 0;
            auto next = juce::Time::getMillisecondCounterHiRes();
            while (! threadShouldExit() && input.getNumSamples() > 0)
            {
                // The index wraps per sample, so a block may cross the end of the input or even be
                // longer than it. With 1000 samples and blocks of 512, the second block reads 512
                // to 999 and then 0 to 23, and the next starts at 24.
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < block; ++i)
                        buffer.setSample (ch, i, input.getSample (ch, (position + i) % input.getNumSamples()));
                position = (position + block) % input.getNumSamples();
                plugin.processBlock (buffer, midi);

                // The deadline advances from the previous deadline, not from the current time, so
                // rounding the sleep down to whole milliseconds does not add up. A block of 512 at
                // 44100 Hz lasts 11.61 ms: the thread sleeps at most 11, and the rest goes into
                // the next wait. When processing runs late, the wait is negative and blocks follow
                // at once until the schedule is met again.
                next += 1000.0 * block / rate;
                const auto wait = next - juce::Time::getMillisecondCounterHiRes();
                if (wait > 0)
                    juce::Thread::wait ((int) wait);
            }
        }

    private:
        juce::AudioProcessor& plugin;
        const juce::AudioBuffer<float>& input;
        const int channels, block;
        const double rate;
    };

    // An absolute path comes back as it is; a relative one is taken from the working directory.
    juce::File resolve (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    // Replaces rate with the file's own, so the plug-in later runs at the material's rate and
    // nothing is resampled.
    bool readAudio (const juce::File& file, juce::AudioBuffer<float>& audio, double& rate)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        // The buffer counts samples in int, so a longer file is refused before the casts below
        // could cut its length short.
        if (reader == nullptr || reader->numChannels < 1
            || reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max())
            return false;
        rate = reader->sampleRate;
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        return reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    }

    bool writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
        // A JUCE file stream opens an existing file at its end, so without this the new WAV data
        // would land behind the old.
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
        if (stream == nullptr)
            return false;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 24, {}, 0));
        if (writer == nullptr)
            return false;
        // The writer now owns the stream and deletes it, so the unique_ptr must let go or it would
        // be deleted twice. If no writer was made, the return above leaves the stream to its
        // unique_ptr.
        stream.release();
        return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // Pools the squares of all channels into one figure: a stereo window with one channel at a
    // constant 1.0 and the other silent gives 0.71. Samples before latency or past the buffer's
    // end are left out of both sum and count, and a window with none left gives 0 instead of
    // dividing by zero.
    double rms (const juce::AudioBuffer<float>& b, int start, int length, int latency)
    {
        double sum = 0.0;
        int count = 0;
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = start; i < start + length; ++i)
                if (i - latency >= 0 && i < b.getNumSamples())
                {
                    const double v = b.getSample (ch, i);
                    sum += v * v;
                    ++count;
                }
        return count > 0 ? std::sqrt (sum / count) : 0.0;
    }
}

int main (int argc, char** argv)
{
    Options o;
    if (! parse (argc, argv, o))
    {
        std::printf ("usage: solvrin_host [--vst3 path] [--in file.wav] [--out out.wav] [--preset index]\n"
                     "                    [--quality 0|1|2] [--seconds S] [--rate Hz] [--block N]\n"
                     "                    [--editor] [--screenshot file.png]\n");
        return 2;
    }

    // Needed before the plug-in is loaded, as hosting it uses the message manager. Declared ahead
    // of it, this is also destroyed after it.
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::AudioBuffer<float> input;
    double rate = o.rate;
    if (o.in.isNotEmpty())
    {
        if (! readAudio (resolve (o.in), input, rate))
        {
            std::fprintf (stderr, "Cannot read '%s' as audio.\n", resolve (o.in).getFullPathName().toRawUTF8());
            return 1;
        }
    }
    else
    {
        input = TestSignal::make (rate, o.seconds, 2);
    }

    const auto bundle = o.vst3.isNotEmpty() ? resolve (o.vst3) : PluginHost::defaultBundle();
    juce::String error;
    auto plugin = PluginHost::load (bundle, rate, o.block, error);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "Cannot load the plug-in: %s\n", error.toRawUTF8());
        return 1;
    }

    // Mono or stereo in and out, as the material has; further channels pass through.
    const int channels = juce::jmin (2, input.getNumChannels());
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // The layout has to be agreed before prepareToPlay, and the processing buffers below have
    // exactly this many channels.
    if (! plugin->setBusesLayout (layout))
    {
        std::fprintf (stderr, "The plug-in refused a %d-channel layout.\n", channels);
        return 1;
    }

    // An index outside the plug-in's programs is skipped without an error, so -1 keeps the program
    // it starts with.
    if (o.preset >= 0 && o.preset < plugin->getNumPrograms())
        plugin->setCurrentProgram (o.preset);
    // Comes after the program change, so the option has the last word over whatever the program
    // sets.
    if (o.quality >= 0)
    {
        // Found by position, so this index and the one in the summary below must follow the
        // plug-in's parameter order. The value is normalised: 0, 1 and 2 become 0.0, 0.5 and 1.0,
        // and anything higher is held at 1.0.
        auto* quality = plugin->getParameters()[8];
        quality->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, (float) o.quality / 2.0f)); // steps 0..2
    }

    plugin->setPlayConfigDetails (channels, channels, rate, o.block);
    plugin->prepareToPlay (rate, o.block);
    PluginHost::awaitLatency (*plugin); // the alignment of the reduction figures below

    // With both options given, the screenshot wins and the editor does not stay open. Neither way
    // renders a file.
    if (o.screenshot.isNotEmpty() || o.editor)
    {
        juce::String failure;
        bool ok = false;
        // The signal plays while the editor shows, so its meters move.
        Player player (*plugin, input, channels, o.block, rate);
        player.startThread();
        if (o.screenshot.isNotEmpty())
        {
            ok = EditorWindow::saveScreenshot (*plugin, resolve (o.screenshot), failure);
            if (ok)
                std::printf ("Screenshot: %s\n", resolve (o.screenshot).getFullPathName().toRawUTF8());
        }
        else
        {
            ok = EditorWindow::run (*plugin, failure);
        }
        // The thread calls processBlock, so it has to end before releaseResources, whether or not
        // the editor could be shown.
        player.stopThread (2000);
        if (! ok)
            std::fprintf (stderr, "Cannot show the editor: %s\n", failure.toRawUTF8());
        plugin->releaseResources();
        return ok ? 0 : 1;
    }

    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    // Starting from a copy of the input is what carries channels beyond the second through: the
    // loop below overwrites only the first one or two.
    output.makeCopyOf (input);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (channels, o.block);
    for (int start = 0; start < output.getNumSamples(); start += o.block)
    {
        // The last block takes what is left: 264600 samples in blocks of 512 make 516 full ones
        // and one of 408. No block exceeds the size given to prepareToPlay.
        const int n = juce::jmin (o.block, output.getNumSamples() - start);
        // The final true keeps the allocated memory when the block shrinks.
        block.setSize (channels, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            block.copyFrom (ch, 0, output, ch, start, n);
        plugin->processBlock (block, midi);
        for (int ch = 0; ch < channels; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }
    plugin->releaseResources();

    // Output sample s answers input sample s - latency. Only the measurement makes up for this;
    // the written file keeps the delay.
    const int latency = plugin->getLatencySamples();

    // Reduction: output level against the latency-aligned input, in 10 ms windows
    // that carry signal.
    const int window = (int) (rate * 0.01);
    // Starting at 0 means a window that got louder never shows as the peak, though it counts in
    // the average: changes of +1, -3 and -6 dB give a peak of -6 and an average of -2.67.
    double deepest = 0.0, sum = 0.0;
    int counted = 0;
    // With a latency of 100 and windows of 441 samples, output 100 to 540 is set against input 0
    // to 440. A remainder shorter than a window is not measured.
    for (int start = latency; start + window <= output.getNumSamples(); start += window)
    {
        const double in = rms (input, start - latency, window, 0);
        // Windows below -60 dB of full scale are skipped, which also keeps the division below away
        // from zero.
        if (in < 1.0e-3)
            continue;
        const double out = rms (output, start, window, latency);
        // Half the level gives about -6.02 dB. The floor keeps the logarithm finite when the
        // output is silent: an input of 0.1 then gives -160 dB.
        const double db = 20.0 * std::log10 (juce::jmax (out, 1.0e-9) / in);
        deepest = juce::jmin (deepest, db);
        sum += db;
        ++counted;
    }

    // Written before the summary is printed, so a failed write ends with the error alone.
    const auto outFile = resolve (o.out);
    if (! writeAudio (outFile, output, rate))
    {
        std::fprintf (stderr, "Cannot write '%s'.\n", outFile.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("Plug-in: %s %s by %s (%s)\n", plugin->getName().toRawUTF8(),
                 plugin->getPluginDescription().version.toRawUTF8(),
                 plugin->getPluginDescription().manufacturerName.toRawUTF8(), bundle.getFullPathName().toRawUTF8());
    std::printf ("Input: %s (%d ch, %.0f Hz, %.2f s)\n",
                 o.in.isNotEmpty() ? resolve (o.in).getFullPathName().toRawUTF8() : "built-in demo signal",
                 input.getNumChannels(), rate, input.getNumSamples() / rate);
    std::printf ("Preset: %s\n", plugin->getProgramName (plugin->getCurrentProgram()).toRawUTF8());
    std::printf ("Quality: %s\n", plugin->getParameters()[8]->getCurrentValueAsText().toRawUTF8());
    std::printf ("Reported latency: %d samples\n", latency);
    std::printf ("Peak reduction: %.2f dB\n", deepest);
    std::printf ("Average level change: %.2f dB over %d windows of 10 ms\n", counted > 0 ? sum / counted : 0.0,
                 counted);
    std::printf ("Output: %s\n", outFile.getFullPathName().toRawUTF8());
    return 0;
}
