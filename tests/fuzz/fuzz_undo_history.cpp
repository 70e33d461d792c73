// The undo history inside a state: the state text is restored and its
// entries undone and redone, so every entry read is also applied.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::resetDataFolder();
    const auto state = ExternalXml::parse (reinterpret_cast<const char*> (data), size);

    if (state == nullptr || !ExternalXml::hasName (*state, "Solvrin"))
        return 0;

    auto front = FuzzSupport::buildFront();
    front->loadState (*state);
    FuzzSupport::walkHistory (*front);

    juce::XmlElement saved ("Solvrin");
    front->saveState (saved);
    return 0;
}
