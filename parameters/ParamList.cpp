#include "ParamList.h"

#include "ExternalXml.h"
#include "OutsideText.h"
#include "ParamManager.h"

#include <cstdlib>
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
    for (auto& p : parameters)
    {
        if (p == nullptr || (p->getFlags() & Parameter::notSaved) != 0)
            continue;

        const auto tag = p->getInternalName();

        if (auto* child = ExternalXml::findChild (root, tag))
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
    const juce::File folder (getConfigFileFullPath ({}));

    if (!folder.isDirectory())
        folder.createDirectory();

    if (!folder.isDirectory())
        return false;

    const juce::File file (getConfigFileFullPath (fileName));
    std::unique_ptr<juce::XmlElement> root;

    if (merge && file.existsAsFile())
        root = ExternalXml::parse (file);

    if (!isConfigRoot (root.get()))
        root = std::make_unique<juce::XmlElement> (ParamManager::XML_ROOT_TAG);

    saveState (*root);

    // The writer goes through a temporary file beside the target, so a crash
    // mid-write never leaves half a document behind.
    return root->writeTo (file, WRITE_TO_FILE_PARAMS);
}

void ParamList::loadState (const juce::String& fileName)
{
    const juce::File file (getConfigFileFullPath (fileName));

    if (!file.existsAsFile())
    {
        saveState (fileName, true);
        return;
    }

    if (auto root = ExternalXml::parse (file); isConfigRoot (root.get()))
        loadState (*root);
}

//==============================================================================
namespace
{
/** The home folder of the user's entry in the password database, when it is
    an absolute path of UTF-8 text; else an invalid File. */
juce::File passwordDatabaseHome()
{
    const auto size = ::sysconf (_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer ((size_t) (size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;

    if (::getpwuid_r (::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return {};

    const auto home = OutsideText::decode (found->pw_dir);
    return home && juce::File::isAbsolutePath (*home) ? juce::File (*home) : juce::File();
}
} // namespace

juce::File ParamList::getUserHomeDirectory()
{
    // JUCE reads HOME without looking at its bytes and decodes what is not
    // UTF-8 into other characters: another folder.
    if (std::getenv ("HOME") != nullptr && !OutsideText::environment ("HOME"))
        return passwordDatabaseHome();

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File ParamList::getUserApplicationDataDirectory()
{
    // An empty or relative value is to be ignored, as for an unset one; so is
    // one that is not UTF-8 text.
    if (const auto xdg = OutsideText::environment ("XDG_CONFIG_HOME"); xdg && juce::File::isAbsolutePath (*xdg))
        return juce::File (*xdg);

    return getUserHomeDirectory().getChildFile (".config");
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
