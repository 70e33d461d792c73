/*
 * Keeps a section's direct children in the dialog's look. addStyled attaches the look-and-feel,
 * and setTheme copies the colours and runs restyle, which picks the styling by each child's class.
 * Label and text fonts are set on the children themselves, so restyle has to run again after a
 * change of scale.
 */
#include "BD_SettingsSectionBody.h"

#include "BD_SettingsStyling.h"

BD_SettingsSectionBody::BD_SettingsSectionBody (BD_SettingsLF* settingsLookAndFeel) : lf (settingsLookAndFeel) {}

BD_SettingsSectionBody::~BD_SettingsSectionBody()
{
    // Members of a derived class are already destroyed here and have left the child list, so this
    // reaches only children that still exist.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

void BD_SettingsSectionBody::setTheme (const BD_SettingsTheme& newTheme)
{
    theme = newTheme;
    restyle();
    repaint();
}

void BD_SettingsSectionBody::restyle()
{
    const float s = getScale();
    for (auto* child : getChildren())
    {
        // The casts also match subclasses; a child of another kind is left as it is.
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            bd_themeLabel (*label, theme, s, true);
            label->setBorderSize ({});
        }
        else if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
        {
            bd_themeTextEditor (*editor, theme, s);
        }
        else if (auto* textButton = dynamic_cast<juce::TextButton*> (child))
        {
            bd_themeTextButton (*textButton, theme);
        }
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
        {
            bd_themeToggle (*toggle, theme);
        }
        else if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            // The value box made again below takes its colours from lf->theme, not from this
            // body's copy, so lf->theme must be up to date before restyle runs.
            slider->setColour (juce::Slider::backgroundColourId, theme.raisedBackground);
            slider->setColour (juce::Slider::textBoxBackgroundColourId, theme.raisedBackground);
            slider->setColour (juce::Slider::thumbColourId, theme.accent);
            slider->setColour (juce::Slider::trackColourId, theme.accent);
            slider->setColour (juce::Slider::textBoxTextColourId, theme.text);
            slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
            // The value box is made by the look-and-feel with the colours of its
            // moment: make it again so that it takes the current ones.
            slider->lookAndFeelChanged();
        }
    }
}

void BD_SettingsSectionBody::addStyled (juce::Component& child, bool visible)
{
    child.setLookAndFeel (lf);
    if (visible)
        addAndMakeVisible (child);
    else
        addChildComponent (child);
}
