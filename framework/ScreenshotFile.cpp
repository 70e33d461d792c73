#include "ScreenshotFile.h"

#include "DesktopFolder.h"
#include "LocalDataFileSystem.h"
#include "ParamList.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
/** Names tried before giving up: a thousand pictures in one second is no desktop. */
constexpr int maxAttempts = 1000;

/** Closes a descriptor when it goes. */
struct Descriptor
{
    explicit Descriptor (int f) : fd (f) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    /** Closes now; false when the close itself failed (a late write error). */
    bool close()
    {
        const int f = fd;
        fd = -1;
        return f < 0 || ::close (f) == 0;
    }
    int fd;
};

/** Writes every byte and makes sure they are on disk: a full disk shows as a
    short write or a failed sync, which a stream's status does not tell. */
bool writeWhole (Descriptor& file, const juce::MemoryOutputStream& png)
{
    const auto* bytes = static_cast<const char*> (png.getData());
    size_t done = 0;
    while (done < png.getDataSize())
    {
        const auto n = ::write (file.fd, bytes + done, png.getDataSize() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t) n;
    }
    return (::fsync (file.fd) == 0 || errno == EINVAL) && file.close();
}

/** Creates `name` in `dir` only if nothing has that name: 0 or the errno. */
int createNew (int dir, const char* name, std::unique_ptr<Descriptor>& file)
{
    const int fd = ::openat (dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    file = std::make_unique<Descriptor> (fd);
    return 0;
}

bool isUnsupported (int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}
} // namespace

void ScreenshotFile::Steps::aboutToMove (const juce::File&) {}

