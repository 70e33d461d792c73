#include "LfTextEditor.h"

#include "FontManager.h"

const juce::uint32 LfTextEditor::standardColours[22][2] = {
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
LfTextEditor::LfTextEditor()
{
    for (auto& row : standardColours)
        setColour ((int) row[0], juce::Colour (row[1]));
}

LfTextEditor::~LfTextEditor() = default;

void LfTextEditor::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // The same light grey whether the field is enabled or not; the field's own
    // background colour is not used.
    g.setColour (juce::Colour (0xFFEEEEEE));
    g.fillRect (0, 0, width, height);
}

void LfTextEditor::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}

juce::Font LfTextEditor::getLabelFont (juce::Label&)
{
    return FontManager::getInstance()->getRegularFont (15.0f * scale, false);
}

void LfTextEditor::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId, false));

    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    drawLabelInFrame (g, label, getLabelFont (label),
                      label.findColour (juce::Label::textColourId, false).withMultipliedAlpha (alpha));
}

void LfTextEditor::drawLabelInFrame (juce::Graphics& g, juce::Label& label, const juce::Font& font,
                                     juce::Colour textColour)
{
    if (! label.isBeingEdited())
    {
        g.setColour (textColour);
        g.setFont (font);

        const int maxLines = juce::jmax (1, (int) ((float) label.getHeight() / font.getHeight()));
        g.drawFittedText (label.getText (false), 0, 0, label.getWidth(), label.getHeight(),
                          label.getJustificationType(), maxLines, label.getMinimumHorizontalScale());

        // The frame does not take the text's alpha.
        g.setColour (juce::Colours::black);
    }
    else
    {
        // Enabled or not: a disabled label that is still being edited would
        // otherwise get its frame in whatever colour the caller left set.
        g.setColour (label.findColour (juce::Label::outlineColourId, false));
    }

    g.drawRect (label.getLocalBounds(), 1);
}
