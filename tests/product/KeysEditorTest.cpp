// The product editor's keyboard control, Shortcuts dialog and theme and
// oversampling menus, on a private display: editors made and destroyed by each
// test over one processor, the way a host shows them.

#include "PluginEditor.h"

#include "AddUserPresetOverlay.h"
#include "BDPStruct.h"
#include "InfoBanner.h"
#include "PluginProcessor.h"
#include "ViewKeys.h"
#include "processor/ProcessorRig.h"

#include "support/RecordingEditorServices.h"
#include <gtest/gtest.h>
#include "support/Await.h"
#include "support/FocusFlicker.h"
#include "support/XTestClient.h"
#include "support/AwaitWrites.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#undef KeyPress

namespace
{
/** The editors these tests tick are counted as seen by the user, on the
    screen or not: what they tell is the question here, not whether a host
    shows them (UnseenEditorTest). */
const EveryEditorSeen everyEditorSeen;
juce::File screens()
{
    return juce::File (SOLVRIN_PRODUCT_SCREEN_DIR);
}

/** The pop-up menu's window, once it shows. */
juce::Component* menuWindow()
{
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c->getName() == "menu" && c->isShowing())
            return c;
    return nullptr;
}

/** Waits until the menu that was opened shows on the display as it paints
    itself, and saves the screen as `name`.png. */
::testing::AssertionResult menuShown (const juce::String& name)
{
    if (auto open = Await::until ("a pop-up menu", [] { return menuWindow() != nullptr; }); ! open)
        return open;
    return Await::shown (*menuWindow(), screens(), name);
}

/** The virtual key the VST3 SDK's own helpers (CharToVirtualKeyCode,
    VirtualKeyCodeToChar) give '0'..'9' and 'A'..'Z': 128 + (c - '0'), so 'C'
    is 147. */
int sdkKey (char c)
{
    return ViewKeys::firstAscii + (c - '0');
}

/** Whether Num Lock is on, as the X server's keyboard has it. */
bool numLockLocked (Display* display)
{
    XkbStateRec state {};
    return XkbGetState (display, XkbUseCoreKbd, &state) == Success
           && (state.locked_mods & XkbKeysymToModifiers (display, XK_Num_Lock)) != 0;
}

/** A key as a failure message shows it: its code and modifiers. */
juce::String show (const juce::KeyPress& k)
{
    return k.isValid() ? "code " + juce::String (k.getKeyCode()) + " \"" + k.getTextDescription() + "\""
                       : juce::String ("no key");
}

/** Closes the open menus and waits until they are gone and the messages their
    closing posted have run. */
::testing::AssertionResult dismissMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    if (auto gone = Await::until ("the menus gone", [] { return menuWindow() == nullptr; }); ! gone)
        return gone;
    return Await::postedMessages();
}
} // namespace

class KeysEditor : public ::testing::Test
{
protected:
    std::unique_ptr<SolvrinEditor> makeEditor (float scale = 1.0f)
    {
        auto editor = std::make_unique<SolvrinEditor> (processor.get());
        editor->setScale (scale);
        return editor;
    }

    /** An editor on the desktop, where menus and dialogs can open over it. */
    std::unique_ptr<SolvrinEditor> showEditor (float scale = 1.0f)
    {
        auto editor = makeEditor (scale);
        editor->setTopLeftPosition (60, 60);
        editor->addToDesktop (juce::ComponentPeer::windowHasDropShadow);
        editor->setVisible (true);
        // Menus close at once in a process whose windows have no keyboard focus.
        EXPECT_TRUE (Await::activate (*editor));
        editor->grabKeyboardFocus();
        return editor;
    }

    UberParamManager& upm() { return processor->getUberParamManager(); }
    double value (int index) { return upm().getValue (index); }
    void setFromHost (int index, double logical)
    {
        upm().setParameterFromHost (index, upm().getParamManager()[index]->logicalToNormalized (logical));
    }

    juce::String config (const juce::String& section, const juce::String& key)
    {
        juce::String v = "<absent>";
        upm().getConfigValue (section, key, v);
        return v;
    }

    static bool keys (SolvrinEditor& e, int code, juce::ModifierKeys mods = {})
    {
        return e.mainComponent.keyPressed (juce::KeyPress (code, mods, 0));
    }

    /** Keys on, as if Enable had been ticked, and the mouse counted as over the editor. */
    static void enableKeys (SolvrinEditor& e)
    {
        e.shortcutOverlay.enabled = true;
        e.shortcutOverlay.mouseFocus = false;
        e.applyShortcuts();
    }

    TempDataFolder home;
    std::unique_ptr<SolvrinProcessor> processor = std::make_unique<SolvrinProcessor>();
};

//==============================================================================
TEST_F (KeysEditor, AFreshEditorHasTheDefaultKeysButKeepsThemOffAndLetsLettersThrough)
{
    auto editor = makeEditor();
    auto& handler = editor->mainComponent.keyHandler;

    EXPECT_FALSE (handler.enabled);
    EXPECT_TRUE (handler.requireMouseOver);
    EXPECT_EQ (handler.getBindingKeyCode ("depth_up"), 'W');
    EXPECT_EQ (handler.getBindingKeyCode ("focus_listen"), BD_ModifierKeyHandler::altKeyCode);
    EXPECT_EQ (handler.getBindingKeyCode ("compensate"), 'C');
    EXPECT_TRUE (editor->mainComponent.visualizeFocus);
    ASSERT_EQ (editor->shortcutOverlay.rows.size(), 6u);

    setFromHost (BDP.depth, 4.0);
    EXPECT_FALSE (keys (*editor, 'w'));
    EXPECT_EQ (value (BDP.depth), 4.0);
}

