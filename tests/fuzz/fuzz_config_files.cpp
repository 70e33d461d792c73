// The configuration files: the product's section store (with snap-list
// overrides, which reach the parameters) and the shared preference list,
// both read, changed and written back over what was read.

#include "FuzzSupport.h"

#include "BDPStruct.h"
#include "GlobalParamList.h"
#include "FileWriteQueue.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::resetDataFolder();
    FuzzSupport::writeDataFile ("Solvrin.conf", data, size);
    FuzzSupport::writeDataFile ("global.conf", data, size);

    {
        auto front = FuzzSupport::buildFront();
        juce::String value;
        front->getConfigValue ("ui_scale", "scale", value);
        front->getConfigValue ("theme", "selected", value);
        front->getConfigValueByHash (juce::String ("rendering").hashCode(),
                                     juce::String ("always_highest_quality").hashCode(), value);
        front->setSnapValues (BDP.depth, SolvrinParameters::depthSnap, true);
        front->setInterpolationMap (BDP.freq, SolvrinParameters::freqMap, true);
        front->setConfigValue ("ui_scale", "scale", "1.25");
        FileWriteQueue::waitForAll();
        front->isConfigModified (true, false);
        front->cleanupLastInstance();
    }

    GlobalParamList list (GlobalParamList::numSharedPreferences);
    list.addSharedPreferences (1);
    list.commit();
    list.setConfigFileName ("global.conf");
    list.saveConfig();
    return 0;
}
