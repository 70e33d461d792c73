/*
 * Adapts AddUserPresetOverlay to overwriting by changing its action prefix, its texts and its rule
 * for acceptable names.
 */
#include "OverwriteUserPresetOverlay.h"

#include "PresetNameRules.h"
#include "UberParamManager.h"

OverwriteUserPresetOverlay::OverwriteUserPresetOverlay (const juce::String& t, UberParamManager* m)
    : AddUserPresetOverlay (t, m)
{
    actionPrefix = "overwriteUserPresetOverlay_";
    confirmButton.setButtonText ("Overwrite preset");
    bodyText = "You are about to overwrite the user preset.";
}

void OverwriteUserPresetOverlay::reset (const juce::String& currentName)
{
    confirmButton.setEnabled (false);
    submittedName = currentName;
    // Set without a notification, so the button is enabled explicitly below.
    nameEditor.setText (currentName, false);
    confirmButton.setEnabled (true);
}

bool OverwriteUserPresetOverlay::accepts (const juce::String& text) const
{
    const auto name = PresetNameRules::usableName (text);
    // With "Lead" current and "Bass" another preset, "Lead" passes although taken, while "Bass" is
    // refused.
    return name.isNotEmpty() && (!manager->isPresetNameTaken (name, true) || name == manager->getCurrentPresetName());
}
