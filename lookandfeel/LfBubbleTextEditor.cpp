/*
 * Paints the bubble's text field as a plain white rectangle and its labels as black text in a
 * frame. The constructor settles the colours, and the label painting is shared with LfTextEditor
 * through drawLabelInFrame().
 */
#include "LfBubbleTextEditor.h"

#include "FontManager.h"
#include "LfTextEditor.h"

//==============================================================================
LfBubbleTextEditor::LfBubbleTextEditor()
{
    // The light-field colours with black text; labels keep the overlay's colour.
    const auto labelText = findColour (juce::Label::textColourId);
    // The order matters: the label colour is read before this call and written back after it, so
    // whatever the table holds for label text does not last.
    applyColours (lightFieldColours);
    setColour (juce::TextEditor::textColourId, juce::Colour (0xFF000000));
    setColour (juce::Label::textColourId, labelText);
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
    // Reads `scale` on each call, so a new scale needs no rebuild: 1.5 gives 22.5 pixels.
    return FontManager::getInstance()->getRegularFont (15.0f * scale, false);
}

void LfBubbleTextEditor::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // No background, and black text whatever the label's colour or enabled state.
    LfTextEditor::drawLabelInFrame (g, label, FontManager::getInstance()->getRegularFont (15.0f * scale, false),
                                    juce::Colours::black);
}
