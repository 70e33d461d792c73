/*
 * Shows and edits the way knobs follow the mouse. The constructor fills the controls from the
 * processor's global parameters and the product configuration, and connects the handlers last.
 * Each handler then stores the one setting that changed and hands mode, sensitivity and swap
 * together to the editor, reading the two unchanged ones from where they are kept. The handlers
 * need both processor and editor and do nothing without them.
 */
#include "BD_SlidersSectionBody.h"

#include "BD_Fonts.h"

BD_SlidersSectionBody::BD_SlidersSectionBody (BD_SettingsLF* settingsLookAndFeel, QuillonBraeLabsAudioProcessor* p,
                                              QuillonBraeLabsEditor* e)
    : BD_SettingsSectionBody (settingsLookAndFeel), processor (p), editor (e)
{
    sensitivitySlider.setSliderStyle (juce::Slider::LinearBarVertical);
    sensitivitySlider.setRange (1.0, 200.0, 1.0);
    sensitivitySlider.setTextValueSuffix ("%");
    // A double click, or a single click with Alt held, returns the slider to 100.
    sensitivitySlider.setDoubleClickReturnValue (true, 100.0, juce::ModifierKeys::altModifier);
    sensitivitySlider.setTooltip ("Linear mode mouse sensitivity.");
    velocityToggle.setTooltip ("Velocity: Control movement depends on mouse speed.");
    linearToggle.setTooltip ("Linear: Control movement proportional to mouse movement.");
    // Sharing a group makes the two exclusive: turning one on turns the other off. Radio groups
    // work among siblings, so both buttons need the same parent.
    velocityToggle.setRadioGroupId (1);
    linearToggle.setRadioGroupId (1);
    descriptionLabel.setText (
        "By default, left click drags continuously while right click steps to snap values. Enable swap to invert this.",
        juce::dontSendNotification);
    descriptionLabel.setJustificationType (juce::Justification::topLeft);
    // A minimum scale of 1 keeps the letters at full width, so the long text wraps instead of
    // being squeezed.
    descriptionLabel.setMinimumHorizontalScale (1.0f);
    swapToggle.setClickingTogglesState (true);

    for (auto* c :
         std::initializer_list<juce::Component*>{&titleLabel, &velocityToggle, &linearToggle, &sensitivityLabel,
                                                 &sensitivitySlider, &mouseLabel, &descriptionLabel, &swapToggle})
        addStyled (*c);

    if (processor != nullptr)
    {
        auto& globals = processor->getGlobalParams();
        const int mode = globals[GlobalParamList::sliderMode]->getValueInt();
        // A mode other than 0 or 1 leaves both buttons off. Loading sends no notifications, so
        // showing the stored values cannot count as a user's change.
        velocityToggle.setToggleState (mode == 0, juce::dontSendNotification);
        linearToggle.setToggleState (mode == 1, juce::dontSendNotification);
        sensitivitySlider.setValue (globals[GlobalParamList::mouseSensitivity]->getValueInt(),
                                    juce::dontSendNotification);
        juce::String swap;
        if (processor->getUberParamManager().getConfigValue ("sliderIncrement", "mode", swap))
            swapToggle.setToggleState (swap == "1", juce::dontSendNotification);
    }

    velocityToggle.onClick = [this] { modeClicked(); };
    linearToggle.onClick = [this] { modeClicked(); };
    sensitivitySlider.onValueChange = [this] { sensitivityChanged(); };
    swapToggle.onClick = [this] { swapClicked(); };
}

// Uses the processor unchecked; the handlers that call it have already returned if there is none.
int BD_SlidersSectionBody::storedIncrementMode() const
{
    juce::String swap;
    processor->getUberParamManager().getConfigValue ("sliderIncrement", "mode", swap);
    return swap.getIntValue();
}

