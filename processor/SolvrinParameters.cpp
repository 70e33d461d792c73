/*
 * Builds the parameter manager and supplies the front with its knob maps. createParamManager()
 * adds every parameter at its BDP index, commits the table and then applies the embedded preset
 * document, which getFactoryPresetDocument() returns as text. registerKnobMaps() uses the same
 * indices on a front that must already exist.
 */
#include "SolvrinParameters.h"

#include "BDPStruct.h"
#include "BinaryData.h"
#include "BooleanParameter.h"
#include "DiscreteParameter.h"
#include "FrequencyParameter.h"
#include "LogParameter.h"

#include <memory>

ParamManager* SolvrinParameters::createParamManager()
{
    // Held by a smart pointer until release(), so an exception while the table is being filled
    // frees it.
    auto pm = std::make_unique<ParamManager> (BDP.numParams, numPresets, numUserPresets);
    const juce::String onOff ("Off|On");

    pm->addParameter (BDP.active, new BooleanParameter ("button_active_param", "Active", "", true, onOff, 0x10));
    pm->addParameter (BDP.freq, new FrequencyParameter ("knob_freq_param", "Freq", 50.0, 12000.0, 3150.0, 0, "", 0x8));
    pm->addParameter (BDP.q, new LogParameter ("knob_q_param", "Q", "", 0.1, 10.0, 1.0, 1, "", 0));
    pm->addParameter (BDP.depth, new Parameter ("knob_depth_param", "Depth", "", 0.0, 20.0, 0.0, 1, "", 0));
    pm->addParameter (BDP.compensate,
                      new BooleanParameter ("button_compensate_param", "Compensate", "", true, onOff, 0x10));
    pm->addParameter (BDP.focus_listen,
                      new BooleanParameter ("button_focus_listen_param", "Focus Listen", "", false, onOff, 0x10));
    // The five names stand for the values 0 to 4, so another mode needs both a name and a higher
    // upper bound.
    pm->addParameter (BDP.ch_mode, new DiscreteParameter ("mode_param", "Ch Mode", "", 0, 4, 1, "L+R|L/R|M/S|M|S", 0));
    pm->addParameter (BDP.bypass_master,
                      new BooleanParameter ("bypass_master", "Bypass Master", "", false, onOff, 0x1110));
    pm->addParameter (BDP.oversampling,
                      new DiscreteParameter ("oversampling", "Quality", "", 0, 2, 0, "Off|Normal|High", 0x100));
    pm->addParameter (BDP.delta, new BooleanParameter ("delta", "Delta", "", false, onOff, 0x110));
    pm->addParameter (
        BDP.delta_include_compensate,
        new BooleanParameter ("delta_include_compensate", "Delta Include Compensate", "", false, onOff, 0x110));
    pm->commit();

    // A document that does not parse gives a null pointer, and the manager is then returned
    // without factory defaults applied.
    if (const auto document = juce::parseXML (getFactoryPresetDocument()))
        pm->setFactoryDefaults (*document);

    return pm.release();
}

juce::String SolvrinParameters::getFactoryPresetDocument()
{
    return juce::String::fromUTF8 (BinaryData::presets_xml, BinaryData::presets_xmlSize);
}

void SolvrinParameters::registerKnobMaps (UberParamManager& front)
{
    front.setInterpolationMap (BDP.freq, freqMap, true);
    front.setInterpolationMap (BDP.q, qMap, true);
    front.setSnapValues (BDP.depth, depthSnap, true);
}
