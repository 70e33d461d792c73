#include "LocalDataPackage.h"

#include "ConfigFileLock.h"
#include "ConfigFileNames.h"
#include "ExternalXml.h"
#include "FileWriteQueue.h"
#include "ImportStaging.h"
#include "LocalDataZipCheck.h"
#include "OutsideText.h"
#include "ParamList.h"

#include <pwd.h>
#include <cstring>
#include <memory>
#include <set>
#include <unistd.h>
#include <vector>

namespace
{
/** Zip dates start in 1980; JUCE 7 shifts a negative year offset for earlier
    files (a modification time of 0 is common after some copies). */
juce::Time zipTime (juce::Time modified)
{
    const juce::Time earliest (1980, 0, 1, 0, 0);
    return modified < earliest ? earliest : modified;
}

using Kind = LocalDataFileSystem::Kind;
using Status = LocalDataPackage::Status;
using Outcome = LocalDataPackage::Outcome;

Outcome makeOutcome (Status status, const juce::String& title, const juce::String& message,
                     const juce::String& detail = {})
{
    Outcome outcome;
    outcome.status = status;
    outcome.title = title;
    outcome.message = message;
    outcome.detail = detail;
    return outcome;
}

Outcome invalidPackage (const juce::String& detail)
{
    return makeOutcome (Status::invalidPackage, "Invalid local data package",
                        "The file does not appear to be a valid local data package.", detail);
}

Outcome unzipFailed (const juce::String& detail)
{
    return makeOutcome (Status::unzipFailed, "Opening file failed", "Failed to unzip the provided file.", detail);
}

Outcome importFailed (const juce::String& detail)
{
    return makeOutcome (Status::importFailed, "Local data import failed",
                        "The local data could not be replaced. Your previous local data is unchanged.", detail);
}

Outcome rollbackFailed (const juce::File& staging, const juce::String& detail)
{
    return makeOutcome (Status::importRollbackFailed, "Local data import failed",
                        "The local data could not be replaced, nor put back in place. Your previous local data is "
                        "kept in \""
                            + staging.getFullPathName() + "\".",
                        detail);
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

/** The previous ".old" of a swap that could not be taken back whole: the
    data folder is as it was, the previous ".old" is where the message says. */
Outcome oldNotPutBack (const juce::File& where, const juce::String& detail)
{
    return makeOutcome (Status::importRollbackFailed, "Local data import failed",
                        "The local data could not be replaced. Your local data is unchanged; the earlier previous "
                        "local data is kept in "
                            + quoted (where.getFullPathName()) + ".",
                        detail);
}

/** The names of every folder of the tree on the disk, deepest first. Links
    are not followed; the tree is one this import made itself. False when a
    sync failed: the tree may not last. */
bool syncTree (LocalDataFileSystem& fs, const juce::File& folder, int level)
{
    if (level < LocalDataPackage::maxDepth)
        for (auto& child : fs.childrenOf (folder))
            if (fs.kindOf (child) == Kind::directory && !syncTree (fs, child, level + 1))
                return false;

    return fs.syncFolder (folder);
}

/** Why a file could not be written where the user or the package put it. */
juce::String writeFailureReason (const juce::File& folder)
{
    // As the configuration writer tells it: a folder that refuses us is worth
    // telling apart; a full disk, a quota or a size limit read the same to a user.
    return folder.hasWriteAccess() ? "the disk is full or the file can't be written"
                                   : "the folder " + quoted (folder.getFullPathName()) + " is read-only";
}

Outcome unpackWriteFailed (const juce::File& temp, const juce::String& detail)
{
    // ".temp" is gone by the time this is read: only its folder is named.
    return makeOutcome (Status::unpackWriteFailed, "Local data import failed",
                        "The package could not be unpacked: " + writeFailureReason (temp.getParentDirectory())
                            + ". Your local data is unchanged.",
                        detail);
}

/** The folder a data folder that is a symbolic link leads to; any other path as it is. */
juce::File followFolderLink (const juce::File& folder, LocalDataFileSystem& fs)
{
    return fs.kindOf (folder) == Kind::link ? fs.realPathOf (folder) : folder;
}

juce::File siblingWithSuffix (const juce::File& folder, const char* suffix)
{
    return LocalDataFileSystem::plainChild (folder.getParentDirectory(), folder.getFileName() + suffix);
}

/** A file beside a configuration file that is no data: its lock file, or a
    temporary of a write (a stale one, left by a process that ended mid-write). */
bool isConfigHelper (const juce::String& name)
{
    return ConfigFileNames::isLockFile (name) || ConfigFileNames::isTemporary (name);
}

/** The configuration files an import's swap replaces or brings: the top-level
    "*.conf" files of both folders, and the files whose lock files stand in
    the data folder (a writer may be about to make its file). Sorted, so that
    two imports take the locks in one order. */
juce::StringArray configFilesOf (LocalDataFileSystem& fs, const juce::File& data, const juce::File& incoming)
{
    juce::StringArray names;

    for (const auto& folder : { data, incoming })
    {
        for (const auto& child : fs.childrenOf (folder))
        {
            const auto name = child.getFileName();

            if (name.endsWith (ConfigFileNames::extension) && !ConfigFileNames::isTemporary (name))
                names.addIfNotAlreadyThere (name);
            else if (folder == data && ConfigFileNames::isLockFile (name))
                names.addIfNotAlreadyThere (name.substring (1, name.length() - (int) std::strlen (".lock")));
        }
    }

    names.sort (false);
    return names;
}

/** Removes a lock file an import made for its swap. Lock files are the
    lock's (ConfigFileLock), made past the package's file system, and go the
    same way; a writer waiting on one finds it gone and takes the one at its
    name. One that cannot be removed is only a lock file too much. */
void removeLockFile (const juce::File& folder, const juce::String& lockName)
{
    const auto file = LocalDataFileSystem::plainChild (folder, lockName);

    if (file != juce::File() && file.isAChildOf (folder))
        [[maybe_unused]] const bool removed = ::unlink (file.getFullPathName().toRawUTF8()) == 0;
}

/** Unix file type in the top nibble of a zip entry's external attributes
    (0 when the archiver stored none, as DOS and Windows tools do). */
constexpr juce::uint32 typeRegular = 0x8, typeFolder = 0x4, typeUnset = 0;

/**
    A package file's content for ZipFile::Builder: opened only when the
    builder reads it (a package may hold a thousand files, and the builder
    takes every stream up front), and charged against the export's byte
    budget, so a file that grew after the folder was walked cannot make a
    package beyond the limit. A read error fails the write instead of
    ending the entry early.
*/
class PackedFileStream : public juce::InputStream
{
public:
    PackedFileStream (const juce::File& fileToRead, juce::int64& remainingBudget)
        : file (fileToRead), budget (remainingBudget)
    {
    }

    juce::int64 getTotalLength() override { return open() ? in->getTotalLength() : 0; }
    juce::int64 getPosition() override { return open() ? in->getPosition() : 0; }
    bool setPosition (juce::int64 position) override { return open() && in->setPosition (position); }

    // Not exhausted while unreadable: the builder then reads, gets -1 and fails.
    bool isExhausted() override { return open() && !failed && in->isExhausted(); }

    int read (void* destination, int maxBytes) override
    {
        if (!open() || failed)
            return -1;

        const int got = in->read (destination, maxBytes);
        budget -= juce::jmax (0, got);

        if (got < 0 || in->getStatus().failed() || (got == 0 && !in->isExhausted()) || budget < 0)
        {
            failed = true;
            return -1;
        }

        return got;
    }

private:
    bool open()
    {
        if (in == nullptr && !failed)
        {
            in = std::make_unique<juce::FileInputStream> (file);
            failed = in->failedToOpen();
        }

        return in != nullptr && !failed;
    }

    juce::File file;
    juce::int64& budget;
    std::unique_ptr<juce::FileInputStream> in;
    bool failed = false;
};
} // namespace

//==============================================================================
LocalDataPackage::LocalDataPackage (const juce::File& folder, LocalDataFileSystem& fileSystem)
    : dataFolder (folder),
      realFolder (followFolderLink (folder, fileSystem)),
      anywhere (fileSystem),
      fs (fileSystem, { dataFolder, realFolder, getTempFolder(), getOldFolder(), getStagingFolder() })
{
}

juce::File LocalDataPackage::defaultDataFolder()
{
    return juce::File (ParamList::getConfigFileFullPath ({}));
}

juce::File LocalDataPackage::getTempFolder() const
{
    return siblingWithSuffix (realFolder, ".temp");
}

juce::File LocalDataPackage::getOldFolder() const
{
    return siblingWithSuffix (realFolder, ".old");
}

juce::File LocalDataPackage::getStagingFolder() const
{
    return LocalDataFileSystem::plainChild (realFolder.getParentDirectory(),
                                            ImportStaging::folderName (realFolder.getFileName()));
}

bool LocalDataPackage::hasLocalData() const
{
    return fs.kindOf (realFolder) == Kind::directory
           && fs.kindOf (realFolder.getChildFile ("global.conf")) == Kind::file;
}

juce::File LocalDataPackage::withZipExtension (const juce::File& target)
{
    // Appended, never swapped in: "backup.2024" stays "backup.2024.zip".
    return target.hasFileExtension ("zip") ? target : siblingWithSuffix (target, ".zip");
}

//==============================================================================
juce::String LocalDataPackage::checkEntryName (const juce::String& name)
{
    if (name.isEmpty())
        return "empty name";

    if (name.getNumBytesAsUTF8() > (size_t)maxNameBytes)
        return "name longer than " + juce::String (maxNameBytes) + " bytes";

    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c < 0x20 || (c >= 0x7f && c < 0xa0))
            return "control character in name";

