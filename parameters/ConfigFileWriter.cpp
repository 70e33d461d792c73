#include "ConfigFileWriter.h"

#include "ExternalXml.h"
#include "OutsideText.h"
#include "ParamList.h"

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

ConfigFileWriter::Outcome failedWrite (const juce::File& file)
{
    // A folder that refuses us is worth telling apart; anything else (a full
    // disk, a quota, a folder where the file should be) reads the same to a user.
    const auto folder = file.getParentDirectory();
    return {folder.hasWriteAccess() ? ConfigFileWriter::Fault::writeFailed : ConfigFileWriter::Fault::folderReadOnly,
            file};
}
} // namespace

//==============================================================================
ConfigFileWriter::Outcome ConfigFileWriter::write (const juce::XmlElement& root, const juce::File& file)
{
    const auto text = documentText (root);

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

    if (!temp.getFile().replaceFileIn (file))
        return failedWrite (file);

    return {Fault::none, file};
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

ConfigFileWriter::Outcome ConfigFileWriter::diagnoseUnreadable (const juce::File& file)
{
    // A file that reads now was unreadable when it was loaded: still a failure.
    if (auto root = ExternalXml::parse (file); root != nullptr && !ParamList::isConfigRoot (root.get()))
        return {Fault::foreignDocument, file};

    return {Fault::fileUnreadable, file};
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
            return describeUnreadable (outcome.file) + ", so it is left as it is";
        case Fault::foreignDocument:
            return name + " holds another kind of document, so it is left as it is";
        case Fault::textRefused:
            return "a name or value holds characters that " + name + " can't keep";
        case Fault::folderReadOnly:
            return "the folder of " + name + " is read-only";
        case Fault::writeFailed:
            return "the disk is full or " + name + " can't be written";
    }

    return {};
}

juce::String ConfigFileWriter::describeUnreadable (const juce::File& file)
{
    const auto name = file.getFileName();

    juce::FileInputStream in (file);

    if (!in.openedOk())
        return name + " can't be opened";

    juce::MemoryBlock content;
    in.readIntoMemoryBlock (content, (ssize_t) (ExternalXml::maxBytes + 1));

    if (content.getSize() > ExternalXml::maxBytes)
        return name + " is too large";

    const auto* bytes = static_cast<const char*> (content.getData());

    if (!OutsideText::isValid (bytes, content.getSize()))
        return name + " is not UTF-8 text";

    if (auto root = ExternalXml::parse (bytes, content.getSize()); root == nullptr)
        return name + " is not valid XML";
    else if (!ParamList::isConfigRoot (root.get()))
        return name + " holds another kind of document";

    return {};
}
