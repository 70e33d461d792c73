#include "ParamList.h"

#include "ConfigFileLock.h"
#include "ConfigFileSetAside.h"
#include "ExternalXml.h"
#include "LoadProblems.h"
#include "OutsideText.h"
#include "ParamManager.h"

#include <cerrno>
#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace
{
ParamList::ParamListTextFormat makeWriteFormat()
{
    ParamList::ParamListTextFormat format;
    format.customEncoding = "UTF-8";
    format.addDefaultHeader = true;
    format.lineWrapLength = 255;
    format.newLineChars = "\r\n";
    return format;
}

/** The path a setting names, when it is UTF-8 and absolute: starts with '/'
    ("~" is for shells to expand, and JUCE would take it as home). */
juce::String absolutePath (const char* bytes)
{
    if (bytes == nullptr || bytes[0] != '/')
        return {};

    return OutsideText::decode (bytes).value_or (juce::String());
}

/** A variable's value through the gate, when it is an absolute path. */
juce::String absolutePath (const std::optional<juce::String>& text)
{
    return text && text->startsWithChar ('/') ? *text : juce::String();
}

/** The home folder of the user's entry in the password database, when absolute. */
juce::String homeFromPasswordDatabase()
{
    const auto suggested = ::sysconf (_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer (suggested > 0 ? (size_t) suggested : 16384);

    for (;;)
    {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = ::getpwuid_r (::getuid(), &entry, buffer.data(), buffer.size(), &found);

        if (error == ERANGE && buffer.size() < (1u << 20))
        {
            buffer.resize (buffer.size() * 2);
            continue;
        }

        return error == 0 && found != nullptr ? absolutePath (found->pw_dir) : juce::String();
    }
}
} // namespace

const ParamList::ParamListTextFormat ParamList::WRITE_TO_FILE_PARAMS = makeWriteFormat();

Parameter ParamList::fake_parameter ("invalid", "", "", 0.0, 1.0, 0.0, 0, "", 0);

//==============================================================================
ParamList::ParamList (int numParameters) : count (juce::jmax (0, numParameters))
{
    parameters.resize ((size_t)count);
}

ParamList::~ParamList() = default;

void ParamList::addParameter (int index, Parameter* p)
{
    if (!paramIndexValid (index))
        return;

    parameters[(size_t)index].reset (p);
}

Parameter* ParamList::operator[] (int index)
{
    if (!paramIndexValid (index) || parameters[(size_t)index] == nullptr)
        return &fake_parameter;

    return parameters[(size_t)index].get();
}

const Parameter* ParamList::operator[] (int index) const
{
    if (!paramIndexValid (index) || parameters[(size_t)index] == nullptr)
        return &fake_parameter;

    return parameters[(size_t)index].get();
}

void ParamList::commit()
{
    for (auto& p : parameters)
    {
        if (p == nullptr)
            return;

        if (p->getStepsCount() == 0)
            p->setAutoSnapValues();
    }

    committed = true;
}

void ParamList::setSampleRate (double)
{
    for (auto& p : parameters)
        if (p != nullptr && (p->getFlags() & Parameter::sampleRateDependent) != 0)
            p->forceChanged (Parameter::changedForAll);
}

void ParamList::forceChanged (unsigned bits)
{
    for (auto& p : parameters)
        if (p != nullptr)
            p->forceChanged (bits);
}

//==============================================================================
void ParamList::saveState (juce::XmlElement& root) const
{
    saveState (root, [] (int, bool) { return true; });
}

void ParamList::saveState (juce::XmlElement& root, const std::function<bool (int index, bool inDocument)>& chosen) const
{
    for (int i = 0; i < count; ++i)
    {
        const auto& p = parameters[(size_t)i];

        if (p == nullptr || (p->getFlags() & Parameter::notSaved) != 0)
            continue;

        const auto tag = p->getInternalName();
        auto* child = ExternalXml::findChild (root, tag);

        if (!chosen (i, child != nullptr))
            continue;

        if (child != nullptr)
        {
            child->deleteAllTextElements();
            child->addTextElement (p->getValueText());
        }
        else
        {
            root.createNewChildElement (tag)->addTextElement (p->getValueText());
        }
    }
}

void ParamList::loadState (const juce::XmlElement& root)
{
    for (auto& p : parameters)
    {
        if (p == nullptr)
            continue;

        if (auto* child = ExternalXml::findChild (root, p->getInternalName()))
            p->setValueText (child->getAllSubText());
    }
}

bool ParamList::saveState (const juce::String& fileName, bool merge) const
{
    return writeState (fileName, merge).ok();
}

ConfigFileWriter::Outcome ParamList::writeState (const juce::String& fileName, bool merge) const
{
    return writeState (fileName, merge, [] (int, bool) { return true; });
}

ConfigFileWriter::Outcome ParamList::writeState (const juce::String& fileName, bool merge,
                                                 const std::function<bool (int index, bool inDocument)>& chosen) const
{
    const juce::File file (getConfigFileFullPath (fileName));

    // From the read to the rename, under the lock that every process takes
    // (which makes the folder when missing).
    const ConfigFileLock lock (file);

    if (!lock.isHeld())
        return lock.outcome();

    std::unique_ptr<juce::XmlElement> root;

    if (merge)
    {
        auto reading = ConfigFileReader::read (file);

        // Bytes that are no document at all go out of the way first.
        ConfigFileSetAside::setAsideIfUnreadable (lock, reading);

        // What cannot be read cannot be merged into, and replacing it would
        // lose whatever it holds (the shared file holds other products'
        // preferences too): it is left as it is.
        if (reading.isUnusable())
            return reading.refusal;

        root = std::move (reading.root);
    }

    return writeInto (std::move (root), lock, chosen);
}

ConfigFileWriter::Outcome ParamList::writeInto (std::unique_ptr<juce::XmlElement> root, const ConfigFileLock& lock,
                                                const std::function<bool (int index, bool inDocument)>& chosen) const
{
    // A new document holds every parameter, whatever was chosen: there is
    // nothing in it to write over.
    if (root == nullptr)
    {
        root = std::make_unique<juce::XmlElement> (ParamManager::XML_ROOT_TAG);
        saveState (*root);
    }
    else
    {
        saveState (*root, chosen);
    }

    // The writer goes through a temporary file beside the target, so a crash
    // mid-write never leaves half a document behind.
    return ConfigFileWriter::write (*root, lock);
}

void ParamList::loadState (const juce::String& fileName)
{
    readFile (fileName);
}

ConfigFileReader::Reading ParamList::readFile (const juce::String& fileName)
{
    const juce::File file (getConfigFileFullPath (fileName));
    auto reading = ConfigFileReader::read (file);

    // Bytes another process, loading with this one, found unreadable and
    // set aside first: told here too.
    ConfigFileSetAside::tellSetAsidesMadeMeanwhile (file, reading);

    // Nothing there: the file is made with the current values, under the
    // lock every process takes, unless another process made it meanwhile:
    // then that one is read. A lock taken right now means another writer is
    // at it: this look (maybe an editor's tick) does not wait, and the next
    // one finds what that writer left.
    if (reading.isAbsent())
    {
        const ConfigFileLock lock (file, 0);

        if (lock.isHeld())
        {
            reading = ConfigFileReader::read (file);

            if (reading.isAbsent())
                writeInto (nullptr, lock, [] (int, bool) { return true; });
        }
    }

    if (reading.isUnusable())
    {
        // Bytes that are no document at all are set aside on the file write
        // queue, and told then; a later look finds no file and makes it anew.
        if (!ConfigFileSetAside::postIfUnreadable (file, reading))
            LoadProblems::noteUnreadable (reading.refusal, reading.stamp);

        return reading;
    }

    LoadProblems::noteLoaded (file);

    if (reading.isDocument())
        loadState (*reading.root);

    return reading;
}

//==============================================================================
juce::File ParamList::getUserApplicationDataDirectory()
{
    // An empty or relative value is to be ignored, as for an unset one.
    if (const auto xdg = absolutePath (OutsideText::environment ("XDG_CONFIG_HOME")); xdg.isNotEmpty())
        return juce::File (xdg);

    return getUserHomeDirectory().getChildFile (".config");
}

juce::File ParamList::getUserHomeDirectory()
{
    if (const auto home = absolutePath (OutsideText::environment ("HOME")); home.isNotEmpty())
        return juce::File (home);

    // With no usable home at all, the root folder stands in for it (as for
    // JUCE's empty home): never the host's working directory.
    if (const auto home = homeFromPasswordDatabase(); home.isNotEmpty())
        return juce::File (home);
    return juce::File ("/");
}

juce::String ParamList::getConfigFileFullPath (const juce::String& fileName)
{
    auto path =
        getUserApplicationDataDirectory().getFullPathName() + getSeparatorString() + ParamManager::DEFAULT_DIRECTORY;

    if (fileName.isNotEmpty())
        path += getSeparatorString() + fileName;

    return path;
}

juce::String ParamList::getSeparatorString()
{
    return juce::File::getSeparatorString();
}

bool ParamList::isConfigRoot (const juce::XmlElement* element)
{
    return element != nullptr && ExternalXml::hasName (*element, ParamManager::XML_ROOT_TAG);
}