        if (c == '\\')
            return "backslash in name";
    }

    if (name.startsWithChar ('/'))
        return "absolute path";

    const auto path = name.endsWithChar ('/') ? name.dropLastCharacters (1) : name;
    int depth = 0;

    for (int start = 0;;)
    {
        const int slash = path.indexOfChar (start, '/');
        const auto part = path.substring (start, slash < 0 ? path.length() : slash);

        if (part.isEmpty() || part == "." || part == "..")
            return "path component " + quoted (part) + " not allowed";

        if (++depth > maxDepth)
            return "nested deeper than " + juce::String (maxDepth) + " levels";

        if (slash < 0)
            break;

        start = slash + 1;
    }

    return {};
}

juce::String LocalDataPackage::checkConfigFile (const juce::File& file) const
{
    if (fs.kindOf (file) != Kind::file)
        return quoted (file.getFileName()) + " is not a regular file";

    if (!ParamList::isConfigRoot (ExternalXml::parse (file).get()))
        return quoted (file.getFileName()) + " is not a readable configuration document";

    return {};
}

juce::String LocalDataPackage::checkTopLevelConfigFiles (const juce::File& folder) const
{
    // The plug-ins parse these at every load: "global.conf" and each product's file.
    if (auto problem = checkConfigFile (folder.getChildFile ("global.conf")); problem.isNotEmpty())
        return problem;

    // Only regular files: links and the like are never packed. A temporary
    // of a write is no configuration file (and never packed).
    for (auto& child : fs.childrenOf (folder))
        if (child.getFileName().endsWithIgnoreCase (".conf") && !ConfigFileNames::isTemporary (child.getFileName())
            && fs.kindOf (child) == Kind::file)
            if (auto problem = checkConfigFile (child); problem.isNotEmpty())
                return problem;

    return {};
}

