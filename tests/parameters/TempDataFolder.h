#pragma once

#include <unistd.h>

#include "ConfigStore.h"
#include "ParamList.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

/**
    Points HOME and XDG_CONFIG_HOME at a fresh temporary folder for the
    lifetime of a test, and drops the configuration store's process-wide tree
    on both ends so no test sees another's configuration.
*/
class TempDataFolder
{
public:
    TempDataFolder()
        // A name of its own per process: tests run in parallel processes, and two
        // of them asking for the same "nonexistent" name at once would share it.
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("solvrin-params-test-" + juce::String (::getpid()) + "-"
                                   + juce::String::toHexString (juce::Random().nextInt64())))
    {
        root.getChildFile ("home").createDirectory();
        root.getChildFile ("xdg").createDirectory();
        oldHome = get ("HOME");
        oldXdg = get ("XDG_CONFIG_HOME");
        ::setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", root.getChildFile ("xdg").getFullPathName().toRawUTF8(), 1);
        dropStoreTree();
    }

    ~TempDataFolder()
    {
        dropStoreTree();
        restore ("HOME", oldHome);
        restore ("XDG_CONFIG_HOME", oldXdg);
        root.deleteRecursively();
    }

    juce::File dataFolder() const { return root.getChildFile ("xdg").getChildFile ("Quillon Brae Labs"); }
    juce::File file (const juce::String& name) const { return dataFolder().getChildFile (name); }
    juce::File home() const { return root.getChildFile ("home"); }

    static void dropStoreTree()
    {
        const juce::ScopedLock lock (ConfigStore::config_root_guard);
        ConfigStore::config_root.reset();
        ConfigStore::config_file_modification = juce::Time();
    }

private:
    static std::optional<std::string> get (const char* name)
    {
        if (const char* v = std::getenv (name))
            return std::string (v);

        return std::nullopt;
    }

    static void restore (const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }

    juce::File root;
    std::optional<std::string> oldHome, oldXdg;
};
