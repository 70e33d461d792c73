/*
 * Writes theme colours and scaled fonts into single components. They stay there until set again,
 * so the helpers must be called after each change of theme, and those that take a scale after each
 * change of scale. Text buttons and toggles get colours only, since BD_SettingsLF picks their font
 * while painting.
 */
#include "BD_SettingsStyling.h"

#include "BD_Fonts.h"

void bd_themeLabel (juce::Label& label, const BD_SettingsTheme& theme, float scale, bool bold)
{
    label.setColour (juce::Label::textColourId, theme.text);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setFont (bold ? BD_Fonts::getBold (15.0f * scale) : BD_Fonts::getRegular (15.0f * scale));
}

void bd_themeTextEditor (juce::TextEditor& editor, const BD_SettingsTheme& theme, float scale)
{
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, theme.text);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::highlightColourId, theme.accent.withAlpha (0.3f));
    editor.setColour (juce::ScrollBar::thumbColourId, theme.accent.withAlpha (0.6f));
    editor.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    // The true also makes this the font of text added later.
    editor.applyFontToAllText (BD_Fonts::getRegular (13.0f * scale), true);
    // Existing text keeps its own colour: set it again so that a theme change reaches it.
    editor.applyColourToAllText (theme.text, true);
}

void bd_themeTextButton (juce::TextButton& button, const BD_SettingsTheme& theme)
{
    button.setColour (juce::TextButton::buttonColourId, theme.raisedBackground);
    button.setColour (juce::TextButton::buttonOnColourId, theme.accent);
    button.setColour (juce::TextButton::textColourOffId, theme.text);
    button.setColour (juce::TextButton::textColourOnId, theme.text);
}

void bd_themeToggle (juce::ToggleButton& toggle, const BD_SettingsTheme& theme)
{
    toggle.setColour (juce::ToggleButton::textColourId, theme.text);
    toggle.setColour (juce::ToggleButton::tickColourId, theme.accent);
    toggle.setColour (juce::ToggleButton::tickDisabledColourId, theme.dimText);
}

void bd_enableHoverOnButtons (juce::Component& component)
{
    // Buttons added after this call are not covered, so it belongs after the children have been
    // added.
    for (auto* child : component.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            button->setRepaintsOnMouseActivity (true);
            button->setWantsKeyboardFocus (false);
            // Needed besides the line above: a click on a button that does not want the focus
            // would otherwise still offer it to the parent.
            button->setMouseClickGrabsKeyboardFocus (false);
        }
    }
}
