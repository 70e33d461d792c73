/*
 * Turns key presses, key releases and polled modifier state into parameter changes. handleKeyPress
 * tries hold, then toggle, then step bindings, and the first enabled match ends the search. A
 * plain hold key passes through three methods: handleKeyPress applies its value, handleKeyRelease
 * only clears its latch, and the next trackModifiers call writes the saved value back. Shift and
 * Alt are applied and restored inside trackModifiers itself. That method also refreshes mouseOver,
 * which handleKeyPress tests when requireMouseOver is set, so in that mode plain keys depend on
 * the tick as well.
 */
#include "BD_ModifierKeyHandler.h"

#include "BDPStruct.h"
#include "JuceX11.h"
#include "QuillonBraeLabsProcessor.h"
#include "UberParamManager.h"
#include "WindowPositions.h"

#include <cctype>
#include <cmath>

namespace
{
Parameter* existingParameter (UberParamManager* manager, int index)
{
    if (manager == nullptr || index < 0 || index >= manager->getNumParameters())
        return nullptr;
    return manager->getParamManager()[index];
}

template <typename Binding> Binding* findByName (std::vector<Binding>& list, const juce::String& name)
{
    for (auto& b : list)
        if (b.name == name)
            return &b;
    return nullptr;
}

template <typename Binding> const Binding* findByName (const std::vector<Binding>& list, const juce::String& name)
{
    for (auto& b : list)
        if (b.name == name)
            return &b;
    return nullptr;
}

/** Runs f on the named binding (hold keys first, then toggle, then step keys). */
template <typename Handler, typename F> bool withBinding (Handler& h, const juce::String& name, F&& f)
{
    // f is compiled against all three binding types, so it may only use fields they share, such as
    // keyCode and enabled. A name repeated in a later list is never reached.
    if (auto* b = findByName (h.holdKeys, name))
        f (*b);
    else if (auto* t = findByName (h.toggleKeys, name))
        f (*t);
    else if (auto* s = findByName (h.stepKeys, name))
        f (*s);
    else
        return false;
    return true;
}
} // namespace

//==============================================================================
void BD_ModifierKeyHandler::addHoldKey (const juce::String& name, int keyCode, int paramIndex, float value)
{
    KeyState k;
    k.keyCode = keyCode;
    k.paramIndex = paramIndex;
    k.value = value;
    k.name = name;
    holdKeys.push_back (k);
}

void BD_ModifierKeyHandler::addToggleKey (const juce::String& name, int keyCode, int paramIndex)
{
    ToggleKey k;
    k.keyCode = keyCode;
    k.paramIndex = paramIndex;
    k.name = name;
    toggleKeys.push_back (k);
}

void BD_ModifierKeyHandler::addStepKey (const juce::String& name, int keyCode, int paramIndex, int step)
{
    StepKey k;
    k.keyCode = keyCode;
    k.paramIndex = paramIndex;
    k.step = step;
    k.name = name;
    stepKeys.push_back (k);
}

// Appends without checking for names already present. Run it once per handler: the setters change
// only the first match, so duplicates from a second run would keep their default keys.
void BD_ModifierKeyHandler::addProductBindings()
{
    addHoldKey ("focus_listen", altKeyCode, BDP.focus_listen, 1.0f);
    addToggleKey ("active", 'E', BDP.active);
    addToggleKey ("delta", 'D', BDP.delta);
    addToggleKey ("compensate", 'C', BDP.compensate);
    addStepKey ("depth_up", 'W', BDP.depth, 1);
    addStepKey ("depth_down", 'Q', BDP.depth, -1);
    addStepKey ("freq_up", 'X', BDP.freq, 1);
    addStepKey ("freq_down", 'Y', BDP.freq, -1);
    addStepKey ("q_up", 'S', BDP.q, 1);
    addStepKey ("q_down", 'A', BDP.q, -1);
}

bool BD_ModifierKeyHandler::setBindingKeyCode (const juce::String& name, int keyCode)
{
    return withBinding (*this, name, [keyCode] (auto& b) { b.keyCode = keyCode; });
}

