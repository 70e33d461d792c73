#pragma once

#include "Parameter.h"

#include <juce_core/juce_core.h>

#include <map>
#include <set>

/**
    Named text values that travel with presets, the host state and undo.

    A name that is absent reads as the empty text. Part of the product's
    parameter manager (through BandsStringParamList); no lock of its own, so
    it is used under the locked parameter front's lock. Every operation may
    allocate.
*/
class StringParamList
{
public:
    using StringMap = std::map<juce::String, juce::String>;
    using NameSet = std::set<juce::String>;

    StringParamList();
    ~StringParamList();

    /** The live value of name, or a shared empty text. */
    const juce::String& getStringParameter (const juce::String& name) const;

    /** The string parameters that presets load. */
    NameSet registered_parameters;

    /** The live values. */
    StringMap string_parameters;

    /** The values at commit time. */
    StringMap factory_defaults;

    /** A parameter (not owned) to mark changed when a string value changes. */
    std::map<juce::String, Parameter*> linked_parameters;

private:
    JUCE_DECLARE_NON_COPYABLE (StringParamList)
};
