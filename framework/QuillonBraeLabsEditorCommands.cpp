// QuillonBraeLabsEditor: the toolbar's buttons, the preset box, bound sliders,
// the keys, the global and preset menus, and copy and paste of the state.

#include "QuillonBraeLabsEditor.h"

#include "AddUserPresetOverlay.h"
#include "CannotCreatePresetOverlay.h"
#include "DeleteUserPresetOverlay.h"
#include "DynamicHelpOverlay.h"
#include "EditInstanceNameOverlay.h"
#include "EditorServices.h"
#include "JuceX11.h"
#include "KeyEvents.h"
#include "MouseRelease.h"
#include "OverwriteDefaultPresetOverlay.h"
#include "OverwriteUserPresetOverlay.h"
#include "PointerWindowOrder.h"
#include "PresetNameRules.h"
#include "RevertDefaultPresetOverlay.h"
#include "SettingsOverlay.h"
#include "SharePresetOverlay.h"
#include "WindowPositions.h"

namespace
{
/** Any bound slider's parameter index, else -1. */
int boundIndex (juce::Slider* slider)
{
    // A null slider fails the cast too, so null and unbound sliders both give -1, which the three
    // slider callbacks below skip.
    if (auto* bound = dynamic_cast<BetterSlider*> (slider))
        return bound->paramIndex;
    return -1;
}

/** Ctrl and the letter, nothing else held beside Ctrl: Ctrl+Shift+C,
    Ctrl+Alt+C or Super+Ctrl+C are shortcuts of the host's, whose keys reach
    the editor where it holds the keys, and must not copy over the
    clipboard. Super and AltGr, which JUCE's key leaves out, are read from the
    X key event being handled. X11 reports letters in lower case (Ctrl+C
    arrives as 'c'): compare letters without case. */
bool isCtrlLetter (const juce::KeyPress& key, juce::juce_wchar letter)
{
    // The letter must be passed in upper case: Ctrl+C may arrive as 'c', which is raised to 'C'
    // before the comparison, so passing 'c' here would never match. The X event is asked last,
    // once JUCE's own modifiers and the letter have matched.
    const auto modifiers = key.getModifiers();
    return modifiers.isCtrlDown() && !modifiers.isShiftDown() && !modifiers.isAltDown()
           && juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode()) == letter
           && !KeyEvents::heldBesideCtrl();
}
} // namespace

//==============================================================================
void QuillonBraeLabsEditor::sliderValueChanged (juce::Slider* slider)
{
    const int index = boundIndex (slider);
    if (index >= 0)
        qbrProcessor->setParameterNotifyingHost (index, (float) slider->getValue());
}

// Opens the host's gesture before the manager is told of the touch; sliderDragEnded undoes the two
// in reverse order, so the touch lies wholly inside the gesture. Both methods must skip the same
// sliders, or a gesture would be left open.
void QuillonBraeLabsEditor::sliderDragStarted (juce::Slider* slider)
{
    const int index = boundIndex (slider);
    if (index < 0)
        return;
    qbrProcessor->beginParameterChangeGesture (index);
    uberParamManager->touchParameterFromUI (index);
}

void QuillonBraeLabsEditor::sliderDragEnded (juce::Slider* slider)
{
    const int index = boundIndex (slider);
    if (index < 0)
        return;
    uberParamManager->releaseParameterFromUI (index);
    qbrProcessor->endParameterChangeGesture (index);
}

