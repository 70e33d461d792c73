#pragma once

// What every part of the end-to-end session shares: the built Solvrin.vst3 as
// a musician has it, loaded in our VST3 host with an audio thread at 48 kHz,
// its editor in a desktop window on a private display, driven with the real
// mouse and keyboard (xdotool), the X clipboard read back by xclip, web pages
// "opened" by a recording xdg-open and files chosen by a fake zenity, both
// first in PATH, in a sandbox HOME with a Desktop folder, the update service
// answered by a loopback server. What the user reads on the screen is read
// back with OCR (support/ScreenText.h). Screenshots of every step land in
// build/tests/e2e/screens for a person to look at.

#include "TestSignal.h"
#include "support/HostedEditor.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScreenText.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace Session
{
using namespace DesktopSession;

/** Host parameter indices (their VST3 ids). */
namespace Index
{
    constexpr int freq = 1, depth = 3;
}

/** Feeds the plug-in 48 kHz blocks in real time: silence, or the demo signal
    (a voice with harsh 4-8 kHz bursts) in a loop. */
class AudioThread : private juce::Thread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p)
        : juce::Thread ("session audio"), plugin (p), harshSignal (TestSignal::make (48000.0, 4.0, 2))
    {
        plugin.setPlayConfigDetails (2, 2, 48000.0, blockSize);
        plugin.prepareToPlay (48000.0, blockSize);
        startThread();
    }

    ~AudioThread() override
    {
        stopThread (2000);
        plugin.releaseResources();
    }

    /** When set, the demo signal plays; otherwise silence. */
    std::atomic<bool> harsh { false };

private:
    static constexpr int blockSize = 512;

    void run() override
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int position = 0;
        while (! threadShouldExit())
        {
            buffer.clear();
            if (harsh)
            {
                for (int i = 0; i < blockSize; ++i, position = (position + 1) % harshSignal.getNumSamples())
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.setSample (ch, i, harshSignal.getSample (ch, position));
            }
            plugin.processBlock (buffer, midi);
            wait (10); // about a block's worth of time (10.7 ms)
        }
    }

    juce::AudioPluginInstance& plugin;
    const juce::AudioBuffer<float> harshSignal;
};

