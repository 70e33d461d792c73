#pragma once

#include "LookAndFeelContextMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The toolbar's preset list, brought up to date each time it opens
    (onListOpening). A right click opens the preset menu (reset,
    user-preset management, default state, copy, paste and share), whose
    result goes to the editor's command handler through
    QuillonBraeLabsEditor::contextMenuClicked with the box's parent, held
    weakly. The editor's tick writes the flags that enable the menu's items.
    Owned by the editor; message thread only.
*/
class PresetComboBox : public juce::ComboBox
{
public:
    PresetComboBox();
    ~PresetComboBox() override;

    /** Takes an interface scale and lays the box out again; an unchanged value does nothing. */
    virtual void setScale (float newScale);

    /** The preset menu for the current flags. */
    juce::PopupMenu buildPresetMenu();

    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** Opens the list, however it is opened (click, keys, accessibility),
        after onListOpening has brought the items up to date. */
    void showPopup() override;

    /** Called just before the list opens: the editor fills the items anew
        when the stored presets changed. */
    std::function<void()> onListOpening;

    /** The preset menu's command ids (the editor's command table). */
    enum MenuIds
    {
        resetId = 1,
        saveAsNewId = 2,
        overwriteId = 3,
        deleteId = 4,
        copyStateId = 5,
        pasteStateId = 6,
        shareStateId = 7,
        saveAsDefaultId = 8,
        revertDefaultId = 9
    };

    LookAndFeelContextMenu menuLookAndFeel;

    // Preset menu flags (written by the editor's tick).
    bool resetEnabled = false;
    bool overwriteEnabled = false;
    bool deleteEnabled = false;
    bool userPresetsAvailable = false;
    bool revertDefaultEnabled = false;

    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComboBox)
};
