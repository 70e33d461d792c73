#include "LookAndFeelOverlayCheckbox.h"

#include "FontAwesomeIcons.h"

// Only the entries that differ from LookAndFeelOverlay's table; every other id
// keeps LookAndFeelOverlay's value.
const juce::uint32 LookAndFeelOverlayCheckbox::standardColours[22][2] = {
    { (juce::uint32) juce::TextButton::buttonColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextButton::buttonOnColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextEditor::backgroundColourId, 0xFFE3E3E3U },
    { (juce::uint32) juce::TextEditor::textColourId, 0xFF111111U },
    { (juce::uint32) juce::TextEditor::highlightedTextColourId, 0xFF111111U },
    { (juce::uint32) juce::TextEditor::shadowColourId, 0x50000000U },
    { (juce::uint32) juce::CaretComponent::caretColourId, 0xFF111111U },
    { (juce::uint32) juce::Label::textColourId, 0xFF111111U },
    { (juce::uint32) juce::PopupMenu::backgroundColourId, 0xFF383838U },
    { (juce::uint32) juce::PopupMenu::textColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::PopupMenu::headerTextColourId, 0x66FFFFFFU },
    { (juce::uint32) juce::PopupMenu::highlightedTextColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::PopupMenu::highlightedBackgroundColourId, 0x99222222U },
    { (juce::uint32) juce::ComboBox::textColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::ComboBox::backgroundColourId, 0xFF000000U },
    { (juce::uint32) juce::Slider::thumbColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::Slider::trackColourId, 0x7FFFFFFFU },
    { (juce::uint32) juce::Slider::rotarySliderOutlineColourId, 0x66000000U },
    { (juce::uint32) juce::Slider::textBoxHighlightColourId, 0x20000000U },
    { (juce::uint32) juce::AlertWindow::textColourId, 0xFF000000U },
    { (juce::uint32) juce::AlertWindow::outlineColourId, 0xFF666666U },
    { (juce::uint32) juce::DirectoryContentsDisplayComponent::highlightColourId, 0x20000000U },
};

//==============================================================================
LookAndFeelOverlayCheckbox::LookAndFeelOverlayCheckbox()
{
    for (auto& row : standardColours)
        setColour ((int) row[0], juce::Colour (row[1]));
}

LookAndFeelOverlayCheckbox::~LookAndFeelOverlayCheckbox() = default;

void LookAndFeelOverlayCheckbox::drawTickBox (juce::Graphics& g, juce::Component& component,
                                              float x, float y, float w, float h, bool ticked, bool,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    drawAwesomeButtonBackground (g, x, y + 3.0f, w, h, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown,
                                 component.isEnabled());

    if (! ticked)
        return;

    // The glyph is centred in the face grown by d on every side, so a narrow
    // face never cuts the mark off.
    const float d = 10.0f * scale;
    const juce::Rectangle<float> area (x - d, y + 3.0f - d, juce::jmax (0.0f, w + 2.0f * d),
                                       juce::jmax (0.0f, h + 2.0f * d));
    const float size = 13.0f * scale;

    g.setColour (juce::Colour (0x22000000));
    FontAwesomeIcons::drawIcon (g, FontAwesomeIcons::check, size, area.translated (2.0f, -1.0f));

    g.setColour (juce::Colour (0xFF000000));
    FontAwesomeIcons::drawIcon (g, FontAwesomeIcons::check, size, area.translated (1.0f, -2.0f));
}