void QuillonBraeLabsEditor::buttonClicked (juce::Button* button)
{
    auto& qbr = *qbrProcessor;
    // The argument is evaluated before the call, so undo, redo or the preset step has already run
    // when the host is told. A step that reports no change, such as an undo with nothing to undo,
    // sends the host nothing.
    auto whenDone = [&qbr] (bool changed)
    {
        if (changed)
        {
            qbr.notifyHost();
            qbr.updateHostDisplay();
        }
    };

    if (button == &undoButton)
        whenDone (uberParamManager->undo());
    else if (button == &redoButton)
        whenDone (uberParamManager->redo());
    else if (button == &prevPresetButton)
        whenDone (uberParamManager->prevPresetFromUI());
    else if (button == &nextPresetButton)
        whenDone (uberParamManager->nextPresetFromUI());
    else if (button == &stateAButton)
    {
        // The visible toggle names the active state; a click selects the other.
        uberParamManager->setBFromUI();
        qbr.notifyHost();
    }
    else if (button == &stateBButton)
    {
        uberParamManager->setAFromUI();
        qbr.notifyHost();
    }
    else if (button == &copyAToBButton)
    {
        uberParamManager->copyABFromUI();
        qbr.notifyHost();
    }
    else if (button == &copyBToAButton)
    {
        uberParamManager->copyBAFromUI();
        qbr.notifyHost();
    }
    else if (button == &helpButton)
    {
        // The overlay gets its content before it is handed over. addDynamicHelpOverlay deletes an
        // overlay that is still there, listens to the new one and switches the tooltips off;
        // removeAndDeleteHelpOverlay switches them on again.
        if (helpButton.getToggleState())
        {
            auto* overlay = new DynamicHelpOverlay();
            createHelpContent (overlay);
            overlay->setScale (scale);
            addDynamicHelpOverlay (overlay);
        }
        else
        {
            removeAndDeleteHelpOverlay();
        }
    }
    else if (button == &settingsButton)
    {
        auto& globals = qbr.getGlobalParams();
        // The setting is stored as text: actionListenerCallback writes "1" when choice 0 is picked
        // and "0" otherwise. An empty string reads as 0 through getIntValue.
        juce::String incrementMode;
        uberParamManager->getConfigValue ("sliderIncrement", "mode", incrementMode);

        auto* overlay = new SettingsOverlay ("SETTINGS", qbr.wrapperType, uberParamManager, this);
        overlay->reset (globals[GlobalParamList::sliderMode]->getValueInt(),
                        globals[GlobalParamList::mouseSensitivity]->getValueInt(), incrementMode.getIntValue(),
                        globals[GlobalParamList::checkForUpdate]->getValueBool(),
                        globals[GlobalParamList::showUpdateNotifications]->getValueBool(), scale,
                        qbr.getLatencySamples(), qbr.getStoredSampleRate(),
                        qbr.getAlwaysHighestQuality());
        // createDialog deletes a dialog that is still open, so at most one exists. It also
        // registers the editor as the overlay's listener, which is how the settings changed in it
        // reach actionListenerCallback. The empty window state centres the dialog on the editor.
        createDialog (overlay, false, "", true);
    }
}

void QuillonBraeLabsEditor::comboBoxChanged (juce::ComboBox* box)
{
    // JUCE reserves id 0 for "nothing selected", so clearing the box must not load a preset. Item
    // ids are the preset index plus one: id 1 selects preset 0, id 5 selects preset 4.
    if (box != &presetBox || presetBox.getSelectedId() == 0)
        return;

    uberParamManager->selectPresetFromUI (presetBox.getSelectedId() - 1);
    qbrProcessor->notifyHost();
    qbrProcessor->updateHostDisplay();
}

// Returning true consumes the key; false lets JUCE offer it further, so keys that are not the two
// shortcuts are not swallowed here.
bool QuillonBraeLabsEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (isCtrlLetter (key, 'C'))
    {
        copy();
        return true;
    }
    if (isCtrlLetter (key, 'V'))
    {
        paste();
        return true;
    }
    return false;
}

//==============================================================================
void QuillonBraeLabsEditor::mouseDown (const juce::MouseEvent& e)
{
    if (!isEnabled() || !e.mods.isRightButtonDown())
        return;

    // The menu opens from a later message, after this mouse callback has returned. The editor may
    // be deleted in between; the SafePointer then turns null and the lambda does nothing, where a
    // captured this would dangle.
    juce::Component::SafePointer<QuillonBraeLabsEditor> self (this);
    juce::MessageManager::callAsync (
        [self]
        {
            if (self != nullptr)
                self->showGlobalContextMenu (juce::PopupMenu());
        });
}

bool QuillonBraeLabsEditor::hitTest (int x, int y)
{
    // The hit test serves as a hook here: JUCE asks it as the pointer moves over the editor, and
    // under VST3 the window is raised at that moment. The answer itself is still the base class's,
    // so this must stay cheap and must not alter the result.
    if (getProcessor().wrapperType == juce::AudioProcessor::wrapperType_VST3)
        if (auto* peer = getPeer())
            PointerWindowOrder::bringToFront (*peer);
    return juce::AudioProcessorEditor::hitTest (x, y);
}

void QuillonBraeLabsEditor::releaseMouseOfHiddenWindow()
{
    // Acts when a button is held inside the editor and its window fails either visibility test. A
    // window that is showing but not viewable gives !(true && false), so the mouse is released;
    // one that passes both keeps its drag.
    if (MouseRelease::isHeldInside (*this)
        && !(WindowPositions::isShowing (*this) && WindowPositions::isViewable (*this)))
        MouseRelease::releaseInside (*this);
}

