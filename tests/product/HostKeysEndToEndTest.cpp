// The built Solvrin.vst3 in our VST3 host, driven by xdotool: the keys the
// editor has no use for reach the host, whose own key handling writes down
// every key that reaches its window; the keys the panel does use stay with it,
// also right after an item is picked from one of the editor's menus, and a
// name dialog opened from a menu gets what is typed.

#include "support/HostedEditor.h"
#include "support/ScreenText.h"
#include "support/TempHome.h"
#include "support/TimedFocus.h"

#include <gtest/gtest.h>

using namespace DesktopSession;

namespace
{
/** Host parameter index of Depth (its VST3 id). */
constexpr int depthIndex = 3;

/** The host's own key handling, as a DAW's: every key that reaches the host's
    window is written down, in JUCE's words ("spacebar", "ctrl + S"). A JUCE
    host's editor component takes every key for itself; the recorder listens
    ahead of it, and on the window for keys that reach no component. */
class HostKeyRecorder : private juce::KeyListener
{
public:
    explicit HostKeyRecorder (HostedEditor& h) : window (h.window.get()), editor (h.editor)
    {
        window->addKeyListener (this);
        editor->addKeyListener (this);
    }

    ~HostKeyRecorder() override
    {
        if (window != nullptr)
            window->removeKeyListener (this);
        if (editor != nullptr)
            editor->removeKeyListener (this);
    }

    /** Until `last` has reached the host; then what did, in order. */
    juce::String until (const juce::String& last)
    {
        EXPECT_TRUE (Await::until ("\"" + last + "\" at the host", [&] { return keys.contains (last); },
                                   [&] { return "the host has " + keys.joinIntoString (", "); }));
        return keys.joinIntoString (", ");
    }

    juce::StringArray keys;

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        keys.add (key.getTextDescription());
        return true;
    }

    juce::Component::SafePointer<juce::Component> window, editor;
};

juce::String depthText (HostedEditor& h)
{
    return h.param (depthIndex).getText (h.param (depthIndex).getValue(), 20);
}

/** Keys on (as the Shortcuts dialog's Enable stores it), before the plug-in loads. */
void enableShortcuts (const TempHome& home)
{
    home.storeConfig ("shortcuts", "enabled", "1");
}

/** Clicks the item of the menu showing now that reads `item` and waits for the menu to go. */
::testing::AssertionResult clickMenuItem (const juce::String& item)
{
    juce::Rectangle<int> menu;
    if (auto came = Await::menu (&menu); ! came)
        return came;
    juce::StringArray seen;
    juce::Rectangle<int> where;
    const auto read = Await::until (
        "\"" + item + "\" in the menu",
        [&]
        {
            seen.clear();
            const auto screen = grabScreen (juce::File (SOLVRIN_KEYS_SCREEN_DIR), "menu_to_pick_from");
            for (auto& line : ScreenText::readLines (screen, menu, 2, ScreenText::Contrast::faintAsInk))
            {
                seen.add (line.text);
                if (const auto found = line.find (item); ! found.isEmpty())
                    where = found;
            }
            return ! where.isEmpty();
        },
        [&] { return "the menu reads " + seen.joinIntoString (" | "); });
    if (! read)
        return read;
    clickAt (where.getCentre());
    return Await::noMenu();
}
} // namespace

//==============================================================================
TEST (HostKeysEndToEnd, KeysTheEditorDoesNotUseReachTheHostAfterAClickOnThePanel)
{
    struct Case
    {
        bool shortcuts;
        const char* keys;             // sent with xdotool, the last one a sentinel
        juce::StringArray atTheHost;  // what reaches the host, in order
        int depthSteps;               // W's steps of Depth
    };
    const Case cases[] = {
        // Keyboard control off: every key but the editor's own Ctrl+C.
        { false, "space Home F5 ctrl+s w ctrl+c F12", { "spacebar", "home", "F5", "ctrl + S", "W", "F12" }, 0 },
        // On: W steps Depth and an unbound letter is the panel's; the rest is the host's.
        { true, "w k space Home ctrl+s F12", { "spacebar", "home", "ctrl + S", "F12" }, 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.shortcuts ? "keyboard control on" : "keyboard control off");
        TempHome home;
        if (c.shortcuts)
            enableShortcuts (home);
        HostedEditor hosted ({ 40, 60 });
        ASSERT_TRUE (hosted.isOpen()) << hosted.error;
        HostKeyRecorder host (hosted);
        const auto depth = depthText (hosted).getDoubleValue();
        ASSERT_TRUE (setClipboardText ("not copied")) << "the clipboard holds " << clipboardText();

        // With keyboard control off nothing in the editor has a use for the
        // keys: it hands them back to the host's window at once.
        const auto panel = hosted.at (150, 200);
        ASSERT_TRUE (c.shortcuts ? hosted.clickForKeys (panel) : hosted.clickKeysBackToTheHost (panel));
        juce::StringArray words { "key" };
        words.addTokens (c.keys, " ", {});
        ASSERT_TRUE (xdo (words));
        EXPECT_EQ (host.until (c.atTheHost[c.atTheHost.size() - 1]), c.atTheHost.joinIntoString (", "));
        EXPECT_EQ (depthText (hosted).getDoubleValue(), depth + c.depthSteps);
        if (juce::String (c.keys).contains ("ctrl+c"))
        {
            EXPECT_TRUE (clipboardText().startsWith ("<Solvrin")) << "Ctrl+C did not copy the state";
        }
    }
}

