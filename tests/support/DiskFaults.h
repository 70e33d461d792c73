#pragma once

#include "ConfigFileReader.h"
#include "ConfigFileSetAside.h"
#include "ConfigFileWriter.h"
#include "support/AwaitWrites.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>
#include <string>
#include <unistd.h>

/**
    A disk that fails as a failing one does, through the seams of the
    configuration files' reader, writer and set-aside, one kind of fault per
    class, each for its lifetime (the real calls come back as it goes). Each
    lets the writes already on their way land first: they were posted by an
    earlier step (an editor's opening, a processor's construction) and must
    not fail in the middle of what the test does next. One of each at a time.
*/
namespace DiskFaults
{
/** The name of the file open on fd ("Solvrin.conf"), as the system names it. */
inline std::string nameOf (int fd)
{
    char path[PATH_MAX] = {};
    const auto length = ::readlink (("/proc/self/fd/" + std::to_string (fd)).c_str(), path, sizeof (path) - 1);
    const std::string full (path, (size_t)std::max<ssize_t> (0, length));
    return full.substr (full.find_last_of ('/') + 1);
}

/** Every sync of a folder (the one after a rename that puts a written
    document in place, and its parent's) fails with `error`: the document
    stands at its name, and the disk said it may not keep it. */
class FolderSyncFails
{
public:
    explicit FolderSyncFails (int error)
    {
        EXPECT_TRUE (writesDone()) << "the writes on their way before the folder syncs fail";
        failure() = error;
        previous = ConfigFileWriter::setSyncCall (&sync);
    }

    ~FolderSyncFails() { ConfigFileWriter::setSyncCall (previous); }

private:
    static std::atomic<int>& failure()
    {
        static std::atomic<int> error{0};
        return error;
    }

    static int sync (int fd, ConfigFileWriter::Synced what)
    {
        if (what == ConfigFileWriter::Synced::document)
            return ::fdatasync (fd);

        errno = failure().load();
        return -1;
    }

    ConfigFileWriter::SyncCall previous = nullptr;

    JUCE_DECLARE_NON_COPYABLE (FolderSyncFails)
};

/** Counts the reads (read(2) calls) of a file of the given name from now on,
    and makes the one numbered `failing` (1 for the first; 0: none) fail with
    EIO, as a disk fails a read now and then. */
class ReadFails
{
public:
    explicit ReadFails (const std::string& fileName, int failing = 0)
    {
        EXPECT_TRUE (writesDone()) << "the writes on their way before the reads are counted";
        const std::lock_guard<std::mutex> hold (state().mutex);
        state().name = fileName;
        state().reads = 0;
        state().failing = failing;
        previous = ConfigFileReader::setReadCall (&read);
    }

    ~ReadFails() { ConfigFileReader::setReadCall (previous); }

    /** The reads of the file so far, the failing one included. */
    int reads() const
    {
        const std::lock_guard<std::mutex> hold (state().mutex);
        return state().reads;
    }

private:
    struct State
    {
        std::mutex mutex;
        std::string name;
        int reads = 0;
        int failing = 0;
    };

    static State& state()
    {
        static State s;
        return s;
    }

    static ssize_t read (int fd, void* buffer, size_t size)
    {
        {
            auto& s = state();
            const std::lock_guard<std::mutex> hold (s.mutex);

            if (nameOf (fd) == s.name && ++s.reads == s.failing)
            {
                errno = EIO;
                return -1;
            }
        }

        return ::read (fd, buffer, size);
    }

    ConfigFileReader::ReadCall previous = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ReadFails)
};

/** Every rename that would set an unreadable file aside fails with `error`:
    the file stays at its name. */
class SetAsideFails
{
public:
    explicit SetAsideFails (int error)
    {
        EXPECT_TRUE (writesDone()) << "the writes on their way before the set-asides fail";
        failure() = error;
        previous = ConfigFileSetAside::setRenameCall (&rename);
    }

    ~SetAsideFails() { ConfigFileSetAside::setRenameCall (previous); }

private:
    static std::atomic<int>& failure()
    {
        static std::atomic<int> error{0};
        return error;
    }

    static int rename (int, const char*, const char*) { return failure().load(); }

    ConfigFileSetAside::RenameCall previous = nullptr;

    JUCE_DECLARE_NON_COPYABLE (SetAsideFails)
};
} // namespace DiskFaults
