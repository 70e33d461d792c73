// The X11 declarations of JUCE's window system: the route reads the focus
// events JUCE reads. This file asks for them before anything includes the
// module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "BD_KeyRouting.h"
#include "JuceX11.h"

#include "BD_ModifierKeyHandler.h"
#include "BD_WindowFocus.h"
#include "HostKeys.h"
#include "JuceInternals.h"
#include "XKeyboardFocus.h"

namespace
{
/** Letters in upper case: Shift may go up first. */
int takenCode (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    return code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code;
}

/** Where a delivered key starts: the component of the editor that has the
    keys or had them last, else the editor; a modal component (an open menu, a
    value box) takes the keys for itself, as in JUCE's windows. */
juce::Component* keyTarget (juce::Component& editor)
{
    auto* target = juce::Component::getCurrentlyFocusedComponent();
    if (target == nullptr || !editor.isParentOf (target))
    {
        auto* peer = editor.getPeer();
        target = peer != nullptr ? peer->getLastFocusedSubcomponent() : nullptr;
        if (target == nullptr || !editor.isParentOf (target))
            target = &editor;
    }
    if (target->isCurrentlyBlockedByAnotherModalComponent())
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            target = modal;
    return target;
}

/** The X window of a component's peer, 0 without one. */
unsigned long peerWindow (const juce::Component& c)
{
    auto* peer = c.getPeer();
    return peer != nullptr ? (unsigned long) windowOf (*peer) : 0ul;
}

/** The menu window of the module's (JUCE names its menu windows "menu") whose X window is `window`. */
juce::Component* menuWindow (unsigned long window)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c->getName() == "menu" && peerWindow (*c) == window)
            return c;
    return nullptr;
}

/** Whether the pointer is over one of the module's menus that shows. */
bool pointerOverAMenu()
{
    const auto mouse = juce::Desktop::getMousePosition();
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isShowing())
            if (c->getScreenBounds().contains (mouse))
                return true;
    return false;
}

/** The editor's own commands, which it catches on the host's window while
    the pointer is in its window: Ctrl+C and Ctrl+V, copy and paste of the state. */
constexpr const char* commandLetters = "cv";

/** How often the editor's own state (keyboard control, menus, dialogs) is
    looked at; that asks the X server nothing. */
constexpr int checksPerSecond = 30;
} // namespace

//==============================================================================
/** Hears every focus change of the process, from the message loop after the
    change: also those inside the editor (the Tab key, JUCE handing the keys
    back to the component that had them), which focusOfChildComponentChanged
    does not hear. */
struct BD_KeyRouting::FocusFollower final : juce::FocusChangeListener
{
    explicit FocusFollower (BD_KeyRouting& r) : routing (r)
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
    }
    ~FocusFollower() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }
    void globalFocusChanged (juce::Component*) override
    {
        routing.keepKeysOnPanel();
        routing.route();
    }
    BD_KeyRouting& routing;
};

/** The keys that reach the top of the editor's window without passing the
    editor: nothing in the editor has the keys (the host's window has the X
    focus), but the X server sends them to the window under the mouse when it
    lies inside the focused one, as the editor's window lies inside the
    host's. They go through the editor as if it had them, and what it does not
    use goes on to the host's window. Keys that passed the editor and were
    left there (a text field's) stay where they are. */
struct BD_KeyRouting::WindowKeys final : juce::KeyListener
{
    explicit WindowKeys (BD_KeyRouting& r) : routing (r) {}

    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        if (passedTheEditor())
            return false;
        if (routing.deliver (key))
            return true;
        routing.handOnToHost();
        return false;
    }

    bool keyStateChanged (bool isKeyDown, juce::Component*) override
    {
        if (isKeyDown || passedTheEditor())
            return false;
        routing.release ({});
        return routing.keyStateChanged (false);
    }

    bool passedTheEditor() const
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused == &routing.editor || routing.editor.isParentOf (focused) || routing.isDelivering();
    }

    BD_KeyRouting& routing;
};

//==============================================================================
BD_KeyRouting::BD_KeyRouting (juce::Component& e, juce::KeyListener& commands)
    : ViewKeys::Receiver (e), editor (e), editorCommands (commands),
      watch ([this] (HostWindowWatch::Change change) { windowChanged (change); }), catchUp ([this] { route(); }),
      focusFollower (std::make_unique<FocusFollower> (*this)), windowKeys (std::make_unique<WindowKeys> (*this))
{
    KeyEvents::addReader (*this);
    editor.addMouseListener (this, true);
    startTimerHz (checksPerSecond);
}

BD_KeyRouting::~BD_KeyRouting()
{
    stopTimer();
    cancelPendingUpdate();
    KeyEvents::removeReader (*this);
    editor.removeMouseListener (this);
    if (auto* top = windowTop.getComponent())
        top->removeKeyListener (windowKeys.get());
    releaseKeysHandedOn();
    letGoOfWindow();
}

