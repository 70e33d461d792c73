#pragma once

#include "ConfigFileReader.h"
#include "ConfigFileWriter.h"
#include "Parameter.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

/**
    The owning, index-addressed list of Parameter objects, and the writer and
    reader of parameter list files ("global.conf" is one: the root element
    holds one child per parameter, named by its internal name, whose text is
    the value text).

    The list deletes its parameters. An index outside the list reads and
    writes the shared placeholder parameter named "invalid". No lock: the
    product's list is used under the locked parameter front's lock, the
    shared preferences on the message thread. Files and texts allocate.
*/
class ParamList
{
public:
    using ParamListTextFormat = juce::XmlElement::TextFormat;

    /** The one format every configuration and preset file is written with:
        UTF-8, the standard declaration, lines wrapped at 255, CR LF. */
    static const ParamListTextFormat WRITE_TO_FILE_PARAMS;

    /** Answer for every index outside the list. */
    static Parameter fake_parameter;

    //==============================================================================
    explicit ParamList (int numParameters);
    virtual ~ParamList();

    /** Takes ownership of p at index (deleting what was there). An index
        outside the list is ignored and the caller keeps p. */
    virtual void addParameter (int index, Parameter* p);

    bool paramIndexValid (int index) const noexcept { return index >= 0 && index < count; }
    int getNumParameters() const noexcept { return count; }
    bool isCommitted() const noexcept { return committed; }

    Parameter* operator[] (int index);
    const Parameter* operator[] (int index) const;

    /** Gives every continuous parameter its automatic snap values; stops at
        the first empty slot, in which case the list stays uncommitted. */
    void commit();

    /** Marks every sample-rate dependent parameter changed for everybody. */
    void setSampleRate (double rate);

    void forceChanged (unsigned bits);

    //==============================================================================
    void saveState (juce::XmlElement& root) const;
    void loadState (const juce::XmlElement& root);

    /** saveState (root) for the parameters that chosen accepts; it is told
        whether root already holds an element of that parameter. */
    void saveState (juce::XmlElement& root, const std::function<bool (int index, bool inDocument)>& chosen) const;

    /** Writes the list to the named file in the data folder, merging into its
        document when asked; true when written. A file whose bytes are no
        document at all is set aside first (ConfigFileSetAside); any other
        that exists but cannot be merged into (one that cannot be read, a
        document of another kind) is left as it is and not written. */
    bool saveState (const juce::String& fileName, bool merge) const;

    /** saveState (fileName, merge), telling why the file was not written. */
    ConfigFileWriter::Outcome writeState (const juce::String& fileName, bool merge) const;

    /** writeState, merging into the existing document only the parameters
        that chosen accepts; a new document gets every parameter. */
    ConfigFileWriter::Outcome writeState (const juce::String& fileName, bool merge,
                                          const std::function<bool (int index, bool inDocument)>& chosen) const;

    /** Reads the list from the named file, or creates the file with the
        current values. A file that cannot be used is noted in LoadProblems. */
    void loadState (const juce::String& fileName);

    /** loadState (fileName), handing back what the look at the file found. */
    ConfigFileReader::Reading readFile (const juce::String& fileName);

    /** Writes the list into root (a document just read from the file of
        `lock`: only the parameters that chosen accepts), or into a new
        document when root is null (every parameter), and that to the file.
        The caller holds the file's lock from its read on, which made the
        folder. */
    ConfigFileWriter::Outcome writeInto (std::unique_ptr<juce::XmlElement> root, const ConfigFileLock& lock,
                                         const std::function<bool (int index, bool inDocument)>& chosen) const;

    //==============================================================================
    /** The user's application-data folder: $XDG_CONFIG_HOME when it holds an
        absolute path of UTF-8 text, else .config in the user's home folder (JUCE 7 does not
        look at the variable). */
    static juce::File getUserApplicationDataDirectory();

    /** The user's home folder: $HOME when it holds an absolute path of UTF-8
        text, else the user's entry in the password database. JUCE takes HOME
        as it stands: an empty one puts home at the root, a relative one under
        the host's working directory, "~" expands to itself without end, and
        bytes that are not UTF-8 decode into another folder. */
    static juce::File getUserHomeDirectory();

    /** Application-data folder / "Quillon Brae Labs" / fileName (the folder itself for an empty name). */
    static juce::String getConfigFileFullPath (const juce::String& fileName);

    static juce::String getSeparatorString();

    /** True when the element's name is the configuration root name, ignoring case. */
    static bool isConfigRoot (const juce::XmlElement* element);

private:
    std::vector<std::unique_ptr<Parameter>> parameters;
    int count = 0;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamList)
};
