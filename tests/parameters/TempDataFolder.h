#pragma once

#include "ConfigStore.h"
#include "ParamList.h"
#include "support/TempHome.h"

/**
    A temporary home and data folder (TempHome) that also drops the
    configuration store's process-wide tree on both ends, so no test sees
    another's configuration.
*/
class TempDataFolder : public TempHome
{
public:
    TempDataFolder() { dropStoreTree(); }
    ~TempDataFolder() { dropStoreTree(); }

    static void dropStoreTree()
    {
        const juce::ScopedLock lock (ConfigStore::config_root_guard);
        ConfigStore::config_root.reset();
        ConfigStore::config_file_stamp = {};
    }
};
