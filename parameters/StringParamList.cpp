/*
 * Reads texts by name without inserting absent ones; the static fallback keeps the returned
 * reference valid after return.
 */
#include "StringParamList.h"

StringParamList::StringParamList() = default;
StringParamList::~StringParamList() = default;

const juce::String& StringParamList::getStringParameter (const juce::String& name) const
{
    static const juce::String empty;
    const auto it = string_parameters.find (name);
    return it != string_parameters.end() ? it->second : empty;
}
