/*
 * Extends the parameter list with bands and presets, and reads and writes single values in XML
 * configuration files. An index from 10000 to 19999 packs a band and a parameter as 10000 + band *
 * 100 + p; it resolves to a list slot for a static band and to a separately held copy for a
 * dynamic one. Registering a band parameter fills the list slots as well as static_bands, the map
 * that leads from a slot back to its band. Functions ending in _xml work on a document in memory,
 * while those ending in _slow go to the file on every call.
 */
#include "ParamManager.h"

#include "ConfigFileLock.h"
#include "ConfigFileReader.h"
#include "ConfigFileSetAside.h"
#include "ExternalXml.h"

#include <algorithm>

ParamManager::ParamManager (int numParams, int numPresets, int numUserPresets)
    : ParamList (numParams), preset_a (juce::jmax (0, numParams)), preset_b (juce::jmax (0, numParams))
{
    numPresets = juce::jmax (0, numPresets);
    // The total is clamped first because it is the upper limit here. Asking for 12 user presets
    // out of 10 gives 10 user and 0 factory presets, so the factory count cannot go negative.
    numUserPresets = juce::jlimit (0, numPresets, numUserPresets);

    presets.assign ((size_t)numPresets, Preset (juce::jmax (0, numParams)));
    pristine_presets = presets;
    num_factory_presets = numPresets - numUserPresets;
    num_user_presets = numUserPresets;
    known_user_entries.resize ((size_t)numUserPresets);
}

ParamManager::~ParamManager() = default;

Parameter* ParamManager::operator[] (int index)
{
    if (index >= 10000 && index <= 19999)
    {
        // Index 10203 gives k = 203, which is parameter 3 of band 2.
        const int k = index - 10000;
        int listIndex = -1;

        if (isDynamicBandParam (k % 100, k / 100, listIndex))
            return getDynamicBandParam (k % 100, k / 100);

        // For a static band listIndex is its slot in the list. If it is still -1, the list answers
        // with fake_parameter, so the caller gets a valid pointer either way.
        return ParamList::operator[] (listIndex);
    }

    return ParamList::operator[] (index);
}

const Parameter* ParamManager::operator[] (int index) const
{
    return const_cast<ParamManager&> (*this)[index];
}

// A packed index is split by arithmetic alone, so true does not mean that such a band exists. A
// list index succeeds when static_bands holds it. On false, band and p are left as they were.
bool ParamManager::decodeBandParameter (int index, int& band, int& p) const
{
    if (index >= 10000 && index <= 19999)
    {
        band = (index - 10000) / 100;
        p = (index - 10000) % 100;
        return true;
    }

    if (const auto it = static_bands.find (index); it != static_bands.end())
    {
        // The map stores the parameter first and the band second, the reverse of this method's
        // arguments.
        p = it->second.first;
        band = it->second.second;
        return true;
    }

    return false;
}

bool ParamManager::isParamVisibleToHost (int index, int& hostIndex) const
{
    if (paramIndexValid (index))
    {
        hostIndex = index;
        return true;
    }

    if (index >= 10000 && index <= 19999)
    {
        const int k = index - 10000;
        int listIndex = -1;

        // Only a static band's copy is a host parameter; dynamic copies are not.
        if (!isDynamicBandParam (k % 100, k / 100, listIndex) && paramIndexValid (listIndex))
        {
            hostIndex = listIndex;
            return true;
        }
    }

    return false;
}

//==============================================================================
void ParamManager::registerBandsParameterAndParameter (int p, BandsParamList::Param* param,
                                                       const std::vector<juce::String>& internalNames,
                                                       const std::vector<juce::String>& names)
{
    if (param == nullptr || param->base == nullptr)
        return;

    const auto& indices = param->static_indices;

    for (size_t k = 0; k < indices.size(); ++k)
    {
        std::unique_ptr<Parameter> copy (param->base->duplicate());
        const int band = (int)k;
        // A name passed in wins; bands past the end of either vector get a generated one, so the
        // vectors may be shorter than the index list or empty.
        const auto internalName = k < internalNames.size() ? internalNames[k] : param->getDynamicParamName (band, true);
        const auto name = k < names.size() ? names[k] : param->getDynamicParamName (band, false);

        copy->setBandIdentity (internalName, name, 0);

        // addParameter ignores an index outside the list and leaves the copy to us.
        if (paramIndexValid (indices[k]))
            addParameter (indices[k], copy.release());
    }

    registerBandsParameter (p, param);

    // Element k of the indices belongs to band k: for p = 3 and indices {20, 30}, slot 30 maps to
    // {3, 1}. Indices outside the list are left out, as no copy was added for them.
    for (size_t k = 0; k < indices.size(); ++k)
        if (paramIndexValid (indices[k]))
            static_bands[indices[k]] = {p, (int)k};
}

// Reports one band per call, the lowest that has changed. Later bands keep their marks, so a
// caller that wants them all repeats the call until it returns false.
bool ParamManager::isChangedResetBand (int p, int& band, unsigned bits)
{
    if (getBandsParam (p) == nullptr)
        return false;

    for (int b = 0; b < getNumBands(); ++b)
    {
        auto* copy = (*this)[bandIndex (b, p)];

        // The placeholder is shared by every unresolved index, so it is ruled out before its
        // change marks can be read or reset.
        if (copy != &fake_parameter && copy->isChangedReset (bits))
        {
            band = b;
            return true;
        }
    }

    return false;
}

