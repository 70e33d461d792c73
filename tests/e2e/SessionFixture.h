#pragma once

// What every part of the end-to-end session shares: the built Solvrin.vst3 as
// a musician has it, loaded in our VST3 host with an audio thread at 48 kHz,
// its editor in a desktop window on a private display, driven with the real
// mouse and keyboard (xdotool), the X clipboard read back by xclip, web pages
// "opened" by a recording xdg-open and files chosen by a fake zenity, both
// first in PATH, in a sandbox HOME with a Desktop folder, the update service
// answered by a loopback server. What the user reads on the screen is read
// back with OCR (support/ScreenText.h). Screenshots of every step land in
// build/tests/e2e/screens/<part> for a person to look at.

#include "TestSignal.h"
#include "support/HostedEditor.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScreenArea.h"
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
        stopThread (generousMs);
        plugin.releaseResources();
    }

    /** When set, the demo signal plays; otherwise silence. */
    std::atomic<bool> harsh { false };
    /** How many blocks the plug-in has processed. */
    std::atomic<int> blocks { 0 };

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
            ++blocks;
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

/** Where the running part of the session saves its screenshots: a folder
    named after the test, so the parts can run side by side. */
inline juce::File screens()
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return juce::File (SOLVRIN_E2E_SCREEN_DIR).getChildFile (test != nullptr ? test->name() : "session");
}

/** Saves the screen as it is now (a look of a wait, or a picture for a
    person; settledShot for a picture to compare with later). */
inline juce::Image shot (const juce::String& name)
{
    return grabScreen (screens(), name);
}

/** What the screen shows in `area` alone (ScreenArea): cheaper to take
    again and again than the whole screen while a part of it is watched. */
inline juce::Image grabArea (juce::Rectangle<int> area)
{
    return ScreenArea::grab (area);
}

/** Saves the screen once `area` has stopped changing (a menu or a tip fades
    in, a dialog paints its section): two pictures of it in a row alike.
    After the generous time-out, the screen as it is then. */
inline juce::Image settledShot (const juce::String& name, juce::Rectangle<int> area)
{
    auto last = grabArea (area);
    waitFor ([&] {
        auto next = grabArea (area);
        const bool still = next.isValid() && last.isValid() && next.getBounds() == last.getBounds()
                           && changedPixels (last, next, next.getBounds()) == 0;
        last = next;
        return still;
    });
    return grabScreen (screens(), name);
}

/** Reads `area` of the screen (OCR) until `wanted` accepts what was read or
    the generous time-out has passed; the last screen is saved as
    `screenshot`, the last reading is returned. */
inline juce::String readUntil (juce::Rectangle<int> area, const std::function<bool (const juce::String&)>& wanted,
                               const juce::String& screenshot)
{
    juce::String seen;
    waitFor ([&] { return wanted (seen = ScreenText::read (shot (screenshot), area).joinIntoString ("\n")); });
    return seen;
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
    with a tick, "(disabled) " before a greyed-out item. With `textWidth`,
    only that many pixels from the menu's left edge are read: items that draw
    pictures right of their names (colour swatches) would otherwise read as
    stray letters. */
inline juce::StringArray readMenu (const juce::String& screenshot, juce::Rectangle<int>* where = nullptr,
                                   int textWidth = 0)
{
    juce::Rectangle<int> menu;
    const auto came = Await::menu (&menu);
    if (where != nullptr)
        *where = menu;
    if (! came)
    {
        ADD_FAILURE() << came.message() << " (for " << screenshot << ")";
        return {};
    }
    const auto screen = settledShot (screenshot.isNotEmpty() ? screenshot : "menu", menu);
    const auto lines = ScreenText::readLines (screen, textWidth > 0 ? menu.withWidth (textWidth) : menu, 2,
                                              ScreenText::Contrast::faintAsInk);

    // Greyed-out text stands out from the background far less than the rest.
    const auto contrast = [&screen, &menu] (juce::Rectangle<int> box)
    {
        float most = 0.0f;
        for (int y = box.getY(); y < box.getBottom(); ++y)
        {
            const auto background = screen.getPixelAt (menu.getX() + 2, y).getPerceivedBrightness();
            for (int x = box.getX(); x < box.getRight(); ++x)
                most = juce::jmax (most, std::abs (screen.getPixelAt (x, y).getPerceivedBrightness() - background));
        }
        return most;
    };
    float strongest = 0.0f;
    for (auto& l : lines)
        strongest = juce::jmax (strongest, contrast (l.bounds));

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
        if (marked)
            text = "[x] " + text.fromFirstOccurrenceOf (" ", false, false);
        entries.add ((contrast (lines[i].bounds) < 0.6f * strongest ? "(disabled) " : "") + text);
    }
    return entries;
}

/** Whether text read from the screen says what was expected (OCR's usual
    confusions forgiven, see ScreenText::loose); the failure shows both. */