TEST_F (KeysEditor, WStepsDepthThroughTheEditorAndFlashesItsLabel)
{
    auto editor = makeEditor();
    enableKeys (*editor);
    setFromHost (BDP.depth, 4.0);
    auto& depthKnob = editor->mainComponent.depthKnob;
    const int flashes = depthKnob.flashCount;

    EXPECT_TRUE (keys (*editor, 'w'));
    EXPECT_EQ (value (BDP.depth), 5.0);
    EXPECT_EQ (depthKnob.flashCount, flashes + 1);
    EXPECT_EQ (editor->mainComponent.freqKnob.flashCount, 0);

    // Ctrl+E and Alt+E reach the editor, not the panel's keys.
    const double active = value (BDP.active);
    EXPECT_FALSE (keys (*editor, 'e', juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (keys (*editor, 'e', juce::ModifierKeys::altModifier));
    EXPECT_EQ (value (BDP.active), active);
}

TEST_F (KeysEditor, TypingInATextFieldOfTheEditorNeverTriggersAShortcut)
{
    auto editor = showEditor();
    enableKeys (*editor);
    juce::TextEditor field;
    field.setBounds (10, 40, 100, 20);
    editor->addAndMakeVisible (field);
    field.grabKeyboardFocus();
    ASSERT_TRUE (Await::focus (field, "the text field"));

    setFromHost (BDP.depth, 4.0);
    EXPECT_FALSE (keys (*editor, 'w'));
    EXPECT_EQ (value (BDP.depth), 4.0);
    editor->removeChildComponent (&field);
}

TEST_F (KeysEditor, ClosingTheEditorWhileAltHoldsFocusListenPutsItBack)
{
    setFromHost (BDP.focus_listen, 0.0);
    {
        auto editor = makeEditor();
        enableKeys (*editor);
        editor->mainComponent.keyHandler.trackModifiers (true, true, juce::ModifierKeys::altModifier);
        EXPECT_EQ (value (BDP.focus_listen), 1.0);
    }
    EXPECT_EQ (value (BDP.focus_listen), 0.0);
}

TEST_F (KeysEditor, ChangesInTheOverlayReachThePanelAndAReopenedEditorKeepsThem)
{
    {
        auto editor = makeEditor();
        auto& overlay = editor->shortcutOverlay;
        overlay.selectSlot (3, 1); // freq_up
        overlay.keyPressed (juce::KeyPress ('w'), &overlay);
        EXPECT_EQ (editor->mainComponent.keyHandler.getBindingKeyCode ("freq_up"), 'W');
        EXPECT_EQ (editor->mainComponent.keyHandler.getBindingKeyCode ("depth_up"), 0);
    }

    auto again = makeEditor();
    EXPECT_EQ (again->mainComponent.keyHandler.getBindingKeyCode ("freq_up"), 'W');
    EXPECT_EQ (again->mainComponent.keyHandler.getBindingKeyCode ("depth_up"), 0);
    EXPECT_EQ (config ("shortcuts", "depth_up"), "0");
}

//==============================================================================
// A host that keeps the keys in its own window hands them to the view; the
// view's answer tells it whether the editor used them.
TEST_F (KeysEditor, KeysTheHostHandsTheViewReachThePanelAndTheRestGoBackToTheHost)
{
    using juce::KeyPress;
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    struct Case
    {
        bool shortcuts;
        KeyPress key;
        bool taken;
        double depth; // after the key, from 4
    };
    const Case cases[] = {
        { false, KeyPress (KeyPress::spaceKey), false, 4 },    { false, KeyPress ('w'), false, 4 },
        { false, KeyPress (KeyPress::F5Key), false, 4 },       { false, KeyPress ('c', ctrl, 0), true, 4 },
        { true, KeyPress ('w'), true, 5 },                     { true, KeyPress ('k'), true, 4 },
        { true, KeyPress (KeyPress::spaceKey), false, 4 },     { true, KeyPress (KeyPress::homeKey), false, 4 },
        { true, KeyPress ('s', ctrl, 0), false, 4 },
    };

    // The host never let the editor's window have the keys: nothing in it has
    // them. Shown, the panel has them: a key it used is not handed to it twice.
    for (const bool shown : { false, true })
    {
        for (auto& c : cases)
        {
            SCOPED_TRACE ((shown ? "panel with the keys, " : "nothing with the keys, ")
                          + c.key.getTextDescription() + (c.shortcuts ? ", keys on" : ", keys off"));
            auto editor = shown ? showEditor() : makeEditor();
            if (shown)
            {
                ASSERT_TRUE (Await::focus (editor->mainComponent, "the panel"));
            }
            if (c.shortcuts)
                enableKeys (*editor);
            setFromHost (BDP.depth, 4.0);

            auto* view = ViewKeys::Receiver::of (*editor);
            ASSERT_NE (view, nullptr);
            EXPECT_EQ (view->viewKeyDown (c.key), c.taken);
            EXPECT_EQ (value (BDP.depth), c.depth);
            EXPECT_EQ (view->viewKeyUp (c.key), c.taken) << "going up";
        }
    }
}

// Two instances, each with its editor's view: a key one editor took going
// down is that editor's going up, not the other's.
TEST_F (KeysEditor, EachEditorAnswersForTheKeysItTookItself)
{
    SolvrinProcessor secondProcessor;
    auto first = makeEditor();
    SolvrinEditor second (&secondProcessor);
    enableKeys (*first);
    enableKeys (second);
    auto* firstView = ViewKeys::Receiver::of (*first);
    auto* secondView = ViewKeys::Receiver::of (second);
    ASSERT_NE (firstView, nullptr);
    ASSERT_NE (secondView, nullptr);

    const juce::KeyPress w ('w');
    EXPECT_TRUE (firstView->viewKeyDown (w)) << "W steps Depth in the first instance";
    EXPECT_FALSE (secondView->viewKeyUp (w)) << "the second editor never took W";
    EXPECT_TRUE (firstView->viewKeyUp (w)) << "the first editor took W going down";
}

TEST_F (KeysEditor, TheViewsKeysAreReadAsJuceReportsTheKeysOfItsWindows)
{
    namespace View = ViewKeys;
    using juce::KeyPress;
    const juce::ModifierKeys none, withShift (juce::ModifierKeys::shiftModifier),
        withCtrl (juce::ModifierKeys::ctrlModifier);

    struct Case
    {
        int character, virtualKey, modifiers;
        KeyPress expected;
    };
    const Case cases[] = {
        { ' ', View::space, 0, KeyPress (KeyPress::spaceKey, none, ' ') },
        { 'w', 0, 0, KeyPress ('w', none, 'w') },
        { 'W', 0, View::shiftKey, KeyPress ('W', withShift, 'W') },
        { 0, View::home, 0, KeyPress (KeyPress::homeKey) },
        { 0, View::f5, 0, KeyPress (KeyPress::F5Key) },
        { 0, View::returnKey, 0, KeyPress (KeyPress::returnKey) },
        // The keypad's digits as the main row's (its typed keys: below).
        { 0, View::numpad0 + 3, 0, KeyPress ('3', none, '3') },
        // Its decimal key types what the layout puts there: the host says which.
        { ',', View::decimal, 0, KeyPress (',', none, ',') },
        // A letter by its virtual key alone, with Ctrl (a control character or none typed).
        { 0, sdkKey ('S'), View::commandKey, KeyPress ('s', withCtrl, 0) },
        { 0x13, sdkKey ('S'), View::commandKey, KeyPress ('s', withCtrl, 0) },
        { 0, sdkKey ('C'), View::commandKey, KeyPress ('c', withCtrl, 0) },
        // The view's control flag is the Super key off macOS, which JUCE's
        // windows do not report: Super+V is a V there.
        { 0, sdkKey ('V'), View::controlKey, KeyPress ('v', none, 0) },
        { 0, sdkKey ('W'), View::shiftKey, KeyPress ('W', withShift, 0) },
    };
    for (auto& c : cases)
    {
        const auto read = ViewKeys::decode (c.character, c.virtualKey, c.modifiers);
        EXPECT_EQ (show (read), show (c.expected)) << "character " << c.character << ", virtual key " << c.virtualKey;
    }

    // Every digit and letter the SDK's helpers send by its virtual key alone:
    // letters as JUCE's windows report them, in lower case unless Shift is down.
    for (const char c : juce::String ("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
    {
        const bool letter = c >= 'A' && c <= 'Z';
        EXPECT_EQ (show (ViewKeys::decode (0, sdkKey (c), View::commandKey)),
                   show (KeyPress (letter ? c + ('a' - 'A') : c, withCtrl, 0)))
            << c << " with Ctrl, virtual key " << sdkKey (c);
        EXPECT_EQ (show (ViewKeys::decode (0, sdkKey (c), View::shiftKey)), show (KeyPress (c, withShift, 0)))
            << c << " with Shift, virtual key " << sdkKey (c);
    }
    EXPECT_FALSE (ViewKeys::decode (0, View::shift, View::shiftKey).isValid()) << "Shift alone";
}

// A host that passes Ctrl+C by its virtual key alone: the editor copies its
// state and tells the host so, which then does not copy for itself.
TEST_F (KeysEditor, CtrlCByItsVirtualKeyAloneCopiesTheState)
{
    auto editor = makeEditor();
    juce::SystemClipboard::copyTextToClipboard ("not copied");
    auto* view = ViewKeys::Receiver::of (*editor);
    ASSERT_NE (view, nullptr);
    EXPECT_TRUE (view->viewKeyDown (ViewKeys::decode (0, sdkKey ('C'), ViewKeys::commandKey)));
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().startsWith ("<Solvrin"))
        << juce::SystemClipboard::getTextFromClipboard();
}

// The keys a host hands the view are the keys typed into a window of JUCE's:
// each is typed with the X server's keyboard into such a window (xdotool,
// Num Lock on, as the view's keypad codes mean the keypad's digits), and the
// view's key must read as what that window reports.
TEST_F (KeysEditor, TheViewsKeypadSuperAndCtrlKeysReadAsAWindowOfJucesReportsThemTyped)
{
    namespace View = ViewKeys;

    struct Recorder final : juce::Component
    {
        Recorder() { setWantsKeyboardFocus (true); }
        bool keyPressed (const juce::KeyPress& k) override
        {
            keys.add (k);
            return true;
        }
        juce::Array<juce::KeyPress> keys;
    };
    Recorder window;
    window.setBounds (60, 60, 200, 100);
    window.addToDesktop (juce::ComponentPeer::windowHasDropShadow);
    window.setVisible (true);
    ASSERT_TRUE (Await::activate (window));
    window.grabKeyboardFocus();
    ASSERT_TRUE (Await::focus (window, "the recording window"));

    // Num Lock on for the keypad's digits; put back as it was at the end.
    XTestClient x;
    const auto numLockOn = [&] { return numLockLocked (x.display); };
    const bool numLockWasOn = numLockOn();
    if (! numLockWasOn)
    {
        DesktopSession::xdo ({ "key", "Num_Lock" });
        ASSERT_TRUE (Await::until ("Num Lock on", numLockOn));
    }

    struct Case
    {
        juce::StringArray typed; // with Num Lock on the keypad's first keys give digits: KP_End is 1
        int character, virtualKey, modifiers;
    };
    const Case cases[] = {
        { { "KP_Insert" }, 0, View::numpad0, 0 },
        { { "KP_End" }, 0, View::numpad1, 0 },
        { { "KP_Begin" }, 0, View::numpad5, 0 },
        { { "KP_Prior" }, '9', View::numpad9, 0 },
        { { "ctrl+KP_Up" }, 0, View::numpad8, View::commandKey },
        { { "KP_Delete" }, 0, View::decimal, 0 },
        { { "KP_Add" }, 0, View::add, 0 },
        { { "KP_Subtract" }, 0, View::subtract, 0 },
        { { "KP_Subtract" }, '-', View::subtract, 0 },
        { { "KP_Multiply" }, 0, View::multiply, 0 },
        { { "KP_Divide" }, 0, View::divide, 0 },
        { { "super+c" }, 0, sdkKey ('C'), View::controlKey },
        { { "super+v" }, 'v', 0, View::controlKey },
        { { "ctrl+c" }, 0, sdkKey ('C'), View::commandKey },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE ("typed " + c.typed.joinIntoString (" ") + ", character " + juce::String (c.character)
                      + ", virtual key " + juce::String (c.virtualKey));
        // The key, then F12 to tell when the window has had it.
        window.keys.clearQuick();
        auto words = juce::StringArray ("key");
        words.addArray (c.typed);
        words.add ("F12");
        ASSERT_TRUE (DesktopSession::xdo (words));
        ASSERT_TRUE (Await::until (
            "the window's report of F12", [&] { return window.keys.contains (juce::KeyPress (juce::KeyPress::F12Key)); },
            [&] { return juce::String (window.keys.size()) + " keys reported"; }));
        ASSERT_EQ (window.keys.size(), 2) << "one key, then F12";
        EXPECT_EQ (show (ViewKeys::decode (c.character, c.virtualKey, c.modifiers)), show (window.keys[0]));
    }

    if (! numLockWasOn)
    {
        DesktopSession::xdo ({ "key", "Num_Lock" });
        EXPECT_TRUE (Await::until ("Num Lock off", [&] { return ! numLockOn(); }));
    }
}

// Handed to the view, keys act as the same keys typed into the editor do.
TEST_F (KeysEditor, KeysHandedToTheViewActAsTheSameKeysTypedIntoTheEditor)
{
    namespace View = ViewKeys;
    auto editor = makeEditor();
    auto* view = ViewKeys::Receiver::of (*editor);
    ASSERT_NE (view, nullptr);

    // Super+C and Super+V (the view's control flag) are C and V: with the keys
    // off they neither copy nor paste the state, and the host hears that the
    // editor did not use them.
    setFromHost (BDP.depth, 10.0);
    editor->copy();
    const auto state = juce::SystemClipboard::getTextFromClipboard();
    ASSERT_TRUE (state.startsWith ("<Solvrin")) << state;
    setFromHost (BDP.depth, 4.0);
    struct Super
    {
        int character, virtualKey;
    };
    for (auto& c : { Super { 0, sdkKey ('V') }, Super { 'v', 0 } })
    {
        SCOPED_TRACE ("Super+V as character " + juce::String (c.character) + ", virtual key " + juce::String (c.virtualKey));
        const auto key = ViewKeys::decode (c.character, c.virtualKey, View::controlKey);
        EXPECT_FALSE (view->viewKeyDown (key));
        EXPECT_FALSE (view->viewKeyUp (key));
        EXPECT_EQ (value (BDP.depth), 4.0) << "nothing pasted";
    }
    juce::SystemClipboard::copyTextToClipboard ("not copied");
    for (auto& c : { Super { 0, sdkKey ('C') }, Super { 'c', 0 } })
    {
        SCOPED_TRACE ("Super+C as character " + juce::String (c.character) + ", virtual key " + juce::String (c.virtualKey));
        EXPECT_FALSE (view->viewKeyDown (ViewKeys::decode (c.character, c.virtualKey, View::controlKey)));
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "not copied");
    }

    // A key of the keypad given to Depth up in the Shortcuts dialog, as JUCE's
    // windows report it, steps Depth when the host hands the view that key.
    enableKeys (*editor);
    struct Keypad
    {
        juce::KeyPress recorded;
        int character, virtualKey;
    };
    const Keypad keypad[] = {
        { juce::KeyPress ('8', {}, '8'), 0, View::numpad8 },
        { juce::KeyPress ('+', {}, '+'), 0, View::add },
        { juce::KeyPress (0xad, {}, '-'), 0, View::subtract },
        { juce::KeyPress (0xad, {}, '-'), '-', View::subtract },
    };
    for (auto& k : keypad)
    {
        SCOPED_TRACE ("recorded " + show (k.recorded) + ", handed as character " + juce::String (k.character)
                      + ", virtual key " + juce::String (k.virtualKey));
        auto& overlay = editor->shortcutOverlay;
        overlay.selectSlot (2, 1); // depth_up
        overlay.keyPressed (k.recorded, &overlay);
        ASSERT_EQ (editor->mainComponent.keyHandler.getBindingKeyCode ("depth_up"), k.recorded.getKeyCode());
        setFromHost (BDP.depth, 4.0);
        const auto key = ViewKeys::decode (k.character, k.virtualKey, 0);
        EXPECT_TRUE (view->viewKeyDown (key));
        EXPECT_TRUE (view->viewKeyUp (key));
        EXPECT_EQ (value (BDP.depth), 5.0);
    }
}

//==============================================================================
TEST_F (KeysEditor, TheShortcutsDialogIsSizedFromTheScaleAndReplacedWhenOpenedAgain)
{
    auto editor = showEditor (2.0f);
    editor->handleContextMenuClick (BD_EditorBase<SolvrinEditor>::shortcutsMenuId, nullptr);
    ASSERT_NE (editor->shortcutDialog, nullptr);
    EXPECT_EQ (editor->shortcutOverlay.getWidth(), 560);
    EXPECT_EQ (editor->shortcutOverlay.getHeight(), 700);
    EXPECT_TRUE (editor->mainComponent.dialogOpen);
    EXPECT_TRUE (editor->shortcutDialog->isShowing());

    editor->shortcutDialog->closeButtonPressed();
    EXPECT_FALSE (editor->mainComponent.dialogOpen);
    ASSERT_NE (editor->shortcutDialog, nullptr);
    EXPECT_FALSE (editor->shortcutDialog->isVisible());

    juce::Component::SafePointer<juce::Component> first (editor->shortcutDialog.get());
    editor->handleContextMenuClick (BD_EditorBase<SolvrinEditor>::shortcutsMenuId, nullptr);
    EXPECT_EQ (first.getComponent(), nullptr) << "the old window is deleted";
    ASSERT_NE (editor->shortcutDialog, nullptr);
    EXPECT_TRUE (editor->shortcutDialog->isShowing());
    EXPECT_TRUE (editor->mainComponent.dialogOpen);
    editor.reset(); // with the dialog open
}

TEST_F (KeysEditor, ASlotMenuClosedAfterItsEditorIsGoneDoesNothing)
{
    auto editor = showEditor();
    editor->handleContextMenuClick (BD_EditorBase<SolvrinEditor>::shortcutsMenuId, nullptr);
    auto& overlay = editor->shortcutOverlay;
    ASSERT_TRUE (Await::until ("the shortcut slots painted", [&overlay] { return overlay.slotAreas.size() == 9; }));

    const auto pos = overlay.slotAreas.at ({5, 0}).getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    overlay.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos,
                                         juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1.0f, 0.0f,
                                         0.0f, 0.0f, 0.0f, &overlay, &overlay, now, pos, now, 1, false));
    ASSERT_TRUE (Await::until ("the slot's menu", [] { return menuWindow() != nullptr; }));

    editor.reset();
    ASSERT_TRUE (dismissMenus());
    EXPECT_EQ (config ("shortcuts", "focus_listen"), "<absent>");
}

