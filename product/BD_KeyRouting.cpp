#include "BD_KeyRouting.h"

#include "BD_ModifierKeyHandler.h"
#include "BD_WindowFocus.h"
#include "HostKeys.h"
#include "JuceInternals.h"
#include "WindowPositions.h"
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

/** The X id of a peer's window. */
unsigned long windowIdOf (juce::ComponentPeer& peer)
{
    return (unsigned long)(juce::pointer_sized_uint)peer.getNativeHandle();
}

/** The editor's own commands, which it catches on the host's window while
    the pointer is over it: Ctrl+C and Ctrl+V, copy and paste of the state. */
constexpr const char* commandLetters = "cv";

/** How often the route is checked, and how many checks apart the host's
    window around the editor's is looked for again. */
constexpr int routeChecksPerSecond = 30;
constexpr int checksBetweenWindowLookups = routeChecksPerSecond;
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
      focusFollower (std::make_unique<FocusFollower> (*this)), windowKeys (std::make_unique<WindowKeys> (*this))
{
    KeyEvents::follow();
    editor.addMouseListener (this, true);
    startTimerHz (routeChecksPerSecond);
}

BD_KeyRouting::~BD_KeyRouting()
{
    stopTimer();
    cancelPendingUpdate();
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
    editor, the editor takes them back (BD_WindowFocus::reclaimFromHost). This
    runs while JUCE handles the loss, before an open menu could see the
    plug-in as inactive and close. */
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
                                             : BD_WindowFocus::isFocused (editor.getPeer());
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

void BD_KeyRouting::route()
{
    auto* peer = editor.getPeer();
    const auto window = peer != nullptr ? windowIdOf (*peer) : 0ul;
    if (window != routedWindow)
    {
        letGoOfWindow();
        routedWindow = window;
        keysSelected = true; // JUCE selects them when it makes a window
        embedded = peer != nullptr && HostKeys::isEmbedded (*peer);
    }
    if (peer == nullptr || !embedded)
        return;

    KeyEvents::follow();
    const bool wants = editorWantsKeys();
    bool focused = XKeyboardFocus::isOn (*peer);
    // Not while a dialog is up: the window manager is about to give it the
    // focus (a dialog opened from a menu shows while the menu's closing puts
    // the focus back on the editor's window), and the focus given to the host
    // now, at the server's present time, would outdate its request, so the
    // dialog would never get the keys and the name typed into it would go to
    // the host.
    if (focused && !wants && !dialogOpen() && !rightClickUnderWay() && HostKeys::giveFocusToHost (*peer))
        focused = false;
    if (!focused && menuOrValueBoxOpen() && BD_WindowFocus::reclaimFromHost (editor))
        focused = true;

    if (const bool select = focused || wants; select != keysSelected)
    {
        HostKeys::selectKeys (*peer, select);
        keysSelected = select;
    }

    const bool pointerOver = editor.getLocalBounds().contains (WindowPositions::pointerRelativeTo (editor));
    if (pointerOver != commandsGrabbed)
    {
        if (pointerOver)
            HostKeys::grabCtrlKeys (*peer, commandLetters);
        else
            HostKeys::releaseCtrlKeys (window);
        commandsGrabbed = pointerOver;
    }
}

bool BD_KeyRouting::rightClickUnderWay()
{
    // JUCE notes the buttons as it handles their presses and releases, before
    // the components hear of them.
    if (juce::ModifierKeys::currentModifiers.isRightButtonDown())
    {
        rightClickSettling = true;
        cancelPendingUpdate();
        return true;
    }
    // The release has been handled: what the click posted (its menu) is in
    // the message queue ahead of an update posted now.
    if (rightClickSettling && !isUpdatePending())
        triggerAsyncUpdate();
    return rightClickSettling;
}

void BD_KeyRouting::handleAsyncUpdate()
{
    rightClickSettling = false;
    route();
}

void BD_KeyRouting::letGoOfWindow()
{
    if (commandsGrabbed)
        HostKeys::releaseCtrlKeys (routedWindow);
    commandsGrabbed = false;

    // A window that outlives the editor in it gets its keys back.
    if (auto* peer = editor.getPeer(); peer != nullptr && windowIdOf (*peer) == routedWindow && !keysSelected)
        HostKeys::selectKeys (*peer, true);
    keysSelected = true;
}

void BD_KeyRouting::timerCallback()
{
    // Now and then the host's window around the editor's is looked for again:
    // a host may move the editor's window into another of its windows.
    if (++checks >= checksBetweenWindowLookups)
    {
        checks = 0;
        if (auto* peer = editor.getPeer(); peer != nullptr && windowIdOf (*peer) == routedWindow)
        {
            embedded = HostKeys::isEmbedded (*peer);
            if (commandsGrabbed)
                HostKeys::grabCtrlKeys (*peer, commandLetters);
        }
    }
    route();

    // A host closes a plug-in's window by hiding it, or by taking the
    // editor's window away: the keys handed on and still held go up there.
    if (!keysHandedOn.isEmpty())
        if (!WindowPositions::isViewable (editor))
            releaseKeysHandedOn();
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

    const auto host = HostKeys::handOn (*peer, key);
    if (host == 0)
        return;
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