void BD_KeyRouting::setPanel (juce::Component* panel, std::function<bool()> controlOn)
{
    keysPanel = panel;
    keyboardControlOn = std::move (controlOn);
}

//==============================================================================
void BD_KeyRouting::editorFocusGained()
{
    keepKeysOnPanel();
    route();
}

/** Came in: when the window is activated JUCE gives the keys to the first
    child that wants them (the preset box), and the panel takes them over at
    once, before the first key press is handled.

    Left: when a text field of the editor closed, the panel takes them; when
    the host took them while the user works in a menu or value box of the
    editor, the editor takes them back (BD_WindowFocus::reclaimFromHost): the
    route takes them back before JUCE hears of the loss (focusLeft), this is
    where JUCE heard of one all the same. */
void BD_KeyRouting::editorFocusChanged()
{
    keepKeysOnPanel();
    if (!editor.hasKeyboardFocus (true))
        BD_WindowFocus::reclaimFromHost (editor);
    route();
}

void BD_KeyRouting::keepKeysOnPanel()
{
    auto* panel = keysPanel.getComponent();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (panel == nullptr || dynamic_cast<juce::TextEditor*> (focused) != nullptr)
        return;

    const bool inEditor = focused != nullptr ? focused == &editor || editor.isParentOf (focused)
                                             : watch.hasFocus();
    if (!inEditor)
        return;

    // When the window regains the keys, JUCE hands them back to the
    // component that had them before it lost them: on a click that made the
    // host's window take them for a moment, that is not the value box the
    // same click opened.
    if (auto* box = dynamic_cast<juce::Label*> (juce::Component::getCurrentlyModalComponent());
        box != nullptr && editor.isParentOf (box))
    {
        if (auto* field = box->getCurrentTextEditor())
            field->grabKeyboardFocus();
        return;
    }

    if (editor.isCurrentlyBlockedByAnotherModalComponent())
        return;
    if (focused != panel && !panel->isParentOf (focused))
        panel->grabKeyboardFocus();
}

bool BD_KeyRouting::editorWantsKeys() const
{
    if (keysPanel != nullptr && keyboardControlOn != nullptr && keyboardControlOn())
        return true;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (dynamic_cast<juce::TextEditor*> (focused) != nullptr && editor.isParentOf (focused))
        return true;
    return menuOrValueBoxOpen();
}

bool BD_KeyRouting::dialogOpen()
{
    // A modal window of its own that is not a menu: the name dialogs, the
    // settings and the shortcut windows, an alert.
    auto* modal = juce::Component::getCurrentlyModalComponent();
    return modal != nullptr && modal->isOnDesktop() && modal->getName() != "menu";
}

bool BD_KeyRouting::menuOrValueBoxOpen() const
{
    // A menu is a window of its own, which JUCE names "menu".
    auto* modal = juce::Component::getCurrentlyModalComponent();
    return modal != nullptr && (modal->getName() == "menu" || editor.isParentOf (modal));
}

//==============================================================================
void BD_KeyRouting::route()
{
    auto* peer = editor.getPeer();
    watch.watch (peer);
    const auto window = watch.window();
    if (window != routedWindow)
    {
        letGoOfWindow();
        routedWindow = window;
        keysSelected = true; // JUCE selects them when it makes a window
        focusedWindow = watch.hasFocus() ? window : 0ul;
        focusAsked = false;
    }

    const auto before = uses;
    uses = {editorWantsKeys(), dialogOpen(), menuOrValueBoxOpen()};
    const auto host = watch.host();
    if (peer == nullptr || host == 0)
    {
        if (grabbedOn != 0)
            HostKeys::releaseCtrlKeys (window);
        grabbedOn = 0;
        return;
    }

    // Not while a dialog is up: the window manager is about to give it the
    // focus (a dialog opened from a menu shows while the menu's closing puts
    // the focus back on the editor's window), and the focus given to the host
    // now, at the server's present time, would outdate its request, so the
    // dialog would never get the keys and the name typed into it would go to
    // the host. Nor while a click is under way: the menu it opens takes the
    // keys from the editor's window.
    if (watch.hasFocus() && !uses.wants && !uses.dialog && !clickUnderWay)
    {
        if (!focusAsked)
            HostKeys::giveFocusTo (host);
        focusAsked = true; // until the window's focus changes
    }
    // A menu or value box opened while none of the module's windows has the
    // keys (the host took them as it came up) takes them back.
    else if (uses.menu && !before.menu && focusedWindow == 0 && !watch.hasFocus())
    {
        BD_WindowFocus::reclaimFromHost (editor);
    }

    if (const bool select = watch.hasFocus() || uses.wants; select != keysSelected)
    {
        HostKeys::selectKeys (*peer, select);
        keysSelected = select;
    }

    // Copy and paste are the editor's only while the pointer is in its
    // window: not once it is hidden, nor under a window over it.
    if (const auto target = watch.pointerInside() ? host : 0ul; target != grabbedOn)
    {
        if (target != 0)
            HostKeys::grabCtrlKeys (window, target, commandLetters);
        else
            HostKeys::releaseCtrlKeys (window);
        grabbedOn = target;
    }
}

