#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include "support/MessagePump.h"
#include "support/ScreenFile.h"

/**
    Real input on a private test display (tests/support/with_xvfb.sh): xdotool
    for the mouse, the keys and the windows, ImageMagick's import for
    screenshots, pixel comparisons of what the X server shows. Every wait turns
    the message loop, so the test's own windows (and a hosted plug-in's) keep
    answering the X server, and the clipboard requests of other programs,
    meanwhile.

    Header only, so any display test can use it without linking more than
    JUCE. Message thread only.
*/
namespace DesktopSession
{
using MessagePump::generousMs;
using MessagePump::pumpUntil;

/** Lets messages run for a while (for animations that have no end to wait for). */
inline void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Runs a program to its end, the message loop running meanwhile, and returns
    what it printed on its standard output (its complaints on standard error
    stay out of window ids and clipboard texts); `exitCode` (when given)
    receives its exit code, -1 when it could not start. A program still
    running after a minute is ended. */
inline juce::String run (const juce::StringArray& args, int* exitCode = nullptr)
{
    // ImageMagick and tesseract spread each picture over OpenMP threads that
    // spin while they wait for one another: on a machine whose cores are all
    // busy one screenshot or reading then takes minutes. One thread each.
    static const bool oneThreadEach = []
    {
        ::setenv ("OMP_THREAD_LIMIT", "1", 0);
        ::setenv ("MAGICK_THREAD_LIMIT", "1", 0);
        return true;
    }();
    juce::ignoreUnused (oneThreadEach);

    juce::ChildProcess process;
    if (! process.start (args, juce::ChildProcess::wantStdOut))
    {
        if (exitCode != nullptr)
            *exitCode = -1;
        return {};
    }
    // Waiting turns the message loop: xclip asks our own windows for the
    // clipboard. The output is small enough to wait in the pipe meanwhile.
    // A loaded machine may take seconds to run one, so the wait is generous.
    if (! pumpUntil ([&process] { return ! process.isRunning(); }, 60000))
        process.kill();
    const auto out = process.readAllProcessOutput();
    if (exitCode != nullptr)
        *exitCode = (int) process.getExitCode();
    return out;
}

/** xdotool with the arguments (several commands may be chained); true when it succeeded. */
inline bool xdo (const juce::StringArray& args)
{
    juce::StringArray all { "xdotool" };
    all.addArray (args);
    int code = -1;
    run (all, &code);
    return code == 0;
}

/** The xdotool words that move the pointer to `p` (to chain with others). */
inline juce::StringArray moveWords (juce::Point<int> p)
{
    return { "mousemove", "--sync", juce::String (p.x), juce::String (p.y) };
}

/** Where the pointer is on the screen. */
inline juce::Point<int> mousePosition()
{
    // "x:100 y:200 screen:0 window:..."
    const auto words = juce::StringArray::fromTokens (run ({ "xdotool", "getmouselocation" }), " ", {});
    juce::Point<int> p { -1, -1 };
    for (auto& w : words)
    {
        if (w.startsWith ("x:"))
            p.x = w.substring (2).getIntValue();
        else if (w.startsWith ("y:"))
            p.y = w.substring (2).getIntValue();
    }
    return p;
}

/** Moves the pointer to `p`. When it is there already it goes a pixel aside
    and back, as a hand does: xdotool's --sync would otherwise wait for a move
    that never comes, and the window under the pointer sees it move before a
    click. */
inline void moveTo (juce::Point<int> p)
{
    if (mousePosition() == p)
        xdo (moveWords (p + juce::Point<int> (1, 0)));
    xdo (moveWords (p));
}

inline void clickAt (juce::Point<int> p, int button = 1)
{
    moveTo (p);
    pump (100);
    xdo ({ "click", juce::String (button) });
    pump (300);
}

inline void key (const juce::String& keys)
{
    xdo ({ "key", keys });
}

/** Waits (the message loop running) until `condition` holds, at most
    `timeoutMs`; returns the condition. */
inline bool waitFor (const std::function<bool()>& condition, int timeoutMs = generousMs)
{
    return pumpUntil (condition, timeoutMs);
}

/** The first visible X window named exactly `name`, or an empty string. */
inline juce::String findWindow (const juce::String& name)
{
    return run ({ "xdotool", "search", "--onlyvisible", "--name", "^" + name + "$" })
        .trim()
        .upToFirstOccurrenceOf ("\n", false, false);
}

/** Every visible X window named exactly `name`. */
inline juce::StringArray findWindows (const juce::String& name)
{
    auto ids = juce::StringArray::fromLines (run ({ "xdotool", "search", "--onlyvisible", "--name", "^" + name + "$" }).trim());
    ids.removeEmptyStrings();
    return ids;
}

/** A window's position and size on the screen (frame excluded). */
inline juce::Rectangle<int> windowGeometry (const juce::String& window)
{
    const auto lines = juce::StringArray::fromLines (run ({ "xdotool", "getwindowgeometry", "--shell", window }));
    auto valueOf = [&lines] (const char* key)
    {
        for (auto& l : lines)
            if (l.startsWith (juce::String (key) + "="))
                return l.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        return 0;
    };
    return { valueOf ("X"), valueOf ("Y"), valueOf ("WIDTH"), valueOf ("HEIGHT") };
}

/** The whole display as the user sees it, saved as `name`.png in `folder`. */
inline juce::Image grabScreen (const juce::File& folder, const juce::String& name)
{
    folder.createDirectory();
    const auto file = screenFile (folder, name, ".png");
    file.deleteFile();
    run ({ "import", "-window", "root", file.getFullPathName() });
    return juce::ImageFileFormat::loadFrom (file);
}

/** Keeps `picture` (a part of the screen caught while it showed) as
    `name`.png in `folder`, for a person to look at. */
inline void keepPicture (const juce::File& folder, const juce::String& name, const juce::Image& picture)
{
    folder.createDirectory();
    const auto file = screenFile (folder, name, ".png");
    file.deleteFile();
    if (auto out = file.createOutputStream(); out != nullptr && picture.isValid())
        juce::PNGImageFormat().writeImageToStream (picture, *out);
}

/** How many pixels of an area differ between two pictures of the same screen. */
inline int changedPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

/** The text on the X clipboard, as another program pasting would get it. */
inline juce::String clipboardText()
{
    return run ({ "xclip", "-o", "-selection", "clipboard" });
}

/** Puts `text` on the X clipboard, as another program copying it would
    (xclip, which holds it until a program takes the clipboard over), and
    waits until the clipboard gives it back: xclip returns before it has
    taken the clipboard (the process it leaves behind takes it, whenever it
    runs), and a copy made before that would be replaced by the text. False
    when the text did not arrive in time. */
inline bool setClipboardText (const juce::String& text)
{
    run ({ "sh", "-c", "printf '%s' \"$1\" | xclip -selection clipboard >/dev/null 2>&1", "sh", text });
    return waitFor ([&text] { return clipboardText() == text; });
}
} // namespace DesktopSession