inline ::testing::AssertionResult reads (const juce::String& seen, const juce::String& expected)
{
    if (ScreenText::loose (seen) == ScreenText::loose (expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "read   \"" << seen << "\"\nwanted \"" << expected << "\"";
}

/** Reads with `read` until it says `expected` or `timeoutMs` have passed;
    a failure shows the last reading. */
inline ::testing::AssertionResult soonReads (const std::function<juce::String()>& read, const juce::String& expected,
                                             int timeoutMs = generousMs)
{
    juce::String seen;
    pumpUntil ([&] { return reads (seen = read(), expected); }, timeoutMs);
    return reads (seen, expected);
}

/** Waits until `phrase` is written in `area` of the screen (OCR) and clicks
    its middle; false when it never showed. */
inline bool clickText (juce::Rectangle<int> area, const juce::String& phrase, const juce::String& screenshot = "click")
{
    juce::Image screen;
    juce::Rectangle<int> where;
    if (! waitFor ([&] { return ! (where = ScreenText::find (screen = shot (screenshot), area, phrase)).isEmpty(); }))
    {
        ADD_FAILURE() << "\"" << phrase << "\" not found in: " << ScreenText::read (screen, area).joinIntoString (" | ");
        return false;
    }
    clickAt (where.getCentre());
    return true;
}

/** Waits for the window titled `title` to show and the window manager to be
    done placing it (Await::placedWindow); its id, or empty (a failure is
    added naming the window). */
inline juce::String waitForPlacedWindow (const juce::String& title)
{
    juce::String id;
    if (auto placed = Await::placedWindow (title, &id); ! placed)
    {
        ADD_FAILURE() << placed.message();
        return {};
    }
    return id;
}

/** Waits for the dialog window titled `title` (see waitForPlacedWindow);
    where it is on the screen, or empty. */
inline juce::Rectangle<int> waitForDialog (const juce::String& title)
{
    const auto id = waitForPlacedWindow (title);
    return id.isEmpty() ? juce::Rectangle<int>() : windowGeometry (id);
}

/** Types `text` into the field right of the label `label` in the dialog
    window `title`: a click into the field first, as a user makes sure of the
    caret, then, once the dialog's window holds the keys, the field's text
    selected and typed over; returns once the field reads `text`. False (with a failure
    naming what was awaited) when the label was not read, the dialog never
    took the keys or the text never showed. */
inline bool typeIntoField (const juce::String& title, const juce::String& label, const juce::String& text,
                           const juce::String& screenshot)
{
    const auto id = waitForPlacedWindow (title);
    if (id.isEmpty())
        return false;
    const auto dialog = windowGeometry (id);
    // The label's last word is enough to find where the field starts (OCR may
    // run the label's words together).
    const auto last = label.fromLastOccurrenceOf (" ", false, false);
    juce::Rectangle<int> where;
    juce::StringArray read;
    const auto labelRead = [&]
    {
        read.clear();
        for (auto& line : ScreenText::readLines (shot (screenshot), dialog))
        {
            read.add (line.text);
            for (int i = 0; i < line.words.size() && where.isEmpty(); ++i)
                if (line.words[i].endsWith (last))
                    where = line.wordBounds[i];
        }
        return ! where.isEmpty();
    };
    if (! waitFor (labelRead))
    {
        ADD_FAILURE() << "no label \"" << label << "\" in the dialog, which reads: " << read.joinIntoString (" | ");
        return false;
    }
    const auto field = juce::Rectangle<int> (where.getRight() + 4, where.getY() - 6, dialog.getRight() - where.getRight() - 12,
                                             where.getHeight() + 12);
    clickAt ({ where.getRight() + 80, where.getCentreY() });
    // The dialog's own window holds the keys (the plug-in's, inside the frame
    // the window manager put around it).
    if (auto keys = Await::keysIn (id, "the dialog " + title.quoted()); ! keys)
    {
        ADD_FAILURE() << keys.message();
        return false;
    }
    key ("ctrl+a");
    xdo ({ "type", "--delay", "20", text });
    const auto seen = readUntil (field, [&] (const juce::String& shown) { return ScreenText::loose (shown).contains (ScreenText::loose (text)); },
                                 screenshot + "_typed");
    if (! ScreenText::loose (seen).contains (ScreenText::loose (text)))
    {
        ADD_FAILURE() << "the field right of \"" << label << "\" reads \"" << seen << "\", typed \"" << text << "\"";
        return false;
    }
    return true;
}

/** Waits (the mouse resting on a control) for a tooltip and reads it once
    it has faded in; returns what it read, empty when none showed. */
inline juce::String waitForTooltip (const juce::String& screenshot)
{
    juce::StringArray tips;
    if (! waitFor ([&] { return ! (tips = findWindows ("tooltip")).isEmpty(); }))
    {
        ADD_FAILURE() << "no tooltip came, the mouse resting at " << mousePosition().toString();
        return {};
    }
    const auto where = windowGeometry (tips[0]);
    return ScreenText::read (settledShot (screenshot, where), where).joinIntoString ("\n");
}

/** The session's world: sandbox HOME with a Desktop, the fake programs, the
    loopback update service (replying with a newer version). */
class SessionTest : public ::testing::Test
{
protected:
    SessionTest()
    {
        screens().deleteRecursively(); // no picture of an earlier run is left to mislead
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
        return openMenu (hosted->at (juce::roundToInt (150 * scale), juce::roundToInt (200 * scale)), 3, screenshot, where);
    }

    /** Clicks `p` (with `button`) and reads the pop-up menu that opens (see
        readMenu). */
    static juce::StringArray openMenu (juce::Point<int> p, int button, const juce::String& screenshot,
                                       juce::Rectangle<int>* where = nullptr, int textWidth = 0)
    {
        clickAt (p, button);
        return readMenu (screenshot, where, textWidth);
    }

    /** Picks the n-th item (1-based; headers and separators not counted) of
        the editor's menu showing now, with the keyboard once the editor has
        the keys, and waits for it to close. */
    void pickFromMenu (int item)
    {
        ASSERT_TRUE (hosted->keysInEditor());
        for (int i = 0; i < item; ++i)
            key ("Down");
        key ("Return");
        EXPECT_TRUE (Await::noMenu()) << "after item " << item << " was picked";
    }

    /** Closes the editor's menu showing now with Escape, once the editor has
        the keys, and waits for it to go. */
    void closeMenu()
    {
        ASSERT_TRUE (hosted->keysInEditor());
        key ("Escape");
        EXPECT_TRUE (Await::noMenu());
    }

    /** Clicks the item of the menu showing now that reads `item`, and waits
        for the menu to close; false when no such item was read. */
    static bool chooseFromMenu (const juce::String& item)
    {
        juce::Rectangle<int> menu;
        if (auto came = Await::menu (&menu); ! came)
        {
            ADD_FAILURE() << came.message() << " to choose \"" << item << "\" from";
            return false;
        }
        const auto screen = settledShot ("menu", menu);
        for (auto& line : ScreenText::readLines (screen, menu, 2, ScreenText::Contrast::faintAsInk))
            if (ScreenText::loose (line.text) == ScreenText::loose (item))
            {
                clickAt (line.bounds.getCentre());
                EXPECT_TRUE (Await::noMenu()) << "after \"" << item << "\" was clicked";
                return true;
            }
        ADD_FAILURE() << "no menu item \"" << item << "\"";
        key ("Escape");
        return false;
    }

    juce::AudioProcessorParameter& param (int index) const { return hosted->param (index); }

    /** Clicks the panel (clear of every control) and waits until the editor
        has handled the click and the keys are where it puts them: with the
        editor while keyboard control is on, back with our host otherwise. */
    void clickPanelForKeys()
    {
        const auto panel = hosted->at (150, 200);
        EXPECT_TRUE (home.storedConfig ("shortcuts", "enabled") == "1" ? hosted->clickForKeys (panel)
                                                                        : hosted->clickKeysBackToTheHost (panel));
    }

    /** The user presets the plug-in's configuration file lists, in its order. */
    juce::StringArray userPresetsStored() const
    {
        juce::StringArray names;
        const auto root = juce::parseXML (home.file ("Solvrin.conf"));
        if (const auto* presets = root != nullptr ? root->getChildByName ("presets") : nullptr)
            for (const auto* entry : presets->getChildWithTagNameIterator ("preset"))
                if (entry->getIntAttribute ("_No_") >= 1000 && ! entry->getBoolAttribute ("_Deleted_"))
                    names.add (entry->getStringAttribute ("_Name_"));
        return names;
    }

    /** Whether the plug-in's configuration file holds a default state of the user's (preset number 1). */
    bool defaultStateStored() const
    {
        const auto root = juce::parseXML (home.file ("Solvrin.conf"));
        if (const auto* presets = root != nullptr ? root->getChildByName ("presets") : nullptr)
            for (const auto* entry : presets->getChildWithTagNameIterator ("preset"))
                if (entry->getIntAttribute ("_No_") == 1 && ! entry->getBoolAttribute ("_Deleted_"))
                    return true;
        return false;
    }

    /** Until the plug-in's configuration file lists the user presets `names`
        (joined with " | "). The plug-in writes a preset behind its editor, on
        a queue of its own that a test of the built module cannot wait for,
        and a preset list shows what the file holds when it opens: a step that
        reads a list after a preset was stored or deleted waits here first. */
    ::testing::AssertionResult presetsStored (const juce::String& names) const
    {
        return Await::equals ("the user presets stored", [this] { return userPresetsStored().joinIntoString (" | "); },
                              names);
    }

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