//==============================================================================
juce::String LocalDataPackage::collectFiles (const juce::File& folder, const juce::String& prefix, int level,
                                             const juce::File& skip, Collected& collected) const
{
    auto& files = collected.files;
    auto& totalBytes = collected.totalBytes;

    for (auto& child : fs.childrenOf (folder))
    {
        if (child == juce::File())
            return "A file in " + (prefix.isEmpty() ? juce::String ("the local data folder")
                                                    : "the folder " + quoted (prefix.dropLastCharacters (1)))
                   + " has a name that is not UTF-8 text: it cannot be packed.";

        const auto name = prefix + child.getFileName();

        switch (fs.kindOf (child))
        {
            case Kind::directory:
                // Deeper than any acceptable file could sit: a file down there is refused anyway.
                if (level > 4 * maxDepth)
                    return "The folder " + quoted (name) + " is nested too deeply.";

                if (auto problem = collectFiles (child, name + "/", level + 1, skip, collected);
                    problem.isNotEmpty())
                    return problem;
                break;

            case Kind::file:
                // The package being replaced, when the user chose to put it in here.
                if (skip != juce::File() && fs.realPathOf (child) == skip)
                    break;

                // The configuration files' lock files and stale temporaries
                // are no data: an import makes or removes them itself.
                if (level == 1 && isConfigHelper (child.getFileName()))
                    break;

                if (auto why = checkEntryName (name); why.isNotEmpty())
                    return "The file " + quoted (name) + " cannot be packed (" + why + ").";

                if (files.size() >= maxEntries)
                    return "The local data folder holds more than " + juce::String (maxEntries) + " files.";

                totalBytes += child.getSize();

                if (totalBytes > maxUnpackedBytes)
                    return "The local data folder holds more than " + juce::String (maxUnpackedBytes >> 20)
                           + " MiB.";

                files.add ({ child, name, child.getLastModificationTime() });
                break;

            // Links are not followed and not packed, nor are devices, pipes and sockets.
            case Kind::link:
            case Kind::other:
                ++collected.leftOut;
                break;

            case Kind::missing:
                break;
        }
    }

    return {};
}