bool BD_ModifierKeyHandler::setBindingEnabled (const juce::String& name, bool shouldBeEnabled)
{
    return withBinding (*this, name, [shouldBeEnabled] (auto& b) { b.enabled = shouldBeEnabled; });
}

int BD_ModifierKeyHandler::getBindingKeyCode (const juce::String& name) const
{
    int code = -1;
    withBinding (*this, name, [&code] (const auto& b) { code = b.keyCode; });
    return code;
}

bool BD_ModifierKeyHandler::isBindingEnabled (const juce::String& name) const
{
    bool on = false;
    withBinding (*this, name, [&on] (const auto& b) { on = b.enabled; });
    return on;
}

//==============================================================================
void BD_ModifierKeyHandler::setParamSilent (int index, float logical)
{
    if (auto* p = existingParameter (paramManager, index))
        paramManager->setParameterFromHost (index, p->logicalToNormalized (logical));
}

bool BD_ModifierKeyHandler::handleKeyPress (const juce::KeyPress& key, bool textEditorFocused,
                                            const std::function<void (int)>& onStepKey)
{
    const int c = key.getKeyCode();
    const auto mods = key.getModifiers();

    // Ctrl and Alt combinations are passed on before any binding is tried, so Ctrl+E does not
    // toggle anything. Shift is not tested, so Shift+E still counts as E.
    if (mods.isCtrlDown() || mods.isAltDown())
        return false;
    if (textEditorFocused)
        return false;
    if (!enabled || (requireMouseOver && !mouseOver))
        return false;
    if (paramManager == nullptr)
        return false;

    for (auto& h : holdKeys)
    {
        if (isModifierCode (h.keyCode) || !h.enabled || !keyCodesMatch (h.keyCode, c))
            continue;
        if (h.down)
            return true;
        h.down = true;
        // Still active although the latch was clear: the key was released and pressed again
        // between two ticks, before the restore ran. Reading the parameter now would save the held
        // value as the one to restore.
        if (h.active)
            return true;
        h.savedValue = (float) paramManager->getValue (h.paramIndex);
        // Only a value below 0.5 is replaced. With value 1.0, a parameter at 0 goes to 1 and back
        // to 0 on release, while one already at 1 is left there and gets its own 1 written back.
        if (h.savedValue < 0.5f)
            setParamSilent (h.paramIndex, h.value);
        h.active = true;
        return true;
    }

    for (auto& t : toggleKeys)
    {
        if (!t.enabled || !keyCodesMatch (t.keyCode, c))
            continue;
        if (t.down)
            return true;
        t.down = true;
        const double v = paramManager->getValue (t.paramIndex);
        setParamSilent (t.paramIndex, v > 0.5 ? 0.0f : 1.0f);
        return true;
    }

    for (auto& s : stepKeys)
    {
        if (!s.enabled || !keyCodesMatch (s.keyCode, c))
            continue;
        // Step keys have no latch, so auto-repeat keeps stepping. The press is consumed whether or
        // not the parameter could be moved.
        stepParameter (s, onStepKey);
        return true;
    }

    // Unbound letters are kept from the host, in either case.
    const int upper = normaliseKeyCode (c);
    return upper >= 'A' && upper <= 'Z';
}

bool BD_ModifierKeyHandler::stepParameter (const StepKey& key, const std::function<void (int)>& onStepKey)
{
    auto* p = existingParameter (paramManager, key.paramIndex);
    if (p == nullptr || processor == nullptr)
        return false;

    const float normalized = steppedNormalizedValue (*p, paramManager->getValue (key.paramIndex), key.step);
    processor->setParameterNotifyingHost (key.paramIndex, normalized);

    if (onStepKey)
        onStepKey (key.paramIndex);
    return true;
}

