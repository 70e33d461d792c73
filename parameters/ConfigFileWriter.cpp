#include "ConfigFileWriter.h"

#include "ConfigFileNames.h"
#include "ExternalXml.h"
#include "ParamList.h"

#include <fcntl.h>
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

/** The newest guard of this thread. A plain pointer: a thread-local with a
    destructor would keep the plug-in's module from ever being unloaded. */
thread_local ConfigFileWriter::Guard* newestGuard = nullptr;

ConfigFileWriter::Outcome failedWrite (const juce::File& file)
{
    // A folder of the user's at the file's name is kept (an empty one would
    // have been replaced), and told for what it is.
    if (file.isDirectory())
        return {ConfigFileWriter::Fault::fileIsFolder, file, file.getFileName() + " is a folder"};

    // A folder that refuses us is worth telling apart; anything else (a full
    // disk, a quota) reads the same to a user.
    return {ConfigFileWriter::isWritableFolder (file.getParentDirectory()) ? ConfigFileWriter::Fault::writeFailed
                                                                           : ConfigFileWriter::Fault::folderReadOnly,
            file};
}
} // namespace

//==============================================================================
ConfigFileWriter::Outcome ConfigFileWriter::write (const juce::XmlElement& root, const juce::File& file)
{
    const auto text = documentText (root);

    // Past the reading gate's size, but not for a text that would not read back.
    if (text.getNumBytesAsUTF8() > ExternalXml::maxBytes)
        return {Fault::tooLarge, file};

    if (!passesGate (text))
        return {Fault::textRefused, file};

    // Beside the target, swapped in only once written whole: a failed or
    // interrupted write never leaves half a document behind.
    const juce::TemporaryFile temp (file);

    {
        juce::FileOutputStream out (temp.getFile());

        if (!out.openedOk())
            return failedWrite (file);

        const bool written = out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.flush();

        if (!written || out.getStatus().failed())
            return failedWrite (file);
    }

    // A full disk shows as a short write, which the stream's status does not
    // tell: swapped in, half a document would lose every preset at the next load.
    if (temp.getFile().getSize() != (juce::int64) text.getNumBytesAsUTF8())
        return failedWrite (file);

    for (const auto* guard = newestGuard; guard != nullptr; guard = guard->older)
        if (auto refusal = guard->mayReplace (file); !refusal.ok())
            return refusal;

    if (!temp.getFile().replaceFileIn (file))
        return failedWrite (file);

    return {Fault::none, file};
}

ConfigFileWriter::Guard::Guard() : older (newestGuard)
{
    if (older != nullptr)
        older->newer = this;

    newestGuard = this;
}

ConfigFileWriter::Guard::~Guard()
{
    if (older != nullptr)
        older->newer = newer;

    if (newer != nullptr)
        newer->older = older;
    else
        newestGuard = older;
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
        case Fault::tooLarge:
            return name + " would grow too large";
        case Fault::lockTimedOut:
            return name + " was kept locked by another process";
        case Fault::lockUnusable:
            return name + "'s lock file " + ConfigFileNames::lockFileName (name) + " can't be used";
        case Fault::lockRemoved:
            return name + "'s lock file " + ConfigFileNames::lockFileName (name) + " was removed during the write";
        case Fault::presetChanged:
            return "another instance changed it meanwhile";
        case Fault::noFreeSlot:
            return "no free slot is left";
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
