/*
 * Sends key presses and modifier states to the key handler held by the KeyRig fixture and judges
 * the result by parameter values, by whether a key was kept from the host, and by the undo state.
 * A key sent with press counts as held until releaseAll, so a toggle needs a release before it can
 * flip again. Modifier holds take another path: each trackModifiers call is one tick carrying
 * mouse, text focus and modifiers, and it applies or restores the held value. Steps leave an undo
 * entry, while the toggle and Alt changes checked for it leave none. The last two tests call
 * static functions and need no fixture.
 */
#include "KeyRig.h"

#include <vector>

namespace
{
const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);
const auto none = juce::ModifierKeys();
} // namespace

using ModifierKeyHandler = KeyRig;

TEST_F (ModifierKeyHandler, KeysActOnlyWhenEnabledUnmodifiedOutsideTextFieldsAndUnderTheMouseWhenAsked)
{
    struct Case
    {
        const char* what;
        bool enabled, requireMouseOver, mouseOver, textFocused;
        juce::ModifierKeys mods;
        bool acts;
    };
    // Each row that must not act differs from the "all clear" row in a single condition, so a
    // failure names the condition that was ignored. The third row shows that the mouse position
    // stops mattering once requireMouseOver is off.
    const Case cases[] = {
        {"keys disabled", false, true, true, false, none, false},
        {"mouse focus on, mouse outside", true, true, false, false, none, false},
        {"mouse focus off, mouse outside", true, false, false, false, none, true},
        {"ctrl held", true, true, true, false, ctrl, false},
        {"alt held", true, true, true, false, alt, false},
        {"a text field has the focus", true, true, true, true, none, false},
        {"all clear", true, true, true, false, none, true},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both values are set afresh for each row, because a row that acts leaves depth at 6 and
        // active at 0.
        set (BDP.depth, 5.0);
        set (BDP.active, 1.0);
        keys.enabled = c.enabled;
        keys.requireMouseOver = c.requireMouseOver;
        keys.mouseOver = c.mouseOver;

        // X11 reports the letters in lower case.
        const bool usedW = press ('w', c.mods, c.textFocused);
        const bool usedE = press ('e', c.mods, c.textFocused);
        const bool usedZ = press ('z', c.mods, c.textFocused); // bound to nothing
        // Without this release, the next row's 'e' would count as auto-repeat of this one and
        // would not flip active.
        releaseAll();

        EXPECT_EQ (value (BDP.depth), c.acts ? 6.0 : 5.0);
        EXPECT_EQ (value (BDP.active), c.acts ? 0.0 : 1.0);
        EXPECT_EQ (usedW, c.acts);
        EXPECT_EQ (usedE, c.acts);
        // Where keys do not act, letters reach the host; where they do, even unbound ones are kept.
        EXPECT_EQ (usedZ, c.acts);
    }
}

TEST_F (ModifierKeyHandler, UnboundLettersAreSwallowedInEitherCaseOtherKeysPassOn)
{
    // Swallowing depends on the key being a letter, not on a binding: digits, space, function and
    // arrow keys go back to the host even though the handler is enabled.
    const struct
    {
        int code;
        bool swallowed;
    } cases[] = {{'z', true}, {'Z', true}, {'b', true}, {'M', true}, {'1', false}, {' ', false},
                 {juce::KeyPress::F5Key, false}, {juce::KeyPress::leftKey, false}};

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        EXPECT_EQ (press (c.code), c.swallowed);
    }
}

TEST_F (ModifierKeyHandler, AToggleKeyFlipsOncePerPhysicalPressInEitherCase)
{
    const bool wasActive = value (BDP.active) > 0.5;

    for (int repeat = 0; repeat < 5; ++repeat)
        EXPECT_TRUE (press ('e')); // auto-repeat
    EXPECT_EQ (value (BDP.active) > 0.5, !wasActive);

    // Still held: a key-state change for another key releases nothing.
    keys.handleKeyRelease ([] (int code) { return code == 'e'; });
    // This is the sixth press of one hold. A key that flipped on every repeat would be flipped
    // after five presses but back at its start after six, so the two checks together allow just
    // one flip.
    press ('e');
    EXPECT_EQ (value (BDP.active) > 0.5, !wasActive);

    releaseAll();
    // The upper-case code after the release counts as a new press of the same key, so active
    // returns to its starting value.
    press ('E');
    EXPECT_EQ (value (BDP.active) > 0.5, wasActive);

    // A host-like change: no undo entry.
    EXPECT_FALSE (front.canUndo());
}

