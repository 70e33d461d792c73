#include "LfTextEditor.h"

#include "FontManager.h"

//==============================================================================
LfTextEditor::LfTextEditor()
{
    applyColours (lightFieldColours);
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