LocalDataPackage::Outcome LocalDataPackage::checkLocalData() const
{
    if (hasLocalData())
        return {};

    // A fresh folder whose shared file is being made: its writer holds the
    // lock from its read to its rename. Taken here, it is had once that
    // write is done; one kept elsewhere (a process hung with it) is told as
    // a write tells it, rather than as a folder without data. No lock file
    // is made: without one, no write is under way.
    const auto shared = LocalDataFileSystem::plainChild (realFolder, "global.conf");
    const auto lockFile = LocalDataFileSystem::plainChild (realFolder, ConfigFileLock::lockFileName ("global.conf"));

    if (fs.kindOf (realFolder) == Kind::directory && fs.kindOf (lockFile) == Kind::file)
    {
        const ConfigFileLock lock (shared);

        if (!lock.isHeld())
        {
            const auto why = ConfigFileWriter::describe (lock.outcome());
            return makeOutcome (Status::dataLocked, "Cannot export local data",
                                "The local data could not be exported: " + why + ".", why);
        }

        if (hasLocalData())
            return {};
    }

    return makeOutcome (Status::noLocalData, "Cannot find local data", "Error: invalid local data structure.");
}

LocalDataPackage::Outcome LocalDataPackage::exportTo (const juce::File& chosen) const
{
    if (auto refusal = checkLocalData(); !refusal.succeeded())
        return refusal;

    const auto target = withZipExtension (chosen);
    const auto existingTarget = anywhere.kindOf (target) == Kind::file ? anywhere.realPathOf (target) : juce::File();
    Collected collected;
    auto problem = collectFiles (realFolder, {}, 1, existingTarget, collected);

    if (problem.isEmpty())
        if (auto damaged = checkTopLevelConfigFiles (realFolder); damaged.isNotEmpty())
            problem = "A package of the local data folder could not be imported: " + damaged + ".";

    if (problem.isNotEmpty())
        return makeOutcome (Status::dataNotPackable, "Cannot export local data",
                            problem + "\n\nA local data package holds at most " + juce::String (maxEntries)
                                + " files of " + juce::String (maxUnpackedBytes >> 20)
                                + " MiB in all, with readable configuration files.",
                            problem);

    juce::ZipFile::Builder builder;
    juce::int64 budget = maxUnpackedBytes;

    for (auto& f : collected.files)
        builder.addEntry (new PackedFileStream (f.file, budget), 0, f.name, zipTime (f.modified));

    // The previous package stays whole until the new one is complete on disk.
    const auto partial = LocalDataFileSystem::plainChild (
        target.getParentDirectory(),
        "." + target.getFileName() + "." + juce::String::toHexString (juce::Random().nextInt64()) + ".part");
    const bool written = partial != juce::File()
                         && anywhere.writeFile (partial, [&builder] (juce::OutputStream& out)
                                                { return builder.writeToStream (out, nullptr); });

    if (written && anywhere.rename (partial, target, true))
    {
        // The package's data went to the disk with its write; its name lasts
        // once the folder's names are there too.
        if (!anywhere.syncFolder (target.getParentDirectory()))
            return makeOutcome (Status::writeFailed, "Local data export failed",
                                "The local data package was written to " + quoted (target.getFullPathName())
                                    + ", but the disk reported an error: it may not last.",
                                "syncing the package's folder failed");

        juce::String message = "The local data package has been exported.";

        if (const int n = collected.leftOut; n > 0)
            message << " " << n << (n == 1 ? " entry of the folder was" : " entries of the folder were")
                    << " left out: a package holds regular files only, not symbolic links or special files.";

        return makeOutcome (Status::done, "Local data export complete", message);
    }

    // A package cut short is never renamed into place, and is removed.
    if (partial != juce::File())
        anywhere.deleteRecursively (partial);
    return makeOutcome (Status::writeFailed, "Local data export failed",
                        "The local data package could not be written to " + quoted (target.getFullPathName())
                            + (written ? juce::String() : ": " + writeFailureReason (target.getParentDirectory()))
                            + ".",
                        written ? "replacing the target failed" : "writing the package failed");
}