float BD_ModifierKeyHandler::steppedNormalizedValue (const Parameter& p, double cur, int step)
{
    const double lo = p.getMinValue();
    const double hi = p.getMaxValue();
    const auto& snaps = p.getSnapValueArray();

    if (!snaps.isEmpty() && p.getInterpolationMap().points.empty())
    {
        double next = cur;
        if (step > 0)
        {
            // Takes the first snap value above cur, which relies on ascending order. The 0.001
            // margin keeps rounding noise from choosing the current step again: on a grid of whole
            // numbers, 4.9999 steps up to 6, not 5. When no snap value is higher, next stays at
            // cur.
            for (auto v : snaps)
                if (v > cur + 0.001)
                {
                    next = v;
                    break;
                }
        }
        else
        {
            for (int i = snaps.size(); --i >= 0;)
                if (snaps[i] < cur - 0.001)
                {
                    next = snaps[i];
                    break;
                }
        }
        return p.logicalToNormalized (juce::jlimit (lo, hi, next));
    }

    // A non-finite, zero, negative or tiny increment is replaced. With at least 0.001 per notch,
    // the 1000 notches allowed below span about the whole 0 to 1 range.
    float increment = p.getIncrement (true);
    if (!std::isfinite (increment) || increment < 0.001f)
        increment = 1.0f;
    const float delta = step > 0 ? increment : -increment;

    const float start = p.logicalToNormalized (juce::jlimit (lo, hi, cur));
    // The text at the start is the reference for every notch. If a notch moves a value shown with
    // one rounded decimal from 0.71 to 0.74, both read 0.7, so another follows; 0.77 reads 0.8 and
    // ends the loop.
    const auto startText = p.normalizedToText (start);
    float n = start;

    // One notch of the knob; more only while the shown value would not move
    // (Q's single decimal near its low end), and never past either end.
    for (int notch = 0; notch < 1000; ++notch)
    {
        n = juce::jlimit (0.0f, 1.0f, n + delta);
        if (n <= 0.0f || n >= 1.0f || p.normalizedToText (n) != startText)
            break;
    }

    return p.logicalToNormalized (juce::jlimit (lo, hi, p.normalizedToLogical (n)));
}

void BD_ModifierKeyHandler::handleKeyRelease (const std::function<bool (int)>& isKeyDown)
{
    if (!enabled || !isKeyDown)
        return;

    // A letter may be reported down under either case, so both codes are asked: for 'W', 87 and
    // then 119. Other keys have one code and are asked once.
    const auto stillDown = [&isKeyDown] (int code)
    {
        const int upper = normaliseKeyCode (code);
        const int lower = upper >= 'A' && upper <= 'Z' ? upper + ('a' - 'A') : upper;
        return isKeyDown (upper) || (lower != upper && isKeyDown (lower));
    };

    for (auto& h : holdKeys)
        if (!isModifierCode (h.keyCode) && h.down && !stillDown (h.keyCode))
            h.down = false;

    for (auto& t : toggleKeys)
        if (t.down && !stillDown (t.keyCode))
            t.down = false;
}

// Compares addresses, so self must be an element of holdKeys and not a copy; a copy would find its
// own original.
const BD_ModifierKeyHandler::KeyState* BD_ModifierKeyHandler::otherActiveHold (const KeyState& self) const noexcept
{
    for (auto& h : holdKeys)
        if (&h != &self && h.active && h.paramIndex == self.paramIndex)
            return &h;
    return nullptr;
}

void BD_ModifierKeyHandler::trackModifiers (bool over, bool noText, juce::ModifierKeys mods)
{
    if (!hasReferences())
        return;

    mouseOver = over;

    if (over && noText && enabled)
    {
        for (auto& h : holdKeys)
        {
            if (!h.enabled || !isModifierCode (h.keyCode))
                continue;

            const bool pressed = h.keyCode == shiftKeyCode ? mods.isShiftDown() : mods.isAltDown();

            if (pressed && !h.active)
            {
                // Overlapping holds on one parameter hand the original value along. Say it is 0,
                // Shift applies 1 and Alt 2: Shift saves 0, and Alt then takes over that 0 instead
                // of reading 1. Releasing Shift first leaves Alt's 2 in place, and releasing Alt
                // brings back 0.
                const auto* other = otherActiveHold (h);
                h.savedValue = other != nullptr ? other->savedValue : (float) paramManager->getValue (h.paramIndex);
                setParamSilent (h.paramIndex, h.value);
                h.active = h.down = true;
            }
            else if (!pressed && h.active)
            {
                const auto* other = otherActiveHold (h);
                setParamSilent (h.paramIndex, other != nullptr ? other->value : h.savedValue);
                h.active = h.down = false;
            }
        }
    }
    else
    {
        // The mouse leaving, a text field taking the focus or the handler being disabled ends a
        // Shift or Alt hold even with the key still down. If it is still down when the conditions
        // hold again, the branch above applies it afresh.
        for (auto& h : holdKeys)
        {
            if (h.active && isModifierCode (h.keyCode))
            {
                setParamSilent (h.paramIndex, h.savedValue);
                h.active = h.down = false;
            }
        }
    }

    // Runs whatever the mouse, text focus or enabled state, so a plain key whose latch was cleared
    // after the mouse left the editor still gets its value restored.
    for (auto& h : holdKeys)
    {
        if (!isModifierCode (h.keyCode) && h.active && !h.down)
        {
            setParamSilent (h.paramIndex, h.savedValue);
            h.active = false;
        }
    }
}

