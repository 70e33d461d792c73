#include "BD_KeyRouting.h"

#include "BD_ModifierKeyHandler.h"
#include "BD_WindowFocus.h"
#include "HostKeys.h"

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
    void globalFocusChanged (juce::Component*) override { routing.keepKeysOnPanel(); }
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
        return routing.deliver (key) || routing.handOnToHost (key);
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
}

BD_KeyRouting::~BD_KeyRouting()
{
    if (auto* top = windowTop.getComponent())
        top->removeKeyListener (windowKeys.get());
}

void BD_KeyRouting::setPanel (juce::Component* panel)
{
    keysPanel = panel;
}

//==============================================================================
void BD_KeyRouting::editorFocusGained()
{
    keepKeysOnPanel();
}

/** Came in: when the window is activated JUCE gives the keys to the first
    child that wants them (the preset box), and the panel takes them over at
    once, before the first key press is handled.

    Left: when a text field of the editor closed, the panel takes them; when
    the host took them while the user works in the editor, the editor takes
    them back (BD_WindowFocus::reclaimFromHost). This runs while JUCE handles
    the loss, before an open menu could see the plug-in as inactive and
    close. */
void BD_KeyRouting::editorFocusChanged()
{
    keepKeysOnPanel();
    if (!editor.hasKeyboardFocus (true))
        BD_WindowFocus::reclaimFromHost (editor);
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

/** Neither the component that has the keys, nor the panel's shortcuts, nor
    the editor's own key commands used the key. Such a key is the host's
    (space to play, the host's own shortcuts) and goes on to the host's
    window; one delivered while the editor's window does not have the keys
    (deliver) is answered as not used instead, and goes on from where it came.
    Not while a text field has the keys: what the user types there is the
    field's. */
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

    return !BD_ModifierKeyHandler::isTextEditorFocused() && handOnToHost (key);
}

/** A key handed on to the host's window goes up there too, once it is up. */
bool BD_KeyRouting::keyStateChanged (bool isKeyDown)
{
    if (isKeyDown || isDelivering())
        return false;

    for (int i = keysHandedOn.size(); --i >= 0;)
    {
        const auto key = keysHandedOn.getReference (i);
        if (juce::KeyPress::isKeyCurrentlyDown (key.getKeyCode()))
            continue;
        keysHandedOn.remove (i);
        if (auto* peer = editor.getPeer())
            HostKeys::handOnToHostWindow (*peer, key, false);
    }
    return false;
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

bool BD_KeyRouting::handOnToHost (const juce::KeyPress& key)
{
    auto* peer = editor.getPeer();
    if (peer == nullptr || !HostKeys::handOnToHostWindow (*peer, key, true))
        return false;

    // A held key repeats; it goes up once.
    for (auto& k : keysHandedOn)
        if (k.getKeyCode() == key.getKeyCode())
            return true;
    keysHandedOn.add (key);
    return true;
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
