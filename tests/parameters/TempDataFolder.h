#pragma once

#include "ConfigStore.h"
#include "FileWriteQueue.h"
#include "ParamList.h"
#include "support/TempHome.h"

/**
    A temporary home and data folder (TempHome) that also drops the
    configuration store's process-wide tree on both ends, once the writes on
    the file write queue have ended, so no test sees another's configuration.
*/
class TempDataFolder : public TempHome
{
public:
    TempDataFolder() { dropStoreTree(); }
    ~TempDataFolder() { dropStoreTree(); }

    static void dropStoreTree()
    {
        // As the last instance going does: what the tree holds is written first.
        FileWriteQueue::waitForAll();
        const juce::ScopedLock lock (ConfigStore::config_root_guard);
        ConfigStore::config_root.reset();
        ConfigStore::config_file_stamp = {};
    }
};
