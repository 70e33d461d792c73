// The built Solvrin.vst3 in our VST3 host, its editor's window embedded in a
// small host window built on GTK 2, GTK 3 or Qt 6 (tests/keyhosts), as a DAW
// built on that toolkit embeds a plug-in's editor. xdotool types, and the host
// window writes down every key its own toolkit hands it. A key the editor has
// no use for reaches the host once and as it was pressed: what the host
// writes down for it after a click on the editor is what it writes down when
// the same keys are typed into its own window.

#include "support/HostedEditor.h"
#include "support/TempHome.h"
#include "support/WindowFocusWatch.h"
#include "support/XTestClient.h"

#include <gtest/gtest.h>

using namespace DesktopSession;

namespace
{
juce::File screens()
{
    return juce::File (SOLVRIN_TOOLKIT_SCREEN_DIR);
}

/** Host parameter indices of Freq, Q and Depth (their VST3 ids). */
constexpr int freqIndex = 1, qIndex = 2, depthIndex = 3;

/** A key host of tests/keyhosts, running beside the test: a top-level window
    with a container window for the editor above a strip of its own. */
class KeyHost
{
public:
    KeyHost (const juce::String& program, juce::Point<int> editorSize, bool returnsKeys)
    {
        juce::StringArray args{program,
                               "--log",
                               log.getFile().getFullPathName(),
                               "--title",
                               "key host " + program,
                               "--width",
                               juce::String (editorSize.x),
                               "--height",
                               juce::String (editorSize.y)};
        if (returnsKeys)
            args.add ("--return");
        started = process.start (args, 0);
    }

    ~KeyHost() { process.kill(); }

    /** Until its window is up and has said which windows are its. */
    ::testing::AssertionResult ready()
    {
        if (!started)
            return ::testing::AssertionFailure() << "the key host did not start";
        return Await::until (
            "the key host's window",
            [this]
            {
                const auto first = lines()[0];
                if (!first.startsWith ("ready "))
                    return false;
                toplevel = (::Window)first.fromFirstOccurrenceOf ("toplevel=", false, false).getLargeIntValue();
                container = (::Window)first.fromFirstOccurrenceOf ("container=", false, false).getLargeIntValue();
                return toplevel != 0 && container != 0;
            },
            [this] { return "the log reads " + lines().joinIntoString (" | "); });
    }

    /** The keys written down so far, one "press|release <keysym> <keycode> <state>" each. */
    juce::StringArray keys() const
    {
        auto all = lines();
        all.remove (0);
        return all;
    }

    juce::String id() const { return juce::String ((juce::int64)toplevel); }

    ::Window toplevel = 0, container = 0;

private:
    juce::StringArray lines() const
    {
        juce::StringArray all;
        log.getFile().readLines (all);
        all.removeEmptyStrings();
        return all;
    }

    juce::TemporaryFile log{".log"};
    juce::ChildProcess process;
    bool started = false;
};

/** Everything the test sets up for one toolkit: the plug-in in our host, its
    editor moved into the key host's container, the pointer and the X focus
    followed through a client of our own. */
struct EmbeddedEditor
{
    EmbeddedEditor (const juce::String& program, bool returnsKeys)
        : hosted ({700, 620}), host (program, {544, 295}, returnsKeys)
    {
    }

