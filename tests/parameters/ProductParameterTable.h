#pragma once

#include "BDPStruct.h"
#include "ConfigStore.h"
#include "ParamManager.h"
#include "SolvrinParameters.h"

#include <memory>

/**
    The product's eleven host parameters, built by the processor's own table,
    so the parameter classes are checked against the real product values; the
    knob maps registered through a bare configuration store.
*/
namespace ProductParameterTable
{
inline constexpr const char* freqMap = SolvrinParameters::freqMap;
inline constexpr const char* qMap = SolvrinParameters::qMap;
inline constexpr const char* depthSnap = SolvrinParameters::depthSnap;

/** The eleven parameters at their index-table positions, committed, without factory presets. */
inline std::unique_ptr<ParamManager> build()
{
    return std::unique_ptr<ParamManager> (SolvrinParameters::createParameterList());
}

/** The knob maps and snap lists, registered through the store as the processor does. */
inline void registerKnobMaps (ConfigStore& store)
{
    store.setInterpolationMap (BDP.freq, freqMap, true);
    store.setInterpolationMap (BDP.q, qMap, true);
    store.setSnapValues (BDP.depth, depthSnap, true);
}
} // namespace ProductParameterTable
