/*
 * Keeps controls that repeat once per band: each registered template owns a pool of dynamic
 * copies, and its count says how many, from the front, are active. A dynamic position is the band
 * number less the static bands. The templates gain and lose bands together, so the first one's
 * count stands for the others; register them before adding bands, since a new one begins with
 * count 0. When string entries are loaded, applyBandCount has to come before setBandParamAsString,
 * which refuses entries for bands not yet active.
 */
#include "BandsParamList.h"

//==============================================================================
BandsParamList::Param::Param (Parameter* baseToUse, int, const std::vector<int>& staticIndices)
    : base (baseToUse), static_indices (staticIndices)
{
}

BandsParamList::Param::~Param() = default;

juce::String BandsParamList::Param::getDynamicParamName (int band, bool internal) const
{
    if (internal)
        return BAND_PREFIX + juce::String::formatted ("%d_", band + 1) + base->getInternalName();

    return BAND_PREFIX + juce::String::formatted (" %d ", band + 1) + base->getName();
}

void BandsParamList::Param::addDynamicBand (int band)
{
    Parameter* copy = nullptr;

    if (count < (int)dynamic_params.size())
    {
        // A band that comes back starts from the template as it is now, not
        // from the values it had when it was removed.
        copy = dynamic_params[(size_t)count].get();
        copy->copyStateFrom (*base);
    }
    else
    {
        dynamic_params.emplace_back (base->duplicate());
        copy = dynamic_params.back().get();
    }

    copy->setBandIdentity (getDynamicParamName (band, true), getDynamicParamName (band, false), Parameter::dynamicBand);
    // Only this step makes the copy active; until then getParamAtPosition answers with the
    // template for this position.
    ++count;
}

Parameter* BandsParamList::Param::getParamAtPosition (int position) const
{
    if (position >= 0 && position < count && position < (int)dynamic_params.size())
        return dynamic_params[(size_t)position].get();

    // A static band arrives here as a negative position and also gets the template, so a caller
    // that must not touch the template has to check the position first.
    return base.get();
}

//==============================================================================
BandsParamList::BandsParamList() = default;
BandsParamList::~BandsParamList() = default;

void BandsParamList::registerBandsParameter (int p, Param* param)
{
    if (param == nullptr)
    {
        // static_band_count keeps its value even when the last template goes; getNumBands tests
        // for an empty map and still reports 0.
        band_params.erase (p);
        return;
    }

    if (band_params.empty())
        static_band_count = (int)param->static_indices.size();

    // Replacing a registration destroys the old template and copies, so pointers obtained from
    // them earlier dangle.
    band_params[p].reset (param);
}

BandsParamList::Param* BandsParamList::getBandsParam (int p) const noexcept
{
    const auto it = band_params.find (p);
    return it != band_params.end() ? it->second.get() : nullptr;
}

int BandsParamList::getNumDynamicBands() const noexcept
{
    return band_params.empty() ? 0 : band_params.begin()->second->count;
}

int BandsParamList::getNumBands() const noexcept
{
    return band_params.empty() ? 0 : static_band_count + getNumDynamicBands();
}

bool BandsParamList::isDynamicBandParam (int p, int band, int& listIndex) const noexcept
{
    listIndex = -1;
    const auto* param = getBandsParam (p);

    if (param == nullptr || band < 0)
        return false;

    if (band < (int)param->static_indices.size())
    {
        listIndex = param->static_indices[(size_t)band];
        return false;
    }

    // With 2 static bands, band 2 is position 0 and band 3 position 1; a kept but inactive copy
    // fails the test against count.
    const int position = band - (int)param->static_indices.size();
    return position < param->count && position < (int)param->dynamic_params.size();
}

Parameter* BandsParamList::getDynamicBandParam (int p, int band) const noexcept
{
    const auto* param = getBandsParam (p);

    if (param == nullptr)
        return nullptr;

    return param->getParamAtPosition (band - (int)param->static_indices.size());
}

void BandsParamList::addDynamicBand()
{
    if (band_params.empty() || getNumBands() >= MAX_BANDS)
        return;

    // Read once before the loop: getNumBands follows the first template's count, which the first
    // pass already raises, so asking again inside would number the later templates' copies one
    // band too high.
    const int band = getNumBands();

    for (auto& [p, param] : band_params)
        param->addDynamicBand (band);
}

void BandsParamList::removeLastBand()
{
    if (getNumDynamicBands() < 1)
        return;

    // Lowering count is enough to retire the copy. It stays allocated at its position, where
    // Param::addDynamicBand finds it again.
    for (auto& [p, param] : band_params)
        param->count = juce::jmax (0, param->count - 1);
}

void BandsParamList::applyBandCount (int wanted, bool fromScratch)
{
    if (band_params.empty())
        return;

    // Dropping the counts to 0 sends every wanted dynamic band through addDynamicBand again, which
    // resets its copy to the template. Without fromScratch, bands that remain keep their current
    // values.
    if (fromScratch)
        for (auto& [p, param] : band_params)
            param->count = 0;

    // A wanted count below the static bands is allowed: with 2 static bands and wanted 0, the last
    // loop removes the dynamic ones and stops at 2.
    wanted = juce::jlimit (0, MAX_BANDS, wanted);

    while (getNumBands() < wanted)
    {
        const int before = getNumBands();
        addDynamicBand();

        // Leaves the loop when a call added nothing, which would otherwise repeat forever.
        if (getNumBands() == before)
            break;
    }

    // Fewer bands than there are: the dynamic ones beyond go (never a static one).
    while (getNumBands() > wanted && getNumDynamicBands() > 0)
        removeLastBand();
}

