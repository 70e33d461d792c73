#pragma once

#include "ConfigStore.h"
#include "ParamList.h"
#include "support/AwaitWrites.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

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
        EXPECT_TRUE (writesDone()) << "the writes on their way before the store's tree is dropped";
        const juce::ScopedLock lock (ConfigStore::config_root_guard);
        ConfigStore::config_root.reset();
        ConfigStore::config_file_stamp = {};
    }
};