//==============================================================================
bool LocalDataPackage::ensureFolder (const juce::File& root, const juce::String& relativePath) const
{
    auto folder = root;

    for (auto& part : juce::StringArray::fromTokens (relativePath, "/", ""))
    {
        folder = LocalDataFileSystem::plainChild (folder, part);

        if (folder == juce::File())
            return false;

        const auto kind = fs.kindOf (folder);

        if (kind == Kind::missing ? !fs.createDirectory (folder) : kind != Kind::directory)
            return false;
    }

    return true;
}

LocalDataPackage::Outcome LocalDataPackage::unpack (const juce::File& package) const
{
    const auto temp = getTempFolder();

    if (fs.kindOf (package) != Kind::file)
        return invalidPackage ("the package is not a regular file");

    if (package.getSize() > maxPackageBytes)
        return invalidPackage ("the package file is larger than " + juce::String (maxPackageBytes >> 20) + " MiB");

    auto stream = std::make_unique<juce::FileInputStream> (package);

    if (stream->failedToOpen())
        return unzipFailed ("the package cannot be opened");

    auto& archive = *stream;
    juce::ZipFile zip (stream.release(), true);
    const auto directory = LocalDataZipCheck::check (archive, zip, maxEntries);

    if (!directory.sound())
        return directory.verdict == LocalDataZipCheck::Verdict::damaged ? unzipFailed (directory.reason)
                                                                         : invalidPackage (directory.reason);

    const int numEntries = zip.getNumEntries();

    if (numEntries == 0)
        return invalidPackage ("no zip entries");

    if (numEntries > maxEntries)
        return invalidPackage ("more than " + juce::String (maxEntries) + " entries");

    // Every entry is checked before anything is written.
    juce::int64 declaredBytes = 0;
    std::set<juce::String> fileNames;

    for (int i = 0; i < numEntries; ++i)
    {
        const auto& entry = *zip.getEntry (i);

        if (auto why = checkEntryName (entry.filename); why.isNotEmpty())
            return invalidPackage (quoted (entry.filename) + ": " + why);

        // A second copy would silently replace the first: which one the user meant is unknown.
        if (!entry.filename.endsWithChar ('/') && !fileNames.insert (entry.filename).second)
            return invalidPackage (quoted (entry.filename) + ": the package holds it twice");

        const auto type = (entry.externalFileAttributes >> 28) & 0xf;

        if (entry.isSymbolicLink || (type != typeUnset && type != typeRegular && type != typeFolder))
            return invalidPackage (quoted (entry.filename) + ": not a regular file");

        declaredBytes += juce::jmax ((juce::int64)0, entry.uncompressedSize);

        if (declaredBytes > maxUnpackedBytes)
            return invalidPackage ("more than " + juce::String (maxUnpackedBytes >> 20) + " MiB");
    }

    // The declared sizes are the archive's word only: the bytes are counted as they are written.
    juce::int64 budget = maxUnpackedBytes;
    juce::HeapBlock<char> buffer (65536);

    for (int i = 0; i < numEntries; ++i)
    {
        const auto& entry = *zip.getEntry (i);

        if (entry.filename.endsWithChar ('/'))
        {
            if (!ensureFolder (temp, entry.filename.dropLastCharacters (1)))
                return unzipFailed (quoted (entry.filename) + ": folder not created");

            continue;
        }

        const int slash = entry.filename.lastIndexOfChar ('/');

        if (!ensureFolder (temp, slash < 0 ? juce::String() : entry.filename.substring (0, slash)))
            return unzipFailed (quoted (entry.filename) + ": folder not created");

        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));

        if (in == nullptr)
            return unzipFailed (quoted (entry.filename) + ": entry cannot be read");

        bool overLimit = false, unreadable = false;
        juce::int64 written = 0;
        juce::uint32 crc = 0;
        const bool ok = fs.writeFile (LocalDataFileSystem::plainPath (temp, entry.filename),
                                      [&] (juce::OutputStream& out)
                                      {
                                          for (;;)
                                          {
                                              const int got = in->read (buffer.get(), 65536);

                                              if (got <= 0)
                                              {
                                                  unreadable = got < 0;
                                                  return got == 0;
                                              }

                                              if ((budget -= got) < 0)
                                              {
                                                  overLimit = true;
                                                  return false;
                                              }

                                              if (!out.write (buffer.get(), (size_t)got))
                                                  return false;

                                              written += got;
                                              crc = LocalDataZipCheck::updateCrc32 (crc, buffer.get(), (size_t)got);
                                          }
                                      });

        if (overLimit)
            return invalidPackage ("unpacks to more than " + juce::String (maxUnpackedBytes >> 20) + " MiB");

        if (unreadable)
            return unzipFailed (quoted (entry.filename) + ": entry cannot be read");

        // The package is sound as far as it was read: the disk refused it.
        if (!ok)
            return unpackWriteFailed (temp, quoted (entry.filename) + ": not written");

        if (written != entry.uncompressedSize)
            return unzipFailed (quoted (entry.filename) + ": damaged entry");

        if (crc != directory.entries[(size_t)i].crc)
            return unzipFailed (quoted (entry.filename) + ": damaged entry (CRC mismatch)");
    }

    if (fs.kindOf (temp.getChildFile ("global.conf")) != Kind::file)
        return invalidPackage ("no \"global.conf\" at the top");

    if (auto problem = checkTopLevelConfigFiles (temp); problem.isNotEmpty())
        return invalidPackage (problem);

    // Each file's data reached the disk as it was written; the names in the
    // unpacked folders must too, before the folder takes the data's place,
    // or a power cut after the swap could bring back a folder missing files.
    if (!syncTree (fs, temp, 1))
        return makeOutcome (Status::unpackWriteFailed, "Local data import failed",
                            "The package could not be unpacked: the disk reported an error. Your local data is "
                            "unchanged.",
                            "syncing the unpacked folders failed");

    return makeOutcome (Status::done, {}, {});
}

