// The built module as the dynamic loader sees it: what it exports, and whether
// a host can load it, create an instance, unload it and load it again within
// one process. Raw dlopen on purpose: JUCE's own hosting keeps modules open
// until the process ends.

#include <gtest/gtest.h>

#include "support/TempHome.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
    const std::string modulePath = SOLVRIN_BUILT_VST3 "/Contents/x86_64-linux/Solvrin.so";

    /** The names of the symbols the module defines in its dynamic symbol table. */
    std::set<std::string> exportedSymbols (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);
        const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        std::set<std::string> names;

        if (bytes.size() < sizeof (Elf64_Ehdr))
            return names;

        Elf64_Ehdr header;
        std::memcpy (&header, bytes.data(), sizeof (header));

        auto section = [&] (size_t i)
        {
            Elf64_Shdr s;
            std::memcpy (&s, bytes.data() + header.e_shoff + i * header.e_shentsize, sizeof (s));
            return s;
        };

        for (size_t i = 0; i < header.e_shnum; ++i)
        {
            const auto symbols = section (i);

            if (symbols.sh_type != SHT_DYNSYM)
                continue;

            const auto strings = section (symbols.sh_link);

            for (size_t k = 1; k < symbols.sh_size / sizeof (Elf64_Sym); ++k)
            {
                Elf64_Sym sym;
                std::memcpy (&sym, bytes.data() + symbols.sh_offset + k * sizeof (Elf64_Sym), sizeof (sym));

                if (sym.st_shndx != SHN_UNDEF)
                    names.insert (bytes.data() + strings.sh_offset + sym.st_name);
            }
        }

        return names;
    }

    bool isLoaded (const std::string& path)
    {
        void* handle = ::dlopen (path.c_str(), RTLD_NOW | RTLD_NOLOAD);

        if (handle == nullptr)
            return false;

        ::dlclose (handle);
        return true;
    }

    /** One visit of a host: load, enter, build and drop the audio component, leave, unload. */
    void loadUseAndUnload()
    {
        using namespace Steinberg;

        void* handle = ::dlopen (modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << ::dlerror();

        auto* moduleEntry = (bool (*) (void*)) ::dlsym (handle, "ModuleEntry");
        auto* moduleExit = (bool (*)()) ::dlsym (handle, "ModuleExit");
        auto* getFactory = (IPluginFactory * (*) ()) ::dlsym (handle, "GetPluginFactory");
        ASSERT_TRUE (moduleEntry != nullptr && moduleExit != nullptr && getFactory != nullptr);

        ASSERT_TRUE (moduleEntry (handle));
        IPluginFactory* factory = getFactory();
        ASSERT_NE (factory, nullptr);
        ASSERT_EQ (factory->countClasses(), 2);

        PClassInfo audioClass;
        ASSERT_EQ (factory->getClassInfo (0, &audioClass), kResultOk);
        EXPECT_STREQ (audioClass.name, "Solvrin");
        EXPECT_STREQ (audioClass.category, "Audio Module Class");

        // The processor, its parameters, presets and engine are built and destroyed.
        static const TUID funknownIid = INLINE_UID (0x00000000, 0x00000000, 0xC0000000, 0x00000046);
        void* component = nullptr;
        ASSERT_EQ (factory->createInstance (audioClass.cid, funknownIid, &component), kResultOk);
        ASSERT_NE (component, nullptr);
        static_cast<FUnknown*> (component)->release();

        factory->release();
        EXPECT_TRUE (moduleExit());
        EXPECT_EQ (::dlclose (handle), 0);
    }
} // namespace

TEST (Module, ExportsOnlyTheVst3EntryPoints)
{
    EXPECT_EQ (exportedSymbols (modulePath), (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
}

TEST (Module, LoadsUnloadsAndLoadsAgainInOneProcess)
{
    TempHome home;
    ASSERT_FALSE (isLoaded (modulePath));

    for (int visit = 0; visit < 2; ++visit)
    {
        SCOPED_TRACE ("visit " + std::to_string (visit + 1));
        loadUseAndUnload();

        // Nothing may pin it: no symbol bound process-wide, no thread or
        // thread-local destructor left behind.
        EXPECT_FALSE (isLoaded (modulePath));
    }
}
