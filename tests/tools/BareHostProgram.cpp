// A bare VST3 host: it loads the built module with dlopen, enters it, creates
// the plug-in's component through GetPluginFactory and keeps it in a static
// object of its own, built before the module was loaded, then returns from
// main without leaving the module (no ModuleExit, no dlclose). The component
// is released from that object's destructor at exit, after the module's own
// statics have gone, as hosts that keep their plug-ins in statics do.
// With "exit", it calls exit() instead, the component alive and never
// released, as a host that ends itself does.
// Exits with 0 from main; anything else at exit (an abort, a crash, a
// sanitizer's report) is the failure ModuleExitTest looks for.
//
// Usage: solvrin_bare_host <path of the module's .so> [exit]

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
/** What the host holds until it exits. Built before main. */
struct HeldUntilExit
{
    ~HeldUntilExit()
    {
        if (component != nullptr)
            component->release();
    }

    Steinberg::FUnknown* component = nullptr;
};

HeldUntilExit held;
} // namespace

int main (int argc, char** argv)
{
    using namespace Steinberg;

    const bool exitAtOnce = argc == 3 && std::strcmp (argv[2], "exit") == 0;

    if (argc != 2 && !exitAtOnce)
    {
        std::fputs ("usage: solvrin_bare_host <module.so> [exit]\n", stderr);
        return 2;
    }

    void* module = ::dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);

    if (module == nullptr)
    {
        std::fprintf (stderr, "cannot load the module: %s\n", ::dlerror());
        return 3;
    }

    auto* moduleEntry = (bool (*) (void*)) ::dlsym (module, "ModuleEntry");
    auto* getFactory = (IPluginFactory * (*) ()) ::dlsym (module, "GetPluginFactory");

    if (moduleEntry == nullptr || getFactory == nullptr || !moduleEntry (module))
    {
        std::fputs ("the module has no VST3 entry\n", stderr);
        return 4;
    }

    IPluginFactory* factory = getFactory();
    PClassInfo audioClass;

    if (factory == nullptr || factory->getClassInfo (0, &audioClass) != kResultOk)
    {
        std::fputs ("the module's factory lists no class\n", stderr);
        return 5;
    }

    static const TUID funknownIid = INLINE_UID (0x00000000, 0x00000000, 0xC0000000, 0x00000046);
    void* component = nullptr;

    if (factory->createInstance (audioClass.cid, funknownIid, &component) != kResultOk || component == nullptr)
    {
        std::fputs ("no component was created\n", stderr);
        return 6;
    }

    factory->release();

    if (exitAtOnce)
    {
        std::puts ("exit() with the component alive");
        std::fflush (stdout);
        std::exit (0);
    }

    held.component = static_cast<FUnknown*> (component);
    std::puts ("holding the component until exit");
    return 0;
}
