#pragma once

#include "ConfigStore.h"
#include "ParamManager.h"

#include <memory>

/**
    Builds the product's eleven host parameters from its parameter table, as
    the processor will, so the parameter classes can be checked against the
    real product values. A stand-in until the processor's own table exists:
    replace the body with a call to it then.
*/
namespace ProductParameterTable
{
inline constexpr const char* freqMap =
    "50,70,90,120,150,200,250,350,450,625,800,1.05k,1.3k,1.8k,2.3k,3.15k,4k,5.5k,7k,9.5k,12k";
inline constexpr const char* qMap = "0.1,0.2,0.3,0.4,0.5,0.7,1.0,1.5,2,3.5,5,7.5,10";
inline constexpr const char* depthSnap = "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20";

/** The eleven parameters at their index-table positions, committed. */
std::unique_ptr<ParamManager> build();

/** The knob maps and snap lists, registered through the store as the processor does. */
void registerKnobMaps (ConfigStore& store);
} // namespace ProductParameterTable
