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

void BandsStringParamList::setStringParameters (const StringMap& values)
{
    // The band count entry would add or remove dynamic bands here; with no
    // band parameter registered it is an ordinary string parameter.
    for (const auto& [name, text] : values)
    {
        if (setBandParamAsString (name, text))
            continue;

        if (linked_parameters.empty())
        {
            string_parameters[name] = text;
            continue;
        }

        const auto existing = string_parameters.find (name);

        if (existing != string_parameters.end() && existing->second == text)
            continue;

        string_parameters[name] = text;

        if (const auto linked = linked_parameters.find (name);
            linked != linked_parameters.end() && linked->second != nullptr)
            linked->second->forceChanged (Parameter::changedForAll);
    }
}

void BandsStringParamList::overwriteStringParameters (const StringMap& values)
{
    if (values.count (bands_key) != 0)
    {
        StringMap kept;

        for (const auto& [name, text] : values)
            if (!setBandParamAsString (name, text))
                kept[name] = text;

        string_parameters = std::move (kept);
    }
    else
    {
        string_parameters = values;
    }
}