TEST_F (KeysEditor, SpaceTypedOnAnArmedSlotIsStoredAndNamedOnTheSlot)
{
    for (float scale : {1.0f, 2.0f})
    {
        const auto suffix = "_scale_" + juce::String ((int) scale);
        SCOPED_TRACE (suffix);
        upm().setConfigValue ("shortcuts", "active", "69");
        auto editor = showEditor (scale);
        editor->handleContextMenuClick (BD_EditorBase<SolvrinEditor>::shortcutsMenuId, nullptr);
        auto& overlay = editor->shortcutOverlay;
        ASSERT_TRUE (Await::until ("the shortcut slots painted", [&overlay] { return overlay.slotAreas.size() == 9; }));

        // Active's slot armed, Space pressed in the dialog's window.
        overlay.selectSlot (0, 0);
        ASSERT_TRUE (Await::focus (overlay, "the shortcut editor"));
        auto* peer = editor->shortcutDialog->getPeer();
        ASSERT_NE (peer, nullptr);
        EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));
        EXPECT_EQ (config ("shortcuts", "active"), "32");
        EXPECT_EQ (editor->mainComponent.keyHandler.getBindingKeyCode ("active"), ' ');
        EXPECT_FALSE (overlay.hasSelection());

        EXPECT_TRUE (Await::shown (*editor->shortcutDialog, screens(), "dialog_shortcuts_space" + suffix));

        // The slot is not blank: its caption's ink lies inside the outline.
        const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds(), true, 1.0f);
        const auto accent = editor->brandLookAndFeel.menuAccentColour;
        const auto inside = overlay.slotAreas.at ({0, 0}).reduced ((int) (4.0f * scale));
        int ink = 0;
        for (int y = inside.getY(); y < inside.getBottom(); ++y)
            for (int x = inside.getX(); x < inside.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                const int distance = std::abs (p.getRed() - accent.getRed())
                                     + std::abs (p.getGreen() - accent.getGreen())
                                     + std::abs (p.getBlue() - accent.getBlue());
                ink += distance < 120 ? 1 : 0;
            }
        EXPECT_GT (ink, (int) (20.0f * scale * scale)) << "pixels of the caption's colour in " << inside.toString();

        editor->shortcutDialog->closeButtonPressed();
    }
}