void QuillonBraeLabsEditor::parentHierarchyChanged()
{
    // Runs again on each change of parent, so a new wrapper gets the setting as well. While the
    // editor is detached there is no parent, and the null test skips the step.
    juce::AudioProcessorEditor::parentHierarchyChanged();
    // The client's component fills the host's window with the editor and
    // answers JUCE's hit tests itself unless told to ask its children.
    if (getProcessor().wrapperType == juce::AudioProcessor::wrapperType_VST3)
        if (auto* wrapper = getParentComponent())
            wrapper->setInterceptsMouseClicks (false, true);
}

void QuillonBraeLabsEditor::showGlobalContextMenu (const juce::PopupMenu& menu)
{
    // Builds a click event for callers that have none, from the mouse's present state.
    // getLocalPoint with a null source converts from screen coordinates. The overload called at
    // the end ignores the event and reads the pointer position itself.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto at = getLocalPoint (nullptr, source.getScreenPosition());
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (source, at, source.getCurrentModifiers(), source.getCurrentPressure(), 0.0f, 0.0f, 0.0f,
                              0.0f, this, this, now, at, now, 1, false);
    showGlobalContextMenu (e, menu);
}

juce::PopupMenu QuillonBraeLabsEditor::buildGlobalContextMenu (const juce::PopupMenu& base)
{
    // Works on a copy: the caller's entries come first, the editor's follow, and the base menu
    // stays unchanged. The ids added here must match the cases in handleContextMenuClick.
    juce::PopupMenu menu (base);
    menu.setLookAndFeel (&contextMenuLookAndFeel);

    if (scaleMenuShown)
    {
        // The ticks compare floats exactly, which works because 1, 1.25, 1.5 and 2 have exact
        // binary forms. A scale between them, such as 1.1, ticks no entry.
        menu.addSectionHeader ("User Interface Scale");
        menu.addItem (20, "100%", true, scale == 1.0f);
        menu.addItem (21, "125%", true, scale == 1.25f);
        menu.addItem (22, "150%", true, scale == 1.5f);
        menu.addItem (23, "200%", true, scale == 2.0f);
        menu.addSeparator();
    }

    menu.addItem (99, "Instance: " + qbrProcessor->getInstanceName());
    menu.addSeparator();
    menu.addItem (PresetComboBox::copyStateId, "Copy State (Ctrl+C)");
    menu.addItem (PresetComboBox::pasteStateId, "Paste State (Ctrl+V)");
    menu.addItem (PresetComboBox::shareStateId, "Share State...");
    menu.addSeparator();
    menu.addItem (9100, "Save Screenshot to Desktop");
    return menu;
}

void QuillonBraeLabsEditor::showGlobalContextMenu (const juce::MouseEvent&, const juce::PopupMenu& base)
{
    // Closes a menu that is still open, so two never stand side by side. The new one is anchored
    // to a one-pixel area at the pointer: a position of (300.6, 200.2) gives the rectangle 301,
    // 200, 1, 1.
    juce::PopupMenu::dismissAllActiveMenus();
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    buildGlobalContextMenu (base).showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea ({mouse.x, mouse.y, 1, 1}),
        juce::ModalCallbackFunction::forComponent (contextMenuClicked, static_cast<juce::Component*> (this)));
}

void QuillonBraeLabsEditor::contextMenuClicked (int id, juce::Component* target)
{
    // The menu answers later, and JUCE passes null if the editor was deleted meanwhile. The cast
    // then gives null as well and the click is dropped.
    if (auto* editor = dynamic_cast<QuillonBraeLabsEditor*> (target))
        editor->handleContextMenuClick (id, target);
}