    /** The editor's windows go back into our host's window before the key
        host ends: the X server destroys a window with everything inside it. */
    ~EmbeddedEditor()
    {
        if (embedding == 0)
            return;
        const auto previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; }); // gone with a closed editor
        XReparentWindow (x.display, embedding, embeddingParent, 0, 0);
        XSync (x.display, False);
        XSetErrorHandler (previous);
    }

    /** Until the editor shows in the key host's window, which sits at the
        top left of the screen. */
    ::testing::AssertionResult open()
    {
        if (!hosted.isOpen())
            return ::testing::AssertionFailure() << hosted.error;
        if (hosted.editor->getWidth() != 544 || hosted.editor->getHeight() != 295)
            return ::testing::AssertionFailure()
                   << "the editor is " << hosted.editor->getWidth() << " x " << hosted.editor->getHeight();
        if (auto up = host.ready(); !up)
            return up;
        xdo ({"windowmove", "--sync", host.id(), "40", "60"});

        // The window JUCE's hosting made around the plug-in's own window goes
        // into the key host's container, with the plug-in's window in it.
        editorWindow = (::Window)hosted.editorWindowId().getLargeIntValue();
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (editorWindow == 0 || XQueryTree (x.display, editorWindow, &root, &parent, &children, &count) == 0)
            return ::testing::AssertionFailure() << "no editor window";
        if (children != nullptr)
            XFree (children);
        ::Window above = 0, *siblings = nullptr;
        if (XQueryTree (x.display, parent, &root, &above, &siblings, &count) == 0)
            return ::testing::AssertionFailure() << "no window around the editor's";
        if (siblings != nullptr)
            XFree (siblings);
        embedding = parent;
        embeddingParent = above;
        XReparentWindow (x.display, parent, host.container, 0, 0);
        XMapWindow (x.display, parent);
        XSync (x.display, False);

        if (auto in = Await::until ("the editor's window in the key host's container",
                                    [this] {
                                        return x.isViewable (editorWindow) &&
                                               x.screenPosition (editorWindow) == x.screenPosition (host.container);
                                    });
            !in)
            return in;
        editorOnScreen = juce::Rectangle<int> (544, 295) + x.screenPosition (editorWindow);
        juce::String seen;
        return Await::screen ("the editor shown in the key host's window", screens(), "embedded",
                              [this] (const juce::Image& screen, juce::String& what)
                              { return EditorWindow::showsEditor (screen, editorOnScreen, &what); });
    }

    /** Hides (or shows again) the window the editor is embedded in, as a
        host hides a plug-in's window it keeps, and waits until the X server
        has the editor's window off the screen (or on it again). */
    ::testing::AssertionResult hide (bool hidden)
    {
        if (hidden)
            XUnmapWindow (x.display, embedding);
        else
            XMapWindow (x.display, embedding);
        XSync (x.display, False);
        if (auto done = Await::until (hidden ? "the editor's window hidden" : "the editor's window shown again",
                                      [this, hidden] { return x.isViewable (editorWindow) != hidden; });
            !done || !hidden)
            return done;
        // The editor hears of it from its window's events, and lets go of
        // its copy and paste keys a moment later.
        return Await::until ("the editor letting go of Ctrl+C on the key host's window",
                             [this] { return !x.keyGrabbedByAnother (host.toplevel, XK_c, ControlMask); });
    }

    /** A point of the editor on the screen. */
    juce::Point<int> at (int px, int py) const { return editorOnScreen.getPosition() + juce::Point<int> (px, py); }

    /** A point of the key host's own strip below the editor. */
    juce::Point<int> strip() const { return editorOnScreen.getBottomLeft() + juce::Point<int> (100, 30); }

    /** Makes the key host's window the active one, with the pointer on its
        strip, and waits until it has the keys. */
    ::testing::AssertionResult activateHost()
    {
        moveTo (strip());
        xdo ({"windowactivate", host.id()});
        return Await::keysWhere ("the key host's window",
                                 [this] (const juce::String& focused) { return isHostsWindow (focused); });
    }

    /** Clicks the editor at `p` (by default its panel, where no control is)
        and waits until the editor has handled the click: JUCE takes the X
        focus for the editor's window of every click, so its window hears the
        focus come in. */
    ::testing::AssertionResult clickEditor (juce::Point<int> p = {150, 200}, int button = 1)
    {
        WindowFocusWatch watch (editorWindow);
        clickAt (at (p.x, p.y), button);
        return Await::until ("the X focus coming to the editor's window for the click", [&] { return watch.cameIn(); });
    }

    /** Until the keys go to the editor's own window or a menu of its. */
    ::testing::AssertionResult keysInEditor()
    {
        return Await::keysWhere ("the editor's window or its menu",
                                 [this] (const juce::String& focused)
                                 {
                                     return focused == juce::String ((juce::int64)editorWindow) ||
                                            findWindows ("menu").contains (focused);
                                 });
    }

    /** Until the keys go to the key host's window and not to the editor's. */
    ::testing::AssertionResult keysWithTheHost()
    {
        return Await::keysWhere ("the key host's window",
                                 [this] (const juce::String& focused) { return isHostsWindow (focused); });
    }

    /** Types `keys` with xdotool, then the sentinel F12, and returns what the
        host wrote down for them once F12 went up there. */
    juce::StringArray type (const juce::String& keys)
    {
        const auto before = host.keys().size();
        juce::StringArray words{"key"};
        words.addTokens (keys + " F12", " ", {});
        xdo (words);
        juce::StringArray written;
        EXPECT_TRUE (Await::until (
            "F12 going up at the key host",
            [&]
            {
                written = host.keys();
                written.removeRange (0, before);
                for (auto& line : written)
                    if (line.startsWith ("release F12 "))
                        return true;
                return false;
            },
            [&] { return "the host has " + written.joinIntoString (" | "); }));
        return written;
    }

    bool isHostsWindow (const juce::String& focused) const
    {
        return focused != juce::String ((juce::int64)editorWindow) && Await::windowTree (host.id()).contains (focused);
    }

    XTestClient x;
    HostedEditor hosted;
    KeyHost host;
    ::Window editorWindow = 0, embedding = 0, embeddingParent = 0;
    juce::Rectangle<int> editorOnScreen;
};