TEST_F (ModifierKeyHandler, CTogglesCompensateWheneverTheKeysAreEnabled)
{
    // The starting value is read rather than assumed, so the test holds for either default: one
    // press must leave it, the second must come back to it.
    const double before = value (BDP.compensate);
    press ('c');
    releaseAll();
    EXPECT_NE (value (BDP.compensate), before);
    press ('c');
    releaseAll();
    EXPECT_EQ (value (BDP.compensate), before);
}

TEST_F (ModifierKeyHandler, DepthStepsThroughItsSnapValuesAndStopsAtBothEnds)
{
    // Collects the parameter index handed to onStepKey, one entry per call.
    std::vector<int> flashed;
    onStepKey = [&flashed] (int index) { flashed.push_back (index); };
    set (BDP.depth, 0.0);

    for (int i = 1; i <= 25; ++i)
    {
        press ('w'); // held: every repeat steps
        // The upper end is 20: press 7 gives 7, and presses 20 to 25 all give 20.
        EXPECT_DOUBLE_EQ (value (BDP.depth), juce::jmin (i, 20));
    }
    for (int i = 1; i <= 25; ++i)
    {
        press ('Q');
        // Counts down from 20: press 3 gives 17, press 20 gives 0, and the last five stay at 0
        // instead of going negative.
        EXPECT_DOUBLE_EQ (value (BDP.depth), juce::jmax (20 - i, 0));
    }

    // Each press is an editor change: undoable, and the knob's label flashes.
    EXPECT_TRUE (front.canUndo());
    // 25 presses up and 25 down give 50 calls, so presses that find the value already at an end
    // are reported too.
    ASSERT_EQ (flashed.size(), 50u);
    EXPECT_EQ (flashed.front(), BDP.depth);
}

TEST_F (ModifierKeyHandler, FreqAndQMoveByOneVisibleIncrementPerPress)
{
    struct Case
    {
        int index;
        double start;
        int key;
        int direction;
    };
    // The rows starting at 12000 and at Q 0.1 step inwards, where there is room to move; the
    // outward steps from those two values belong to the next test.
    const Case cases[] = {
        {BDP.freq, 3150.0, 'x', 1}, {BDP.freq, 3150.0, 'y', -1}, {BDP.freq, 50.0, 'x', 1},
        {BDP.freq, 12000.0, 'y', -1}, {BDP.q, 1.0, 's', 1},      {BDP.q, 1.0, 'a', -1},
        {BDP.q, 0.1, 's', 1},         {BDP.q, 10.0, 'a', -1},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.index) + " from " + juce::String (c.start) + " key " + juce::String::charToString (c.key));
        set (c.index, c.start);
        auto& p = param (c.index);
        // Read after the start value is set and before the key is pressed. It is compared with a
        // difference of normalized values below, so it is in normalized units, not in Hz or Q.
        const double increment = p.getIncrement (true);

        const auto before = p.getValueText();
        const float n0 = p.getNormalizedValue();
        press (c.key);
        const float n1 = p.getNormalizedValue();

        EXPECT_NE (p.getValueText(), before) << "the shown value must move";
        EXPECT_EQ (n1 > n0, c.direction > 0);
        // One knob notch; a few more only near Q's low end, where one notch stays inside a shown decimal.
        EXPECT_LE (std::abs (n1 - n0), 3.0 * increment + 1e-6);
        // The lower bound rules out a step smaller than one increment; the 1e-6 here and above
        // absorbs float rounding in n0 and n1.
        EXPECT_GE (std::abs (n1 - n0), increment - 1e-6);
    }
}

TEST_F (ModifierKeyHandler, StepsAtTheEndsOfFreqAndQStayThere)
{
    set (BDP.freq, 12000.0);
    press ('x');
    EXPECT_DOUBLE_EQ (value (BDP.freq), 12000.0);
    set (BDP.q, 0.1);
    press ('a');
    // 0.1 has no exact binary form, so Q is allowed a small tolerance.
    EXPECT_NEAR (value (BDP.q), 0.1, 1e-9);
}

TEST_F (ModifierKeyHandler, AStepKeyWithoutAParameterIsSwallowedWithoutEffect)
{
    // No parameter has index 999. The key must still be kept from the host, but without calling
    // onStepKey or creating an undo entry.
    keys.addStepKey ("nowhere", 'K', 999, 1);
    bool called = false;
    onStepKey = [&called] (int) { called = true; };
    EXPECT_TRUE (press ('k'));
    EXPECT_FALSE (called);
    EXPECT_FALSE (front.canUndo());
}