bool BD_KeyRouting::holdsKeys() const
{
    if (!watch.pointerInside() && !(uses.menu && pointerOverAMenu()))
        return false;
    if (clickUnderWay || uses.menu)
        return true;
    // Until the window manager has caught up with the click: its activation
    // of the host's window answers the click, it is not the user's.
    return catchUp.isWaiting() && uses.wants;
}

void BD_KeyRouting::focusLeft (unsigned long window)
{
    const auto host = watch.host();
    if (host == 0 || !holdsKeys())
        return;
    // Only from the host's part of the editor's top-level window: a dialog,
    // another program the user went to, keeps them.
    if (!XKeyboardFocus::isWithin (host))
        return;
    HostKeys::giveFocusTo (window);
    // The host may answer the window manager later still.
    if (catchUp.isWaiting())
        catchUp.ask();
}

void BD_KeyRouting::eventRead (_XEvent& e)
{
    const auto& event = reinterpret_cast<const XEvent&> (e);
    if (event.type != FocusIn && event.type != FocusOut)
        return;
    const auto& f = event.xfocus;
    if (f.mode == NotifyGrab || f.mode == NotifyUngrab || f.detail > NotifyNonlinearVirtual)
        return;
    const auto window = (unsigned long) f.window;
    if (window == 0 || (window != routedWindow && menuWindow (window) == nullptr))
        return;

    if (event.type == FocusIn)
    {
        focusedWindow = window;
    }
    else if (f.detail != NotifyInferior)
    {
        if (focusedWindow == window)
            focusedWindow = 0;
        // Before JUCE handles the loss: taken back now, JUCE finds the keys
        // still there and an open menu stays open.
        focusLeft (window);
    }
}

void BD_KeyRouting::windowChanged (HostWindowWatch::Change change)
{
    switch (change)
    {
        case HostWindowWatch::Change::focus:
            focusAsked = false;
            break;
        case HostWindowWatch::Change::viewable:
            // A host closes a plug-in's window by hiding it: the keys handed
            // on and still held go up there.
            if (!watch.isViewable())
                releaseKeysHandedOn();
            break;
        case HostWindowWatch::Change::crossing:
        case HostWindowWatch::Change::reparented:
        case HostWindowWatch::Change::moved:
            break;
    }
    if (change != HostWindowWatch::Change::moved)
        route();
}

/** A right click posts the menu it opens: until that is up the editor's
    window keeps the focus JUCE took for it, as the menu takes the keys from
    there. A left click that opens a menu (the toolbar's open theirs on the
    press) has it open by now, so the keys stay for the menu; one that opens
    nothing gives the keys back to the host at once, before JUCE has heard
    its window take them: JUCE then still takes the plug-in for the one in
    front (its tooltips show only then). */
void BD_KeyRouting::clickBegan (bool rightButton)
{
    if (rightButton)
    {
        clickUnderWay = true;
        clickReleased = false;
        cancelPendingUpdate();
    }
    catchUp.ask();
    route();
}

void BD_KeyRouting::handleAsyncUpdate()
{
    clickUnderWay = clickReleased = false;
    route();
}

void BD_KeyRouting::letGoOfWindow()
{
    if (grabbedOn != 0)
        HostKeys::releaseCtrlKeys (routedWindow);
    grabbedOn = 0;

    // A window that outlives the editor in it gets its keys back.
    if (auto* peer = editor.getPeer(); peer != nullptr && peerWindow (editor) == routedWindow && !keysSelected)
        HostKeys::selectKeys (*peer, true);
    keysSelected = true;
}

void BD_KeyRouting::timerCallback()
{
    // Again after JUCE's window system was made anew, or a test's watch of
    // JUCE's Xlib calls ended.
    KeyEvents::follow();

    // The click is over once its button is up (its release may have gone to
    // a menu it opened) and what the release posted has run.
    if (clickUnderWay && !clickReleased && !juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        clickReleased = true;
        triggerAsyncUpdate();
    }

    // The editor's own state: keyboard control switched, a menu, value box
    // or dialog opened or closed, the editor put into a window.
    if (peerWindow (editor) != routedWindow || Uses{editorWantsKeys(), dialogOpen(), menuOrValueBoxOpen()} != uses)
        route();
}

