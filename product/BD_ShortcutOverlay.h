#pragma once

#include "BD_LookAndFeel.h"
#include "RealtimeModifiers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

class BD_ModifierKeyHandler;
class UberParamManager;

/**
    The editor of the main panel's keyboard shortcuts: one row per function
    with one or two key slots and an on/off switch, and the three switches of
    the whole keyboard control ("Enable", "Show Focus", "Mouse Focus").

    A click arms a slot; the next key pressed (or Shift or Alt held alone for a
    tick of the 33 ms timer) becomes its key, and no other slot keeps that key.
    Backspace or Delete clears the slot, Escape leaves it as it was. A right
    click offers "Reset to Default (...)" and "Clear". Every change is written
    at once to the "shortcuts" section of the product configuration and
    reported through onChange; applyTo copies the settings into the panel's
    key handler.

    Key codes are JUCE's; a typed letter is stored upper case whatever case
    the system reports, and letters are shown upper case. A stored code is
    used as it stands, whatever key it names, and a load never changes what is
    stored: only a text that names no key at all (no whole number, or a code
    JUCE never reports) means the slot's default. A reset to the default may
    leave one key on two slots; the panel then answers with its first binding.

    Owned by the brand editor for its whole life; a dialog window shows it.
    Message thread only.
*/
class BD_ShortcutOverlay : public juce::Component, public juce::KeyListener, public juce::Timer
{
public:
    /** One key slot: the binding it sets, its default key and its key (0: none). */
    struct SlotDef
    {
        juce::String id;
        int defaultKey = 0;
        int keyCode = 0;
    };

    /** One row: its label, its slots, its switch and the switch's configuration key. */
    struct RowDef
    {
        juce::String label;
        std::vector<SlotDef> slots;
        bool enabled = true;
        juce::String enabledKey;
    };

    static constexpr const char* section = "shortcuts";

    BD_ShortcutOverlay();
    ~BD_ShortcutOverlay() override;

    //==============================================================================
    /** Appends a row; its slots take their stored keys when a configuration is set. */
    void addRow (const juce::String& label, std::initializer_list<std::pair<juce::String, int>> slots);

    /** The product's rows: Active (E), Delta (D), Depth (Q, W), Freq (Y, X),
        Q (A, S) and Focus Listen (Alt held). */
    void addProductRows();

    /** Reads every slot, row switch and the three switches from the configuration. */
    void loadAll();

    /** Writes every slot and row switch to the configuration. */
    void saveAll();

    /** Gives the armed slot the key (0 clears it); any other slot holding the
        same key loses it. Stores, reports and repaints. */
    void assignKey (int code);

    /** Arms a slot (-1, -1 disarms); out-of-range indices disarm. */
    void selectSlot (int row, int slot);
    bool hasSelection() const noexcept;

    /** The right-click menu of a slot, and what its result does (1 reset, 2 clear, else nothing). */
    juce::PopupMenu createSlotMenu (int row, int slot);
    void slotMenuResult (int row, int slot, int result);

    /** Copies keys, row switches and the Enable and Mouse Focus switches into the panel's handler. */
    void applyTo (BD_ModifierKeyHandler& handler) const;

    /** Whether a row that is on binds Shift alone to "focus_lf" (fine adjustment is then the shortcut's). */
    bool isShiftTakenByShortcut() const;

    /** The stored key code for a slot: the code the text holds, as it stands
        (0 is no key); the default when the text is empty, is no whole number
        or names no key JUCE can report (BD_ModifierKeyHandler::isUsableKeyCode). */
    static int keyCodeFromStoredText (const juce::String& text, int defaultKey);

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::Component::keyPressed;
    void timerCallback() override;

    //==============================================================================
    std::function<void()> onChange;
    UberParamManager* paramManager = nullptr;
    BD_LookAndFeel* themeLookAndFeel = nullptr;
    BD_LookAndFeel menuLookAndFeel;
    std::vector<RowDef> rows;
    int selectedRow = -1, selectedSlot = -1;
    std::map<std::pair<int, int>, juce::Rectangle<int>> slotAreas;
    std::map<int, juce::Rectangle<int>> rowToggleAreas;
    juce::Rectangle<int> enableArea, showFocusArea, mouseFocusArea;
    float scale = 1.0f;
    bool enabled = false;
    bool visualizeFocus = true;
    bool mouseFocus = true;

    /** Where the timer reads the modifier keys; tests replace it. */
    std::function<juce::ModifierKeys()> currentModifiers = [] { return RealtimeModifiers::now(); };

private:
    void clearSelection();
    void storeSwitch (const char* key, bool value);
    void changed();
    bool readConfig (const juce::String& key, juce::String& out) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_ShortcutOverlay)
};