/** Puts programs of ours first in PATH for the fixture's lifetime. */
class FakePrograms
{
public:
    explicit FakePrograms (const juce::File& folder) : bin (folder)
    {
        bin.createDirectory();
        const char* path = std::getenv ("PATH");
        oldPath = path != nullptr ? path : "";
        ::setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~FakePrograms() { ::setenv ("PATH", oldPath.toRawUTF8(), 1); }

    void add (const juce::String& name, const juce::String& script)
    {
        const auto f = bin.getChildFile (name);
        f.replaceWithText ("#!/bin/sh\n" + script, false, false, "\n");
        f.setExecutePermission (true);
    }

private:
    juce::File bin;
    juce::String oldPath;
};

/** The update service for the whole process: the plug-in reads its address
    once per process, so every test of the session shares one server. */
inline LoopbackHttpServer& updateServer()
{
    static LoopbackHttpServer server;
    static const bool addressSet = [] {
        ::setenv ("SOLVRIN_UPDATE_SERVICE_URL", server.address ("/").toRawUTF8(), 1);
        return true;
    }();
    juce::ignoreUnused (addressSet);
    return server;
}

inline juce::File screens() { return juce::File (SOLVRIN_E2E_SCREEN_DIR); }

/** Lets the editor tick several times (it ticks at 30 Hz) and saves the screen. */
inline juce::Image shot (const juce::String& name)
{
    pump (250);
    return grabScreen (screens(), name);
}

/** Whether a row of the screen, between `x0` and `x1`, is a drawn rule: most
    of its pixels differ from the background, sampled just left of `x0`. */
inline bool isRule (const juce::Image& screen, int y, int x0, int x1)
{
    const auto background = screen.getPixelAt (x0 - 2, y).getPerceivedBrightness();
    int differing = 0;
    for (int x = x0; x < x1; ++x)
        differing += std::abs (screen.getPixelAt (x, y).getPerceivedBrightness() - background) > 0.03f ? 1 : 0;
    return differing > (x1 - x0) / 2;
}

/** Waits for a pop-up menu, saves the screen as `screenshot` and reads the
    menu as the user sees it, top to bottom: one entry per line of text
    (headers and items alike), "---" for a separator, "[x] " before an item
    with a tick. With `textWidth`, only that many pixels from the menu's left
    edge are read: items that draw pictures right of their names (colour
    swatches) would otherwise read as stray letters. */
inline juce::StringArray readMenu (const juce::String& screenshot, juce::Rectangle<int>* where = nullptr,
                                   int textWidth = 0)
{
    const auto menu = waitForMenu();
    if (where != nullptr)
        *where = menu;
    if (menu.isEmpty())
        return {};
    pump (200); // the menu fades in
    const auto screen = shot (screenshot.isNotEmpty() ? screenshot : "menu");
    const auto lines = ScreenText::readLines (screen, textWidth > 0 ? menu.withWidth (textWidth) : menu);

    juce::StringArray entries;
    for (int i = 0; i < lines.size(); ++i)
    {
        // A separator is a rule in the gap above a line (the line's box is
        // tight around its letters; the rule sits midway between two items).
        if (i > 0)
        {
            const int x0 = menu.getX() + 4, x1 = menu.getRight() - 4;
            for (int y = lines[i - 1].bounds.getBottom() + 2; y < lines[i].bounds.getY() - 2; ++y)
                if (isRule (screen, y, x0, x1))
                {
                    entries.add ("---");
                    break;
                }
        }
        // A tick is read as a stray mark in front of the item's words (the
        // brand menus' check mark often as a lone "v").
        auto text = lines[i].text;
        const auto first = text.upToFirstOccurrenceOf (" ", false, false);
        const bool marked = text.contains (" ")
                            && ((! juce::CharacterFunctions::isLetterOrDigit (first[0]) && first != "-" && first.length() <= 2)
                                || first == "v" || first == "V");
        entries.add (marked ? "[x] " + text.fromFirstOccurrenceOf (" ", false, false) : text);
    }
    return entries;
}

/** The text of the tooltip showing now (waits for one), or empty. */
inline juce::String readTooltip (const juce::String& screenshot)
{
    juce::StringArray tips;
    waitForEditor ([&] { return ! (tips = findWindows ("tooltip")).isEmpty(); });
    if (tips.isEmpty())
        return {};
    const auto where = windowGeometry (tips[0]);
    return ScreenText::read (shot (screenshot), where).joinIntoString ("\n");
}

/** The session's world: sandbox HOME with a Desktop, the fake programs, the
    loopback update service (replying with a newer version). */
class SessionTest : public ::testing::Test
{
protected:
    SessionTest()
    {
        desktop.createDirectory();
        fakes.add ("xdg-open", "printf '%s\\n' \"$@\" >> '" + opened.getFullPathName() + "'\n");
        // The fake file chooser answers with the path written to zenityAnswer
        // (nothing: cancelled, exit code 1).
        fakes.add ("zenity", "[ -s '" + zenityAnswer.getFullPathName() + "' ] || exit 1\ncat '"
                                 + zenityAnswer.getFullPathName() + "'\n");
        updateServer().setReply ("/api/version.php", LoopbackHttpServer::Reply::text ("99.0.0"));
    }

    /** Opens the editor at `topLeft` and starts the audio thread (silence). */
    void open (juce::Point<int> topLeft = { 40, 60 })
    {
        hosted = std::make_unique<HostedEditor> (topLeft);
        ASSERT_TRUE (hosted->isOpen()) << hosted->error;
        audio = std::make_unique<AudioThread> (*hosted->plugin);
    }

    ~SessionTest() override
    {
        audio.reset();
        hosted.reset();
    }

    /** Right-clicks the panel (clear of every control) and waits for the menu. */
    juce::StringArray openGlobalMenu (float scale, const juce::String& screenshot, juce::Rectangle<int>* where = nullptr)
    {
        clickAt (hosted->at (juce::roundToInt (150 * scale), juce::roundToInt (200 * scale)), 3);
        return readMenu (screenshot, where);
    }

    /** Picks the n-th item (1-based; headers and separators not counted) of
        the menu showing now, with the keyboard, and waits for it to close. */
    static void pickFromMenu (int item)
    {
        for (int i = 0; i < item; ++i)
            key ("Down");
        key ("Return");
        waitForNoMenu();
        pump (200);
    }

    juce::AudioProcessorParameter& param (int index) const { return hosted->param (index); }

    TempHome home;
    juce::File desktop = home.home().getChildFile ("Desktop");
    juce::File opened = home.home().getChildFile ("xdg-open.log");
    juce::File zenityAnswer = home.home().getChildFile ("zenity-answer");
    FakePrograms fakes { home.home().getChildFile ("bin") };
    std::unique_ptr<HostedEditor> hosted;
    std::unique_ptr<AudioThread> audio;
};
} // namespace Session

/** The fixture of every test of the session. */
using SessionEndToEnd = Session::SessionTest;
