#include "StaleTemporaries.h"

#include "ConfigFileNames.h"
#include "FileDescriptor.h"
#include "OutsideText.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
/** True when writer runs, or ran, where this process sees it: the same boot
    and the same PID namespace, both known. */
bool isInSight (const ConfigFileNames::Writer& writer)
{
    const auto self = ConfigFileNames::thisWriter();
    const auto known = [] (const juce::String& id) { return id.isNotEmpty() && id != "0"; };

    return known (writer.boot) && writer.boot == self.boot && known (writer.pidSpace)
           && writer.pidSpace == self.pidSpace;
}
} // namespace

bool StaleTemporaries::isStale (const juce::String& name, const juce::String& fileName, const struct stat& info)
{
    if (const auto writer = ConfigFileNames::writerOf (name, fileName); writer.has_value() && isInSight (*writer))
    {
        // EPERM: a process of another user, alive.
        return ::kill ((pid_t) writer->pid, 0) != 0 && errno == ESRCH;
    }

    return info.st_mtim.tv_sec < ::time (nullptr) - staleAfterSeconds;
}

void StaleTemporaries::removeFor (const juce::File& file)
{
    const auto fileName = file.getFileName();
    FileDescriptor listing (::open (file.getParentDirectory().getFullPathName().toRawUTF8(),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (!listing.isOpen())
        return; // looked for again at the next sweep

    DIR* folder = ::fdopendir (listing.get());

    if (folder == nullptr)
        return;

    listing.release(); // closed with the listing

    while (const auto* entry = ::readdir (folder))
    {
        // A name that is no UTF-8 is none of ours.
        const auto decoded = OutsideText::decode (entry->d_name);

        if (!decoded.has_value() || !ConfigFileNames::isTemporaryOf (*decoded, fileName))
            continue;

        // A plain name of this folder, never followed: only a file is
        // removed. One the folder refuses to give up is tried again at the
        // next sweep.
        struct stat info = {};

        if (::fstatat (::dirfd (folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode)
            && isStale (*decoded, fileName, info))
            [[maybe_unused]] const bool removed = ::unlinkat (::dirfd (folder), entry->d_name, 0) == 0;
    }

    ::closedir (folder);
}