TEST_F (KeysEditor, ASlotArmedBeforeTheWindowManagerActivatesTheDialogGetsTheKeyTypedNext)
{
    // A window manager busy on a loaded machine activates the new Shortcuts
    // dialog late: the dialog's own request for the keys and the click that
    // arms a slot both come while the keys are elsewhere, and JUCE drops them.
    // The keys then reach the dialog's window and leave it for an instant while
    // JUCE hands them on. The key the musician types next is the slot's.
    XTestClient client;
    const auto elsewhere = client.createWindow (client.root(), { 0, 0, 60, 60 });
    ASSERT_TRUE (Await::until ("a window of another program viewable", [&] { return client.isViewable (elsewhere); }));
    ASSERT_TRUE (Await::windowManagerCaughtUp());

    upm().setConfigValue ("shortcuts", "active", "69");
    auto editor = showEditor();
    auto flicker = std::make_unique<FocusFlicker> (elsewhere);
    editor->handleContextMenuClick (BD_EditorBase<SolvrinEditor>::shortcutsMenuId, nullptr);
    auto& overlay = editor->shortcutOverlay;
    auto& dialog = *editor->shortcutDialog;
    ASSERT_TRUE (Await::until ("the shortcut slots painted", [&overlay] { return overlay.slotAreas.size() == 9; }));

    overlay.selectSlot (0, 0); // Active's slot
    ASSERT_TRUE (flicker->handOver ((unsigned long) (juce::pointer_sized_uint) dialog.getWindowHandle()));
    ASSERT_TRUE (Await::flickered (*flicker));
    flicker.reset();
    ASSERT_TRUE (Await::keysIn (Await::windowId (dialog), "the Shortcuts dialog"));
    ASSERT_TRUE (overlay.hasSelection());

    DesktopSession::xdo ({ "key", "space" });
    EXPECT_TRUE (Await::equals ("the key stored for Active", [this] { return config ("shortcuts", "active"); },
                                juce::String ("32")));
    EXPECT_EQ (editor->mainComponent.keyHandler.getBindingKeyCode ("active"), ' ');
    EXPECT_FALSE (overlay.hasSelection());

    dialog.closeButtonPressed();
    client.destroyWindow (elsewhere);
}

