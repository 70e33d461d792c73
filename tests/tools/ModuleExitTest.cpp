// A host that releases the plug-in's component from a static object's
// destructor at exit, after the module's statics have gone, without leaving
// the module first (BareHostProgram.cpp).

#include "support/ChildRun.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

TEST (Module, AComponentReleasedFromAHostsStaticDestructorAtExitEndsCleanly)
{
    TempHome home;
    const auto run = ChildRun::run ({ SOLVRIN_BARE_HOST, SOLVRIN_BUILT_VST3 "/Contents/x86_64-linux/Solvrin.so" }, 60000);

    EXPECT_TRUE (run.exitedWith (0)) << run.describe();
}
