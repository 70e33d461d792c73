#include "ParamList.h"

#include "ExternalXml.h"
#include "ParamManager.h"

#include <cstdlib>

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
    return writeState (fileName, merge).ok();
}

ConfigFileWriter::Outcome ParamList::writeState (const juce::String& fileName, bool merge) const
{
    const juce::File folder (getConfigFileFullPath ({}));
    const juce::File file (getConfigFileFullPath (fileName));

    if (!folder.isDirectory())
        folder.createDirectory();

    if (!folder.isDirectory())
        return ConfigFileWriter::folderUnavailable (file);

    std::unique_ptr<juce::XmlElement> root;

    if (merge && file.existsAsFile())
        root = ExternalXml::parse (file);

    if (!isConfigRoot (root.get()))
        root = std::make_unique<juce::XmlElement> (ParamManager::XML_ROOT_TAG);

    saveState (*root);

    // The writer goes through a temporary file beside the target, so a crash
    // mid-write never leaves half a document behind.
    return ConfigFileWriter::write (*root, file);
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
juce::File ParamList::getUserApplicationDataDirectory()
{
    if (const char* xdg = std::getenv ("XDG_CONFIG_HOME"))
    {
        const juce::String path = juce::String::fromUTF8 (xdg);

        // An empty or relative value is to be ignored, as for an unset one.
        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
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