/** The key hosts, by toolkit. */
struct Toolkit
{
    const char* name;
    const char* program;
    bool takesKeysOtherClientsSend; // GTK 3 reads its keys through XInput 2
};

const Toolkit toolkits[] = {
    {"GTK 2", SOLVRIN_GTK2_KEY_HOST, true},
    {"GTK 3", SOLVRIN_GTK3_KEY_HOST, false},
    {"Qt 6", SOLVRIN_QT6_KEY_HOST, true},
};

/** Whether a line a key host wrote down is of a modifier or lock key. */
bool isModifierKey (const juce::String& line)
{
    const auto keysym = line.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
    for (auto* name : {"Shift_L", "Shift_R", "Control_L", "Control_R", "Alt_L", "Alt_R", "Meta_L", "Meta_R", "Super_L",
                       "Super_R", "ISO_Level3_Shift", "Mode_switch", "Num_Lock", "Caps_Lock"})
        if (keysym == name)
            return true;
    return false;
}

/** The lines the host wrote down for the key `keysym` (press and release). */
juce::StringArray linesOf (const juce::StringArray& written, const juce::String& keysym)
{
    juce::StringArray lines;
    for (auto& line : written)
        if (line.startsWith ("press " + keysym + " ") || line.startsWith ("release " + keysym + " "))
            lines.add (line);
    return lines;
}

/** Keys on (as the Shortcuts dialog's Enable stores it), before the plug-in loads. */
void enableShortcuts (const TempHome& home)
{
    home.storeConfig ("shortcuts", "enabled", "1");
}

/** No key repeats while it is held, for the life of the scope: a held key's
    repeats would go up and down at whatever window has the keys. The
    display repeats keys again afterwards only if it did before. */
struct ScopedNoAutoRepeat
{
    explicit ScopedNoAutoRepeat (XTestClient& c) : client (c)
    {
        XKeyboardState state {};
        XGetKeyboardControl (client.display, &state);
        repeated = state.global_auto_repeat == AutoRepeatModeOn;
        XAutoRepeatOff (client.display);
        XSync (client.display, False);
    }
    ~ScopedNoAutoRepeat()
    {
        if (repeated)
            XAutoRepeatOn (client.display);
        XSync (client.display, False);
    }
    XTestClient& client;
    bool repeated = false;
};

