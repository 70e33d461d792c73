#include "LfBubbleTextEditor.h"

#include "FontManager.h"
#include "LfTextEditor.h"

const juce::uint32 LfBubbleTextEditor::standardColours[21][2] = {
    { (juce::uint32) juce::TextButton::buttonColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextButton::buttonOnColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextEditor::backgroundColourId, 0xFFE3E3E3U },
    { (juce::uint32) juce::TextEditor::textColourId, 0xFF000000U },
    { (juce::uint32) juce::TextEditor::highlightedTextColourId, 0xFF111111U },
    { (juce::uint32) juce::TextEditor::shadowColourId, 0x50000000U },
    { (juce::uint32) juce::CaretComponent::caretColourId, 0xFF111111U },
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
LfBubbleTextEditor::LfBubbleTextEditor()
{
    for (auto& row : standardColours)
        setColour ((int) row[0], juce::Colour (row[1]));
}

LfBubbleTextEditor::~LfBubbleTextEditor() = default;

void LfBubbleTextEditor::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colours::white);
    g.fillRect (0, 0, width, height);
}

void LfBubbleTextEditor::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}

juce::Font LfBubbleTextEditor::getLabelFont (juce::Label&)
{
    return FontManager::getInstance()->getRegularFont (15.0f * scale, false);
}

void LfBubbleTextEditor::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // No background, and black text whatever the label's colour or enabled state.
    LfTextEditor::drawLabelInFrame (g, label, FontManager::getInstance()->getRegularFont (15.0f * scale, false),
                                    juce::Colours::black);
}