TEST_F (ModifierKeyHandler, AltHeldTurnsFocusListenOnUntilReleasedMouseLeavesTextFocusOrTheEnd)
{
    struct Case
    {
        const char* what;
        std::function<void (BD_ModifierKeyHandler&)> end;
    };
    // Each entry ends the hold in its own way. The first argument of trackModifiers says whether
    // the mouse is over the panel; the second turns false when a text field has the focus. Alt
    // stays down in the middle three, so the hold must end for the other reason. The last restores
    // directly, without a tick.
    const Case cases[] = {
        {"alt released", [] (BD_ModifierKeyHandler& k) { k.trackModifiers (true, true, {}); }},
        {"mouse leaves", [] (BD_ModifierKeyHandler& k) { k.trackModifiers (false, true, alt); }},
        {"text field takes the focus", [] (BD_ModifierKeyHandler& k) { k.trackModifiers (true, false, alt); }},
        {"keys switched off", [] (BD_ModifierKeyHandler& k) { k.enabled = false; k.trackModifiers (true, true, alt); }},
        {"panel destroyed", [] (BD_ModifierKeyHandler& k) { k.restoreHeldKeys(); }},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Needed because the "keys switched off" row leaves the handler disabled for the row after
        // it.
        keys.enabled = true;
        set (BDP.focus_listen, 0.0);

        keys.trackModifiers (true, true, alt);
        EXPECT_EQ (value (BDP.focus_listen), 1.0);
        // A second tick with Alt still down must not save the held 1 as the value to restore, or
        // ending the hold would leave 1 instead of 0.
        keys.trackModifiers (true, true, alt);
        EXPECT_EQ (value (BDP.focus_listen), 1.0);

        c.end (keys);
        EXPECT_EQ (value (BDP.focus_listen), 0.0);
    }

    // Silent changes: nothing to undo.
    EXPECT_FALSE (front.canUndo());
}

TEST_F (ModifierKeyHandler, AltHeldWhileFocusListenIsOnLeavesItOn)
{
    // The hold restores what it found, here 1, rather than switching the parameter off on release.
    set (BDP.focus_listen, 1.0);
    keys.trackModifiers (true, true, alt);
    keys.trackModifiers (true, true, {});
    EXPECT_EQ (value (BDP.focus_listen), 1.0);
}