LocalDataPackage::Outcome LocalDataPackage::swapInTemp() const
{
    const auto temp = getTempFolder(), old = getOldFolder();

    if (fs.kindOf (realFolder) == Kind::missing)
        return fs.rename (temp, realFolder, false) ? Outcome() : importFailed ("moving the package into place failed");

    // Two steps, each one exchange of two names, whole or not at all, so that
    // no moment (a power cut's included) finds the data folder missing: the
    // package takes ".old"'s name (the previous ".old" leaves through
    // ".temp", which the caller then deletes), then the package and the data
    // swap names, the previous data becoming ".old". Cut off between the
    // two, the data is as it was. Where the file system offers no exchange,
    // the data folder is renamed aside and the package into its place.
    using Exchange = LocalDataFileSystem::Exchange;
    const bool hadOld = fs.kindOf (old) != Kind::missing;
    const auto first = hadOld                           ? fs.exchange (temp, old)
                       : fs.rename (temp, old, false) ? Exchange::done
                                                        : Exchange::failed;

    if (first == Exchange::unsupported)
        return swapByRenames();

    if (first == Exchange::failed)
        return importFailed (hadOld ? "moving the previous \".old\" aside failed"
                                    : "moving the package beside the data folder failed");

    const auto second = fs.exchange (old, realFolder);

    if (second == Exchange::done)
        return {};

    // Taken back: the package to ".temp", the previous ".old" to its name.
    if (!(hadOld ? fs.exchange (temp, old) == Exchange::done : fs.rename (old, temp, false)))
        return hadOld ? oldNotPutBack (temp, "putting the previous \".old\" back failed")
                      : importFailed ("moving the package away from \".old\" failed");

    if (second == Exchange::unsupported)
        return swapByRenames();

    return importFailed ("swapping the package and the data folder failed");
}

