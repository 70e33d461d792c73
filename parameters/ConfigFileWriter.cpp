#include "ConfigFileWriter.h"

#include "ConfigFileLock.h"
#include "ConfigFileNames.h"
#include "ExternalXml.h"
#include "FileDescriptor.h"
#include "FolderSync.h"
#include "ParamList.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** The bytes of a document exactly as the file will hold them. */
juce::String documentText (const juce::XmlElement& root)
{
    return root.toString (ParamList::WRITE_TO_FILE_PARAMS);
}

bool passesGate (const juce::String& text)
{
    return ExternalXml::isAcceptable (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::atomic<ConfigFileWriter::BeforeRename> beforeRename{nullptr};

int syncToDisk (int fd, ConfigFileWriter::Synced what)
{
    // The data alone for the document (its size is part of them); the whole
    // entry list for a folder, whose new name is what must last.
    int result;

    do
        result = what == ConfigFileWriter::Synced::document ? ::fdatasync (fd) : ::fsync (fd);
    while (result != 0 && errno == EINTR);

    return result;
}

std::atomic<ConfigFileWriter::SyncCall> syncCall{&syncToDisk};

/** More names taken at random than chance ever gives: something is wrong. */
constexpr int maxTemporaryNames = 16;

/** One name of a folder: no path of its own, so that what is named lies in that folder. */
bool isPlainName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && !name.containsChar ('/');
}

/** Makes a file of a new name for a write of `fileName` in the folder
    ("Solvrin_temp<random>_<pid>_<boot>.conf", a name no other writer
    picks); its descriptor, -1 (errno set) when none could be made. */
int makeTemporary (int folder, const juce::String& fileName, juce::String& name)
{
    std::random_device source;
    const auto writer = ConfigFileNames::thisWriter();

    for (int i = 0; i < maxTemporaryNames; ++i)
    {
        const auto mark = ((juce::uint64) source() << 32) | (juce::uint64) source();
        name = ConfigFileNames::temporaryName (fileName, mark, writer);

        const int fd = ::openat (folder, name.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

        if (fd >= 0 || errno != EEXIST)
            return fd;
    }

    return -1;
}

/** Every byte written to fd, on the disk, and fd closed: 0, or the error
    of a short write (a full disk, a quota), of a sync that fails (an I/O
    error, a file system that found it had no room after all) or of the
    close, which alone tells some failures (a network file system). */
int writeWhole (int fd, const char* bytes, size_t size)
{
    int error = 0;

    while (size > 0 && error == 0)
    {
        const auto written = ::write (fd, bytes, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written > 0)
        {
            bytes += written;
            size -= (size_t) written;
        }
        else
        {
            // Nothing written and no error said: no room left.
            error = written < 0 ? errno : ENOSPC;
        }
    }

    // On the disk before the rename makes it the file: a file system may
    // write the new name before the data (XFS, ext4 without auto_da_alloc,
    // any of them for a file of a new name), and a power cut in between
    // leaves a file of no bytes where the presets were.
    if (error == 0)
    {
        errno = 0;

        if (syncCall.load() (fd, ConfigFileWriter::Synced::document) != 0)
            error = errno != 0 ? errno : EIO;
    }

    if (::close (fd) != 0 && error == 0 && errno != EINTR)
        error = errno;

    return error;
}

/** The folder's entries on the disk: a rename lasts only once they are, one
    that replaced the file as much as one that made its name. After a rename
    that made the name, the folder's own entry in its parent too: the folder
    may be as new as the file (made by this write's lock, or by a read a
    moment before). 0, or the error of a sync that failed. */
int syncFolder (int folder, bool madeName)
{
    const auto call = syncCall.load();
    const auto sync = [call] (int fd) { return call (fd, ConfigFileWriter::Synced::folder); };

    if (const int error = FolderSync::syncAt (folder, ".", sync); error != 0)
        return error;

    return madeName ? FolderSync::syncAt (folder, "..", sync) : 0;
}

/** Renames `from` to `to`, two names of the folder, by rename(2) alone:
    whole or not at all, and nothing else on failure (JUCE's move falls back
    to a copy that deletes the target first). An empty folder at `to`, which
    no file of ours can be, is replaced as a missing file would be; one that
    holds something fails the rename. 0, or the errno of the failure. */
int renameInFolder (int folder, const juce::String& from, const juce::String& to)
{
    if (!isPlainName (from) || !isPlainName (to))
        return EINVAL;

    if (::renameat (folder, from.toRawUTF8(), folder, to.toRawUTF8()) == 0)
        return 0;

    int error = errno;

    if (error == EISDIR && ::unlinkat (folder, to.toRawUTF8(), AT_REMOVEDIR) == 0)
        error = ::renameat (folder, from.toRawUTF8(), folder, to.toRawUTF8()) == 0 ? 0 : errno;

    return error;
}
} // namespace

//==============================================================================
ConfigFileWriter::Outcome ConfigFileWriter::write (const juce::XmlElement& root, const ConfigFileLock& lock)
{
    const auto& file = lock.getFile();

    if (!lock.isHeld())
        return lock.outcome();

    const auto text = documentText (root);

    // Past the reading gate's size, but not for a text that would not read back.
    if (text.getNumBytesAsUTF8() > ExternalXml::maxBytes)
        return {Fault::tooLarge, file};

    if (!passesGate (text))
        return {Fault::textRefused, file};

    const auto fileName = file.getFileName();

    if (!isPlainName (fileName))
        return {Fault::writeFailed, file};

    // The temporary and the file are names of this one folder, whatever
    // happens to its path meanwhile.
    const auto folder = FileDescriptor::openFolder (file.getParentDirectory());

    if (!folder.isOpen())
        return folder.error() == ENOENT || folder.error() == ENOTDIR ? folderUnavailable (file)
                                                                     : failedWrite (file, folder.error());

    // Beside the target, put in its place only once written whole: a failed
    // or interrupted write never leaves half a document behind.
    juce::String tempName;
    const int temp = makeTemporary (folder.get(), fileName, tempName);

    if (temp < 0)
        return failedWrite (file, errno);

    const auto removeTemporary = [&] { ::unlinkat (folder.get(), tempName.toRawUTF8(), 0); };

    if (const int error = writeWhole (temp, text.toRawUTF8(), text.getNumBytesAsUTF8()); error != 0)
    {
        removeTemporary();
        return failedWrite (file, error);
    }

    // Said right here, right before the rename: the lock may have been
    // taken from under this write (its lock file removed), and another
    // writer may have stored since.
    if (auto refusal = lock.mayReplace(); !refusal.ok())
    {
        removeTemporary();
        return refusal;
    }

    if (const auto call = beforeRename.load())
        call (file.getSiblingFile (tempName), file);

    // A rename that makes the name (no file there before) may be as new as
    // its folder, whose own entry must then reach the disk too.
    struct stat before = {};
    const bool makesName = ::fstatat (folder.get(), fileName.toRawUTF8(), &before, AT_SYMLINK_NOFOLLOW) != 0
                           || S_ISDIR (before.st_mode);

    if (const int error = renameInFolder (folder.get(), tempName, fileName); error != 0)
    {
        removeTemporary();

        // Gone before it could take the file's place: the file is as it was.
        if (error == ENOENT)
            return {Fault::temporaryRemoved, file};

        return failedWrite (file, error);
    }

    // Whole or not at all after a power cut, the rename; but the new name,
    // over the file or not, is a change of the folder, which the file system
    // commits when it next commits: until the folder is synced, a power cut
    // brings back the file as it was, a save told stored gone. The new
    // document stands at the name when the sync fails: it is what the file
    // holds now, and may not last.
    if (const int error = syncFolder (folder.get(), makesName); error != 0)
        return notOnDisk (file, error);

    return {Fault::none, file};
}

ConfigFileWriter::Outcome ConfigFileWriter::notOnDisk (const juce::File& file, int error)
{
    // The folder took the rename a moment ago: a file system that answers
    // its sync with EROFS has turned read-only after an error of its disk
    // (an aborted journal), not a folder the user made read-only.
    auto outcome = error == EROFS ? Outcome (Fault::ioError, file) : failedWrite (file, error);
    outcome.notOnDisk = true;
    return outcome;
}

ConfigFileWriter::Outcome ConfigFileWriter::failedWrite (const juce::File& file, int error)
{
    // The disk's own trouble, whatever the folder looks like: a file system
    // shut down after an error answers EIO to everything, a look at the
    // folder included, which would then read as one that refuses us.
    if (error == EIO)
        return {Fault::ioError, file};

    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        return {Fault::writeFailed, file};

    if (error == EROFS)
        return {Fault::folderReadOnly, file};

    // A folder of the user's at the file's name is kept (an empty one would
    // have been replaced), and told for what it is.
    if (file.isDirectory())
        return {Fault::fileIsFolder, file, file.getFileName() + " is a folder"};

    // A folder that refuses us is worth telling apart; anything else reads
    // the same to a user.
    return {isWritableFolder (file.getParentDirectory()) ? Fault::writeFailed : Fault::folderReadOnly, file};
}

ConfigFileWriter::BeforeRename ConfigFileWriter::setBeforeRename (BeforeRename call) noexcept
{
    return beforeRename.exchange (call);
}

ConfigFileWriter::SyncCall ConfigFileWriter::setSyncCall (SyncCall call) noexcept
{
    return syncCall.exchange (call != nullptr ? call : &syncToDisk);
}

bool ConfigFileWriter::isWritableFolder (const juce::File& folder)
{
    // As the kernel judges this thread (its effective user and capabilities),
    // not as JUCE's hasWriteAccess does, which takes root for able to write
    // anywhere, also on a read-only mount.
    return ::faccessat (AT_FDCWD, folder.getFullPathName().toRawUTF8(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool ConfigFileWriter::readsBack (const juce::String& text)
{
    return readsBack ("t", "v", text);
}

bool ConfigFileWriter::readsBack (const juce::String& section, const juce::String& key, const juce::String& value)
{
    if (!juce::XmlElement::isValidXmlName (section) || !juce::XmlElement::isValidXmlName (key))
        return false;

    juce::XmlElement element (section);
    element.setAttribute (key, value);

    const auto read = ExternalXml::parse (documentText (element));

    return read != nullptr && read->getTagName() == section && read->getNumAttributes() == 1 &&
           read->getAttributeName (0) == key && read->getAttributeValue (0) == value;
}

//==============================================================================
juce::String ConfigFileWriter::describe (const Outcome& outcome)
{
    const auto name = outcome.file.getFileName();

    // The file holds it; said is why it may not last.
    if (outcome.notOnDisk)
    {
        switch (outcome.fault)
        {
            case Fault::ioError:     return "the disk reported an error";
            case Fault::writeFailed: return "the disk is full or its folder can't be synced";
            default:                 return "its folder can't be synced";
        }
    }

    switch (outcome.fault)
    {
        case Fault::none:
            return {};
        case Fault::folderUnavailable:
            return "the folder for " + name + " can't be created";
        case Fault::fileUnreadable:
        case Fault::foreignDocument:
        case Fault::fileIsFolder:
            return unusableReason (outcome) + ", so it is left as it is";
        case Fault::textRefused:
            return "a name or value holds characters that " + name + " can't keep";
        case Fault::folderReadOnly:
            return "the folder of " + name + " is read-only";
        case Fault::writeFailed:
            return "the disk is full or " + name + " can't be written";
        case Fault::ioError:
            return "the disk reported an error storing " + name;
        case Fault::readFailed:
            return "the disk reported an error reading " + name;
        case Fault::tooLarge:
            return name + " would grow too large";
        case Fault::lockTimedOut:
            return name + " was kept locked by another process";
        case Fault::lockUnusable:
            return name + "'s lock file " + ConfigFileNames::lockFileName (name) + " can't be used";
        case Fault::lockRemoved:
            return name + "'s lock file " + ConfigFileNames::lockFileName (name) + " was removed during the write";
        case Fault::temporaryRemoved:
            return name + "'s new copy was removed before it took its place";
        case Fault::presetChanged:
            return "another instance changed it meanwhile";
        case Fault::noFreeSlot:
            return "no free slot is left";
        case Fault::nameOnItsWay:
            return "a preset of that name is being saved already";
        case Fault::presetNotCurrent:
            return "another preset was chosen meanwhile";
    }

    return {};
}

juce::String ConfigFileWriter::unusableReason (const Outcome& outcome)
{
    if (outcome.reason.isNotEmpty())
        return outcome.reason;

    const auto name = outcome.file.getFileName();

    switch (outcome.fault)
    {
        case Fault::foreignDocument: return name + " holds another kind of document";
        case Fault::fileIsFolder:    return name + " is a folder";
        default:                     return name + " can't be read";
    }
}
