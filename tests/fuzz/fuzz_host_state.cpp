// The host state as the processor reads it: the block the host stored,
// restored into a fresh instance, saved again and read back.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::resetDataFolder();
    auto front = FuzzSupport::buildFront();
    front->loadStateFromBlock (data, (int)size, "Solvrin");

    juce::XmlElement saved ("Solvrin");
    front->saveState (saved);
    const auto block = FuzzSupport::binaryBlock (saved);
    FuzzSupport::buildFront()->loadStateFromBlock (block.getData(), (int)block.getSize(), "Solvrin");
    return 0;
}
