#pragma once

#include "BandsParamList.h"
#include "StringParamList.h"

/**
    The string parameters together with the band registry: the band count and
    the values of dynamic band copies travel among the string parameters, and
    these operations route them to the registry.

    A base of the product's parameter manager; used under the locked
    parameter front's lock. Every operation may allocate.
*/
class BandsStringParamList : public StringParamList, public BandsParamList
{
public:
    using StringMap = StringParamList::StringMap;
    using NameSet = StringParamList::NameSet;

    BandsStringParamList();
    ~BandsStringParamList();

    /** The live values, plus the live band entries not already present. */
    StringMap getStringParameters() const;

    /** The values at commit time, plus the factory band entries not already present. */
    StringMap getFactoryDefaultsStringParameters() const;

    /** The registered names plus the band entry names for the given band count. */
    NameSet getRegisteredStringParameters (int bands) const;

    /** Merges values into the live values; names not in values keep theirs. */
    void setStringParameters (const StringMap& values);

    /** Replaces the live values by values; marks nothing changed. */
    void overwriteStringParameters (const StringMap& values);
};