// Ctrl let go before the C of Ctrl+C over the editor: the editor's grab of
// Ctrl+C holds the keyboard while C is down, so Ctrl going up comes to the
// editor. The host must hear it too, or it takes every later key for one
// typed with Ctrl (a JUCE host follows the modifiers by their own events).
TEST (HostKeysEndToEnd, CtrlLetGoBeforeTheCOfCtrlCGoesUpAtTheHostToo)
{
    TempHome home;
    HostedEditor hosted ({ 40, 60 });
    ASSERT_TRUE (hosted.isOpen()) << hosted.error;
    HostKeyRecorder host (hosted);
    ASSERT_TRUE (setClipboardText ("not copied")) << "the clipboard holds " << clipboardText();
    ASSERT_TRUE (hosted.clickKeysBackToTheHost (hosted.at (150, 200)));

    // At once, before the editor has read the press of C.
    ASSERT_TRUE (xdo ({ "keydown", "--delay", "0", "ctrl", "keydown", "--delay", "0", "c", "keyup", "--delay", "0",
                        "ctrl", "keyup", "--delay", "0", "c" }));
    ASSERT_TRUE (Await::until ("the editor's state on the clipboard",
                               [] { return clipboardText().startsWith ("<Solvrin"); },
                               [] { return "the clipboard holds " + clipboardText().substring (0, 40); }));
    EXPECT_TRUE (Await::until ("the host hearing Ctrl go up",
                               [] { return ! juce::ModifierKeys::currentModifiers.isCtrlDown(); }));
    ASSERT_TRUE (xdo ({ "key", "F12" }));
    EXPECT_EQ (host.until ("F12"), juce::String ("F12"));
}

TEST (HostKeysEndToEnd, TheKeysStayWithTheHostWhenItTakesThemWithNothingOpenInTheEditor)
{
    struct Case
    {
        bool shortcuts;
        const char* keys;
        int depthSteps;
    };
    // The X server still sends the keys to the editor's window under the
    // mouse: what the panel uses is its, the rest the host's.
    const Case cases[] = { { false, "w space F12", 0 }, { true, "w space F12", 1 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.shortcuts ? "keyboard control on" : "keyboard control off");
        TempHome home;
        if (c.shortcuts)
            enableShortcuts (home);
        HostedEditor hosted ({ 40, 60 });
        ASSERT_TRUE (hosted.isOpen()) << hosted.error;
        HostKeyRecorder host (hosted);
        const auto hostWindow = Await::windowId (*hosted.window);
        const auto depth = depthText (hosted).getDoubleValue();

        // The mouse rests on the panel it clicked; then the host focuses its own window.
        ASSERT_TRUE (hosted.clickEditor (hosted.at (150, 200)));
        ASSERT_TRUE (xdo ({ "windowfocus", hostWindow }));
        EXPECT_TRUE (Await::keysWhere ("the host's own window " + hostWindow,
                                       [&] (const juce::String& focused) { return focused == hostWindow; }));
        juce::StringArray words { "key" };
        words.addTokens (c.keys, " ", {});
        ASSERT_TRUE (xdo (words));
        EXPECT_EQ (host.until ("F12"), c.shortcuts ? "spacebar, F12" : "W, spacebar, F12");
        EXPECT_EQ (depthText (hosted).getDoubleValue(), depth + c.depthSteps);
    }
}