void ParamManager::forceChangedBand (int band, unsigned bits)
{
    for (const auto& [listIndex, pb] : static_bands)
        if (pb.second == band)
            (*this)[listIndex]->forceChanged (bits);

    // Dynamic copies have no entry in static_bands and need a walk of their own. A position in
    // dynamic_params is not a band number, hence the translation.
    for (const auto& [p, param] : band_params)
        for (int j = 0; j < (int)param->dynamic_params.size(); ++j)
            if (param->getBandOfPosition (j) == band)
                param->dynamic_params[(size_t)j]->forceChanged (bits);
}

// Equal neighbours count as ordered, and so does a group of fewer than two.
bool ParamManager::isGroupInOrder (const std::vector<int>& indices) const
{
    for (size_t k = 1; k < indices.size(); ++k)
        if ((*this)[indices[k]]->getNormalizedValue() < (*this)[indices[k - 1]]->getNormalizedValue())
            return false;

    return true;
}

// Sorts whole blocks by the value at each index, moving the offsets from..to (inclusive) along
// with it. For indices {10, 20} holding 0.8 and 0.2 with offsets 0 to 1, slots 10 and 11 are
// assigned the values of 20 and 21, and the other way round.
std::vector<std::pair<int, float>> ParamManager::orderGroupHelper (const std::vector<int>& indices, int from,
                                                                   int to) const
{
    std::vector<std::pair<float, int>> sorted;
    sorted.reserve (indices.size());

    for (const int index : indices)
        sorted.emplace_back ((*this)[index]->getNormalizedValue(), index);

    // Only the values are compared, and the stable sort keeps ties in their given order, so blocks
    // with equal values do not trade places.
    std::stable_sort (sorted.begin(), sorted.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    // Every value is read before any is written: the caller applies them all.
    std::vector<std::pair<int, float>> assignments;

    for (size_t k = 0; k < indices.size(); ++k)
        for (int o = from; o <= to; ++o)
            assignments.emplace_back (indices[k] + o, (*this)[sorted[k].second + o]->getNormalizedValue());

    return assignments;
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

        // Looking again, rather than trusting the result of the creation, also accepts a folder
        // that another process made in between.
        if (!folder.isDirectory())
            return false;
    }

    file = juce::File (getConfigFileFullPath (fileName));

    if (file.existsAsFile())
    {
        root = ExternalXml::parse (file);
        // A file that does not parse or has another root fails even with create set, so it is not
        // mistaken for a missing one and replaced by an empty document.
        return isConfigRoot (root.get());
    }

    if (create)
    {
        // The new root exists in memory only; nothing is written to disk here.
        root = std::make_unique<juce::XmlElement> (XML_ROOT_TAG);
        return true;
    }

    return false;
}

void ParamManager::setConfigValue_xml (juce::XmlElement& root, const juce::String& section, const juce::String& key,
                                       const juce::String& value)
{
    auto* element = ExternalXml::findChild (root, section);

    // An existing section is reused, which keeps its other attributes.
    if (element == nullptr)
        element = root.createNewChildElement (section);

    element->setAttribute (key, value);
}

bool ParamManager::getConfigValue_xml (const juce::XmlElement& root, const juce::String& section,
                                       const juce::String& key, const juce::String& alternativeKey, juce::String& out)
{
    const auto* element = ExternalXml::findChild (root, section);

    if (element == nullptr)
        return false;

    // An attribute that is present but empty counts as found, so the alternative key is tried only
    // when the first is absent. Without a match, out keeps its value.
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

ConfigFileWriter::Outcome ParamManager::setConfigValue_slow (const juce::String& fileName,
                                                             const juce::String& section, const juce::String& key,
                                                             const juce::String& value)
{
    const juce::File file (getConfigFileFullPath (fileName));

    // A text that would not read back is refused: in the file it would make
    // the whole document unreadable.
    if (!ConfigFileWriter::readsBack (section, key, value))
        return {ConfigFileWriter::Fault::textRefused, file};

    // From the read to the rename, under the lock that every process takes.
    const ConfigFileLock lock (file);

    if (!lock.isHeld())
        return lock.outcome();

    // The file as it is now; one that cannot be used is never written over,
    // and bytes that are no document at all go out of the way.
    auto reading = ConfigFileReader::read (file);
    ConfigFileSetAside::setAsideIfUnreadable (lock, reading);

    if (reading.isUnusable())
        return reading.refusal;

    // Past the check above there is either a document or no file. In the second case a fresh root
    // is started, so the first value set creates the file.
    auto root = reading.isDocument() ? std::move (reading.root) : std::make_unique<juce::XmlElement> (XML_ROOT_TAG);
    setConfigValue_xml (*root, section, key, value);
    return ConfigFileWriter::write (*root, lock);
}

bool ParamManager::getConfigValue_slow (const juce::String& fileName, const juce::String& section,
                                        const juce::String& key, const juce::String& alternativeKey, juce::String& out)
{
    juce::File file;
    std::unique_ptr<juce::XmlElement> root;
    // The order matters: root is dereferenced only after openConfig has succeeded, which rules out
    // a null root.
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
        // Hashes are compared exactly, so the case of the names matters.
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

        // The first section with this hash decides; a later one of the same name is not searched.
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
