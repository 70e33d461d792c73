// A writer of "Solvrin.conf" in a PID namespace of its own, as a host in a
// sandbox that shares the data folder is, on a file system without working
// locks. Run as the first process of a new PID namespace (unshare --pid
// --fork --mount-proc), it starts its writer as the given process id (one
// that is free in the namespace of the test that runs it), holds the write
// between its temporary's write and its rename, and says what it came to.
//
//     solvrin_hidden_writer <data folder> <process id> <ready fd> <go fd>
//
// The temporary's name goes to <ready fd> as a line once it is written; a
// line on <go fd> (or its end) lets the rename go on, at most a minute
// later. Exits with 0 when the write was stored; 1 when it failed (its
// reason printed); 2 for wrong arguments; 3 when the process id could not
// be had.

#include "ConfigFileLock.h"
#include "ConfigFileWriter.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
int readyFd = -1, goFd = -1;

int withoutLocks (int, int)
{
    errno = ENOLCK;
    return -1;
}

void holdBeforeRename (const juce::File& temporary, const juce::File&)
{
    const auto line = temporary.getFileName() + "\n";
    [[maybe_unused]] const auto told = ::write (readyFd, line.toRawUTF8(), line.getNumBytesAsUTF8());

    pollfd p {goFd, POLLIN, 0};
    ::poll (&p, 1, 60000);
}

int writeHeld (const juce::File& folder)
{
    ConfigFileLock::setLockCall (&withoutLocks);
    ConfigFileWriter::setBeforeRename (&holdBeforeRename);

    const ConfigFileLock lock (folder.getChildFile ("Solvrin.conf"));

    if (!lock.isHeld())
    {
        std::printf ("no lock: %s\n", ConfigFileWriter::describe (lock.outcome()).toRawUTF8());
        return 1;
    }

    juce::XmlElement root ("QuillonBraeLabs");
    root.createNewChildElement ("theme")->setAttribute ("selected", "Hidden");
    const auto outcome = ConfigFileWriter::write (root, lock);
    std::printf ("writer %d: %s\n", (int) ::getpid(),
                 outcome.ok() ? "stored" : ConfigFileWriter::describe (outcome).toRawUTF8());
    return outcome.ok() ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
        return 2;

    const int pid = std::atoi (argv[2]);
    readyFd = std::atoi (argv[3]);
    goFd = std::atoi (argv[4]);

    if (pid < 2 || readyFd < 0 || goFd < 0)
        return 2;

    // The next process of this namespace takes the number after the last one given.
    if (auto* last = std::fopen ("/proc/sys/kernel/ns_last_pid", "w"))
    {
        std::fprintf (last, "%d", pid - 1);

        if (std::fclose (last) != 0)
            return 3;
    }
    else
    {
        std::perror ("ns_last_pid");
        return 3;
    }

    const pid_t writer = ::fork();

    if (writer < 0)
        return 3;

    if (writer > 0)
    {
        int status = 0;
        ::waitpid (writer, &status, 0);
        return WIFEXITED (status) ? WEXITSTATUS (status) : 4;
    }

    if (::getpid() != pid)
    {
        std::printf ("the writer is %d, not %d\n", (int) ::getpid(), pid);
        return 3;
    }

    return writeHeld (juce::File (juce::String::fromUTF8 (argv[1])));
}