//==============================================================================
/** Neither the component that has the keys, nor the panel's shortcuts, nor
    the editor's own key commands used the key. Such a key is the host's
    (space to play, the host's own shortcuts) and goes on to the host's
    window; one delivered through the view (deliver) is answered as not used
    instead, and goes on from where it came. Not while a text field has the
    keys: what the user types there is the field's. */
bool BD_KeyRouting::keyPressed (const juce::KeyPress& key)
{
    // A delivered key comes here without passing the editor's key listener
    // first: its commands (copy, paste) get it now. And the panel may never
    // have had the keys (a host that keeps them in its own window): its
    // shortcuts get the key next, unless it started there.
    if (isDelivering())
    {
        if (editorCommands.keyPressed (key, &editor))
            return true;
        auto* panel = keysPanel.getComponent();
        return panel != nullptr && !startedInside (*panel) && panel->keyPressed (key);
    }

    if (!BD_ModifierKeyHandler::isTextEditorFocused())
        handOnToHost();
    return false;
}

/** A key handed on to the host's window goes up there too, once it is up. */
bool BD_KeyRouting::keyStateChanged (bool isKeyDown)
{
    if (isKeyDown || isDelivering())
        return false;

    const auto key = KeyEvents::current();
    if (!key.isValid() || key.isDown)
        return false;
    for (int i = keysHandedOn.size(); --i >= 0;)
    {
        const auto handedOn = keysHandedOn.getReference (i);
        if (handedOn.press.keycode != key.keycode)
            continue;
        keysHandedOn.remove (i);
        if (!key.synthetic)
            HostKeys::handOnTo (handedOn.hostWindow, key);
    }
    return false;
}

void BD_KeyRouting::handOnToHost()
{
    auto* peer = editor.getPeer();
    const auto key = KeyEvents::current();
    // A key another client sent (a host returning the keys it does not use)
    // was the sender's already: it never goes back.
    if (peer == nullptr || !key.isValid() || !key.isDown || key.synthetic)
        return;
    if (lastHandedOn.isDown && key.keycode == lastHandedOn.keycode && key.time == lastHandedOn.time)
        return;

    const auto host = watch.host();
    if (host == 0)
        return;
    HostKeys::handOn (host, key);
    lastHandedOn = key;

    // A held key repeats; it goes up once.
    for (auto& k : keysHandedOn)
        if (k.press.keycode == key.keycode)
            return;
    keysHandedOn.add ({key, host});

    // The key was the host's: when nothing in the editor wants the keys, the
    // host has them from now on.
    route();
}

void BD_KeyRouting::releaseKeysHandedOn()
{
    for (auto& k : keysHandedOn)
    {
        auto up = k.press;
        up.isDown = false;
        HostKeys::handOnTo (k.hostWindow, up);
    }
    keysHandedOn.clearQuick();
}

void BD_KeyRouting::parentHierarchyChanged()
{
    auto* top = editor.getTopLevelComponent();
    if (top == windowTop.getComponent())
        return;
    if (auto* old = windowTop.getComponent())
        old->removeKeyListener (windowKeys.get());
    windowTop = top != &editor ? top : nullptr;
    if (auto* now = windowTop.getComponent())
        now->addKeyListener (windowKeys.get());
}

//==============================================================================
/** Runs `use` on the target and then on each of its parents up to the editor
    (or, for a modal target outside the editor, up to its own top), until one
    uses the key or goes away. */
template <typename Use> bool BD_KeyRouting::walk (Use&& use)
{
    const juce::ScopedValueSetter<int> delivery (deliveries, deliveries + 1);
    auto* target = keyTarget (editor);
    const juce::ScopedValueSetter<juce::Component*> start (startedAt, target);
    const bool inEditor = target == &editor || editor.isParentOf (target);
    for (auto* c = target; c != nullptr; c = c->getParentComponent())
    {
        const juce::WeakReference<juce::Component> alive (c);
        if (use (*c))
            return true;
        if (alive == nullptr || (inEditor && c == &editor))
            return false;
    }
    return false;
}

bool BD_KeyRouting::deliver (const juce::KeyPress& key)
{
    if (!key.isValid() || !walk ([&key] (juce::Component& c) { return c.keyPressed (key); }))
        return false;
    keysTaken.addIfNotAlreadyThere (takenCode (key));
    return true;
}

bool BD_KeyRouting::release (const juce::KeyPress& key)
{
    const bool used = walk ([] (juce::Component& c) { return c.keyStateChanged (false); });
    if (!key.isValid())
        return used;
    const bool taken = keysTaken.contains (takenCode (key));
    keysTaken.removeFirstMatchingValue (takenCode (key));
    return used || taken;
}

bool BD_KeyRouting::isDelivering() const
{
    return deliveries > 0;
}

bool BD_KeyRouting::startedInside (const juce::Component& component) const
{
    return startedAt != nullptr && (startedAt == &component || component.isParentOf (startedAt));
}
