#pragma once

#include "support/DesktopSession.h"
#include "support/FocusFlicker.h"
#include "support/WindowManagerSync.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

/**
    The waits of the display tests. A step acts (a click, a key, a window
    shown), then waits here for its own observable result: a window mapped and
    viewable, a field holding the keyboard focus, a value changed, pixels on
    the screen. The message loop runs meanwhile. The time-out is generous: a
    loaded 2-core runner, under the sanitizers too, lags by seconds, and a wait
    that succeeds costs no more than the result takes. A wait that runs out is
    a failure that names what it awaited and what it saw last, so use them in
    ASSERT_TRUE / EXPECT_TRUE.

    Header only; message thread only. Window states are read from the X server
    with xwininfo and xdotool; the window manager is waited for from a second
    X client (WindowManagerSync).
*/
namespace Await
{
/** How long the result of a step may take to show. */
using DesktopSession::generousMs;

//==============================================================================
/** A value as a failure message shows it. */
inline juce::String describe (const juce::String& s) { return "\"" + s + "\""; }
inline juce::String describe (const char* s) { return describe (juce::String (s)); }
template <typename T>
juce::String describe (const juce::Point<T>& p) { return "(" + p.toString() + ")"; }
template <typename T>
juce::String describe (const juce::Rectangle<T>& r) { return "(" + r.toString() + ")"; }
template <typename T>
juce::String describe (const T& value)
{
    std::ostringstream s;
    s << value;
    return s.str();
}

/** Runs the message loop until `condition` holds. After `ms` without it, a
    failure naming `awaited` and what `seen` (when given) tells of the state. */
inline ::testing::AssertionResult until (const juce::String& awaited, const std::function<bool()>& condition,
                                         const std::function<juce::String()>& seen = {}, int ms = generousMs)
{
    if (MessagePump::pumpUntil (condition, ms))
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "awaited " << awaited << " for " << ms / 1000 << " s";
    if (seen)
        failure << "; saw " << seen();
    return failure;
}

/** Until the messages posted so far have run (the loop runs them first in,
    first out): for a check that something posted did nothing. */
inline ::testing::AssertionResult postedMessages (int ms = generousMs)
{
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    return until ("the messages posted so far to run", [done] { return *done; }, {}, ms);
}

/** Until `get()` equals `expected`; `what` names the value. */
template <typename Get, typename T>
::testing::AssertionResult equals (const juce::String& what, Get&& get, const T& expected, int ms = generousMs)
{
    return until (what + " to be " + describe (expected), [&] { return get() == expected; },
                  [&] { return describe (get()); }, ms);
}

//==============================================================================
/** The names of the visible windows on the display, for failure messages. */
inline juce::String visibleWindows()
{
    auto ids = juce::StringArray::fromLines (DesktopSession::run ({ "xdotool", "search", "--onlyvisible", "--name", "." }));
    ids.removeEmptyStrings();
    juce::StringArray names;
    for (auto& id : ids)
        names.add (describe (DesktopSession::run ({ "xdotool", "getwindowname", id }).trim()));
    return names.isEmpty() ? juce::String ("no named window") : "the windows " + names.joinIntoString (", ");
}

/** Until a visible window named exactly `name` shows; its id goes to `id`. */
inline ::testing::AssertionResult window (const juce::String& name, juce::String* id = nullptr, int ms = generousMs)
{
    juce::String found;
    auto result = until ("a window named " + describe (name),
                         [&] { return (found = DesktopSession::findWindow (name)).isNotEmpty(); }, visibleWindows, ms);
    if (id != nullptr)
        *id = found;
    return result;
}

/** Until no visible window is named `name` any more. */
inline ::testing::AssertionResult noWindow (const juce::String& name, int ms = generousMs)
{
    return until ("the window " + describe (name) + " to go", [&] { return DesktopSession::findWindow (name).isEmpty(); },
                  visibleWindows, ms);
}

/** Until a pop-up menu shows (JUCE names its menu windows "menu"); where it
    is on the screen goes to `where` (with a submenu open, the one listed last). */
inline ::testing::AssertionResult menu (juce::Rectangle<int>* where = nullptr, int ms = generousMs)
{
    juce::StringArray menus;
    auto result = until ("a pop-up menu", [&] { return ! (menus = DesktopSession::findWindows ("menu")).isEmpty(); },
                         visibleWindows, ms);
    if (where != nullptr && result)
        *where = DesktopSession::windowGeometry (menus[menus.size() - 1]);
    return result;
}

/** Until no pop-up menu is left on the screen. */
inline ::testing::AssertionResult noMenu (int ms = generousMs)
{
    return noWindow ("menu", ms);
}

//==============================================================================
/** What the X server says of one window. */
struct WindowState
{
    bool viewable = false;
    juce::Rectangle<int> bounds; // on the screen, frame excluded
    juce::String mapState;
};

inline WindowState windowState (void* handle)
{
    WindowState state;
    const auto id = "0x" + juce::String::toHexString ((juce::pointer_sized_int) handle);
    for (auto& line : juce::StringArray::fromLines (DesktopSession::run ({ "xwininfo", "-id", id })))
    {
        const auto key = line.upToFirstOccurrenceOf (":", false, false).trim();
        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();
        if (key == "Absolute upper-left X")
            state.bounds.setX (value.getIntValue());
        else if (key == "Absolute upper-left Y")
            state.bounds.setY (value.getIntValue());
        else if (key == "Width")
            state.bounds.setWidth (value.getIntValue());
        else if (key == "Height")
            state.bounds.setHeight (value.getIntValue());
        else if (key == "Map State")
            state.mapState = value;
    }
    state.viewable = state.mapState == "IsViewable";
    return state;
}

/** A desktop window as a failure message names it. */
inline juce::String windowName (juce::Component& window)
{
    return window.getName().isEmpty() ? juce::String ("the unnamed window") : "the window " + describe (window.getName());
}

/** Until the desktop window of `window` is mapped and viewable: the window
    manager has framed and shown it. */
inline ::testing::AssertionResult viewable (juce::Component& window, int ms = generousMs)
{
    const auto name = windowName (window);
    const auto handle = window.getWindowHandle();
    WindowState x;
    return until (name + " mapped and viewable", [&] { return (x = windowState (handle)).viewable; },
                  [&] { return "map state " + describe (x.mapState); }, ms);
}

/** Until the window manager has handled everything sent to it so far
    (WindowManagerSync): where it puts a window, and which window it gives the
    keys, is then settled until something new happens. */
inline ::testing::AssertionResult windowManagerCaughtUp (int ms = generousMs)
{
    if (WindowManagerSync::caughtUp (ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "awaited the window manager to handle what was sent to it for " << ms / 1000
                                         << " s";
}

/** Until the desktop window of `window` is placed: mapped and viewable, the
    window manager done with it (windowManagerCaughtUp), and JUCE has heard
    where it is. Where the X server has it goes to `where`. */
inline ::testing::AssertionResult placed (juce::Component& window, juce::Rectangle<int>* where = nullptr,
                                          int ms = generousMs)
{
    if (auto mapped = viewable (window, ms); ! mapped)
        return mapped;
    if (auto done = windowManagerCaughtUp (ms); ! done)
        return done;
    const auto name = windowName (window);
    juce::Component::SafePointer<juce::Component> safe (&window);
    WindowState x;
    juce::Rectangle<int> juceBounds;
    auto result = until (
        name + " mapped, viewable and where JUCE has it",
        [&]
        {
            if (safe == nullptr)
                return true; // told below
            if (safe->getPeer() == nullptr)
                return false;
            x = windowState (safe->getWindowHandle()); // the message loop runs meanwhile
            if (safe == nullptr || safe->getPeer() == nullptr)
                return safe == nullptr;
            juceBounds = safe->getPeer()->getBounds();
            return x.viewable && x.bounds == juceBounds;
        },
        [&]
        {
            return "map state " + describe (x.mapState) + " at " + describe (x.bounds) + ", JUCE at "
                   + describe (juceBounds);
        },
        ms);
    if (safe == nullptr)
        return ::testing::AssertionFailure() << name << " went away while awaited";
    if (where != nullptr)
        *where = x.bounds;
    return result;
}

/** Until a visible window named exactly `name` (another client's, such as a
    hosted plug-in's dialog) shows and the window manager is done placing it;
    its id goes to `id`, where it is on the screen to `where`. */
inline ::testing::AssertionResult placedWindow (const juce::String& name, juce::String* id = nullptr,
                                                juce::Rectangle<int>* where = nullptr, int ms = generousMs)
{
    juce::String found;
    if (auto shown = window (name, &found, ms); ! shown)
        return shown;
    if (auto done = windowManagerCaughtUp (ms); ! done)
        return done;
    if (id != nullptr)
        *id = found;
    if (where != nullptr)
        *where = DesktopSession::windowGeometry (found);
    return ::testing::AssertionSuccess();
}

/** Where the keyboard focus is, for failure messages. */
inline juce::String keyboardFocus()
{
    const auto xFocus = DesktopSession::run ({ "xdotool", "getwindowfocus", "-f" }).trim();
    const auto xTop = DesktopSession::run ({ "xdotool", "getwindowfocus" }).trim();
    const auto xName = DesktopSession::run ({ "xdotool", "getwindowname", xTop }).trim();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    juce::String where = focused == nullptr ? juce::String ("no component has the keyboard focus")
                                            : "the keyboard focus on " + describe (focused->getName()) + " in the window "
                                                  + describe (focused->getTopLevelComponent()->getName());
    return where + ", the X focus on the window " + xFocus + " in " + describe (xName);
}

/** Until `flicker` has moved the keys away from its window and back while
    JUCE handled the window's focus-in; a failure says how far it got. */
inline ::testing::AssertionResult flickered (const FocusFlicker& flicker, int ms = generousMs)
{
    return until ("the keys to leave the dialog as JUCE takes them, and come back", [&] { return flicker.happened(); },
                  [&] { return keyboardFocus() + "; the flicker " + juce::String (flicker.describe()); }, ms);
}

/** Until `component` has the keyboard focus; `what` names it. */
inline ::testing::AssertionResult focus (juce::Component& component, const juce::String& what, int ms = generousMs)
{
    juce::Component::SafePointer<juce::Component> safe (&component);
    auto result = until (what + " holding the keyboard focus",
                         [&] { return safe == nullptr || safe->hasKeyboardFocus (false); },
                         [] { return keyboardFocus(); }, ms);
    if (safe == nullptr)
        return ::testing::AssertionFailure() << what << " went away while awaited";
    return result;
}

/** The X id of a desktop window as xdotool prints it (decimal). */
inline juce::String windowId (juce::Component& window)
{
    return juce::String ((juce::int64) (juce::pointer_sized_int) window.getWindowHandle());
}

/** Waits until the desktop window of `window` is placed, asks the window
    manager once to make it the active window (as a click on its task-bar
    entry would) and waits until it holds the keyboard focus and JUCE has
    heard of it from the X server: the process is in front (pop-up menus close
    at once otherwise) and a component of the window has the keyboard focus.

    JUCE's own requests (toFront) are not used: they set JUCE's state before
    the X server's news arrives, and news that comes later, when a menu is up,
    moves the keys to the menu. The X server is asked by other programs, so
    JUCE's connection reads nothing here that it would then leave unhandled. */
inline ::testing::AssertionResult activate (juce::Component& window, int ms = generousMs)
{
    if (auto where = placed (window, nullptr, ms); ! where)
        return where;
    const auto name = windowName (window);
    const auto id = windowId (window);
    juce::Component::SafePointer<juce::Component> safe (&window);
    DesktopSession::xdo ({ "windowactivate", id });
    auto result = until (
        name + " holding the keyboard focus",
        [&]
        {
            if (safe == nullptr)
                return true; // told below
            if (DesktopSession::run ({ "xdotool", "getwindowfocus" }).trim() != id || safe == nullptr)
                return safe == nullptr;
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            return juce::Process::isForegroundProcess() && focused != nullptr
                   && focused->getTopLevelComponent() == safe.getComponent();
        },
        [] { return keyboardFocus(); }, ms);
    if (safe == nullptr)
        return ::testing::AssertionFailure() << name << " went away while awaited";
    return result;
}

/** The decimal ids of the window `id` and of every window inside it (a hosted
    plug-in's editor is a window of its own inside the host's). */
inline juce::StringArray windowTree (const juce::String& id)
{
    // xwininfo without a window asks the user to click one.
    if (id.isEmpty() || ! id.containsOnly ("0123456789"))
        return {};
    juce::StringArray ids { id };
    for (auto& line : juce::StringArray::fromLines (DesktopSession::run ({ "xwininfo", "-tree", "-id", id })))
        if (const auto word = line.trim().upToFirstOccurrenceOf (" ", false, false); word.startsWith ("0x"))
            ids.addIfNotAlreadyThere (juce::String (word.substring (2).getHexValue64()));
    return ids;
}

/** Until the window manager is done with everything sent to it (a click
    it answers by focusing a window, a window closed whose focus it hands on)
    and then `focused (id)` holds of the window with the X keyboard focus
    (decimal, as xdotool prints it); `what` names where the keys should be.
    Nothing moves the focus after that until the test acts again. */
inline ::testing::AssertionResult keysWhere (const juce::String& what, const std::function<bool (const juce::String&)>& focused,
                                             int ms = generousMs)
{
    if (auto done = windowManagerCaughtUp (ms); ! done)
        return done;
    return until (
        "the keyboard focus in " + what,
        [&] { return focused (DesktopSession::run ({ "xdotool", "getwindowfocus", "-f" }).trim()); },
        [] { return keyboardFocus(); }, ms);
}

/** Until the keys go to the window `id` or a window inside it (see keysWhere). */
inline ::testing::AssertionResult keysIn (const juce::String& id, const juce::String& what, int ms = generousMs)
{
    return keysWhere (what, [&] (const juce::String& focused) { return windowTree (id).contains (focused); }, ms);
}

//==============================================================================
/** Until a screenshot satisfies `check`, which tells what it saw in its second
    argument. The last screenshot is kept as `name`.png in `folder`. */
inline ::testing::AssertionResult screen (const juce::String& awaited, const juce::File& folder, const juce::String& name,
                                          const std::function<bool (const juce::Image&, juce::String& seen)>& check,
                                          int ms = generousMs)
{
    juce::String seen;
    return until (awaited, [&] { return check (DesktopSession::grabScreen (folder, name), seen); },
                  [&] { return seen; }, ms);
}

/** Until the display shows the desktop window `window` as it paints itself:
    placed, and a screenshot of its area (but `covered`, on the screen, where
    another window lies over it) matching its own rendering, but for a few
    pixels (a text caret blinks). The last screenshot is kept as `name`.png in
    `folder`. */
inline ::testing::AssertionResult shown (juce::Component& window, const juce::File& folder, const juce::String& name,
                                         juce::Rectangle<int> covered = {}, int ms = generousMs)
{
    if (auto where = placed (window, nullptr, ms); ! where)
        return where;
    const auto windowIs = windowName (window);
    juce::Component::SafePointer<juce::Component> safe (&window);
    auto result = screen (
        "the display showing " + windowIs + " as it paints itself", folder, name,
        [&] (const juce::Image& shot, juce::String& seen)
        {
            if (safe == nullptr)
                return true; // told below
            if (! shot.isValid())
            {
                seen = "no screenshot";
                return false;
            }
            const auto own = safe->createComponentSnapshot (safe->getLocalBounds());
            const auto origin = safe->getScreenPosition();
            int compared = 0, differing = 0;
            for (int y = 0; y < own.getHeight(); ++y)
                for (int x = 0; x < own.getWidth(); ++x)
                {
                    const auto p = origin + juce::Point<int> (x, y);
                    if (covered.contains (p) || ! shot.getBounds().contains (p))
                        continue;
                    ++compared;
                    differing += (shot.getPixelAt (p.x, p.y).getARGB() & 0xffffff)
                                         != (own.getPixelAt (x, y).getARGB() & 0xffffff)
                                     ? 1
                                     : 0;
                }
            seen = juce::String (differing) + " of " + juce::String (compared) + " pixels unlike its own rendering";
            return compared > 0 && differing <= compared / 200;
        },
        ms);
    if (safe == nullptr)
        return ::testing::AssertionFailure() << windowIs << " went away while awaited";
    return result;
}

/** The brightest pixel of an area of a picture (0 to 1). */
inline float brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    float most = 0.0f;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            most = juce::jmax (most, image.getPixelAt (x, y).getBrightness());
    return most;
}
} // namespace Await
