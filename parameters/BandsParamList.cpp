#include "BandsParamList.h"

// Nothing is ever registered in this product, so every answer below is the
// one the registry gives while it is empty.

BandsParamList::BandsParamList() = default;
BandsParamList::~BandsParamList() = default;

int BandsParamList::getNumBands() const noexcept
{
    return static_band_count;
}

bool BandsParamList::isDynamicBandParam (int, int, int& listIndex) const
{
    listIndex = -1;
    return false;
}

Parameter* BandsParamList::getDynamicBandParam (int, int) const
{
    return nullptr;
}

void BandsParamList::addDynamicBand() {}
void BandsParamList::removeLastBand() {}

void BandsParamList::setBaseBandParamSnapValues (int, const juce::String&) {}
void BandsParamList::setBaseBandParamInterpolationMap (int, const juce::String&) {}
void BandsParamList::setBaseBandParamInterpolationMap (int, const juce::String&, const juce::String&) {}
void BandsParamList::setBaseBandParamNewVisualRange (int, double, double, double, int) {}

bool BandsParamList::setBandParamAsString (const juce::String&, const juce::String&)
{
    return false;
}

BandsParamList::StringMap BandsParamList::getBandParamsAsStrings (bool) const
{
    return {};
}
BandsParamList::StringMap BandsParamList::getBandParamsAsStringsForBand (int) const
{
    return {};
}
std::set<juce::String> BandsParamList::getBandParamsNamesAsStrings (int) const
{
    return {};
}