TEST_F (KeysEditor, PanelKeysOnSpaceTabReturnAndEscapeLeaveTextFieldsAndDialogsTheirKeys)
{
    // Stored as an edited or imported configuration may hold them, keys on,
    // acting wherever the mouse is.
    for (auto [id, code] : {std::pair {"active", "32"}, {"delta", "9"}, {"depth_up", "13"}, {"freq_up", "27"}})
        upm().setConfigValue ("shortcuts", id, code);
    upm().setConfigValue ("shortcuts", "enabled", "1");
    upm().setConfigValue ("shortcuts", "mouse_focus", "0");

    auto editor = showEditor();
    auto& handler = editor->mainComponent.keyHandler;
    EXPECT_EQ (handler.getBindingKeyCode ("active"), juce::KeyPress::spaceKey);
    EXPECT_EQ (handler.getBindingKeyCode ("delta"), juce::KeyPress::tabKey);
    EXPECT_EQ (handler.getBindingKeyCode ("depth_up"), juce::KeyPress::returnKey);
    EXPECT_EQ (handler.getBindingKeyCode ("freq_up"), juce::KeyPress::escapeKey);

    // Keys as the window's peer takes them from the X server.
    const auto send = [] (juce::Component& window, int code, juce::juce_wchar character = 0)
    {
        auto* peer = window.getPeer();
        return peer != nullptr && peer->handleKeyPress (juce::KeyPress (code, {}, character));
    };
    const auto typeInto = [&send] (juce::Component& window, const char* text)
    {
        for (auto* c = text; *c != 0; ++c)
            send (window, *c, (juce::juce_wchar) *c);
    };
    const auto values = [this]
    { return std::vector<double> {value (BDP.active), value (BDP.delta), value (BDP.depth), value (BDP.freq)}; };

    // On the panel each of the four acts.
    ASSERT_TRUE (Await::focus (editor->mainComponent, "the panel"));
    setFromHost (BDP.depth, 4.0);
    const auto before = values();
    EXPECT_TRUE (send (*editor, juce::KeyPress::spaceKey, ' '));
    EXPECT_TRUE (send (*editor, juce::KeyPress::tabKey, '\t'));
    EXPECT_TRUE (send (*editor, juce::KeyPress::returnKey, '\r'));
    EXPECT_TRUE (send (*editor, juce::KeyPress::escapeKey));
    const auto onPanel = values();
    EXPECT_NE (onPanel[0], before[0]) << "Active by Space";
    EXPECT_NE (onPanel[1], before[1]) << "Delta by Tab";
    EXPECT_EQ (onPanel[2], 5.0) << "Depth by Return";
    EXPECT_GT (onPanel[3], before[3]) << "Freq by Escape";
    editor->mainComponent.keyHandler.handleKeyRelease ([] (int) { return false; });

    // A text field of the editor: what is typed there is the field's.
    juce::TextEditor field;
    field.setBounds (10, 40, 100, 20);
    editor->addAndMakeVisible (field);
    field.grabKeyboardFocus();
    ASSERT_TRUE (Await::focus (field, "the text field"));
    typeInto (*editor, "a b");
    send (*editor, juce::KeyPress::returnKey, '\r');
    send (*editor, juce::KeyPress::escapeKey);
    send (*editor, juce::KeyPress::tabKey, '\t');
    EXPECT_EQ (field.getText(), "a b");
    EXPECT_EQ (values(), onPanel) << "a panel key acted while the field had the keys";
    editor->removeChildComponent (&field);

    // The preset name dialog, modal in its own window: a name with a space,
    // typed in the dialog's window and in the editor's, Escape and Tab, then
    // Return to create the preset.
    QuillonBraeLabsEditor::contextMenuClicked (2, editor.get());
    auto* add = dynamic_cast<AddUserPresetOverlay*> (editor->currentDialogOverlay);
    ASSERT_NE (add, nullptr);
    ASSERT_TRUE (Await::focus (add->nameEditor, "the name field"));
    add->nameEditor.clear();
    typeInto (*editor->currentDialog, "x y");
    typeInto (*editor, " z");
    EXPECT_EQ (add->nameEditor.getText(), "x y z");
    send (*editor->currentDialog, juce::KeyPress::escapeKey);
    send (*editor, juce::KeyPress::tabKey, '\t');
    EXPECT_EQ (values(), onPanel) << "a panel key acted while the dialog was open";

    add->nameEditor.grabKeyboardFocus();
    ASSERT_TRUE (Await::focus (add->nameEditor, "the name field again"));
    send (*editor->currentDialog, juce::KeyPress::returnKey, '\r');
    ASSERT_TRUE (Await::until ("the dialog closed", [&editor] { return editor->currentDialog == nullptr; }));
    ASSERT_TRUE (writesDone()) << "the preset on its way to the disk";
    EXPECT_EQ (upm().getCurrentPresetName(), "x y z");
    EXPECT_EQ (values(), onPanel) << "a panel key acted on the dialog's Return";
}

