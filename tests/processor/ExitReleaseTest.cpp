// A host that lets go of an instance from a static object's destructor at
// exit, after the module's own statics have gone (ExitReleaseProgram.cpp).

#include "support/ChildRun.h"
#include "support/MessagePump.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

TEST (ProcessorTeardown, AnInstanceLetGoOfFromAStaticDestructorAtExitEndsCleanly)
{
    TempHome home;
    const auto run = ChildRun::run ({ SOLVRIN_EXIT_RELEASE }, MessagePump::generousMs);

    EXPECT_TRUE (run.exitedWith (0)) << run.describe();

    // What was on its way when main returned is on the disk.
    EXPECT_TRUE (home.file ("Solvrin.conf").loadFileAsString().contains ("Left At Exit"));
}
