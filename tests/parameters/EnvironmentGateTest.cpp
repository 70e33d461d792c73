// The folder of the configuration files follows XDG_CONFIG_HOME and HOME, and
// both are read through the gate for outside text (OutsideText::environment),
// the one way in from the environment: never with getenv around it.
//
// This binary is linked with getenv and OutsideText::environment wrapped (see
// CMakeLists.txt): every getenv call from our code passes a wrapper that notes
// whether it came through the gate.

#include "OutsideText.h"
#include "ParamList.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace
{
struct Reads
{
    std::mutex lock;
    std::set<std::string> throughGate, aroundGate;
};

Reads& reads()
{
    static Reads r; // built on first use: getenv is called before static initialisation ends
    return r;
}

thread_local int insideGate = 0;
} // namespace

extern "C"
{
    char* __real_getenv (const char* name);
    std::optional<juce::String> __real__ZN11OutsideText11environmentEPKc (const char* name);

    char* __wrap_getenv (const char* name)
    {
        auto& r = reads();
        const std::lock_guard<std::mutex> guard (r.lock);
        (insideGate > 0 ? r.throughGate : r.aroundGate).insert (name);
        return __real_getenv (name);
    }

    std::optional<juce::String> __wrap__ZN11OutsideText11environmentEPKc (const char* name)
    {
        ++insideGate;
        auto value = __real__ZN11OutsideText11environmentEPKc (name);
        --insideGate;
        return value;
    }
}

TEST (EnvironmentGate, TheConfigurationFolderReadsItsVariablesThroughTheGateOnly)
{
    TempHome home;
    const auto xdg = home.home().getSiblingFile ("xdg");

    struct Case
    {
        const char* what;
        bool xdgSet;
        juce::File expected;
    };

    for (const auto& c : { Case { "XDG_CONFIG_HOME set", true, xdg },
                           Case { "HOME only", false, home.home().getChildFile (".config") } })
    {
        SCOPED_TRACE (c.what);

        if (!c.xdgSet)
            ::unsetenv ("XDG_CONFIG_HOME");

        {
            const std::lock_guard<std::mutex> guard (reads().lock);
            reads().throughGate.clear();
            reads().aroundGate.clear();
        }

        EXPECT_EQ (ParamList::getUserApplicationDataDirectory(), c.expected);
        EXPECT_EQ (juce::File (ParamList::getConfigFileFullPath ("global.conf")),
                   c.expected.getChildFile ("Quillon Brae Labs").getChildFile ("global.conf"));

        const std::lock_guard<std::mutex> guard (reads().lock);
        EXPECT_TRUE (reads().aroundGate.empty()) << "read around the gate: " << *reads().aroundGate.begin();
        EXPECT_EQ (reads().throughGate.count ("XDG_CONFIG_HOME"), 1u);
        EXPECT_EQ (reads().throughGate.count ("HOME"), c.xdgSet ? 0u : 1u);
    }
}
