#include "OutsideTextLabel.h"

#include "OutsideText.h"

namespace
{
/** Passes inserted text whose bytes are UTF-8, and nothing of any other. */
struct OutsideTextFilter : juce::TextEditor::InputFilter
{
    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override
    {
        return OutsideText::isValid (newInput) ? newInput : juce::String();
    }
};
} // namespace

juce::TextEditor* OutsideTextLabel::createEditorComponent()
{
    auto* field = juce::Label::createEditorComponent();
    field->setInputFilter (new OutsideTextFilter(), true);
    return field;
}