TEST (HostKeysEndToEnd, AfterAnItemIsPickedFromAMenuTheKeysGoBackToThePanel)
{
    struct Menu
    {
        const char* name;
        juce::Point<int> opener; // in the editor at scale 1
        int button;
        const char* item;
        double depth; // Depth after the pick (the preset's), or -1 when it stays
    };
    const Menu menus[] = {
        { "theme", { 478, 14 }, 1, "Forest", -1 },
        { "oversampling", { 453, 14 }, 1, "Normal", -1 },
        { "preset", { 170, 14 }, 1, "Masterbus", 6 },
        { "context", { 150, 200 }, 3, "200%", -1 }, // the editor grows: the last one
    };

    TempHome home;
    enableShortcuts (home);
    HostedEditor hosted ({ 40, 60 });
    ASSERT_TRUE (hosted.isOpen()) << hosted.error;

    float scale = 1.0f;
    for (auto& m : menus)
    {
        SCOPED_TRACE (m.name);
        ASSERT_TRUE (hosted.clickForKeys (hosted.at (juce::roundToInt (m.opener.x * scale),
                                                     juce::roundToInt (m.opener.y * scale)),
                                          m.button));
        const auto depthBefore = depthText (hosted).getDoubleValue();
        ASSERT_TRUE (clickMenuItem (m.item));
        EXPECT_TRUE (hosted.keysInEditor()) << "after the pick";
        EXPECT_TRUE (Await::equals ("Depth after the pick", [&] { return depthText (hosted).getDoubleValue(); },
                                    m.depth < 0 ? depthBefore : m.depth));
        if (juce::String (m.item) == "200%")
        {
            scale = 2.0f;
            ASSERT_TRUE (Await::equals ("the editor's width", [&] { return hosted.editor->getWidth(); }, 1088));
        }

        // W with the mouse back on the panel: Depth one step up.
        moveTo (hosted.at (juce::roundToInt (150 * scale), juce::roundToInt (200 * scale)));
        const auto before = depthText (hosted).getDoubleValue();
        key ("w");
        EXPECT_TRUE (Await::equals ("Depth", [&] { return depthText (hosted).getDoubleValue(); }, before + 1.0))
            << "the keys are with " << Await::keyboardFocus();
    }
}

/** A name dialog opened from the preset box's menu, with keyboard control off,
    and the window manager late to activate it: when the menu closes, the X
    focus sits on the editor's window for a moment (set here, stamped with the
    time T, as the menu's closing leaves it), the editor looks at its keys
    while it does, and only then does the window manager activate the dialog,
    with the time stamp T of what opened it. A focus the editor moved to the
    host's window meanwhile would be newer than T, the X server would ignore
    the activation and the name would go to the host. */
TEST (HostKeysEndToEnd, ANameDialogOpenedFromAMenuGetsTheNameTypedEvenWhenTheWindowManagerActivatesItLate)
{
    TempHome home;
    HostedEditor hosted ({ 40, 60 });
    ASSERT_TRUE (hosted.isOpen()) << hosted.error;
    HostKeyRecorder host (hosted);
    const auto editorWindow = (unsigned long) hosted.editorWindowId().getLargeIntValue();
    ASSERT_NE (editorWindow, 0ul);

    // The preset box's own menu (a right click), its item clicked with the mouse.
    ASSERT_TRUE (hosted.clickForKeys (hosted.at (170, 14), 3));
    ASSERT_TRUE (clickMenuItem ("Save As New Global User Preset..."));
    juce::String dialogId;
    ASSERT_TRUE (Await::placedWindow ("CREATE USER PRESET", &dialogId));
    const auto dialog = (unsigned long) dialogId.getLargeIntValue();

    // The editor has seen the dialog up and the keys away from its window:
    // its window selects no keys.
    TimedFocus wm;
    ASSERT_TRUE (Await::until ("the editor's window selecting no keys while the dialog is up",
                               [&] { return ! wm.keysSelected (editorWindow); }));

    // The focus on the editor's window at T, the server's clock past T before
    // the editor (on this thread) can look.
    const auto t = wm.serverTime();
    wm.focus (editorWindow, t);
    ASSERT_EQ (wm.focused(), editorWindow);
    wm.waitPast (t);

    // Until the editor has looked: it either moved the focus away or, keeping
    // it, selects the keys of its window again.
    ASSERT_TRUE (Await::until ("the editor to look at its keys with the focus on its window",
                               [&] { return wm.focused() != editorWindow || wm.keysSelected (editorWindow); },
                               [&] { return "the focus on " + juce::String (wm.focused()); }));

    // The window manager's activation, stamped T.
    wm.focus (dialog, t);
    EXPECT_TRUE (Await::keysIn (dialogId, "the dialog's window " + dialogId));

    const juce::String name ("Late Name");
    ASSERT_TRUE (xdo ({ "type", name }));
    key ("Return");
    EXPECT_TRUE (Await::noWindow ("CREATE USER PRESET"));
    const auto stored = [&]
    {
        juce::Array<juce::File> files;
        home.dataFolder().findChildFiles (files, juce::File::findFiles, true);
        for (auto& f : files)
            if (f.loadFileAsString().contains ("\"" + name + "\""))
                return true;
        return false;
    };
    EXPECT_TRUE (Await::until ("a user preset stored as \"" + name + "\"", stored,
                               [&] { return "the host has " + host.keys.joinIntoString (", "); }));
    EXPECT_TRUE (host.keys.isEmpty()) << "the host heard " << host.keys.joinIntoString (", ");
}
