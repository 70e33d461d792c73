// A host that releases the plug-in's component from a static object's
// destructor at exit, after the module's statics have gone, without leaving
// the module first (BareHostProgram.cpp).

#include "support/ChildRun.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const std::string modulePath = SOLVRIN_BUILT_VST3 "/Contents/x86_64-linux/Solvrin.so";
}

TEST (Module, AComponentReleasedFromAHostsStaticDestructorAtExitEndsCleanly)
{
    TempHome home;
    const auto run = ChildRun::run ({ SOLVRIN_BARE_HOST, modulePath }, 60000);

    EXPECT_TRUE (run.exitedWith (0)) << run.describe();
}

/** The same host as an unprivileged user that may start no thread at all
    (RLIMIT_NPROC 1 from the start: prlimit), returning from main or calling
    exit() with the component alive: what the component writes as it is
    made (the setting it finds missing, the shared preferences' file) is on
    the disk afterwards, and the process ends cleanly. */
class ModuleWithNoThread : public ::testing::TestWithParam<const char*>
{
};

TEST_P (ModuleWithNoThread, TheComponentsFirstWritesLandAndTheProcessEndsCleanly)
{
    TempHome home;
    std::vector<std::string> args { SOLVRIN_RUN_UNPRIVILEGED, "--nproc", "1", SOLVRIN_BARE_HOST, modulePath };

    if (std::string (GetParam()) == "exit")
        args.push_back ("exit");

    const auto run = ChildRun::run (args, 120000);

    EXPECT_TRUE (run.exitedWith (0)) << run.describe();
    EXPECT_EQ (home.storedConfig ("rendering", "always_highest_quality"), juce::String ("no")) << run.output;
    EXPECT_TRUE (home.file ("global.conf").loadFileAsString().contains ("<mouseSensitivity>")) << run.output;
}

INSTANTIATE_TEST_SUITE_P (Ends, ModuleWithNoThread, ::testing::Values ("return", "exit"),
                          [] (const ::testing::TestParamInfo<const char*>& end) { return std::string (end.param); });
