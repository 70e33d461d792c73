// A pasted share code: the clipboard text applied as one undoable step (with
// and without resetting missing values), copied again and undone.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    FuzzSupport::resetDataFolder();
    const bool resetMissing = (data[0] & 1) != 0;

    // Clipboard text reaches the editor as a juce::String holding the bytes
    // as they came, whatever they are: the paste's own gate must refuse what
    // is not UTF-8 text.
    const auto* text = reinterpret_cast<const char*> (data + 1);

    auto front = FuzzSupport::buildFront();
    front->setStateFromPasteText (juce::String::fromUTF8 (text, (int)size - 1), "Solvrin", resetMissing);

    juce::XmlElement copy ("Solvrin");
    front->getStateForCopy (copy);
    front->undo();
    return 0;
}