/** The keyboard layout of the display (setxkbmap), "us" again at the end of the scope. */
struct ScopedLayout
{
    explicit ScopedLayout (const char* layout) { run ({"setxkbmap", "-layout", layout}); }
    ~ScopedLayout() { run ({"setxkbmap", "-layout", "us"}); }
};
} // namespace

//==============================================================================
// What each key row gives when typed into the key host's own window is what it
// must give after a click on the editor: every key once, with its keycode, its
// modifiers and the lock keys' state.
TEST (ToolkitKeys, KeysTheEditorDoesNotUseReachTheHostAsPressedAfterAClickOnTheEditor)
{
    struct Row
    {
        const char* what;
        const char* keys;
        const char* layout;
        bool withShortcuts; // the panel uses letters then: rows without them
    };
    const Row rows[] = {
        {"keys a host uses", "space Home F5 ctrl+s Left Up Right Down Page_Down", "us", true},
        // With Num Lock on the keypad's first keys give digits: KP_Insert is
        // keypad 0 then (xdotool types each by its key without a modifier).
        {"the keypad", "KP_Add KP_Subtract KP_Multiply KP_Divide KP_Enter Num_Lock KP_Insert KP_End KP_Delete Num_Lock",
         "us", true},
        {"Caps Lock", "Caps_Lock a z Caps_Lock", "us", false},
        {"AltGr symbols", "ISO_Level3_Shift+q ISO_Level3_Shift+e ISO_Level3_Shift+7", "de", true},
        // The host's shortcuts beside the editor's copy and paste.
        {"Ctrl with Shift or Alt", "ctrl+shift+c ctrl+alt+c ctrl+shift+v", "us", true},
    };

    for (auto& toolkit : toolkits)
    {
        // With keyboard control on the editor keeps the keys after a click and
        // hands on the rest as events of its own, which GTK 3 ignores.
        for (const bool shortcuts : {false, true})
        {
            if (shortcuts && !toolkit.takesKeysOtherClientsSend)
                continue;
            SCOPED_TRACE (juce::String (toolkit.name) +
                          (shortcuts ? ", keyboard control on" : ", keyboard control off"));
            TempHome home;
            if (shortcuts)
                enableShortcuts (home);
            EmbeddedEditor embedded (toolkit.program, false);
            ASSERT_TRUE (embedded.open());
            const auto depth = embedded.hosted.param (depthIndex).getValue();

            for (auto& row : rows)
            {
                if (shortcuts && !row.withShortcuts)
                    continue;
                SCOPED_TRACE (row.what);
                const ScopedLayout layout (row.layout);

                ASSERT_TRUE (embedded.activateHost());
                const auto typedIntoTheHost = embedded.type (row.keys);

                ASSERT_TRUE (embedded.clickEditor());
                if (!shortcuts)
                {
                    EXPECT_TRUE (embedded.keysWithTheHost()) << "after the click";
                }
                // With keyboard control on, the modifiers' and lock keys' own
                // events went to the editor: the host hears of them from the
                // state of the keys handed on.
                const auto heard = [shortcuts] (juce::StringArray keys)
                {
                    if (shortcuts)
                        keys.strings.removeIf ([] (const juce::String& line) { return isModifierKey (line); });
                    return keys.joinIntoString ("\n");
                };
                EXPECT_EQ (heard (embedded.type (row.keys)), heard (typedIntoTheHost));
            }
            EXPECT_EQ (embedded.hosted.param (depthIndex).getValue(), depth) << "no key changed the plug-in";
        }
    }
}