int ScreenshotFile::Steps::renameWithoutReplacing (int dir, const char* from, const char* to)
{
    return ::renameat2 (dir, from, dir, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

int ScreenshotFile::Steps::link (int dir, const char* from, const char* to)
{
    return ::linkat (dir, from, dir, to, 0) == 0 ? 0 : errno;
}

ScreenshotFile::Result ScreenshotFile::write (const juce::Image& image, const juce::File& folder,
                                              const juce::String& name)
{
    Steps system;
    return write (image, folder, name, system);
}

ScreenshotFile::Result ScreenshotFile::write (const juce::Image& image, const juce::File& folder,
                                              const juce::String& name, Steps& steps)
{
    const auto where = describeFolder (folder);

    // The folder is never made here: a desktop that is not there is the
    // user's to create (or to name in ~/.config/user-dirs.dirs).
    if (const auto why = DesktopFolder::whyNotAFolder (folder); why.isNotEmpty())
        return {{}, DesktopFolder::clause (where, why)};

    // The name is one plain segment of the folder, never a path of its own.
    if (LocalDataFileSystem::plainChild (folder, name) == juce::File())
        return {{}, "the picture's name is not a plain file name"};

    const auto path = folder.getFullPathName();
    const auto refusal = [&]() -> juce::String
    {
        // Without the search (x) bit nothing in the folder can be made,
        // whatever its write bit says.
        if (::faccessat (AT_FDCWD, path.toRawUTF8(), X_OK, AT_EACCESS) != 0)
            return "the folder " + where + " is not accessible";

        if (::faccessat (AT_FDCWD, path.toRawUTF8(), W_OK, AT_EACCESS) != 0)
            return "the folder " + where + " is read-only";

        return {};
    };
    const auto cannotWrite = [&]() -> Result
    {
        const auto why = refusal();
        return {{}, why.isNotEmpty() ? why : "the disk is full or " + where + " can't be written"};
    };

    if (const auto why = refusal(); why.isNotEmpty())
        return {{}, why};

    juce::MemoryOutputStream png;

    if (!image.isValid() || !juce::PNGImageFormat().writeImageToStream (image, png))
        return {{}, "the picture could not be made"};

    // Every name below is one plain segment of this folder, whatever happens
    // to the folder's path meanwhile.
    const Descriptor dir (::open (path.toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0)
        return cannotWrite();

    // The temporary: hidden, of a name nobody else uses, made only if free.
    std::unique_ptr<Descriptor> temp;
    juce::String tempName;
    for (int i = 0; i < maxAttempts && temp == nullptr; ++i)
    {
        tempName = "." + name + "." + juce::String::toHexString (juce::Random().nextInt64()) + ".part";
        if (const auto error = createNew (dir.fd, tempName.toRawUTF8(), temp); error != 0 && error != EEXIST)
            return cannotWrite();
    }

    if (temp == nullptr)
        return cannotWrite();

    const auto removeTemp = [&] { ::unlinkat (dir.fd, tempName.toRawUTF8(), 0); };

    if (!writeWhole (*temp, png))
    {
        removeTemp();
        return cannotWrite();
    }

    enum class Move
    {
        rename,
        link,
        writeAgain
    } move = Move::rename;

    // Set when the loop ends for another reason than every name being taken.
    bool failed = false;

    for (int attempt = 1; attempt <= maxAttempts; ++attempt)
    {
        const auto targetName = candidateName (name, attempt);
        const auto target = LocalDataFileSystem::plainChild (folder, targetName);
        failed = target == juce::File();
        if (failed)
            break;

        steps.aboutToMove (target);
        const auto to = targetName.toRawUTF8();

        if (move == Move::rename)
        {
            const auto error = steps.renameWithoutReplacing (dir.fd, tempName.toRawUTF8(), to);
            if (error == 0)
                return {target, {}};
            if (error == EEXIST)
                continue;
            if (!isUnsupported (error))
            {
                failed = true;
                break;
            }
            move = Move::link;
        }

        if (move == Move::link)
        {
            const auto error = steps.link (dir.fd, tempName.toRawUTF8(), to);
            if (error == 0)
            {
                removeTemp();
                return {target, {}};
            }
            if (error == EEXIST)
                continue;
            if (!isUnsupported (error) && error != EPERM)
            {
                failed = true;
                break;
            }
            move = Move::writeAgain;
        }

        // Neither: the picture goes straight into a file made only if the
        // name is free; cut short, that file (ours) goes again.
        std::unique_ptr<Descriptor> file;
        const auto error = createNew (dir.fd, to, file);
        if (error == EEXIST)
            continue;
        if (error != 0)
        {
            failed = true;
            break;
        }
        if (!writeWhole (*file, png))
        {
            ::unlinkat (dir.fd, to, 0);
            failed = true;
            break;
        }
        removeTemp();
        return {target, {}};
    }

    removeTemp();

    // Every name tried is another file's, each left as it is.
    if (!failed)
        return {{}, "its name and " + juce::String (maxAttempts - 1) + " numbered ones are taken in " + where};

    return cannotWrite();
}

juce::String ScreenshotFile::candidateName (const juce::String& name, int attempt)
{
    if (attempt <= 1)
        return name;

    // "shot.png" -> "shot(2).png"; a leading dot starts no extension.
    const auto dot = name.lastIndexOfChar ('.');
    const auto stem = dot > 0 ? name.substring (0, dot) : name;
    const auto extension = dot > 0 ? name.substring (dot) : juce::String();
    return stem + "(" + juce::String (attempt) + ")" + extension;
}

juce::String ScreenshotFile::report (const DesktopFolder::Location& desktop, const Result& written)
{
    const bool passedOver = desktop.passedOver.isNotEmpty();

    if (written.whyNot.isNotEmpty())
        return "Screenshot not saved: "
               + (passedOver ? DesktopFolder::clause (desktop.passedOver, desktop.why) : written.whyNot) + ".";

    if (passedOver)
        return "Screenshot saved in " + describeFolder (desktop.folder) + ", as " + desktop.passedOver + " "
               + desktop.why + ".";

    return {};
}

juce::String ScreenshotFile::describeFolder (const juce::File& folder)
{
    return DesktopFolder::describe (folder, ParamList::getUserHomeDirectory());
}
