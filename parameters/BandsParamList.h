#pragma once

#include "Parameter.h"

#include <juce_core/juce_core.h>

#include <map>
#include <set>

/**
    The registry of band parameters: controls repeated once per band, with
    static bands visible to the host and dynamic bands carried as string
    parameters.

    This product registers no band parameter, so the registry stays empty:
    there are no bands, no index is a band parameter and every map it hands
    out is empty. Products with bands fill it in. Used under the locked
    parameter front's lock; the queries allocate only the maps they return.
*/
class BandsParamList
{
public:
    using StringMap = std::map<juce::String, juce::String>;

    /** Prefix of the names of band copies ("Band3_freq"). */
    static constexpr const char* BAND_PREFIX = "Band";

    BandsParamList();
    ~BandsParamList();

    /** The string parameter that carries the total band count. */
    const juce::String bands_key{"_Bands_"};

    /** Static copies per band parameter; 0 while nothing is registered. */
    int static_band_count = 0;

    //==============================================================================
    /** True when at least one band parameter is registered. */
    bool hasBandParameters() const noexcept { return false; }

    /** Static plus active dynamic bands. */
    int getNumBands() const noexcept;

    /** Resolves (p, band); listIndex is the list index of a static copy, else -1. */
    bool isDynamicBandParam (int p, int band, int& listIndex) const;

    /** The copy of an active dynamic band; null when p is not registered. */
    Parameter* getDynamicBandParam (int p, int band) const;

    void addDynamicBand();
    void removeLastBand();

    void setBaseBandParamSnapValues (int p, const juce::String& list);
    void setBaseBandParamInterpolationMap (int p, const juce::String& list);
    void setBaseBandParamInterpolationMap (int p, const juce::String& list1, const juce::String& list2);
    void setBaseBandParamNewVisualRange (int p, double min, double max, double defaultValue, int precision);

    /** Applies one string entry to a dynamic copy; false when the entry is not a band's. */
    bool setBandParamAsString (const juce::String& name, const juce::String& text);

    StringMap getBandParamsAsStrings (bool factory) const;
    StringMap getBandParamsAsStringsForBand (int band) const;
    std::set<juce::String> getBandParamsNamesAsStrings (int bands) const;

private:
    JUCE_DECLARE_NON_COPYABLE (BandsParamList)
};