void QuillonBraeLabsEditor::handleContextMenuClick (int id, juce::Component*)
{
    auto& pm = uberParamManager->getParamManager();

    // A menu dismissed without a choice reports id 0, which falls to the default case. Reset acts
    // at once and tells the host, whereas the save, delete and revert entries open a dialog first,
    // and the write starts in actionListenerCallback once the user confirms.
    switch (id)
    {
        case PresetComboBox::resetId:
            uberParamManager->resetCurrentPresetFromUI();
            qbrProcessor->notifyHost();
            qbrProcessor->updateHostDisplay();
            break;

        case PresetComboBox::saveAsNewId:
        {
            // The names the dialog refuses are those the box lists: as the
            // file holds them now, with what other instances stored or
            // deleted since the list was last opened.
            refreshStoredPresets();

            int slot;
            {
                // The lock covers the lookup alone and is released before a dialog is built. The
                // slot found only decides which dialog opens; its number is not passed on.
                const juce::ScopedLock sl (UberParamManager::file_guard);
                slot = pm.getFreeUserPreset (uberParamManager->getConfigFileName());
            }
            if (slot < 0)
                createDialog (new CannotCreatePresetOverlay ("ALL USER PRESET SLOTS IN USE"), false, "", true);
            else
                createDialog (new AddUserPresetOverlay ("CREATE USER PRESET", uberParamManager), false, "", true);
            break;
        }

        case PresetComboBox::overwriteId:
        {
            // The preset and its name as one look takes them: a host thread
            // may change the current preset at any moment.
            const auto shown = uberParamManager->takePresetView (false, false);
            auto* overlay = new OverwriteUserPresetOverlay ("OVERWRITE USER PRESET", uberParamManager);
            // The index travels with the dialog, so the confirmation can be checked against the
            // preset it was opened for. actionListenerCallback drops the request if the index is
            // negative.
            overlay->presetIndex = shown.current;
            overlay->reset (shown.currentName);
            createDialog (overlay, false, "", true);
            break;
        }

        case PresetComboBox::deleteId:
        {
            const auto shown = uberParamManager->takePresetView (false, false);
            auto* overlay = new DeleteUserPresetOverlay ("DELETE USER PRESET");
            overlay->reset (shown.current, shown.currentName);
            createDialog (overlay, false, "", true);
            break;
        }

        case PresetComboBox::copyStateId:
            copy();
            break;

        case PresetComboBox::pasteStateId:
            paste();
            break;

        case PresetComboBox::shareStateId:
        {
            auto* overlay = new SharePresetOverlay ("SHARE PRESET");
            // The code is taken once, as the dialog opens; changes made while it is open do not
            // alter the text shown.
            overlay->reset (getShareCode());
            createDialog (overlay, false, "", true);
            break;
        }

        case PresetComboBox::saveAsDefaultId:
            createDialog (new OverwriteDefaultPresetOverlay ("OVERWRITE DEFAULT PRESET"), false, "", true);
            break;

        case PresetComboBox::revertDefaultId:
            createDialog (new RevertDefaultPresetOverlay ("REVERT DEFAULT PRESET"), false, "", true);
            break;

        case 20: setScale (1.0f); break;
        case 21: setScale (1.25f); break;
        case 22: setScale (1.5f); break;
        case 23: setScale (2.0f); break;

        case 99:
            createDialog (new EditInstanceNameOverlay ("RENAME INSTANCE", qbrProcessor), false, "", true);
            break;

        default:
            break;
    }
}

//==============================================================================
juce::String QuillonBraeLabsEditor::getShareCode() const
{
    // The processor's name becomes the root tag, and XML names can't hold spaces: "My Synth" gives
    // the tag MySynth. paste() strips the name in the same way, so change both together or copied
    // states stop matching.
    juce::XmlElement element (qbrProcessor->getName().removeCharacters (" "));
    uberParamManager->getStateForCopy (element);
    // One line without an XML header keeps the code compact enough to paste into a message or a
    // text field.
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

void QuillonBraeLabsEditor::copy()
{
    EditorServices::get().clipboard->copyText (getShareCode());
}

void QuillonBraeLabsEditor::paste()
{
    paste (EditorServices::get().clipboard->getText());
}

void QuillonBraeLabsEditor::paste (const juce::String& text)
{
    // Filled in by the call below. Text the manager refuses ends the paste here: the host is told
    // nothing and no preset is written.
    juce::String presetName;
    if (!uberParamManager->setStateFromPasteText (text, qbrProcessor->getName().removeCharacters (" "), false,
                                                  &presetName))
        return;

    // The host hears of the new state before the preset name is looked at, since the early returns
    // below leave the pasted state in place.
    qbrProcessor->notifyHost();
    qbrProcessor->updateHostDisplay();

    // A named code also becomes a user preset, when the name is one the
    // create dialog would accept and a slot is free; otherwise the name is
    // dropped. Only a slot taken elsewhere since this look is told. The
    // names taken are those the file holds now, as for the dialog, and those
    // on their way to it. What is stored is the state just pasted.
    refreshStoredPresets();

    if (!PresetNameRules::canCreatePreset (presetName, *uberParamManager))
        return;

    {
        // Scoped so that the lock is gone before the write is prepared and queued.
        const juce::ScopedLock sl (UberParamManager::file_guard);
        if (uberParamManager->getParamManager().getFreeUserPreset (uberParamManager->getConfigFileName()) < 0)
            return;
    }

    // The preset is prepared now, from the state at this moment, and its file work goes to the
    // write queue. This method returns before the file is written; the outcome is dealt with later
    // by finishPresetWrite.
    writePresetLater (uberParamManager->prepareNewUserPreset (PresetNameRules::usableName (presetName)));
}
