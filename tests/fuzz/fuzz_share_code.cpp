// A pasted share code: the clipboard text applied as one undoable step (with
// and without resetting missing values), copied again and undone.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    FuzzSupport::resetDataFolder();
    const bool resetMissing = (data[0] & 1) != 0;

    // Clipboard text reaches the editor as a juce::String; one made from
    // invalid UTF-8 is not what a clipboard gives, so such input is skipped.
    const auto* text = reinterpret_cast<const char*> (data + 1);

    if (!ExternalXml::isValidUtf8 (text, size - 1))
        return 0;

    auto front = FuzzSupport::buildFront();
    front->setStateFromPasteText (juce::String::fromUTF8 (text, (int)size - 1), "Solvrin", resetMissing);

    juce::XmlElement copy ("Solvrin");
    front->getStateForCopy (copy);
    front->undo();
    return 0;
}