//==============================================================================
TEST_F (KeysEditor, AChosenThemeIsStoredAppliedAndFollowedByASecondEditorAfterOneTurn)
{
    auto first = makeEditor();
    auto second = makeEditor();
    const auto classicAccent = second->brandLookAndFeel.menuAccentColour;

    first->themeButton.setValue (1.0f);
    first->themeMenuResult (1007); // Retro
    EXPECT_EQ (config ("theme", "selected"), "Retro");
    EXPECT_EQ (first->themeButton.getValue(), 0);

    const auto c1 = first->assets.backgroundColour.brighter (0.1f);
    EXPECT_EQ (first->brandLookAndFeel.menuBackgroundColour, c1);
    EXPECT_NE (first->brandLookAndFeel.menuAccentColour, classicAccent);
    EXPECT_EQ (second->brandLookAndFeel.menuAccentColour, classicAccent) << "not before the message loop turns";

    // The second editor hears of it through the shared value, asynchronously.
    ASSERT_TRUE (Await::postedMessages());
    for (auto* e : {first.get(), second.get()})
    {
        EXPECT_EQ (e->brandLookAndFeel.menuBackgroundColour, c1);
        EXPECT_EQ (e->brandLookAndFeel.menuAccentColour, e->assets.primaryColour);
        EXPECT_EQ (e->toolbarLookAndFeel.findColour (juce::PopupMenu::backgroundColourId), c1);
        EXPECT_EQ (e->contextMenuLookAndFeel.findColour (juce::PopupMenu::backgroundColourId), c1);
        EXPECT_EQ (e->presetBox.menuLookAndFeel.findColour (juce::PopupMenu::backgroundColourId), c1);
        EXPECT_EQ (e->presetBox.menuLookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId),
                   c1.brighter (0.15f));
        EXPECT_EQ (e->bdHelpButton.glyphOnColour, e->assets.accentColour);
    }
}

