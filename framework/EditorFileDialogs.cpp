#include "EditorFileDialogs.h"

#include "OutsideText.h"

EditorFileDialogs::Choice EditorFileDialogs::screen (const juce::File& answer)
{
    // JUCE made the path of the helper program's output without looking at
    // its bytes: they are read as they lie, never walked as characters.
    const auto& path = answer.getFullPathName();

    if (OutsideText::isValid (path))
        return {answer, {}};

    return {juce::File(), OutsideText::forDisplay (path)};
}