LocalDataPackage::Outcome LocalDataPackage::swapByRenames() const
{
    // Every step is a rename between siblings, so each is whole or not at all,
    // and each can be taken back. The previous ".old" leaves last, through
    // the freed ".temp", which the caller then deletes. Cut off between the
    // first two, the data folder is missing and ".staging" holds the data:
    // the next reader or writer of a configuration file brings it back
    // (ImportStaging::bringBack), as the next import does.
    const auto temp = getTempFolder(), old = getOldFolder(), staging = getStagingFolder();

    if (!fs.rename (realFolder, staging, false))
        return importFailed ("moving the data folder aside failed");

    if (!fs.rename (temp, realFolder, false))
    {
        if (!fs.rename (staging, realFolder, false))
            return rollbackFailed (staging, "putting the data folder back failed");

        return importFailed ("moving the package into place failed");
    }

    const bool hadOld = fs.kindOf (old) != Kind::missing;

    auto putBack = [&] (const juce::String& detail)
    {
        if (fs.rename (realFolder, temp, false) && fs.rename (staging, realFolder, false))
            return importFailed (detail);

        return rollbackFailed (staging, detail);
    };

    if (hadOld && !fs.rename (old, temp, false))
        return putBack ("moving the previous \".old\" aside failed");

    if (!fs.rename (staging, old, false))
    {
        if (hadOld && !fs.rename (temp, old, false))
            return rollbackFailed (staging, "putting the previous \".old\" back failed");

        return putBack ("keeping the previous data as \".old\" failed");
    }

    return {};
}

LocalDataPackage::Outcome LocalDataPackage::importFrom (const juce::File& package) const
{
    const auto temp = getTempFolder();
    const auto staging = getStagingFolder();

    for (auto& sibling : { temp, getOldFolder() })
        if (fs.kindOf (sibling) == Kind::link)
            return importFailed (quoted (sibling.getFileName()) + " is a symbolic link");

    // The data folder set aside by an import cut off between the two renames
    // of its swap, and brought back by no reader or writer since: brought
    // back here, as they bring it back.
    if (fs.kindOf (realFolder) == Kind::missing && fs.kindOf (staging) == Kind::directory)
        ImportStaging::bringBack (realFolder);

    // Left by an import that stopped half-way: it may hold the only copy of
    // the user's data, so it is the user's to look at, never ours to delete.
    if (fs.kindOf (staging) != Kind::missing)
        return makeOutcome (Status::importFailed, "Local data import failed",
                            "An earlier import was interrupted. Its previous local data is kept in "
                                + quoted (staging.getFullPathName())
                                + ". Move that folder elsewhere to import again; your local data is unchanged.",
                            "\".staging\" exists");

    // Still a link here: one that leads nowhere. Replacing it would turn it
    // into a plain folder behind the user's back.
    if (fs.kindOf (realFolder) == Kind::link)
        return makeOutcome (Status::importFailed, "Local data import failed",
                            "The local data folder " + quoted (dataFolder.getFullPathName())
                                + " is a symbolic link that leads to no folder. Your local data is unchanged.",
                            "the data folder is a dangling link");

    // A link to a folder that holds the link (the application-data folder,
    // the home folder): swapping that folder would carry the link away too.
    if (const auto linkParent = fs.realPathOf (dataFolder.getParentDirectory());
        realFolder != dataFolder && (linkParent == realFolder || linkParent.isAChildOf (realFolder)))
        return makeOutcome (Status::importFailed, "Local data import failed",
                            "The local data folder " + quoted (dataFolder.getFullPathName())
                                + " is a symbolic link to " + quoted (realFolder.getFullPathName())
                                + ", a folder that holds the link itself. Your local data is unchanged.",
                            "the data folder links to a folder around it");

    if (const auto kind = fs.kindOf (realFolder); kind != Kind::missing && kind != Kind::directory)
        return importFailed ("the data folder is not a folder");

    // Leftovers of an earlier import must not merge into this package.
    if (!fs.deleteRecursively (temp) || !fs.createDirectory (temp))
    {
        fs.deleteRecursively (temp);
        return importFailed ("preparing \".temp\" failed");
    }

    auto outcome = unpack (package);

    if (outcome.succeeded())
    {
        // The writes this process handed to its file write queue end first:
        // one still waiting would write a value chosen before the import
        // into the new folder, over what the package brought.
        FileWriteQueue::waitForAll();

        // The swap under every configuration file's lock, as its writers take
        // it: a write under way ends before the folder moves, and one that
        // waits then finds its lock file moved away and writes into the new
        // folder. One wait for them all; a lock kept elsewhere stops the import.
        const ConfigFileLock::OneWait oneWait;
        std::vector<std::unique_ptr<ConfigFileLock>> locks;
        juce::StringArray madeLockFiles;

        if (fs.kindOf (realFolder) == Kind::directory)
        {
            for (const auto& name : configFilesOf (fs, realFolder, temp))
            {
                const auto lockName = ConfigFileLock::lockFileName (name);

                if (fs.kindOf (LocalDataFileSystem::plainChild (realFolder, lockName)) == Kind::missing)
                    madeLockFiles.add (lockName);

                locks.push_back (std::make_unique<ConfigFileLock> (LocalDataFileSystem::plainChild (realFolder, name)));

                if (!locks.back()->isHeld())
                {
                    outcome = importFailed (ConfigFileWriter::describe (locks.back()->outcome()));
                    break;
                }
            }
        }

        if (outcome.succeeded())
        {
            const bool hadData = fs.kindOf (realFolder) != Kind::missing;
            outcome = swapInTemp();

            // The swap's renames, or those that took it back, are changes of
            // the parent's names: on the disk before the import is told done.
            // A swap that cannot be made to last is not done: the package is
            // in place for now, and a power cut may bring back the data it
            // replaced.
            if (!fs.syncFolder (realFolder.getParentDirectory()) && outcome.succeeded())
                outcome = makeOutcome (Status::importNotStored, "Local data import failed",
                                       "The local data package was put in place, but the disk reported an error: it "
                                       "may not last, and the previous local data may come back."
                                           + (hadData ? " The previous local data is kept in "
                                                            + quoted (getOldFolder().getFullPathName()) + "."
                                                      : juce::String()),
                                       "syncing the swapped folders failed");
        }

        // The folders are left as they would be without the locks: the lock
        // files made for the swap are where the previous data is now (".old",
        // ".staging" when putting it back failed, or still in place).
        const bool setAside = fs.kindOf (getStagingFolder()) != Kind::missing;
        const auto previous = outcome.succeeded() || outcome.status == Status::importNotStored ? getOldFolder()
                              : outcome.status == Status::importRollbackFailed && setAside   ? getStagingFolder()
                                                                                             : realFolder;

        for (const auto& lockName : madeLockFiles)
            removeLockFile (previous, lockName);
    }

    // Holds the package or, after a swap, the ".old" that was replaced. Not
    // after a failed rollback: then it may hold the previous ".old".
    if (outcome.status != Status::importRollbackFailed)
        fs.deleteRecursively (temp);

    if (outcome.succeeded())
        return makeOutcome (Status::done, "Local data import complete",
                            "The local data package has been imported. Reload the plugin to apply.");

    return outcome;
}