TEST_F (KeysEditor, AStoredThemeNameOfAnotherCaseAppliesClassic)
{
    upm().setConfigValue ("theme", "selected", "Midnight");
    const auto midnight = makeEditor()->brandLookAndFeel.menuAccentColour;
    upm().setConfigValue ("theme", "selected", "Classic");
    const auto classic = makeEditor()->brandLookAndFeel.menuAccentColour;
    ASSERT_NE (midnight, classic);

    upm().setConfigValue ("theme", "selected", "classic");
    auto editor = makeEditor();
    EXPECT_EQ (editor->brandLookAndFeel.menuAccentColour, classic);
    EXPECT_EQ (BD_ToolbarMenus::readSelectedTheme (upm()), "classic"); // ticks nothing (menu table tests)
}

TEST_F (KeysEditor, DismissedMenusTurnTheirButtonOffAndChangeNothing)
{
    auto editor = showEditor();
    for (auto* button : {&editor->themeButton, &editor->oversamplingButton})
    {
        editor->buttonClicked (button);
        EXPECT_EQ (button->getValue(), 1);
        ASSERT_TRUE (Await::until ("the button's menu", [] { return menuWindow() != nullptr; }));
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (Await::equals ("the button's value", [button] { return button->getValue(); }, 0));
    }
    EXPECT_EQ (config ("oversampling", "default"), "<absent>");
    EXPECT_EQ (config ("theme", "selected"), "Classic");
}

