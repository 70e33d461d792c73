#pragma once

#include "support/DesktopSession.h"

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
    with xwininfo and xdotool.
*/
namespace Await
{
/** How long the result of a step may take to show. */
constexpr int timeoutMs = 30000;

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
                                         const std::function<juce::String()>& seen = {}, int ms = timeoutMs)
{
    if (MessagePump::pumpUntil (condition, ms))
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "awaited " << awaited << " for " << ms / 1000 << " s";
    if (seen)
        failure << "; saw " << seen();
    return failure;
}

/** Until `get()` equals `expected`; `what` names the value. */
template <typename Get, typename T>
::testing::AssertionResult equals (const juce::String& what, Get&& get, const T& expected, int ms = timeoutMs)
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
inline ::testing::AssertionResult window (const juce::String& name, juce::String* id = nullptr, int ms = timeoutMs)
{
    juce::String found;
    auto result = until ("a window named " + describe (name),
                         [&] { return (found = DesktopSession::findWindow (name)).isNotEmpty(); }, visibleWindows, ms);
    if (id != nullptr)
        *id = found;
    return result;
}

/** Until no visible window is named `name` any more. */
inline ::testing::AssertionResult noWindow (const juce::String& name, int ms = timeoutMs)
{
    return until ("the window " + describe (name) + " to go", [&] { return DesktopSession::findWindow (name).isEmpty(); },
                  visibleWindows, ms);
}

/** Until a pop-up menu shows (JUCE names its menu windows "menu"); where it
    is on the screen goes to `where` (with a submenu open, the one listed last). */
inline ::testing::AssertionResult menu (juce::Rectangle<int>* where = nullptr, int ms = timeoutMs)
{
    juce::StringArray menus;
    auto result = until ("a pop-up menu", [&] { return ! (menus = DesktopSession::findWindows ("menu")).isEmpty(); },
                         visibleWindows, ms);
    if (where != nullptr && result)
        *where = DesktopSession::windowGeometry (menus[menus.size() - 1]);
    return result;
}

/** Until no pop-up menu is left on the screen. */
inline ::testing::AssertionResult noMenu (int ms = timeoutMs)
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

/** Until the desktop window of `window` is mapped and viewable where JUCE has
    it: the window manager has placed it, and JUCE has heard where. */
inline ::testing::AssertionResult placed (juce::Component& window, int ms = timeoutMs)
{
    WindowState x;
    const auto juceBounds = [&window]
    { return window.getPeer() != nullptr ? window.getPeer()->getBounds() : juce::Rectangle<int>(); };
    return until (
        windowName (window) + " mapped, viewable and where JUCE has it",
        [&]
        {
            if (window.getPeer() == nullptr)
                return false;
            x = windowState (window.getWindowHandle());
            return x.viewable && x.bounds == juceBounds();
        },
        [&]
        {
            return window.getPeer() == nullptr ? juce::String ("no window")
                                               : "map state " + describe (x.mapState) + " at " + describe (x.bounds)
                                                     + ", JUCE at " + describe (juceBounds());
        },
        ms);
}

/** Where the keyboard focus is, for failure messages. */
inline juce::String keyboardFocus()
{
    const auto xFocus = DesktopSession::run ({ "xdotool", "getwindowfocus" }).trim();
    const auto xName = DesktopSession::run ({ "xdotool", "getwindowname", xFocus }).trim();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    juce::String where = focused == nullptr ? juce::String ("no component has the keyboard focus")
                                            : "the keyboard focus on " + describe (focused->getName()) + " in the window "
                                                  + describe (focused->getTopLevelComponent()->getName());
    return where + ", the X focus on the window " + describe (xName);
}

/** Until `component` has the keyboard focus; `what` names it. */
inline ::testing::AssertionResult focus (juce::Component& component, const juce::String& what, int ms = timeoutMs)
{
    return until (what + " holding the keyboard focus", [&] { return component.hasKeyboardFocus (false); },
                  [] { return keyboardFocus(); }, ms);
}

/** Waits until the desktop window of `window` is placed, then asks once for
    it to be the active window (as a click on it would) and waits until it
    holds the keyboard focus. A request made before the window manager has
    mapped a window goes unheard, so it is made after. */
inline ::testing::AssertionResult activate (juce::Component& window, int ms = timeoutMs)
{
    if (auto shown = placed (window, ms); ! shown)
        return shown;
    window.toFront (true);
    return until (windowName (window) + " holding the keyboard focus",
                  [&] { return window.getPeer() != nullptr && window.getPeer()->isFocused(); },
                  [] { return keyboardFocus(); }, ms);
}

//==============================================================================
/** Until a screenshot satisfies `check`, which tells what it saw in its second
    argument. The last screenshot is kept as `name`.png in `folder`. */
inline ::testing::AssertionResult screen (const juce::String& awaited, const juce::File& folder, const juce::String& name,
                                          const std::function<bool (const juce::Image&, juce::String& seen)>& check,
                                          int ms = timeoutMs)
{
    juce::String seen;
    return until (awaited, [&] { return check (DesktopSession::grabScreen (folder, name), seen); },
                  [&] { return seen; }, ms);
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
