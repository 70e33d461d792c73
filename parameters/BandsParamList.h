#pragma once

#include "Parameter.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

/**
    The registry of band parameters: controls repeated once per band.

    A band parameter is registered once as a template (number p, 0 to 99).
    The first bands are static: their copies are ordinary parameters of the
    ParamList, visible to the host, and this registry only knows their list
    indices. Further bands are dynamic: their copies are owned here, are not
    visible to the host, and travel in presets, state and undo as string
    parameters ("_Bands_" holds the total band count, "Band3_freq" the value
    text of band 3's copy of "freq"). A removed band keeps its copies for
    reuse; they go only with the registry.

    Bands are numbered from 0 over all bands, static ones first. This product
    registers no band parameter, so its registry stays empty.

    Part of the product's parameter manager; no lock of its own: it is
    changed and read under the locked parameter front's lock. Registering,
    adding bands (when a new copy is needed) and the string forms allocate;
    the lookups allocate nothing.
*/
class BandsParamList
{
public:
    using StringMap = std::map<juce::String, juce::String>;

    /** Prefix of the names of band copies ("Band3_freq", "Band 3 Freq"). */
    static constexpr const char* BAND_PREFIX = "Band";

    /** Most bands there can be, static and dynamic together (band numbers 0
        to 98); band-encoded indices could not address many more. */
    static constexpr int MAX_BANDS = 99;

    //==============================================================================
    /** One registered band parameter: its template, its dynamic copies and
        the list indices of its static copies. */
    class Param
    {
    public:
        /** Takes ownership of base; the int argument is not used. */
        Param (Parameter* base, int unused, const std::vector<int>& staticIndices);
        ~Param();

        /** "Band<n>_<internal name>" or "Band <n> <name>" of the template, n = band + 1. */
        juce::String getDynamicParamName (int band, bool internal) const;

        /** Makes the copy at position count active for band number band,
            reusing a kept copy (reset to the template's current state) or
            appending a new one. */
        void addDynamicBand (int band);

        /** The copy at a dynamic position, or the template when the position
            is not an active one. */
        Parameter* getParamAtPosition (int position) const;

        /** The band number of the dynamic copy at position. */
        int getBandOfPosition (int position) const noexcept { return (int)static_indices.size() + position; }

        std::unique_ptr<Parameter> base;
        int count = 0;
        std::vector<std::unique_ptr<Parameter>> dynamic_params;
        std::vector<int> static_indices;

    private:
        JUCE_DECLARE_NON_COPYABLE (Param)
    };

    //==============================================================================
    BandsParamList();
    ~BandsParamList();

    /** The string parameter that carries the total band count. */
    const juce::String bands_key{"_Bands_"};

    /** Static copies per band parameter (set by the first registration); 0
        while nothing is registered. */
    int static_band_count = 0;

    /** Band parameter number to its registration, in ascending order of p. */
    std::map<int, std::unique_ptr<Param>> band_params;

    //==============================================================================
    /** Takes ownership of param under number p, deleting one registered
        before under that number (its template and dynamic copies). */
    void registerBandsParameter (int p, Param* param);

    /** True when at least one band parameter is registered. */
    bool hasBandParameters() const noexcept { return !band_params.empty(); }

    /** The registration of p, or null. */
    Param* getBandsParam (int p) const noexcept;

    /** Static plus active dynamic bands; 0 while nothing is registered. */
    int getNumBands() const noexcept;

    /** Active dynamic bands (those of the first registered parameter). */
    int getNumDynamicBands() const noexcept;

    /** Resolves (p, band): true for an active dynamic band; false otherwise,
        with listIndex = the copy's list index for a static band, else -1. */
    bool isDynamicBandParam (int p, int band, int& listIndex) const noexcept;

    /** The copy of an active dynamic band (the template for another band);
        null when p is not registered. */
    Parameter* getDynamicBandParam (int p, int band) const noexcept;

    /** Every registered parameter gains the next band (nothing at MAX_BANDS). */
    void addDynamicBand();

    /** Drops the last dynamic band when there is one; its copies are kept. */
    void removeLastBand();

    //==============================================================================
    // The same call on the template of p (nothing for an unregistered p), so
    // that copies made later inherit it.
    void setBaseBandParamSnapValues (int p, const juce::String& list);
    void setBaseBandParamInterpolationMap (int p, const juce::String& list);
    void setBaseBandParamInterpolationMap (int p, const juce::String& list1, const juce::String& list2);
    void setBaseBandParamNewVisualRange (int p, double min, double max, double defaultValue, int precision);

    //==============================================================================
    /** Applies one string entry to a dynamic copy. True for the band count
        entry (whose count the string operations apply) and for the name of an
        active dynamic copy; false for everything else. */
    bool setBandParamAsString (const juce::String& name, const juce::String& text);

    /** True for the band count entry and for any name a dynamic copy has or
        would have in some band ("Band7_freq" for a registered "freq"), active
        or not. Such entries are never kept as ordinary string values: one
        kept for a band not there yet would later hide that band's live value. */
    bool isBandParamName (const juce::String& name) const;

    /** The band count and the value texts of the active dynamic copies; with
        factory, the static band count and the range defaults' texts. */
    StringMap getBandParamsAsStrings (bool factory) const;

    /** Internal name to value text of one band's dynamic copies (the
        templates for a band that is not an active dynamic one). */
    StringMap getBandParamsAsStringsForBand (int band) const;

    /** The band count entry and the names the dynamic copies of bands
        static_band_count to bands - 1 have or would have. */
    std::set<juce::String> getBandParamsNamesAsStrings (int bands) const;

    /** Brings the number of bands to wanted (at least the static bands, at
        most MAX_BANDS): with fromScratch, every dynamic band is dropped first. */
    void applyBandCount (int wanted, bool fromScratch);

private:
    JUCE_DECLARE_NON_COPYABLE (BandsParamList)
};
