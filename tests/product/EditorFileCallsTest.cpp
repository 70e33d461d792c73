// What an open editor's tick costs the file system: nothing, also once a
// configuration file that cannot be read has been told. Only the shared
// preferences look at their file, at most once a second, and this test keeps
// that look away by holding their clock.
//
// This binary is linked with the C library's file calls wrapped (see
// CMakeLists.txt): every call our code or JUCE makes passes a wrapper that
// counts it while the thread that runs the ticks is counting.

#include "PluginEditor.h"

#include "InfoBanner.h"
#include "PluginProcessor.h"
#include "parameters/TempDataFolder.h"
#include "support/FullDisk.h"
#include "support/MessagePump.h"

#include "support/RecordingEditorServices.h"
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <memory>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace
{
/** The editors these tests tick are counted as seen by the user, on the
    screen or not: what they tell is the question here, not whether a host
    shows them (UnseenEditorTest). */
const EveryEditorSeen everyEditorSeen;
std::atomic<int> fileCalls{0};
thread_local bool counting = false;

void note()
{
    if (counting)
        ++fileCalls;
}
} // namespace

extern "C"
{
    int __real_stat (const char*, struct stat*);
    int __real_stat64 (const char*, struct stat64*);
    int __real_lstat (const char*, struct stat*);
    int __real_fstat (int, struct stat*);
    int __real_access (const char*, int);
    int __real_open (const char*, int, ...);
    FILE* __real_fopen (const char*, const char*);
    DIR* __real_opendir (const char*);
    ssize_t __real_readlink (const char*, char*, size_t);
    int __real_statfs (const char*, struct statfs*);

    int __wrap_stat (const char* path, struct stat* info)
    {
        note();
        return __real_stat (path, info);
    }

    int __wrap_stat64 (const char* path, struct stat64* info)
    {
        note();
        return __real_stat64 (path, info);
    }

    int __wrap_lstat (const char* path, struct stat* info)
    {
        note();
        return __real_lstat (path, info);
    }

    int __wrap_fstat (int fd, struct stat* info)
    {
        note();
        return __real_fstat (fd, info);
    }

    int __wrap_access (const char* path, int mode)
    {
        note();
        return __real_access (path, mode);
    }

    int __wrap_open (const char* path, int flags, ...)
    {
        note();
        mode_t mode = 0;

        if ((flags & (O_CREAT | O_TMPFILE)) != 0)
        {
            va_list args;
            va_start (args, flags);
            mode = (mode_t) va_arg (args, int);
            va_end (args);
        }

        return __real_open (path, flags, mode);
    }

    FILE* __wrap_fopen (const char* path, const char* mode)
    {
        note();
        return __real_fopen (path, mode);
    }

    DIR* __wrap_opendir (const char* path)
    {
        note();
        return __real_opendir (path);
    }

    ssize_t __wrap_readlink (const char* path, char* buffer, size_t size)
    {
        note();
        return __real_readlink (path, buffer, size);
    }

    int __wrap_statfs (const char* path, struct statfs* info)
    {
        note();
        return __real_statfs (path, info);
    }
}

using MessagePump::pumpUntil;

TEST (EditorTick, MakesNoFileCallBetweenTheSharedPreferencesLooks)
{
    const struct
    {
        const char* what;
        const char* fileName; ///< written with the bytes below before the processor is built
        const char* bytes;
        bool diskFull;        ///< from before the processor is built to the end
    } cases[] = {
        {"files that read", nullptr, nullptr, false},
        {"a shared file that cannot be read, told", "global.conf", "<QuillonBraeLabs><sliderMode>linear</slider", false},
        {"a product file that cannot be read, told", "Solvrin.conf", "<QuillonBraeLabs><theme selected=\"Re", false},
        {"no product file, and a disk too full to write one", nullptr, nullptr, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempDataFolder home;
        if (c.fileName != nullptr)
        {
            home.dataFolder().createDirectory();
            ASSERT_TRUE (home.file (c.fileName).replaceWithText (c.bytes));
        }

        const auto full = c.diskFull ? std::make_unique<FullDisk>() : nullptr;
        auto processor = std::make_unique<SolvrinProcessor>();
        auto editor = std::make_unique<SolvrinEditor> (processor.get());
        ASSERT_TRUE (pumpUntil ([&] { return editor->curtain.getParentComponent() == nullptr; }));

        if (c.fileName != nullptr || c.diskFull)
        {
            ASSERT_TRUE (pumpUntil ([&] { return editor->banner != nullptr; }));
            editor->removeBanner();
        }

        // Held clear of its next look; each tick still asks.
        processor->getGlobalParams().setClock ([] { return juce::int64 (0); });

        fileCalls = 0;
        counting = true;
        for (int i = 0; i < 30; ++i)
            editor->timerCallback();
        counting = false;

        EXPECT_EQ (fileCalls.load(), 0) << "in 30 ticks";
        editor.reset();
        processor.reset();
    }
}