// A click on a knob that moves nothing leaves the host the keys it uses, as a
// click on the panel does: space (a DAW's transport), Ctrl+S and keypad +
// reach it as typed into its own window, and the knob keeps its value.
TEST (ToolkitKeys, TheKeysAHostUsesReachItAfterAClickOnAKnob)
{
    struct Knob
    {
        const char* name;
        juce::Point<int> at;
        int index;
    };
    const Knob knobs[] = {{"Freq", {94, 202}, freqIndex}, {"Q", {243, 146}, qIndex}, {"Depth", {381, 198}, depthIndex}};
    const juce::String keys ("space ctrl+s KP_Add");

    for (auto& toolkit : toolkits)
    {
        SCOPED_TRACE (toolkit.name);
        TempHome home;
        EmbeddedEditor embedded (toolkit.program, false);
        ASSERT_TRUE (embedded.open());
        ASSERT_TRUE (embedded.activateHost());
        const auto typedIntoTheHost = embedded.type (keys).joinIntoString ("\n");

        for (auto& knob : knobs)
        {
            SCOPED_TRACE (knob.name);
            auto& param = embedded.hosted.param (knob.index);
            const auto value = param.getValue();
            ASSERT_TRUE (embedded.activateHost());
            ASSERT_TRUE (embedded.clickEditor (knob.at));
            EXPECT_TRUE (embedded.keysWithTheHost()) << "after the click";
            EXPECT_EQ (embedded.type (keys).joinIntoString ("\n"), typedIntoTheHost);
            EXPECT_EQ (param.getValue(), value) << "the click moved the knob";

            // The click was the knob's: the wheel over the same point turns it.
            xdo ({"click", "4"});
            EXPECT_TRUE (Await::until ("the knob turned by the wheel", [&] { return param.getValue() != value; }));
        }
    }
}

// Keyboard control switched on in the Shortcuts dialog and the dialog closed
// again: a click on the panel gives the panel the keys, its focus frame shows
// and its keys act (W steps Depth up), after each time the dialog was opened
// and closed; keys the panel has no use for still reach the host, where the
// toolkit takes keys other clients send.
TEST (ToolkitKeys, ThePanelsKeysActAfterTheShortcutsDialogClosed)
{
    for (auto& toolkit : toolkits)
    {
        SCOPED_TRACE (toolkit.name);
        TempHome home;
        EmbeddedEditor embedded (toolkit.program, false);
        ASSERT_TRUE (embedded.open());
        auto& depth = embedded.hosted.param (depthIndex);

        // The panel's edges (below the toolbar), where the focus frame runs.
        auto inside = embedded.editorOnScreen.withTrimmedTop (28);
        const juce::Rectangle<int> edges[] = {inside.removeFromLeft (2), inside.removeFromRight (2),
                                              inside.removeFromBottom (2)};
        const auto edgePixelsChanged = [&edges] (const juce::Image& a, const juce::Image& b)
        {
            int changed = 0;
            for (auto& edge : edges)
                changed += changedPixels (a, b, edge);
            return changed;
        };
        ASSERT_TRUE (embedded.clickEditor());
        ASSERT_TRUE (embedded.keysWithTheHost()) << "keyboard control still off";
        const auto noFrame = grabScreen (screens(), "no_frame");

        for (const char* round : {"the dialog closed after Enable was ticked", "the dialog opened and closed again"})
        {
            SCOPED_TRACE (round);
            ASSERT_TRUE (embedded.activateHost());
            ASSERT_TRUE (embedded.clickEditor ({150, 200}, 3));
            ASSERT_TRUE (Await::menu());
            ASSERT_TRUE (embedded.keysInEditor()) << "with the menu up";
            key ("Down"); // "Shortcuts...", the menu's first item
            key ("Return");
            ASSERT_TRUE (Await::noMenu());
            juce::Rectangle<int> dialog;
            ASSERT_TRUE (Await::placedWindow ("Shortcuts", nullptr, &dialog));
            if (home.storedConfig ("shortcuts", "enabled") != "1")
            {
                // Enable, the first check box of the switch row above the rows.
                clickAt (dialog.withTrimmedTop (dialog.getHeight() - 350).getPosition() + juce::Point<int> (21, 29));
                ASSERT_TRUE (Await::equals ("the stored Enable switch",
                                            [&] { return home.storedConfig ("shortcuts", "enabled"); },
                                            juce::String ("1")));
            }
            clickAt ({dialog.getRight() - 13, dialog.getY() + 13});
            ASSERT_TRUE (Await::noWindow ("Shortcuts"));

            ASSERT_TRUE (embedded.clickEditor());
            EXPECT_TRUE (embedded.keysInEditor()) << "after the click on the panel";
            const auto before = depth.getValue();
            key ("w");
            EXPECT_TRUE (Await::until ("Depth a step up after W", [&] { return depth.getValue() > before; },
                                       [&] { return juce::String (depth.getValue()) + " from " + juce::String (before); }));
            EXPECT_TRUE (Await::screen ("the focus frame", screens(), "frame",
                                        [&] (const juce::Image& shot, juce::String& seen)
                                        {
                                            const auto changed = edgePixelsChanged (noFrame, shot);
                                            seen = juce::String (changed) + " edge pixels changed";
                                            return changed > 600;
                                        }));
            if (toolkit.takesKeysOtherClientsSend)
            {
                EXPECT_EQ (linesOf (embedded.type ("space"), "space").size(), 2) << "space handed on to the host";
            }
        }
    }
}

