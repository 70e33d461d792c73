#include "ConfigFileReader.h"

#include "ExternalXml.h"
#include "FileDescriptor.h"
#include "OutsideText.h"
#include "ParamList.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Fault = ConfigFileWriter::Fault;

ConfigFileReader::Stamp stampFrom (const struct stat& info)
{
    return {true, (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec,
            (juce::int64) info.st_size, (juce::uint64) info.st_ino,
            (juce::int64) info.st_ctim.tv_sec * 1000000000 + (juce::int64) info.st_ctim.tv_nsec};
}

/** True when the folder open on fd has no entry. */
bool isEmptyFolder (int fd)
{
    const int own = ::dup (fd);

    if (own < 0)
        return false;

    DIR* folder = ::fdopendir (own);

    if (folder == nullptr)
    {
        ::close (own);
        return false;
    }

    bool empty = true;

    while (const auto* entry = ::readdir (folder))
    {
        const juce::String name (entry->d_name);

        if (name != "." && name != "..")
        {
            empty = false;
            break;
        }
    }

    ::closedir (folder);
    return empty;
}

std::atomic<ConfigFileReader::ReadCall> readCall{&::read};

/** Reads what fd holds, up to limit bytes; false on a read error. */
bool readAll (int fd, juce::MemoryBlock& content, size_t limit)
{
    content.setSize (0);
    char buffer[16384];

    while (content.getSize() < limit)
    {
        const auto wanted = juce::jmin (sizeof (buffer), limit - content.getSize());
        const auto got = readCall.load() (fd, buffer, wanted);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return false;

        if (got == 0)
            break;

        content.append (buffer, (size_t) got);
    }

    return true;
}
} // namespace

//==============================================================================
ConfigFileReader::Reading ConfigFileReader::read (const juce::File& file)
{
    Reading reading;
    const auto name = file.getFileName();
    const auto refuse = [&] (Fault fault, const juce::String& why)
    {
        reading.kind = Reading::Kind::unusable;
        reading.refusal = {fault, file, name + why};
        return std::move (reading);
    };

    // A failing disk, or a file system shut down after an error: the cause,
    // not the file, is what the user can do something about. Nothing was
    // read, so the stamp says nothing of what the file holds: the next look
    // reads it again.
    const auto failed = [&] (int error, const char* why)
    {
        return error == EIO ? refuse (Fault::readFailed, " can't be read (the disk reported an error)")
                            : refuse (Fault::fileUnreadable, why);
    };

    // Not blocking: a pipe put at the name must not hold the reader forever.
    const FileDescriptor in (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));

    if (!in.isOpen())
    {
        if (errno == ENOENT || errno == ENOTDIR)
            return reading;

        const int error = errno;
        reading.stamp = stampOf (file);
        return failed (error, " can't be opened");
    }

    struct stat info = {};

    if (::fstat (in.get(), &info) != 0)
        return failed (errno, " can't be read");

    reading.stamp = stampFrom (info);

    // An empty folder is replaced by the file when it is written, losing
    // nothing; one that holds something is the user's, and is kept.
    if (S_ISDIR (info.st_mode))
        return isEmptyFolder (in.get()) ? std::move (reading) : refuse (Fault::fileIsFolder, " is a folder");

    if (!S_ISREG (info.st_mode))
        return refuse (Fault::fileUnreadable, " is not a file");

    // A file of no bytes holds nothing to keep: what a power cut leaves of a
    // file whose new name reached the disk before its data (or a program
    // that truncated it). Refused, it would block every later write until
    // the user deleted it by hand; taken as absent, the next write makes it
    // anew.
    if (info.st_size == 0)
        return reading;

    // One byte more than is accepted, so an oversized file (also one that
    // grows while it is read) is refused without being read whole.
    juce::MemoryBlock content;

    if (!readAll (in.get(), content, ExternalXml::maxBytes + 1))
        return failed (errno, " can't be read");

    if (content.getSize() > ExternalXml::maxBytes)
        return refuse (Fault::fileUnreadable, " is too large");

    const auto* bytes = static_cast<const char*> (content.getData());

    if (!OutsideText::isValid (bytes, content.getSize()))
    {
        reading.contentFault = "not UTF-8 text";
        return refuse (Fault::fileUnreadable, " is not UTF-8 text");
    }

    auto root = ExternalXml::parse (bytes, content.getSize());

    if (root == nullptr)
    {
        // Refused by the gate but well-formed (a DTD, a processing
        // instruction, nesting too deep) is a document someone wrote, kept
        // in the way as a document of another kind is.
        if (!ExternalXml::isWellFormed (bytes, content.getSize()))
            reading.contentFault = "not valid XML";

        return refuse (Fault::fileUnreadable, " is not valid XML");
    }

    if (!ParamList::isConfigRoot (root.get()))
        return refuse (Fault::foreignDocument, " holds another kind of document");

    reading.kind = Reading::Kind::document;
    reading.root = std::move (root);
    return reading;
}

ConfigFileReader::Stamp ConfigFileReader::stampOf (const juce::File& file)
{
    struct stat info = {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    return stampFrom (info);
}

ConfigFileReader::ReadCall ConfigFileReader::setReadCall (ReadCall call) noexcept
{
    return readCall.exchange (call != nullptr ? call : &::read);
}