//==============================================================================
void BandsParamList::setBaseBandParamSnapValues (int p, const juce::String& list)
{
    // Reaches only the template, as do the three setters below; no call is made on copies that are
    // already active.
    if (auto* param = getBandsParam (p))
        param->base->setSnapValues (list);
}

void BandsParamList::setBaseBandParamInterpolationMap (int p, const juce::String& list)
{
    if (auto* param = getBandsParam (p))
        param->base->setInterpolationMap (list);
}

void BandsParamList::setBaseBandParamInterpolationMap (int p, const juce::String& list1, const juce::String& list2)
{
    if (auto* param = getBandsParam (p))
        param->base->setInterpolationMap (list1, list2);
}

void BandsParamList::setBaseBandParamNewVisualRange (int p, double min, double max, double defaultValue, int precision)
{
    if (auto* param = getBandsParam (p))
        param->base->setNewVisualRange (min, max, defaultValue, precision);
}

//==============================================================================
bool BandsParamList::setBandParamAsString (const juce::String& name, const juce::String& text)
{
    if (band_params.empty())
        return false;

    if (name == bands_key)
        return true;

    if (!name.startsWith (BAND_PREFIX))
        return false;

    // getIntValue stops at the underscore, so "Band3_freq" gives 3 and, with 2 static bands,
    // position 0.
    const int n = name.substring (juce::String (BAND_PREFIX).length()).getIntValue();
    const int position = n - 1 - static_band_count;
    const int underscore = name.indexOfChar ('_');

    // Without the range check getParamAtPosition would hand back the template, and the text would
    // change what later bands start from.
    if (position < 0 || position >= getNumDynamicBands() || underscore < 0)
        return false;

    const auto suffix = name.substring (underscore + 1);

    for (auto& [p, param] : band_params)
    {
        if (param->base->getInternalName() == suffix)
        {
            param->getParamAtPosition (position)->setValueText (text);
            return true;
        }
    }

    return false;
}

bool BandsParamList::isBandParamName (const juce::String& name) const
{
    if (band_params.empty())
        return false;

    if (name == bands_key)
        return true;

    const int underscore = name.indexOfChar ('_');

    if (!name.startsWith (BAND_PREFIX) || underscore < 0)
        return false;

    const auto number = name.substring (juce::String (BAND_PREFIX).length(), underscore);

    // Static bands are turned away because their copies are ordinary parameters: with 2 static
    // bands "Band2_freq" fails and "Band3_freq" passes, whether or not band 3 is active.
    if (number.isEmpty() || !number.containsOnly ("0123456789") || number.getIntValue() - 1 < static_band_count)
        return false;

    // Splitting at the first underscore keeps later ones in the name: "Band3_low_cut" is compared
    // as "low_cut".
    const auto suffix = name.substring (underscore + 1);

    for (const auto& [p, param] : band_params)
        if (param->base->getInternalName() == suffix)
            return true;

    return false;
}

BandsParamList::StringMap BandsParamList::getBandParamsAsStrings (bool factory) const
{
    StringMap result;

    if (band_params.empty())
        return result;

    result[bands_key] = juce::String (factory ? static_band_count : getNumBands());

    // The factory form also lists the active dynamic copies, so with 2 static bands and 1 dynamic
    // it carries a count of 2 next to entries for "Band3".
    for (int j = 0; j < getNumDynamicBands(); ++j)
    {
        for (const auto& [p, param] : band_params)
        {
            const auto* copy = param->getParamAtPosition (j);

            if ((copy->getFlags() & Parameter::notSaved) != 0)
                continue;

            result[copy->getInternalName()] =
                factory ? copy->logicalToText (copy->getRangeDefaultValue()) : copy->getValueText();
        }
    }

    return result;
}

BandsParamList::StringMap BandsParamList::getBandParamsAsStringsForBand (int band) const
{
    StringMap result;

    for (const auto& [p, param] : band_params)
    {
        // For a static band the position is negative, so the keys are the templates' own names,
        // "freq" rather than "Band1_freq".
        const auto* copy = param->getParamAtPosition (band - (int)param->static_indices.size());

        if ((copy->getFlags() & Parameter::notSaved) == 0)
            result[copy->getInternalName()] = copy->getValueText();
    }

    return result;
}

std::set<juce::String> BandsParamList::getBandParamsNamesAsStrings (int bands) const
{
    std::set<juce::String> result;

    if (band_params.empty())
        return result;

    result.insert (bands_key);
    bands = juce::jmin (bands, MAX_BANDS);

    // Names are built from the templates, so no copy has to exist: 2 static bands and bands = 4
    // give the names of "Band3" and "Band4".
    for (int band = static_band_count; band < bands; ++band)
        for (const auto& [p, param] : band_params)
            if ((param->base->getFlags() & Parameter::notSaved) == 0)
                result.insert (param->getDynamicParamName (band, true));

    return result;
}