// The value is given in the parameter's own units, such as 100 for the sensitivity, and converted
// here to the normalised form the parameter takes. The processor must exist.
void BD_SlidersSectionBody::setPreference (int index, int value)
{
    auto* preference = processor->getGlobalParams()[index];
    preference->setNormalizedValue (preference->logicalToNormalized (value), true, 0xffff);
}

// The slider settings go to the editor with the stored swap setting: handing
// over "not swapped" here would undo a swap until the editor's next tick.
void BD_SlidersSectionBody::modeClicked()
{
    if (processor == nullptr || editor == nullptr)
        return;

    auto& globals = processor->getGlobalParams();
    // Read from the Linear button whichever of the two was clicked, so both handlers arrive at the
    // same mode.
    const int mode = linearToggle.getToggleState() ? 1 : 0;
    setPreference (GlobalParamList::sliderMode, mode);
    editor->updateSliderMode (mode, globals[GlobalParamList::mouseSensitivity]->getValueInt(), storedIncrementMode());
    // Requested after the parameter has its new value, and for this one parameter alone.
    globals.saveConfigLater (GlobalParamList::sliderMode);
}

void BD_SlidersSectionBody::sensitivityChanged()
{
    if (processor == nullptr || editor == nullptr)
        return;

    auto& globals = processor->getGlobalParams();
    // The slider moves in whole steps from 1 to 200, so the cast loses nothing.
    const int sensitivity = (int)sensitivitySlider.getValue();
    setPreference (GlobalParamList::mouseSensitivity, sensitivity);
    editor->updateSliderMode (globals[GlobalParamList::sliderMode]->getValueInt(), sensitivity, storedIncrementMode());
    globals.saveConfigLater (GlobalParamList::mouseSensitivity);
}

void BD_SlidersSectionBody::swapClicked()
{
    if (processor == nullptr || editor == nullptr)
        return;

    auto& globals = processor->getGlobalParams();
    const bool swapped = swapToggle.getToggleState();
    // A product setting, so it goes to the product configuration instead of the shared parameters,
    // as "1" or "0", the form the constructor compares with.
    processor->getUberParamManager().setConfigValue ("sliderIncrement", "mode", swapped ? "1" : "0");
    editor->updateSliderMode (globals[GlobalParamList::sliderMode]->getValueInt(),
                              globals[GlobalParamList::mouseSensitivity]->getValueInt(), swapped ? 1 : 0);
}

void BD_SlidersSectionBody::restyle()
{
    // The base class goes first so that the dim colour and smaller font set below have the last
    // word for the description.
    BD_SettingsSectionBody::restyle();
    descriptionLabel.setColour (juce::Label::textColourId, theme.dimText);
    descriptionLabel.setFont (BD_Fonts::getRegular (12.0f * getScale()));
}

void BD_SlidersSectionBody::resized()
{
    auto area = getLocalBounds();
    // Each call cuts its strip off the top of what is left, so the order of the calls is the order
    // on screen. The strips and gaps add up to 213 design pixels; a new row needs a taller
    // section.
    auto row = [&] (float h) { return area.removeFromTop (scaled (h)); };
    auto gap = [&] (float h) { area.removeFromTop (scaled (h)); };

    titleLabel.setBounds (row (22));
    gap (10);
    auto modes = row (22);
    velocityToggle.setBounds (modes.removeFromLeft (scaled (100)));
    modes.removeFromLeft (scaled (4));
    linearToggle.setBounds (modes.removeFromLeft (scaled (100)));
    gap (10);
    sensitivityLabel.setBounds (row (22));
    gap (5);
    // 80 design pixels wide, or less when the section itself is narrower.
    sensitivitySlider.setBounds (row (24).withWidth (juce::jmin (scaled (80), area.getWidth())));
    gap (10);
    mouseLabel.setBounds (row (22));
    gap (5);
    descriptionLabel.setBounds (row (34));
    gap (5);
    swapToggle.setBounds (row (22));
}
