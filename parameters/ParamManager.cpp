#include "ParamManager.h"

ParamManager::ParamManager (int numParams, int numPresets, int numUserPresets)
    : ParamList (numParams), preset_a (juce::jmax (0, numParams)), preset_b (juce::jmax (0, numParams))
{
    numPresets = juce::jmax (0, numPresets);
    numUserPresets = juce::jlimit (0, numPresets, numUserPresets);

    presets.assign ((size_t)numPresets, Preset (juce::jmax (0, numParams)));
    pristine_presets = presets;
    num_factory_presets = numPresets - numUserPresets;
    num_user_presets = numUserPresets;
}

ParamManager::~ParamManager() = default;

Parameter* ParamManager::operator[] (int index)
{
    if (index >= 10000 && index <= 19999)
    {
        const int k = index - 10000;
        int listIndex = -1;

        if (isDynamicBandParam (k % 100, k / 100, listIndex))
            return getDynamicBandParam (k % 100, k / 100);

        return ParamList::operator[] (listIndex);
    }

    return ParamList::operator[] (index);
}

const Parameter* ParamManager::operator[] (int index) const
{
    return const_cast<ParamManager&> (*this)[index];
}

bool ParamManager::decodeBandParameter (int index, int& band, int& p) const
{
    if (index >= 10000 && index <= 19999)
    {
        band = (index - 10000) / 100;
        p = (index - 10000) % 100;
        return true;
    }

    return false; // no static band copies are registered
}

bool ParamManager::isParamVisibleToHost (int index, int& hostIndex) const
{
    if (paramIndexValid (index))
    {
        hostIndex = index;
        return true;
    }

    return false; // band-encoded indices would name static copies; there are none
}

//==============================================================================
bool ParamManager::openConfig (const juce::String& fileName, juce::File& file, std::unique_ptr<juce::XmlElement>& root,
                               bool create)
{
    if (create)
    {
        const juce::File folder (getConfigFileFullPath ({}));

        if (!folder.isDirectory())
            folder.createDirectory();

        if (!folder.isDirectory())
            return false;
    }

    file = juce::File (getConfigFileFullPath (fileName));

    if (file.existsAsFile())
    {
        root = juce::parseXML (file);
        return isConfigRoot (root.get());
    }

    if (create)
    {
        root = std::make_unique<juce::XmlElement> (XML_ROOT_TAG);
        return true;
    }

    return false;
}

bool ParamManager::saveConfig (juce::File& file, juce::XmlElement* root)
{
    return root != nullptr && root->writeTo (file, WRITE_TO_FILE_PARAMS);
}

void ParamManager::setConfigValue_xml (juce::XmlElement& root, const juce::String& section, const juce::String& key,
                                       const juce::String& value)
{
    auto* element = findChildIgnoringCase (root, section);

    if (element == nullptr)
        element = root.createNewChildElement (section);

    element->setAttribute (key, value);
}

bool ParamManager::getConfigValue_xml (const juce::XmlElement& root, const juce::String& section,
                                       const juce::String& key, const juce::String& alternativeKey, juce::String& out)
{
    const auto* element = findChildIgnoringCase (root, section);

    if (element == nullptr)
        return false;

    if (key.isNotEmpty() && element->hasAttribute (key))
    {
        out = element->getStringAttribute (key);
        return true;
    }

    if (alternativeKey.isNotEmpty() && element->hasAttribute (alternativeKey))
    {
        out = element->getStringAttribute (alternativeKey);
        return true;
    }

    return false;
}

bool ParamManager::getConfigValue_xml (const juce::XmlElement& root, const juce::String& section,
                                       const juce::String& key, juce::String& out)
{
    return getConfigValue_xml (root, section, key, {}, out);
}

void ParamManager::setConfigValue_slow (const juce::String& fileName, const juce::String& section,
                                        const juce::String& key, const juce::String& value)
{
    juce::File file;
    std::unique_ptr<juce::XmlElement> root;

    if (openConfig (fileName, file, root, true))
    {
        setConfigValue_xml (*root, section, key, value);
        saveConfig (file, root.get());
    }
}

bool ParamManager::getConfigValue_slow (const juce::String& fileName, const juce::String& section,
                                        const juce::String& key, const juce::String& alternativeKey, juce::String& out)
{
    juce::File file;
    std::unique_ptr<juce::XmlElement> root;
    return openConfig (fileName, file, root, false) && getConfigValue_xml (*root, section, key, alternativeKey, out);
}

bool ParamManager::getConfigValue_slow (const juce::String& fileName, const juce::String& section,
                                        const juce::String& key, juce::String& out)
{
    return getConfigValue_slow (fileName, section, key, {}, out);
}

bool ParamManager::getConfigValueByHash_xml (const juce::XmlElement& root, int sectionHash, int keyHash,
                                             juce::String& out)
{
    for (const auto* section : root.getChildIterator())
    {
        if (section->isTextElement() || section->getTagName().hashCode() != sectionHash)
            continue;

        for (int i = 0; i < section->getNumAttributes(); ++i)
        {
            if (section->getAttributeName (i).hashCode() == keyHash)
            {
                out = section->getAttributeValue (i);
                return true;
            }
        }

        return false;
    }

    return false;
}

bool ParamManager::getConfigValueByHash_slow (const juce::String& fileName, int sectionHash, int keyHash,
                                              juce::String& out)
{
    juce::File file;
    std::unique_ptr<juce::XmlElement> root;
    return openConfig (fileName, file, root, false) && getConfigValueByHash_xml (*root, sectionHash, keyHash, out);
}