//==============================================================================
LocalDataPackage::Outcome LocalDataPackage::deleteAll() const
{
    // As for an import: no write of this process's lands after the deletion.
    FileWriteQueue::waitForAll();

    if (fs.deleteRecursively (dataFolder))
        return makeOutcome (Status::done, "Local data deleted", "Local data has been deleted.");

    return makeOutcome (Status::deleteFailed, "Local data not deleted",
                        "The local data could not be deleted completely. What is left is in "
                            + quoted (dataFolder.getFullPathName()) + ".");
}

//==============================================================================
LocalDataPackage::Outcome LocalDataPackage::refusedChoice (bool forExport, const juce::String& shownPath)
{
    if (forExport)
        return makeOutcome (Status::pathRefused, "Local data export failed",
                            "The chosen path " + quoted (shownPath)
                                + " is not UTF-8 text, so the package was not written. Choose a path of UTF-8 text.",
                            "the chooser's answer is not UTF-8 text");

    return makeOutcome (Status::pathRefused, "Local data import failed",
                        "The chosen path " + quoted (shownPath)
                            + " is not UTF-8 text, so it was not opened. Your local data is unchanged.",
                        "the chooser's answer is not UTF-8 text");
}

juce::String LocalDataPackage::userName()
{
    // JUCE's own rule (USER, else the password database), through the gate:
    // JUCE takes the bytes as UTF-8 unchecked.
    if (auto user = OutsideText::environmentForDisplay ("USER"))
        return *user;

    if (const auto* entry = ::getpwuid (::getuid()))
        return OutsideText::decodeForDisplay (entry->pw_name);

    return {};
}