void BD_ModifierKeyHandler::restoreHeldKeys()
{
    for (auto& h : holdKeys)
    {
        if (h.active && hasReferences())
            setParamSilent (h.paramIndex, h.savedValue);
        h.active = h.down = false;
    }

    for (auto& t : toggleKeys)
        t.down = false;
}

//==============================================================================
int BD_ModifierKeyHandler::normaliseKeyCode (int code) noexcept
{
    return code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code;
}

bool BD_ModifierKeyHandler::keyCodesMatch (int bindingCode, int pressedCode) noexcept
{
    // A binding code of 0 means no key and must not match, even against a press that reports 0.
    return bindingCode != 0 && normaliseKeyCode (bindingCode) == normaliseKeyCode (pressedCode);
}

bool BD_ModifierKeyHandler::isUsableKeyCode (juce::int64 code) noexcept
{
    constexpr juce::int64 extended = 0x10000000;
    if (code >= extended && code <= (extended | 0xFF))
        return true;
    if (code == 0 || code == juce::KeyPress::backspaceKey || code == juce::KeyPress::tabKey
        || code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey)
        return true;
    return code >= juce::KeyPress::spaceKey && code <= 0x10FFFF && code != 0x7F && (code < 0xD800 || code > 0xDFFF);
}

juce::String BD_ModifierKeyHandler::keyCodeToDisplayString (int code)
{
    if (code == shiftKeyCode)
        return "Shift";
    if (code == altKeyCode)
        return "Alt";

    // Keys that type nothing visible are named, or their slot would look empty.
    if (code == juce::KeyPress::spaceKey)
        return "Space";
    if (code == juce::KeyPress::tabKey)
        return "Tab";
    if (code == juce::KeyPress::returnKey)
        return "Return";
    if (code == juce::KeyPress::escapeKey)
        return "Esc";
    if (code == juce::KeyPress::backspaceKey)
        return "Backspace";

    if (code >= 1 && code <= 127)
        return juce::String::charToString ((juce::juce_wchar) std::toupper (code));
    return "-";
}

bool BD_ModifierKeyHandler::isTextEditorFocused()
{
    return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr;
}

BD_ModifierKeyHandler::PanelFocus BD_ModifierKeyHandler::panelFocusOf (const juce::Component& panel, bool dragging)
{
    PanelFocus state;
    state.noText = !isTextEditorFocused();
    // Key presses go to the focused component and then up through its
    // parents: from a sibling of the panel they never reach it, and a text
    // field takes them for itself.
    state.focused = panel.hasKeyboardFocus (true) && state.noText;

    // A drag counts as over, so holds survive the pointer leaving the editor in mid-drag. A panel
    // without a parent has no editor to test and relies on dragging alone.
    if (auto* parent = panel.getParentComponent())
        state.over = WindowPositions::isPointerOver (*parent) || dragging;
    else
        state.over = dragging;
    return state;
}

bool BD_ModifierKeyHandler::focusFrameTarget (bool keysEnabled, bool dialogOpen, bool visualizeFocus,
                                              bool mouseFocus, bool focused, bool over) noexcept
{
    if (!keysEnabled)
        return false;
    if (dialogOpen && visualizeFocus)
        return true;
    // With mouseFocus both conditions are needed: a focused panel without the mouse over it shows
    // no frame, but does when mouseFocus is off.
    return mouseFocus ? (focused && over) : focused;
}
