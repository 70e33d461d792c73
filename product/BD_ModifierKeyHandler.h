#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class Parameter;
class QuillonBraeLabsAudioProcessor;
class UberParamManager;

/**
    The main panel's keyboard bindings and the switches that gate them.

    Three kinds of binding: hold keys (a parameter takes a fixed value while the
    key is held and gets its previous value back afterwards), toggle keys (each
    physical press flips an on/off parameter) and step keys (each press, repeats
    included, moves a parameter one step). Shift and Alt held alone are hold
    keys too, under the pseudo codes shiftKeyCode and altKeyCode; they are not
    key presses, so the panel's 60 Hz tick feeds the modifier state in through
    trackModifiers.

    Letters are compared without regard to case: JUCE on X11 reports the 'w'
    key as 119, while bindings and the stored configuration hold 87 ('W').

    Owned by the main panel, which forwards its key callbacks here together
    with what only a component knows (whether a text field has the focus,
    whether the mouse is over the editor). Hold and toggle keys change
    parameters like a host would (no undo entry, no host notification); step
    keys make editor changes. Message thread only.
*/
class BD_ModifierKeyHandler
{
public:
    /** Pseudo key codes of Shift and Alt held alone. */
    static constexpr int shiftKeyCode = 0xF0001;
    static constexpr int altKeyCode = 0xF0002;

    /** A hold binding. */
    struct KeyState
    {
        int keyCode = 0;
        int paramIndex = -1;
        float value = 1.0f;      ///< logical value applied while held
        bool active = false;     ///< the value is applied
        bool down = false;       ///< a plain key is still held
        float savedValue = 0.0f; ///< the value to restore
        juce::String name;
        bool enabled = true;
    };

    /** A toggle binding. */
    struct ToggleKey
    {
        int keyCode = 0;
        int paramIndex = -1;
        bool down = false; ///< latch against auto-repeat
        juce::String name;
        bool enabled = true;
    };

    /** A step binding. */
    struct StepKey
    {
        int keyCode = 0;
        int paramIndex = -1;
        int step = 1; ///< +1 or -1
        juce::String name;
        bool enabled = true;
    };

    BD_ModifierKeyHandler() = default;

    //==============================================================================
    /** Appends bindings (enabled). */
    void addHoldKey (const juce::String& name, int keyCode, int paramIndex, float value);
    void addToggleKey (const juce::String& name, int keyCode, int paramIndex);
    void addStepKey (const juce::String& name, int keyCode, int paramIndex, int step);

    /** The product panel's bindings with their default keys: Focus Listen held
        on Alt; Active, Delta and Compensate toggled by E, D and C; Depth, Freq
        and Q stepped by W/Q, X/Y and S/A. */
    void addProductBindings();

    /** The binding of that name among the hold, then toggle, then step keys
        (first match); false when there is none. */
    bool setBindingKeyCode (const juce::String& name, int keyCode);
    bool setBindingEnabled (const juce::String& name, bool shouldBeEnabled);
    /** The key code of the named binding, or -1 when there is none. */
    int getBindingKeyCode (const juce::String& name) const;
    /** Whether the named binding is enabled; false when there is none. */
    bool isBindingEnabled (const juce::String& name) const;

    //==============================================================================
    /** Sets a parameter as the host would (logical value): no undo entry and
        nothing reported back to the host. */
    void setParamSilent (int index, float logical);

    /** A key press on the panel. textEditorFocused tells whether a text field
        has the keyboard focus; onStepKey, when set, is called with the
        parameter index after a step key changed it. Returns true when the key
        was used or swallowed (unbound letters are), false to pass it on. */
    bool handleKeyPress (const juce::KeyPress& key, bool textEditorFocused,
                         const std::function<void (int)>& onStepKey);

    /** A key went up: releases the latches of plain keys that are no longer
        down, as isKeyDown tells. Only while enabled. */
    void handleKeyRelease (const std::function<bool (int)>& isKeyDown);

    /** One tick of the modifier hold keys: over = the mouse is over the editor
        (or a knob is dragged), noText = no text field has the focus, mods =
        the current modifier state. Does nothing until both references are set.
        Also restores plain hold keys released since the last tick. */
    void trackModifiers (bool over, bool noText, juce::ModifierKeys mods);

    /** Puts back every hold key still in effect and clears all latches (the
        panel is going away). */
    void restoreHeldKeys();

    //==============================================================================
    /** Letters as upper case, anything else unchanged. */
    static int normaliseKeyCode (int code) noexcept;

    /** Whether a pressed key code answers to a binding's code (letters in either case). */
    static bool keyCodesMatch (int bindingCode, int pressedCode) noexcept;

    /** Whether a stored code names a key JUCE can report, or no key: 0 (no
        key); Backspace, Tab, Return and Escape; a character from Space up to
        0x10FFFF but DEL and the UTF-16 surrogates (the two pseudo codes among
        them); one of JUCE's extended codes for function and cursor keys. JUCE
        never reports another control character: for one it reports the key's
        symbol (Ctrl+A as 'a'), and Delete as an extended code. */
    static bool isUsableKeyCode (juce::int64 code) noexcept;

    /** "Shift", "Alt", a name for the keys that type no visible character
        ("Space", "Tab", "Return", "Esc", "Backspace"), the upper-case
        character for other codes 1 to 127, else "-". */
    static juce::String keyCodeToDisplayString (int code);

    /** The value one step key press gives a parameter whose value is cur.
        Parameters whose snap values are a plain grid (no interpolation map,
        Depth's 0..20) go to the next snap value in the step's direction. Mapped
        knobs (Freq and Q) move by the knob's own increment, one mouse-wheel
        notch, repeated until the value's text changes, so every press shows.
        The result is clamped to the range (normalized). */
    static float steppedNormalizedValue (const Parameter& p, double cur, int step);

    /** What the panel's tick needs to know: no text field has the keyboard
        focus; key presses reach the panel (it or one of its children has the
        focus, and that is no text field); the mouse is over the parent
        editor, or a knob is being dragged. */
    struct PanelFocus
    {
        bool noText = true;
        bool focused = false;
        bool over = false;
    };
    static PanelFocus panelFocusOf (const juce::Component& panel, bool dragging);

    /** Whether the component that has the keyboard focus is a text field. */
    static bool isTextEditorFocused();

    /** Whether the keyboard-focus frame should show. */
    static bool focusFrameTarget (bool keysEnabled, bool dialogOpen, bool visualizeFocus, bool mouseFocus,
                                  bool focused, bool over) noexcept;

    //==============================================================================
    UberParamManager* paramManager = nullptr;
    QuillonBraeLabsAudioProcessor* processor = nullptr;
    bool enabled = false;
    bool requireMouseOver = true;
    bool mouseOver = false;
    std::vector<KeyState> holdKeys;
    std::vector<ToggleKey> toggleKeys;
    std::vector<StepKey> stepKeys;

private:
    static bool isModifierCode (int code) noexcept { return code == shiftKeyCode || code == altKeyCode; }
    bool hasReferences() const noexcept { return paramManager != nullptr && processor != nullptr; }
    const KeyState* otherActiveHold (const KeyState& self) const noexcept;
    bool stepParameter (const StepKey& key, const std::function<void (int)>& onStepKey);
};