// Copy and paste of the state with the pointer over the editor stay the
// editor's, whatever the lock keys: the state is on the clipboard, and the
// host hears neither half of the C (not a C going up that never went down
// there), only Ctrl.
TEST (ToolkitKeys, CtrlCOverTheEditorCopiesItsStateAndNotTheHosts)
{
    const char* locks[] = {nullptr, "Caps_Lock", "Num_Lock"};
    for (auto& toolkit : toolkits)
    {
        SCOPED_TRACE (toolkit.name);
        TempHome home;
        EmbeddedEditor embedded (toolkit.program, false);
        ASSERT_TRUE (embedded.open());
        ASSERT_TRUE (embedded.clickEditor());

        for (auto* lock : locks)
        {
            SCOPED_TRACE (lock != nullptr ? lock : "no lock key on");
            ASSERT_TRUE (setClipboardText ("not copied")) << "the clipboard holds " << clipboardText();
            if (lock != nullptr)
                embedded.type (lock);
            const auto written = embedded.type ("ctrl+c");
            if (lock != nullptr)
                embedded.type (lock);
            EXPECT_TRUE (Await::until ("the editor's state on the clipboard",
                                       [] { return clipboardText().startsWith ("<Solvrin"); }))
                << clipboardText();
            EXPECT_EQ (linesOf (written, "c").joinIntoString (" | "), juce::String())
                << "the host has " << written.joinIntoString (" | ");
        }
    }
}