TEST_F (KeysEditor, AMenuClosedAfterItsEditorIsGoneDoesNothing)
{
    auto editor = showEditor();
    editor->buttonClicked (&editor->themeButton);
    editor->buttonClicked (&editor->oversamplingButton);
    ASSERT_TRUE (Await::until ("a menu", [] { return menuWindow() != nullptr; }));
    editor.reset();
    EXPECT_TRUE (dismissMenus());
}

TEST_F (KeysEditor, OversamplingChoicesChangeQualityAndAnnounceTheLatency)
{
    ProcessorRig::prepare (*processor, 48000.0, 512, 2);
    auto editor = makeEditor();
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    const struct
    {
        int id;
        int quality;
        bool zeroLatency;
    } steps[] = {{2003, 2, false}, {2001, 0, true}};

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.id);
        editor->oversamplingButton.setValue (1.0f);
        editor->oversamplingMenuResult (step.id, 3);
        EXPECT_EQ (editor->oversamplingButton.getValue(), 0);
        EXPECT_EQ (upm().getParamManager()[BDP.oversampling]->getValueInt(), step.quality);

        // Chosen while the host is stopped: its next preparation finds the new
        // latency and raises the processor's flag for the editor's banner.
        ProcessorRig::prepare (*processor, 48000.0, 512, 2);
        editor->timerCallback();
        ASSERT_NE (editor->banner, nullptr);
        const int n = processor->getLatencySamples();
        EXPECT_EQ (n == 0, step.zeroLatency);
        EXPECT_EQ (editor->banner->text, step.zeroLatency ? juce::String ("Latency compensation removed (zero latency).")
                                                          : "Plugin latency changed to " + juce::String (n) + " samples.");
    }

    // Chosen while playing: the block reports the latency to the host and the
    // framework's notice for editor changes names it.
    editor->oversamplingMenuResult (2002, 3);
    buffer.clear();
    processor->processBlock (buffer, midi);
    editor->timerCallback();
    ASSERT_NE (editor->banner, nullptr);
    EXPECT_GT (processor->getLatencySamples(), 0);
    EXPECT_EQ (editor->banner->text,
               "Plugin latency changed to " + juce::String (processor->getLatencySamples()) + " samples.");

    // "Set as Default" stores what is current; a new instance starts there.
    editor->oversamplingMenuResult (2010, 3);
    EXPECT_EQ (config ("oversampling", "default"), "1");
    SolvrinProcessor next;
    EXPECT_EQ (next.getUberParamManager().getParamManager()[BDP.oversampling]->getValueInt(), 1);
}

//==============================================================================
TEST_F (KeysEditor, ScreenshotsOfTheMenusAndTheShortcutsDialog)
{
    for (float scale : {2.0f, 1.0f})
    {
        const auto suffix = "_scale_" + juce::String ((int) scale);
        auto editor = showEditor (scale);
        editor->themeMenuResult (1002); // Fire & Ice, so the colours are the theme's own

        editor->buttonClicked (&editor->themeButton);
        EXPECT_TRUE (menuShown ("menu_theme" + suffix));
        EXPECT_EQ (editor->themeButton.getValue(), 1) << "the menu is open";
        ASSERT_TRUE (dismissMenus());

        upm().setConfigValue ("oversampling", "default", "1");
        editor->buttonClicked (&editor->oversamplingButton);
        EXPECT_TRUE (menuShown ("menu_oversampling" + suffix));
        EXPECT_EQ (editor->oversamplingButton.getValue(), 1) << "the menu is open";
        ASSERT_TRUE (dismissMenus());

        editor->handleContextMenuClick (BD_EditorBase<SolvrinEditor>::shortcutsMenuId, nullptr);
        editor->shortcutOverlay.selectSlot (2, 1);
        EXPECT_TRUE (Await::shown (*editor->shortcutDialog, screens(), "dialog_shortcuts" + suffix));
        editor->shortcutOverlay.selectSlot (-1, -1);
        editor->shortcutDialog->closeButtonPressed();
        editor->themeMenuResult (1001);
    }
    EXPECT_TRUE (screens().getChildFile ("dialog_shortcuts_scale_2.png").existsAsFile());
}
