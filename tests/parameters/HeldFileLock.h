#pragma once

#include "ConfigFileLock.h"
#include "support/AwaitWrites.h"

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

/**
    While it lives, the lock that every writer of a configuration file takes
    (ConfigFileLock) is held elsewhere, as by another process that hangs
    with it: an opening of the lock file of its own, locked. Writers wait
    for it only `waitMs` (shortened from the product's bound to keep tests
    quick) and then give up.
*/
class HeldFileLock
{
public:
    explicit HeldFileLock (const juce::File& file, int waitMs = 200) : previousWait (ConfigFileLock::setMaxWait (waitMs))
    {
        // This process's own writes on the file write queue end first (a
        // processor stores its missing settings as it is built): the lock is
        // then free for the other process this stands for.
        const bool ownWritesEnded = writesDone();
        file.getParentDirectory().createDirectory();
        const auto lockFile = file.getSiblingFile (ConfigFileLock::lockFileName (file.getFileName()));
        fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        held = ownWritesEnded && fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) == 0;
    }

    ~HeldFileLock()
    {
        if (fd >= 0)
            ::close (fd);
        ConfigFileLock::setMaxWait (previousWait);
    }

    /** False too when this process's writes had not ended within their bound. */
    bool isHeld() const noexcept { return held; }

private:
    int previousWait;
    int fd = -1;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (HeldFileLock)
};
