/*
 * Pins the index layout: delta_include_compensate ends the host parameters and hostSampleRate
 * takes the next index.
 */
#include <gtest/gtest.h>
#include "BDPStruct.h"

TEST (BDPStruct, DspOnlyEntriesFollowTheHostParameters)
{
    EXPECT_EQ (BDP.hostSampleRate, BDP.numParams);
    EXPECT_EQ (BDP.latencySamples, 12);
    EXPECT_EQ (BDP.numChannels, 13);
    EXPECT_EQ (BDP.delta_include_compensate, BDP.numParams - 1);
}
