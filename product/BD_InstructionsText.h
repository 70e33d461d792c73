#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A block of text with a small mark-up: a line starting with "### " is a
    heading, "**" pairs enclose bold runs. Word-wrapped at the component's
    width, top-left. Its owner sets the text, the three fonts and the colour.
    Message thread only.
*/
class BD_InstructionsText : public juce::Component
{
public:
    BD_InstructionsText() = default;

    void paint (juce::Graphics& g) override;

    /** The text as it will be laid out, runs and fonts applied. */
    juce::AttributedString buildAttributedString() const;

    juce::String text;
    juce::Font bodyFont{13.0f, juce::Font::plain};
    juce::Font boldFont{13.0f, juce::Font::bold};
    juce::Font headingFont{15.0f, juce::Font::bold};
    juce::Colour colour = juce::Colours::white;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_InstructionsText)
};
