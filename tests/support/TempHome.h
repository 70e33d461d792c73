#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

/**
    Points HOME and XDG_CONFIG_HOME at a fresh temporary folder for the
    lifetime of a test (the user data folder follows XDG_CONFIG_HOME), and
    restores both afterwards.
*/
class TempHome
{
public:
    TempHome()
        // A name of its own per process: tests run in parallel processes, and two
        // of them asking for the same "nonexistent" name at once would share it.
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("solvrin-test-" + juce::String (::getpid()) + "-"
                                   + juce::String::toHexString (juce::Random().nextInt64())))
    {
        root.getChildFile ("home").createDirectory();
        root.getChildFile ("xdg").createDirectory();
        oldHome = get ("HOME");
        oldXdg = get ("XDG_CONFIG_HOME");
        ::setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", root.getChildFile ("xdg").getFullPathName().toRawUTF8(), 1);
    }

    ~TempHome()
    {
        restore ("HOME", oldHome);
        restore ("XDG_CONFIG_HOME", oldXdg);
        root.deleteRecursively();
    }

    juce::File dataFolder() const { return root.getChildFile ("xdg").getChildFile ("Quillon Brae Labs"); }
    juce::File file (const juce::String& name) const { return dataFolder().getChildFile (name); }
    juce::File home() const { return root.getChildFile ("home"); }

    /** Writes one value into the product's configuration file, as the plug-in
        stores it (before the plug-in loads, to start from a setting). */
    void storeConfig (const juce::String& section, const juce::String& key, const juce::String& value) const
    {
        const auto f = file ("Solvrin.conf");
        auto xml = juce::parseXML (f);
        if (xml == nullptr)
            xml = std::make_unique<juce::XmlElement> ("QuillonBraeLabs");
        auto* s = xml->getChildByName (section);
        if (s == nullptr)
            s = xml->createNewChildElement (section);
        s->setAttribute (key, value);
        f.getParentDirectory().createDirectory();
        xml->writeTo (f);
    }

    /** A value of the product's configuration file, or "<absent>". */
    juce::String storedConfig (const juce::String& section, const juce::String& key) const
    {
        auto xml = juce::parseXML (file ("Solvrin.conf"));
        auto* s = xml != nullptr ? xml->getChildByName (section) : nullptr;
        return s != nullptr && s->hasAttribute (key) ? s->getStringAttribute (key) : juce::String ("<absent>");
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

    JUCE_DECLARE_NON_COPYABLE (TempHome)
};
