/*
 * Adds a second, right-click menu to a combo box that keeps its ordinary list. Flags set from
 * outside are read when that menu is built, and the chosen id goes to a static handler. The scale
 * reaches the menu's look through the layout step.
 */
#include "PresetComboBox.h"

#include "QuillonBraeLabsEditor.h"

PresetComboBox::PresetComboBox() : juce::ComboBox ("")
{
    setRepaintsOnMouseActivity (false);
    setPaintingIsUnclipped (true);
}

PresetComboBox::~PresetComboBox() = default;

void PresetComboBox::setScale (float newScale)
{
    if (newScale == scale)
        return;

    // Stored before resized(), which copies it into the menu's look and feel.
    scale = newScale;
    resized();
}

void PresetComboBox::resized()
{
    juce::ComboBox::resized();
    menuLookAndFeel.scale = scale;
}

juce::PopupMenu PresetComboBox::buildPresetMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    menu.addItem (resetId, "Reset to Original State", resetEnabled);

    // Without user presets the menu holds the reset item alone. Results go by id, not position: 8
    // and 9 stand above 5.
    if (userPresetsAvailable)
    {
        menu.addSeparator();
        menu.addItem (saveAsNewId, "Save As New Global User Preset...");
        menu.addItem (overwriteId, "Overwrite/Rename Selected User Preset...", overwriteEnabled);
        menu.addItem (deleteId, "Delete Selected User Preset", deleteEnabled);
        menu.addSeparator();
        menu.addItem (saveAsDefaultId, "Save As Default State");
        menu.addItem (revertDefaultId, "Revert Default State To Factory Setting", revertDefaultEnabled);
        menu.addSeparator();
        menu.addItem (copyStateId, "Copy State (Ctrl+C)");
        menu.addItem (pasteStateId, "Paste State (Ctrl+V)");
        menu.addItem (shareStateId, "Share State...");
    }

    return menu;
}

void PresetComboBox::showPopup()
{
    // Must run first, as the base class builds its popup from the items present then.
    if (onListOpening != nullptr)
        onListOpening();

    juce::ComboBox::showPopup();
}

void PresetComboBox::mouseDown (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseDown (e);

    if (!isEnabled() || !e.mods.isRightButtonDown())
        return;

    // The editor may be gone by the time the menu closes.
    juce::Component::SafePointer<juce::Component> owner (getParentComponent());
    // Dismissing the menu also calls back, with id 0.
    buildPresetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                     [owner] (int id) { QuillonBraeLabsEditor::contextMenuClicked (id, owner.getComponent()); });
}
