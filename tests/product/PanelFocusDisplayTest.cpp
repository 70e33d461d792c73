// Keys reach Solvrin's main panel whenever the editor's window has the focus,
// on a private display with real focus changes and keys: the editor embedded
// in a window of another client (as a host shows it), the window manager's
// part played by that client giving the X input focus, keys and clicks sent
// by xdotool. The keyboard shortcuts are on with Show Focus, so the panel
// draws its focus frame while the keys are live. On a busy machine the window
// manager and the host answer a click late: their activation of the host's
// window comes after JUCE's own focus request for the click, or between the
// press that opens a menu and the menu; the tests make each order happen.

#include "PluginEditor.h"

#include "BDPStruct.h"
#include "KeyEvents.h"
#include "PluginProcessor.h"
#include "parameters/TempDataFolder.h"

#include <gtest/gtest.h>
#include "support/Await.h"
#include "support/DesktopSession.h"
#include "support/LateWindowManager.h"
#include "support/TimedFocus.h"
#include "support/WindowFocusWatch.h"
#include "support/XTestClient.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>

using namespace DesktopSession;

namespace
{
/** Which component has the keys, for failure messages. */
juce::String focusedComponent()
{
    auto* c = juce::Component::getCurrentlyFocusedComponent();
    return c == nullptr ? juce::String ("none") : juce::String (typeid (*c).name()) + " \"" + c->getName() + "\"";
}
} // namespace

class PanelFocusDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (client.display, nullptr);
        host = client.createWindow (client.root(), { 100, 100, 640, 400 });
        other = client.createWindow (client.root(), { 800, 100, 200, 200 });
        ASSERT_TRUE (waitFor ([this] { return client.isViewable (host) && client.isViewable (other); }))
            << "awaited: the host's window and another window viewable";
        ASSERT_TRUE (client.syncWithWindowManager()) << "awaited: the window manager done placing them";

        editor = std::make_unique<SolvrinEditor> (processor.get());
        editor->setScale (1.0f);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0, (void*) host);
        editor->setVisible (true);
        ASSERT_TRUE (waitFor ([this] { return client.isViewable (editorWindow()); }))
            << "awaited: the editor's window viewable";

        // Enable and Show Focus ticked in the Shortcuts dialog (Mouse Focus
        // stays on: the mouse rests on the panel's background).
        editor->shortcutOverlay.enabled = true;
        editor->shortcutOverlay.visualizeFocus = true;
        editor->applyShortcuts();
        client.setFocus (other);

        // An embedded window learns where it lies on the screen when the
        // pointer enters it: the pointer comes to rest on the panel's background.
        const auto onScreen = client.screenPosition (editorWindow());
        moveTo (onScreen + juce::Point<int> (250, 48));
        ASSERT_TRUE (waitFor ([&] { return editor->getScreenPosition() == onScreen; }))
            << "awaited: the editor placed at " << onScreen.toString()
            << "; seen: " << editor->getScreenPosition().toString();
        ASSERT_TRUE (waitFor ([this] { return panel().keyHandler.mouseOver; }))
            << "awaited: the panel's tick seeing the mouse over the editor";

        ASSERT_TRUE (waitFor ([this] { return ! panel().focusShown; }))
            << "awaited: no focus frame while another window has the keys";
        bareEdge = edgeOfPanel();
    }

    void TearDown() override
    {
        if (editor != nullptr)
        {
            editor->removeFromDesktop();
            editor.reset();
        }
        if (client.display != nullptr)
        {
            client.destroyWindow (other);
            client.destroyWindow (host);
        }

        // W flashes Depth's label for a second through a delayed call, which
        // must have run before the process ends (or it is never freed).
        auto flashesRun = std::make_shared<bool> (false);
        juce::Timer::callAfterDelay (1000, [flashesRun] { *flashesRun = true; });
        EXPECT_TRUE (waitFor ([flashesRun] { return *flashesRun; })) << "awaited: the label flashes' delayed calls run";
    }

    BD_Solvrin_Main_Component& panel() { return editor->mainComponent; }
    ::Window editorWindow() const { return (::Window) (juce::pointer_sized_uint) editor->getWindowHandle(); }

    double depth() { return processor->getUberParamManager().getValue (BDP.depth); }
    void setDepth (double logical)
    {
        auto& upm = processor->getUberParamManager();
        upm.setParameterFromHost (BDP.depth, upm.getParamManager()[BDP.depth]->logicalToNormalized (logical));
    }

    /** Presses W and waits for Depth to go one step up from `from`. */
    ::testing::AssertionResult wRaisesDepth (double from)
    {
        key ("w");
        if (waitFor ([&] { return depth() == from + 1.0; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "awaited: Depth " << from + 1.0 << " after W; seen: Depth " << depth()
                                             << ", the keys with " << focusedComponent();
    }

    /** Where the pointer rests on the panel's background. */
    juce::Point<int> panelBackground() { return client.screenPosition (editorWindow()) + juce::Point<int> (250, 48); }

    /** Until the X focus is on the editor's own window; `what` names the moment. */
    ::testing::AssertionResult keysInTheEditorsWindow (const juce::String& what)
    {
        return Await::until ("the X focus on the editor's window " + what,
                             [this] { return client.focusedWindow() == editorWindow(); },
                             [this] { return client.describe (client.focusedWindow()); });
    }

    /** The panel's left edge as drawn, where the focus frame runs. */
    juce::Image edgeOfPanel()
    {
        return panel().createComponentSnapshot ({ 0, 0, 2, panel().getHeight() }, true, 1.0f);
    }

    /** Whether the focus frame is drawn: the edge differs from the bare one. */
    bool frameDrawn()
    {
        return changedPixels (bareEdge, edgeOfPanel(), bareEdge.getBounds()) > bareEdge.getHeight();
    }

    TempDataFolder home;
    std::unique_ptr<SolvrinProcessor> processor = std::make_unique<SolvrinProcessor>();
    XTestClient client;
    ::Window host = 0, other = 0;
    std::unique_ptr<SolvrinEditor> editor;
    juce::Image bareEdge;
};

TEST_F (PanelFocusDisplay, KeysReachThePanelWheneverTheWindowIsActivated)
{
    setDepth (4.0);
    client.setFocus (editorWindow()); // as a window manager activates a window
    EXPECT_TRUE (wRaisesDepth (4.0));

    // Another window has the keys for a while, then the editor's again.
    client.setFocus (other);
    ASSERT_TRUE (waitFor ([this] { return ! editor->hasKeyboardFocus (true); }))
        << "awaited: the editor without the keys; the keys with " << focusedComponent();
    client.setFocus (editorWindow());
    EXPECT_TRUE (wRaisesDepth (5.0));
}

TEST_F (PanelFocusDisplay, TheFocusFrameIsDrawnOnlyWhileTheKeysReachThePanel)
{
    setDepth (4.0);
    client.setFocus (editorWindow());
    ASSERT_TRUE (wRaisesDepth (4.0));
    EXPECT_TRUE (waitFor ([this] { return frameDrawn(); })) << "awaited: the frame while W reaches the panel";

    // Depth's value label opened for typing: the keys go to its text, not to the panel.
    auto& knob = panel().depthKnob;
    moveTo (knob.getChild (0)->getScreenBounds().getCentre());
    ASSERT_TRUE (waitFor ([&] { return knob.getChild (1)->getAlpha() == 1.0f; })) << "awaited: Depth's value label";
    moveTo (knob.getChild (1)->getScreenBounds().getCentre());
    xdo ({ "click", "--repeat", "2", "--delay", "80", "1" });
    ASSERT_TRUE (waitFor ([&] { return knob.findTextBoxLabel (1)->getCurrentTextEditor() != nullptr; }))
        << "awaited: the value box open for typing";
    key ("w");
    ASSERT_TRUE (waitFor ([&] {
        auto* field = knob.findTextBoxLabel (1)->getCurrentTextEditor();
        return field != nullptr && field->getText().containsChar ('w');
    })) << "awaited: W typed into the value box; the keys with " << focusedComponent();
    EXPECT_EQ (depth(), 5.0);
    EXPECT_TRUE (waitFor ([this] { return ! frameDrawn(); }))
        << "awaited: no frame while a text field has the keys; the keys with " << focusedComponent();

    // Typing abandoned: the keys are the panel's again, and so is the frame.
    key ("Escape");
    ASSERT_TRUE (waitFor ([&] { return knob.findTextBoxLabel (1)->getCurrentTextEditor() == nullptr; }))
        << "awaited: the value box closed";
    EXPECT_TRUE (wRaisesDepth (5.0));
    EXPECT_TRUE (waitFor ([this] { return frameDrawn(); })) << "awaited: the frame back with the keys";

    // Another window takes the keys.
    client.setFocus (other);
    EXPECT_TRUE (waitFor ([this] { return ! frameDrawn(); })) << "awaited: no frame once another window has the keys";
}

// The window manager answers a click on the panel by activating the host's
// window, or a dialog that closed before the click by handing the focus to
// the host's window: on a busy machine that comes after JUCE's own request of
// the focus for the click. With keyboard control on, the editor takes the
// keys back as it comes, so the panel's keys work and its focus frame shows.
TEST_F (PanelFocusDisplay, AnActivationOfTheHostsWindowAfterAClickOnThePanelLeavesThePanelTheKeys)
{
    struct Case
    {
        const char* what;
        bool dialogFirst;
    };
    const Case cases[] = { { "after a click on the panel", false },
                           { "after the Shortcuts dialog closed and a click on the panel", true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        client.setFocus (other);
        ASSERT_TRUE (waitFor ([this] { return ! editor->hasKeyboardFocus (true); }))
            << "awaited: the editor without the keys; the keys with " << focusedComponent();
        if (c.dialogFirst)
        {
            editor->showShortcutDialog();
            ASSERT_TRUE (Await::placed (*editor->shortcutDialog));
            editor->shortcutDialog->closeButtonPressed();
            ASSERT_TRUE (waitFor ([this] { return ! client.isViewable ((::Window) (juce::pointer_sized_uint) editor->shortcutDialog->getWindowHandle()); }))
                << "awaited: the Shortcuts dialog closed";
        }
        setDepth (4.0);

        // The window manager has not caught up yet when the click has been
        // handled; its activation of the host's window comes now.
        LateWindowManager late;
        WindowFocusWatch cameIn (editorWindow());
        clickAt (panelBackground());
        ASSERT_TRUE (Await::until ("the X focus coming to the editor's window for the click", [&] { return cameIn.cameIn(); }));
        TimedFocus windowManager;
        windowManager.focus (host, 0); // CurrentTime, as a window manager hands on the focus
        EXPECT_TRUE (keysInTheEditorsWindow ("after the late activation of the host's window"));
        late.release();
        ASSERT_TRUE (Await::windowManagerCaughtUp());

        EXPECT_TRUE (keysInTheEditorsWindow ("once the window manager caught up"));
        EXPECT_TRUE (wRaisesDepth (4.0));
        EXPECT_TRUE (waitFor ([this] { return frameDrawn(); })) << "awaited: the focus frame";
    }
}

// The host takes the keys between a press that opens a menu and the menu
// coming up (the window manager's or the host's answer to the press, late):
// the menu comes up all the same, keeps the keys while the pointer is on it
// or the editor, and answers them (Escape closes it). With keyboard control
// off, too, where the editor otherwise gives the keys back to the host.
TEST_F (PanelFocusDisplay, AMenuOpenedByAPressKeepsTheKeysWhenTheHostTakesThemBeforeItComesUp)
{
    editor->shortcutOverlay.enabled = false;
    editor->applyShortcuts();
    struct Case
    {
        const char* what;
        int button;
        juce::Point<int> at; // in the editor at scale 1
    };
    const Case cases[] = { { "a right press on the panel", 3, { 250, 48 } },
                           { "a left press on the theme button", 1, { 478, 14 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        client.setFocus (other);
        ASSERT_TRUE (waitFor ([this] { return ! editor->hasKeyboardFocus (true); }))
            << "awaited: the editor without the keys; the keys with " << focusedComponent();

        const auto button = juce::String (c.button);
        WindowFocusWatch cameIn (editorWindow());
        moveTo (client.screenPosition (editorWindow()) + c.at);
        ASSERT_TRUE (xdo ({ "mousedown", button }));
        ASSERT_TRUE (Await::until ("the X focus coming to the editor's window for the press", [&] { return cameIn.cameIn(); }));
        TimedFocus hostTakes;
        hostTakes.focus (host, 0);
        ASSERT_TRUE (xdo ({ "mouseup", button }));

        juce::String menu;
        ASSERT_TRUE (Await::window ("menu", &menu));
        ASSERT_TRUE (Await::windowManagerCaughtUp());
        ASSERT_TRUE (Await::postedMessages());
        EXPECT_TRUE (Await::until ("the keys with the editor or its menu",
                                   [&] { return client.focusedWindow() == editorWindow()
                                                || juce::String ((juce::int64) client.focusedWindow()) == menu; },
                                   [&] { return client.describe (client.focusedWindow()); }));
        EXPECT_TRUE (findWindow ("menu").isNotEmpty()) << "the menu closed";
        key ("Escape");
        EXPECT_TRUE (Await::noMenu()) << "Escape did not reach the menu";
    }
}

// Ctrl+C over the editor is the editor's: the C goes to it, grabbed from the
// host's window, until the C goes up. Ctrl let go before the C goes up then
// reaches the editor too, and goes on to the host, which follows the
// modifiers by their own key events. On a busy machine the editor reads its
// events late, while the keys typed after the C go straight to the host: Ctrl
// must still go up at the host before them, or the host takes the next key
// for one typed with Ctrl (F12 for Ctrl+F12). The keys are typed here while
// the editor reads nothing, then it catches up.
TEST_F (PanelFocusDisplay, CtrlLetGoBeforeTheCOfCtrlCGoesUpAtTheHostBeforeTheKeysTypedAfterIt)
{
    editor->shortcutOverlay.enabled = false;
    editor->applyShortcuts();
    client.setFocus (host);
    XSelectInput (client.display, host, KeyPressMask | KeyReleaseMask);
    XSync (client.display, False);

    ASSERT_TRUE (setClipboardText ("not copied")) << "awaited: the clipboard set";
    key ("ctrl+c");
    ASSERT_TRUE (waitFor ([] { return clipboardText().startsWith ("<Solvrin"); }))
        << "awaited: Ctrl+C over the editor copying its state; the clipboard holds " << clipboardText();

    // What reached the host's window, in order ("Control_L down").
    juce::StringArray atTheHost;
    const auto readHostKeys = [&]
    {
        while (XPending (client.display) > 0)
        {
            XEvent event {};
            XNextEvent (client.display, &event);
            if ((event.type == KeyEvents::xKeyPress || event.type == KeyRelease) && event.xkey.window == host)
                atTheHost.add (juce::String (XKeysymToString (XLookupKeysym (&event.xkey, 0)))
                               + (event.type == KeyEvents::xKeyPress ? " down" : " up"));
        }
        return atTheHost.contains ("F12 up");
    };
    readHostKeys();
    atTheHost.clear();

    // Typed while the message loop (where the editor reads its events) is held.
    ASSERT_EQ (std::system ("xdotool keydown ctrl keydown c keyup ctrl keyup c key F12"), 0);
    EXPECT_TRUE (waitFor (readHostKeys)) << "awaited: F12 at the host; seen: " << atTheHost.joinIntoString (", ");
    pump (300); // anything the editor sends after F12
    readHostKeys();
    EXPECT_EQ (atTheHost.joinIntoString (", "), juce::String ("Control_L down, Control_L up, F12 down, F12 up"));
}

// Ctrl+C over the editor while the host's GUI thread is busy (a session
// loading, a modal loop; here the test's own message loop, where JUCE reads
// its events, held from the moment Ctrl goes down): the grab that catches the
// C must not hold the keyboard of the whole desktop until that thread comes
// back. The keys typed into another program meanwhile reach it while the
// thread is still held; once it runs again, the editor copies its state.
TEST_F (PanelFocusDisplay, KeysTypedIntoAnotherProgramAfterCtrlCOverTheEditorNeverWaitForTheMessageThread)
{
    editor->shortcutOverlay.enabled = false;
    editor->applyShortcuts();
    client.setFocus (host);
    XSelectInput (client.display, other, KeyPressMask);
    XSync (client.display, False);

    // The grab is there: Ctrl+C over the editor copies.
    ASSERT_TRUE (setClipboardText ("not copied")) << "awaited: the clipboard set";
    key ("ctrl+c");
    ASSERT_TRUE (waitFor ([] { return clipboardText().startsWith ("<Solvrin"); }))
        << "awaited: Ctrl+C over the editor copying its state; the clipboard holds " << clipboardText();
    ASSERT_TRUE (setClipboardText ("not copied")) << "awaited: the clipboard set again";

    // What reached the other program's window, in order.
    juce::String atTheOther;
    const auto readOtherKeys = [&]
    {
        while (XPending (client.display) > 0)
        {
            XEvent event {};
            XNextEvent (client.display, &event);
            if (event.type == KeyEvents::xKeyPress && event.xkey.window == other)
                atTheOther += XKeysymToString (XLookupKeysym (&event.xkey, 0));
        }
        return atTheOther.contains ("xyz");
    };
    readOtherKeys();

    // From here on nothing turns the message loop: std::system, not xdo. The
    // thread is held at least a few seconds, and until the keys arrive
    // (within a bound a loaded machine keeps to).
    const auto heldSince = juce::Time::getMillisecondCounter();
    ASSERT_EQ (std::system ("xdotool keydown ctrl"), 0);
    ASSERT_EQ (std::system ("xdotool key c keyup ctrl"), 0);
    client.setFocus (other);
    ASSERT_EQ (std::system ("xdotool key x y z"), 0);
    bool arrived = false;
    for (;;)
    {
        arrived = arrived || readOtherKeys();
        const auto held = juce::Time::getMillisecondCounter() - heldSince;
        if ((arrived && held >= 3000) || held >= 15000)
            break;
        juce::Thread::sleep (5);
    }
    EXPECT_TRUE (arrived) << "awaited, while the message thread was held for 15 s: x, y and z at another program's "
                             "window; it got \"" << atTheOther << "\"";

    // The thread runs again: the copy it was handed happens now.
    EXPECT_TRUE (waitFor ([] { return clipboardText().startsWith ("<Solvrin"); }))
        << "awaited: the editor's state copied once the message thread runs; the clipboard holds " << clipboardText();
    waitFor (readOtherKeys, 1000);
    EXPECT_EQ (atTheOther, juce::String ("xyz"));
}
