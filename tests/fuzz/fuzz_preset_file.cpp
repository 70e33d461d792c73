// The user presets in the product's configuration file: listed, loaded,
// selected, and written back (which merges into the file read).

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::resetDataFolder();
    FuzzSupport::writeDataFile ("Solvrin.conf", data, size);

    auto front = FuzzSupport::buildFront();
    auto& pm = front->getParamManager();
    int slot = -1;
    {
        const juce::ScopedLock sl (UberParamManager::file_guard);
        pm.hasGlobalPresets (front->getConfigFileName());
        slot = pm.getFreeUserPreset (front->getConfigFileName());
        pm.loadGlobalPresets (front->getConfigFileName());
    }

    front->selectPresetFromUI (pm.num_factory_presets);
    front->nextPresetFromUI();

    if (slot >= 0)
    {
        front->selectPresetFromUI (1);
        front->saveCurrentFactoryPresetAsUserFromUI (slot, "Fuzzed");
        front->deleteCurrentUserPreset();
    }

    return 0;
}
