#include "DataFolder.h"

#include "ImportStaging.h"

#include <cerrno>
#include <sys/stat.h>

namespace
{
using Fault = ConfigFileWriter::Fault;

/** Makes the folder, with any folder missing above it: 0, or the error of
    the first folder that could not be made. */
int makeFolder (const juce::File& folder, int depth)
{
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0755) == 0)
        return 0;

    const int error = errno;
    const auto parent = folder.getParentDirectory();

    if (error != ENOENT || depth > 64 || parent == folder)
        return error;

    if (const int above = makeFolder (parent, depth + 1); above != 0 && above != EEXIST)
        return above;

    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0755) == 0 ? 0 : errno;
}
} // namespace

ConfigFileWriter::Outcome DataFolder::makeFolderOf (const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    const auto path = folder.getFullPathName();
    struct stat info = {};

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (::stat (path.toRawUTF8(), &info) == 0)
            return S_ISDIR (info.st_mode) ? ConfigFileWriter::Outcome (Fault::none, file)
                                          : ConfigFileWriter::folderUnavailable (file);

        // A file system shut down after an error answers EIO to the look
        // itself: no folder could be made there, and that is not why.
        if (errno == EIO)
            return {Fault::ioError, file};

        if (errno != ENOENT || attempt > 0)
            return ConfigFileWriter::folderUnavailable (file);

        ImportStaging::bringBack (folder);

        // Made with any folder missing above it; a disk's error is told as such.
        if (makeFolder (folder, 0) == EIO)
            return {Fault::ioError, file};
    }

    return ConfigFileWriter::folderUnavailable (file);
}