// A host that hides the editor while its own window stays up and has the
// keys (as a host that embeds editors in its main window does), the pointer
// resting where the editor was: Ctrl+C and Ctrl+V are the host's again and
// change nothing in the hidden instance; shown again under the pointer, the
// editor copies its state again.
TEST (ToolkitKeys, CopyAndPasteOverAHiddenEditorAreTheHosts)
{
    for (auto& toolkit : toolkits)
    {
        SCOPED_TRACE (toolkit.name);
        TempHome home;
        EmbeddedEditor embedded (toolkit.program, false);
        ASSERT_TRUE (embedded.open());
        auto& freq = embedded.hosted.param (freqIndex);

        // A state on the clipboard whose Freq differs from the instance's.
        ASSERT_TRUE (embedded.clickEditor());
        ASSERT_TRUE (embedded.keysWithTheHost());
        ASSERT_TRUE (setClipboardText ("not copied")) << "the clipboard holds " << clipboardText();
        embedded.type ("ctrl+c");
        ASSERT_TRUE (Await::until ("the editor's state on the clipboard",
                                   [] { return clipboardText().startsWith ("<Solvrin"); }));
        const auto state = clipboardText();
        freq.setValueNotifyingHost (freq.getValue() < 0.5f ? 0.8f : 0.2f);
        const auto freqShown = freq.getValue();

        ASSERT_TRUE (embedded.hide (true));
        const auto written = embedded.type ("ctrl+c ctrl+v");
        EXPECT_EQ (clipboardText(), state) << "Ctrl+C over the hidden editor copied";
        EXPECT_EQ (freq.getValue(), freqShown) << "Ctrl+V over the hidden editor pasted";
        for (const auto* key : {"c", "v"})
            EXPECT_EQ (linesOf (written, key).size(), 2) << key << ": the host has " << written.joinIntoString (" | ");

        ASSERT_TRUE (embedded.hide (false));
        ASSERT_TRUE (setClipboardText ("not copied")) << "the clipboard holds " << clipboardText();
        embedded.type ("ctrl+c");
        EXPECT_TRUE (Await::until ("the editor's state on the clipboard once it is shown again",
                                   [] { return clipboardText().startsWith ("<Solvrin"); }))
            << clipboardText();
    }
}

// A host that sends every key it gets back to the plug-in's window, as some
// hosts return the keys they do not use: a key the editor handed on and gets
// back is not handed on again, so each reaches the host once. With keyboard
// control on, the editor keeps the keys after a click and hands on the rest.
TEST (ToolkitKeys, AKeyTheHostSendsBackIsNotHandedOnAgain)
{
    for (auto& toolkit : toolkits)
    {
        if (!toolkit.takesKeysOtherClientsSend)
            continue;
        SCOPED_TRACE (toolkit.name);
        TempHome home;
        enableShortcuts (home);
        EmbeddedEditor embedded (toolkit.program, true);
        ASSERT_TRUE (embedded.open());

        ASSERT_TRUE (embedded.clickEditor());
        const auto written = embedded.type ("space Home");
        for (const auto* key : {"space", "Home", "F12"})
        {
            int presses = 0;
            for (auto& line : written)
                presses += line.startsWith ("press " + juce::String (key) + " ") ? 1 : 0;
            EXPECT_EQ (presses, 1) << key << ": " << written.joinIntoString (" | ").substring (0, 400);
        }
    }
}

// A key handed on while it is held goes up at the host when the editor
// closes, instead of staying down there for ever.
TEST (ToolkitKeys, AKeyHandedOnWhileHeldGoesUpAtTheHostWhenTheEditorCloses)
{
    for (auto& toolkit : toolkits)
    {
        if (!toolkit.takesKeysOtherClientsSend)
            continue;
        SCOPED_TRACE (toolkit.name);
        TempHome home;
        enableShortcuts (home);
        EmbeddedEditor embedded (toolkit.program, false);
        ASSERT_TRUE (embedded.open());

        ASSERT_TRUE (embedded.clickEditor());
        const ScopedNoAutoRepeat held (embedded.x);
        xdo ({"keydown", "F5"});
        juce::StringArray written;
        const auto heard = [&] (const char* what)
        {
            return Await::until (
                juce::String (what) + " at the key host",
                [&]
                {
                    written = embedded.host.keys();
                    return written.indexOf (what) >= 0 ||
                           std::any_of (written.begin(), written.end(),
                                        [what] (const juce::String& l) { return l.startsWith (what); });
                },
                [&] { return "the host has " + written.joinIntoString (" | "); });
        };
        ASSERT_TRUE (heard ("press F5 "));
        embedded.hosted.closeEditor();
        EXPECT_TRUE (heard ("release F5 ")) << "with F5 still held";
        xdo ({"keyup", "F5"});
    }
}
