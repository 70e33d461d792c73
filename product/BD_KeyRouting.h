#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ViewKeys.h"

/**
    Where the keys of one editor go: to the main panel while the editor has
    them, through the editor when the host hands them to the view, and on to
    the host's window when nothing in the editor uses them.

    A key reaches the editor by one of three roads, and a key that nothing in
    the editor uses goes on to the host:

    - A click on the editor gives the editor's own window the X keyboard focus
      (JUCE takes it for every window clicked), and the X server then sends the
      keys there, past the host. JUCE hands them to the component that has the
      keys and up through its parents; a key none of them used goes on to the
      host's top-level window, where it would have gone had the host kept the
      focus.
    - A host that keeps the keyboard focus in its own window hands each key to
      the editor's view (IPlugView::onKeyDown and onKeyUp, ViewKeys) and handles the key itself when the view answers
   that the editor did not take it.
    - While the host's window has the focus and the mouse is over the editor,
      the X server sends the keys to the editor's window all the same (the
      window under the mouse gets them when it lies inside the focused one),
      but nothing in the editor has the keys, so JUCE hands them to no part of
      it: they reach the top of the editor's window, where a key listener
      walks them through the editor, and what it does not use goes on to the
      host's window.

    Inside the editor the main panel keeps the keys: its shortcut handling only
    hears key presses while it or one of its children has the keyboard focus.

    Owned by the editor (a member), which forwards its key and focus callbacks
    here. Message thread only.
*/
class BD_KeyRouting final : public ViewKeys::Receiver
{
public:
    /** `editor` is the editor whose keys this routes; `editorCommands` is its
        own key listener (the framework's copy and paste). */
    BD_KeyRouting (juce::Component& editor, juce::KeyListener& editorCommands);
    ~BD_KeyRouting() override;

    /** The main panel, once its key bindings are wired; null while it is
        being destroyed. */
    void setPanel (juce::Component* panel);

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

private:
    /** Key presses reach the panel's shortcut handling only while the panel or
        one of its children has the keyboard focus. So while the editor's
        window has the keys, the panel takes them wherever else in the editor
        they went (or when they went nowhere), unless a text field has them:
        the user is typing there. A value box open for typing keeps them too.
        Nothing while a menu or dialog is modal, before the panel's keys are
        wired or once the panel is gone. */
    void keepKeysOnPanel();

    /** While a key is delivered: whether it started at `component` or inside
        it, so `component` has had it already. */
    bool startedInside (const juce::Component& component) const;

    /** Sends a key on to the host's window; true when it went. */
    bool handOnToHost (const juce::KeyPress& key);

    template <typename Use> bool walk (Use&& use);

    struct FocusFollower;
    struct WindowKeys;

    juce::Component& editor;
    juce::KeyListener& editorCommands;
    juce::Component::SafePointer<juce::Component> keysPanel;
    juce::Component::SafePointer<juce::Component> windowTop;

    /** Keys handed on to the host's window that have not gone up yet. */
    juce::Array<juce::KeyPress> keysHandedOn;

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
