#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "HostWindowWatch.h"
#include "KeyEvents.h"
#include "ViewKeys.h"
#include "WindowManagerCatchUp.h"

#include <functional>

/**
    Where the keys of one editor go: to the main panel while the editor has a
    use for them (keyboard control on, a text field of its own being typed
    into, a menu or value box of its own open), to the host as they were
    typed while it has none, and through the editor first when the host
    hands them to the view. It decides from the X events of the editor's
    window as they come, whatever the order in which the window manager, the
    host and JUCE answer a click, and makes X requests only when what it
    decides changes. The design of the route as a whole: BD_KeyRouting.md.

    Owned by the editor (a member), which forwards its key and focus callbacks
    here; it follows the editor's mouse. Message thread only.
*/
class BD_KeyRouting final : public ViewKeys::Receiver,
                            private juce::MouseListener,
                            private juce::Timer,
                            private juce::AsyncUpdater,
                            private KeyEvents::Reader
{
public:
    /** `editor` is the editor whose keys this routes; `editorCommands` is its
        own key listener (the framework's copy and paste). */
    BD_KeyRouting (juce::Component& editor, juce::KeyListener& editorCommands);
    ~BD_KeyRouting() override;

    /** The main panel, once its key bindings are wired, and whether its
        keyboard control is on; null while the panel is being destroyed. */
    void setPanel (juce::Component* panel, std::function<bool()> keyboardControlOn);

    //==============================================================================
    // The editor's callbacks, forwarded.

    /** The editor gained the keyboard focus. */
    void editorFocusGained();

    /** The keys came into the editor or left it (the editor's
        focusOfChildComponentChanged). */
    void editorFocusChanged();

    /** The editor's keyPressed: the last stop of a key in the editor. */
    bool keyPressed (const juce::KeyPress& key);

    /** The editor's keyStateChanged. */
    bool keyStateChanged (bool isKeyDown);

    /** The editor's parentHierarchyChanged: the window's top component hears
        the keys that reach the window without passing the editor. */
    void parentHierarchyChanged();

    //==============================================================================
    // The keys a host hands the view.

    /** Hands a key to the editor while its window does not have the keys:
        first to the component of the editor that has them (or last had them,
        or else the editor), then up through its parents to the editor, as
        JUCE does for the keys of a window that has them; while a menu or
        another modal component is up, to that one. True when one of them used
        the key. */
    bool deliver (const juce::KeyPress& key);

    /** A key went up while the editor's window does not have the keys: the
        same components hear of it (keyStateChanged). True when one of them
        used that, or when the editor took `key` going down: its going up is
        then the editor's too. `key` may be invalid where the key going up is
        not known. */
    bool release (const juce::KeyPress& key);

    /** True while deliver or release runs. */
    bool isDelivering() const;

    bool viewKeyDown (const juce::KeyPress& key) override { return deliver (key); }
    bool viewKeyUp (const juce::KeyPress& key) override { return release (key); }

    /** Whether something in the editor has a use for the keys now: a text
        field of the editor being typed into, a menu or value box of the
        editor open, or the panel's keyboard control on. */
    bool editorWantsKeys() const;

private:
    /** Whether a menu or a value box of the editor is open: they take the
        keys the editor's window gets. */
    bool menuOrValueBoxOpen() const;

    /** Whether a dialog window is open (modal, on the desktop, not a menu):
        the window manager gives it the keys when it shows it. */
    static bool dialogOpen();

    /** Key presses reach the panel's shortcut handling only while the panel or
        one of its children has the keyboard focus. So while the editor's
        window has the keys, the panel takes them wherever else in the editor
        they went (or when they went nowhere), unless a text field has them:
        the user is typing there. A value box open for typing keeps them too.
        Nothing while a menu or dialog is modal, before the panel's keys are
        wired or once the panel is gone. */
    void keepKeysOnPanel();

    /** Puts the keys where they belong now: gives the X focus back to the
        host when the editor has no use for the keys, takes it back for a menu
        or value box the editor opened that lost it, selects key events on the
        editor's window only while it has the focus or a use for the keys,
        and grabs the editor's own commands while the pointer is in its
        window. Asks the X server nothing: it acts on what the watch has
        heard, and makes a request only where that differs from what it did
        last. */
    void route();

    /** Whether the editor holds the keys now against a window of the host's
        taking them. Only with the pointer on the editor (or on a menu of
        its): while a click is under way or a menu or value box is open, and
        while it has a use for the keys until the window manager has caught
        up with the click. */
    bool holdsKeys() const;

    /** A window of the module lost the X keyboard focus (`window`, the
        editor's own or one of its menus'), before JUCE handles the loss:
        when the editor holds the keys and they went to the host's part of its
        top-level window, they go back to `window` at once, so JUCE never
        sees them gone (an open menu would close). */
    void focusLeft (unsigned long window);

    /** The watch heard something change. */
    void windowChanged (HostWindowWatch::Change change);

    /** The focus and the menus' windows: every event JUCE reads. */
    void eventRead (_XEvent& event) override;

    /** A button went down on the editor: the window manager is asked when
        it has caught up with it; a right click keeps the keys until it is
        over (clickUnderWay). */
    void clickBegan (bool rightButton);

    /** What the last click posted has run: the route is checked again. */
    void handleAsyncUpdate() override;

    /** While a key is delivered: whether it started at `component` or inside
        it, so `component` has had it already. */
    bool startedInside (const juce::Component& component) const;

    /** Hands the key JUCE is handling (KeyEvents::current) on to the host's
        window, as the X server sent it; not one that another client sent,
        nor one handed on already. */
    void handOnToHost();

    /** Lets the keys handed on and still held go up at the host. */
    void releaseKeysHandedOn();

    /** Gives back what the editor grabbed and selected for its window. */
    void letGoOfWindow();

    void mouseDown (const juce::MouseEvent& e) override { clickBegan (e.mods.isRightButtonDown()); }
    void mouseUp (const juce::MouseEvent&) override { timerCallback(); }
    void timerCallback() override;

    template <typename Use> bool walk (Use&& use);

    struct FocusFollower;
    struct WindowKeys;

    juce::Component& editor;
    juce::KeyListener& editorCommands;
    juce::Component::SafePointer<juce::Component> keysPanel;
    std::function<bool()> keyboardControlOn;
    juce::Component::SafePointer<juce::Component> windowTop;

    /** A key handed on to the host's window that has not gone up yet, and
        the window it went to. */
    struct HandedOn
    {
        KeyEvents::Event press;
        unsigned long hostWindow = 0;
    };
    juce::Array<HandedOn> keysHandedOn;

    /** The last key event handed on (a key JUCE hands the editor and its
        window's top both goes on once). */
    KeyEvents::Event lastHandedOn;

    /** The editor's window as the X server tells of it. */
    HostWindowWatch watch;

    /** Whether the window manager has caught up with the last click. */
    WindowManagerCatchUp catchUp;

    /** What the route did last: the editor's window it routed, whether it
        selects key events and the host window its commands are grabbed on
        (0: none). */
    unsigned long routedWindow = 0;
    bool keysSelected = true;
    unsigned long grabbedOn = 0;

    /** The focus was given to the host's window and the editor's window has
        not heard it go yet. */
    bool focusAsked = false;

    /** The editor's own state as the route last saw it: whether it has a use
        for the keys, a dialog is up, a menu or value box is open. */
    struct Uses
    {
        bool wants = false, dialog = false, menu = false;
        bool operator!= (const Uses& o) const { return wants != o.wants || dialog != o.dialog || menu != o.menu; }
    };
    Uses uses;

    /** A right button went down on the editor and the click is not over
        (clickBegan); its release has been seen (the messages it posted are
        awaited). */
    bool clickUnderWay = false, clickReleased = false;

    /** The window of the module that has the X keyboard focus as its events
        tell (the editor's or a menu's), 0 for none of them. */
    unsigned long focusedWindow = 0;

    /** How many keys are being delivered (one inside another when a
        component's key handling runs the message loop). */
    int deliveries = 0;

    /** Where the key being delivered started (while it is). */
    juce::Component* startedAt = nullptr;

    /** The codes of keys whose going down the editor took: their going up is
        its too. */
    juce::Array<int> keysTaken;

    std::unique_ptr<FocusFollower> focusFollower;
    std::unique_ptr<WindowKeys> windowKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_KeyRouting)
};
