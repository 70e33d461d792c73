#pragma once

#include "BandsStringParamList.h"
#include "ParamList.h"

#include <memory>

/**
    The parameter list of one plug-in instance, with its string parameters and
    band registry, and the static functions that read and write configuration
    files (a section store: root element, one child element per section, one
    attribute per key).

    Presets and A/B states join this class later; so far it carries the list,
    the band-aware index access and the configuration functions. No lock of
    its own: instances are used under the locked parameter front's lock, and
    the configuration functions under the configuration store's locks. The
    file functions read or rewrite a whole file on every call.
*/
class ParamManager : public ParamList, public BandsStringParamList
{
public:
    /** The maker's data folder inside the user's application-data folder. */
    static constexpr const char* DEFAULT_DIRECTORY = "Quillon Brae Labs";

    /** Root element of every configuration file. */
    static constexpr const char* XML_ROOT_TAG = "QuillonBraeLabs";

    ParamManager (int numParams, int numPresets, int numUserPresets);
    ~ParamManager() override;

    /** Parameter by index; band-encoded indices (10000 + band * 100 + p)
        resolve through the band registry. */
    Parameter* operator[] (int index);
    const Parameter* operator[] (int index) const;

    /** Splits a band-encoded index, or finds a static band copy; false otherwise. */
    bool decodeBandParameter (int index, int& band, int& p) const;

    /** True for a list index (hostIndex = index) and for a static band copy. */
    bool isParamVisibleToHost (int index, int& hostIndex) const;

    //==============================================================================
    /** Locates fileName in the data folder and parses it into root (creating
        the folder, and an empty root for a missing file, when create is set).
        True only when root is a configuration root. */
    static bool openConfig (const juce::String& fileName, juce::File& file, std::unique_ptr<juce::XmlElement>& root,
                            bool create);

    /** Writes root to file as a whole, through a temporary file. */
    static bool saveConfig (juce::File& file, juce::XmlElement* root);

    static void setConfigValue_xml (juce::XmlElement& root, const juce::String& section, const juce::String& key,
                                    const juce::String& value);

    /** Reads section/key, else section/alternativeKey; out is untouched when neither is present. */
    static bool getConfigValue_xml (const juce::XmlElement& root, const juce::String& section, const juce::String& key,
                                    const juce::String& alternativeKey, juce::String& out);
    static bool getConfigValue_xml (const juce::XmlElement& root, const juce::String& section, const juce::String& key,
                                    juce::String& out);

    static void setConfigValue_slow (const juce::String& fileName, const juce::String& section, const juce::String& key,
                                     const juce::String& value);
    static bool getConfigValue_slow (const juce::String& fileName, const juce::String& section, const juce::String& key,
                                     const juce::String& alternativeKey, juce::String& out);
    static bool getConfigValue_slow (const juce::String& fileName, const juce::String& section, const juce::String& key,
                                     juce::String& out);

    /** Lookup by the 32-bit string hashes (31 * h + c) of section and key names. */
    static bool getConfigValueByHash_xml (const juce::XmlElement& root, int sectionHash, int keyHash,
                                          juce::String& out);
    static bool getConfigValueByHash_slow (const juce::String& fileName, int sectionHash, int keyHash,
                                           juce::String& out);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamManager)
};
