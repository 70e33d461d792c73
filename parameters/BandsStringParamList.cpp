/*
 * Band values live in the band registry and the other strings in a plain map, so the getters join
 * the two and the setters split them again. When a map carries a band count, both setters apply it
 * before offering entries to the registry. Without one, merging still routes entry by entry, while
 * overwriting takes the map whole.
 */
#include "BandsStringParamList.h"

BandsStringParamList::BandsStringParamList() = default;
BandsStringParamList::~BandsStringParamList() = default;

BandsStringParamList::StringMap BandsStringParamList::getStringParameters() const
{
    auto result = string_parameters;
    const auto bands = getBandParamsAsStrings (false);
    result.insert (bands.begin(), bands.end());
    return result;
}

BandsStringParamList::StringMap BandsStringParamList::getFactoryDefaultsStringParameters() const
{
    auto result = factory_defaults;
    const auto bands = getBandParamsAsStrings (true);
    result.insert (bands.begin(), bands.end());
    return result;
}

BandsStringParamList::NameSet BandsStringParamList::getRegisteredStringParameters (int bands) const
{
    auto result = registered_parameters;
    const auto names = getBandParamsNamesAsStrings (bands);
    result.insert (names.begin(), names.end());
    return result;
}

namespace
{
// The band count an incoming map asks for, when it holds one.
bool wantedBandCount (const BandsStringParamList::StringMap& values, const juce::String& key, int& wanted)
{
    const auto it = values.find (key);

    if (it == values.end())
        return false;

    // Text with no leading number reads as 0 and still counts as a request.
    wanted = it->second.getIntValue();
    return true;
}
} // namespace

void BandsStringParamList::setStringParameters (const StringMap& values)
{
    // The band count comes first: the entries of the bands it adds can only
    // be applied once those bands exist.
    if (int wanted = 0; hasBandParameters() && wantedBandCount (values, bands_key, wanted))
        applyBandCount (wanted, false);

    for (const auto& [name, text] : values)
    {
        // A band name the registry does not take is dropped here, so it never lands among the
        // plain strings.
        if (setBandParamAsString (name, text) || isBandParamName (name))
            continue;

        if (linked_parameters.empty())
        {
            string_parameters[name] = text;
            continue;
        }

        const auto existing = string_parameters.find (name);

        // Unchanged text must not raise a change on the linked parameter.
        if (existing != string_parameters.end() && existing->second == text)
            continue;

        // Stored before the notification, so whoever reads the string in response finds the new
        // text.
        string_parameters[name] = text;

        if (const auto linked = linked_parameters.find (name);
            linked != linked_parameters.end() && linked->second != nullptr)
            linked->second->forceChanged (Parameter::changedForAll);
    }
}

void BandsStringParamList::overwriteStringParameters (const StringMap& values)
{
    int wanted = 0;

    if (!wantedBandCount (values, bands_key, wanted))
    {
        // The registry is left untouched on this path.
        string_parameters = values;
        return;
    }

    applyBandCount (wanted, true);

    StringMap kept;

    for (const auto& [name, text] : values)
        if (!setBandParamAsString (name, text) && !isBandParamName (name))
            kept[name] = text;

    // Plain names absent from values disappear here, unlike in a merge.
    string_parameters = std::move (kept);
}