TEST_F (ModifierKeyHandler, TwoHoldBindingsOnOneParameterRestoreTheValueFromBeforeTheFirst)
{
    keys.addHoldKey ("focus_shift", BD_ModifierKeyHandler::shiftKeyCode, BDP.focus_listen, 1.0f);
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    set (BDP.focus_listen, 0.0);

    keys.trackModifiers (true, true, alt);
    // Shift joins while the parameter already reads 1 because of Alt. If its binding saved that 1
    // as its own earlier value, the final release would restore 1 instead of the original 0.
    keys.trackModifiers (true, true, alt.withFlags (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (value (BDP.focus_listen), 1.0);

    keys.trackModifiers (true, true, shift); // Alt up, Shift still held
    EXPECT_EQ (value (BDP.focus_listen), 1.0);

    keys.trackModifiers (true, true, {});
    EXPECT_EQ (value (BDP.focus_listen), 0.0);
}

TEST_F (ModifierKeyHandler, APlainHoldKeyAppliesOnPressAndRestoresOnTheTickAfterRelease)
{
    // Moves the binding from Alt to an ordinary letter, so it now starts through a key press
    // instead of through the modifiers.
    keys.setBindingKeyCode ("focus_listen", 'F');
    set (BDP.focus_listen, 0.0);

    EXPECT_TRUE (press ('f'));
    EXPECT_TRUE (press ('f')); // repeat
    EXPECT_EQ (value (BDP.focus_listen), 1.0);
    // A tick without modifiers must not end this hold, since a letter key never shows up in the
    // modifier state.
    keys.trackModifiers (true, true, {});
    EXPECT_EQ (value (BDP.focus_listen), 1.0) << "still held";

    releaseAll();
    keys.trackModifiers (true, true, {});
    EXPECT_EQ (value (BDP.focus_listen), 0.0);
}

TEST_F (ModifierKeyHandler, WithoutReferencesTheTickTouchesNothing)
{
    // Built outside the rig and given bindings but no references. Although enabled and told that
    // the mouse is over and Alt is down, it must store neither state, and it must let 'w' pass to
    // the host.
    BD_ModifierKeyHandler bare;
    bare.addProductBindings();
    bare.enabled = true;
    bare.trackModifiers (true, true, alt);
    EXPECT_FALSE (bare.mouseOver);
    EXPECT_FALSE (bare.holdKeys.front().active);
    EXPECT_FALSE (bare.handleKeyPress (juce::KeyPress ('w'), false, {}));
}

TEST_F (ModifierKeyHandler, DisabledBindingsAndClearedKeysDoNothing)
{
    set (BDP.depth, 5.0);
    keys.setBindingEnabled ("depth_up", false);
    // Code 0 means no key, so this clears the binding, while depth_up keeps its key and is
    // switched off. Depth starts at 5, away from both ends, so a step in either direction would
    // show.
    keys.setBindingKeyCode ("depth_down", 0);
    press ('w');
    press ('q');
    EXPECT_EQ (value (BDP.depth), 5.0);

    keys.setBindingEnabled ("focus_listen", false);
    set (BDP.focus_listen, 0.0);
    keys.trackModifiers (true, true, alt);
    EXPECT_EQ (value (BDP.focus_listen), 0.0);
}

// The code check takes 64-bit values so that large numbers are judged whole: 1 << 40 cut to 32
// bits would become 0, which is accepted as "no key".
TEST (ModifierKeyHandlerStatics, KeyNamesMatchingAndUsableCodes)
{
    using H = BD_ModifierKeyHandler;
    EXPECT_EQ (H::keyCodeToDisplayString (H::shiftKeyCode), "Shift");
    EXPECT_EQ (H::keyCodeToDisplayString (H::altKeyCode), "Alt");
    EXPECT_EQ (H::keyCodeToDisplayString ('w'), "W");
    EXPECT_EQ (H::keyCodeToDisplayString ('E'), "E");
    EXPECT_EQ (H::keyCodeToDisplayString (0), "-");
    // A key without a display name gets the same dash as no key at all.
    EXPECT_EQ (H::keyCodeToDisplayString (juce::KeyPress::F1Key), "-");
    // Keys that type nothing visible by name, not as a blank.
    EXPECT_EQ (H::keyCodeToDisplayString (juce::KeyPress::spaceKey), "Space");
    EXPECT_EQ (H::keyCodeToDisplayString (juce::KeyPress::tabKey), "Tab");
    EXPECT_EQ (H::keyCodeToDisplayString (juce::KeyPress::returnKey), "Return");
    EXPECT_EQ (H::keyCodeToDisplayString (juce::KeyPress::escapeKey), "Esc");
    EXPECT_EQ (H::keyCodeToDisplayString (juce::KeyPress::backspaceKey), "Backspace");

    EXPECT_TRUE (H::keyCodesMatch ('W', 'w'));
    EXPECT_TRUE (H::keyCodesMatch ('w', 'W'));
    EXPECT_FALSE (H::keyCodesMatch ('W', 'Q'));
    // Two zero codes do not match, so a cleared binding cannot be set off by an event whose code
    // is 0.
    EXPECT_FALSE (H::keyCodesMatch (0, 0));

    // The codes JUCE reports on X11 (and no key, and the two pseudo codes).
    for (juce::int64 ok : {0LL, 8LL, 9LL, 13LL, 27LL, 32LL, 87LL, 119LL, 0xE9LL, 0xD7FFLL, 0xE000LL, 0xF0001LL,
                           0xF0002LL, 0x10FFFFLL, (juce::int64) juce::KeyPress::F11Key,
                           (juce::int64) juce::KeyPress::leftKey, (juce::int64) juce::KeyPress::deleteKey})
        EXPECT_TRUE (H::isUsableKeyCode (ok)) << ok;
    // Control characters JUCE reports as their key's symbol, DEL (Delete is an
    // extended code), surrogates, and what lies outside every range.
    for (juce::int64 bad : {-1LL, 1LL, 7LL, 10LL, 31LL, 127LL, 0xD800LL, 0xDFFFLL, 0x110000LL, 0x0FFFFFFFLL,
                            0x10000100LL, 0x7FFFFFFFLL, 1LL << 40})
        EXPECT_FALSE (H::isUsableKeyCode (bad)) << bad;
}

TEST (ModifierKeyHandlerStatics, TheFocusFrameShowsWhenTheKeysWouldAct)
{
    // Disabled keys never show the frame in these rows. An open dialog with visualize on shows it
    // regardless of focus and mouse; visualize without the dialog does not force it. Otherwise
    // mouseFocus picks the deciding input: with it on, focused but not over gives no frame; with
    // it off, focused alone is enough and over alone is not.
    const struct
    {
        bool enabled, dialogOpen, visualize, mouseFocus, focused, over, shown;
    } cases[] = {
        {false, true, true, false, true, true, false}, {true, true, true, true, false, false, true},
        {true, true, false, true, false, false, false}, {true, false, true, true, true, true, true},
        {true, false, true, true, true, false, false},  {true, false, true, false, true, false, true},
        {true, false, true, false, false, true, false},
    };
    for (auto& c : cases)
        EXPECT_EQ (BD_ModifierKeyHandler::focusFrameTarget (c.enabled, c.dialogOpen, c.visualize, c.mouseFocus,
                                                            c.focused, c.over),
                   c.shown);
}
