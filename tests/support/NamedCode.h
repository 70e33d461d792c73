#pragma once

#include "BDPStruct.h"
#include "UberParamManager.h"

#include <juce_core/juce_core.h>

/** A share code of the live state that names a preset, as another musician
    mails it. */
inline juce::String namedCode (UberParamManager& front, const juce::String& name)
{
    juce::XmlElement code ("Solvrin");
    code.setAttribute ("_preset_name", name);
    front.getStateForCopy (code);
    return code.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

/** The same, of the live state with Depth turned to `depth` first. */
inline juce::String namedCode (UberParamManager& front, const juce::String& name, float depth)
{
    front.changeParameterFromUI (BDP.depth, depth);
    return namedCode (front, name);
}
