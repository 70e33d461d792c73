#pragma once

#include "DiscreteParameter.h"
#include "ParamList.h"
#include "WriteReport.h"

#include <functional>
#include <map>
#include <vector>

/**
    The preferences shared by all of the maker's plug-ins, kept in the shared
    file "global.conf" in the maker's data folder.

    Each processor owns one; instances share only the file. An instance writes
    the file when the user changes a preference (saveConfig) and every other
    instance notices the changed file on its editor tick (idleCheck, which
    looks at the disk at most once a second) and reloads it.

    A save takes the file's lock, which every process takes (ConfigFileLock),
    reads the file again, whatever its stamp says, and writes into the
    document as it is now only what the user changed since this instance
    last read or wrote the file (and the preferences the file lacks), renamed
    into place before the lock goes: a value
    this instance holds without having read it (the file could not be read
    when it looked) never replaces the file's own, and the preferences the
    user did not change take the file's values. Elements of sibling plug-ins
    survive.

    A preference whose save failed (a lock another process kept, a full disk)
    stays this instance's choice, also across a reload, and goes with the
    next save, but only while the file holds what it held when it was
    chosen: a value another instance saved since is newer, and this instance
    takes it. Chosen again, it is saved over whatever the file holds. A file that cannot be used (not readable, a document of another
    kind, a folder) is never written over: it is noted for the editor to
    tell, and saves into it are refused until it can be used again.

    Runs on the thread that builds the processor and on the message thread;
    no lock. Loading and saving touch the disk and allocate.
*/
class GlobalParamList : public ParamList
{
public:
    /** Milliseconds since the epoch; replaceable so tests need not wait. */
    using Clock = std::function<juce::int64()>;

    /** Slots of the seven shared preferences. */
    enum Index
    {
        sliderMode = 0,
        mouseSensitivity,
        useOpenGL,
        checkForUpdate,
        showUpdateNotifications,
        cacheAnalyzedAudioFiles,
        id,
        numSharedPreferences
    };

    explicit GlobalParamList (int numParameters);
    ~GlobalParamList() override;

    /** Refuses a general parameter: nothing is stored and the caller keeps p. */
    void addParameter (int index, Parameter* p) override;

    /** Takes ownership of a preference at index; ignored (caller keeps p) outside the list. */
    void addParameter (int index, DiscreteParameter* p);

    /** Installs the seven shared preferences at their slots; randomId is the
        default of "id", drawn once by the caller. The list needs at least
        numSharedPreferences slots. */
    void addSharedPreferences (int randomId);

    /** Binds the list to its file in the data folder and loads it (or creates it). */
    void setConfigFileName (const juce::String& name);

    /** Stores the preferences the user changed, merging into the document
        as the file holds it now (see above); false (recorded in
        getWriteReport) when it was not written. picked: the preference the
        user has just chosen (saved even when it is a value that failed to
        be saved before), or -1. */
    bool saveConfig (int picked = -1);

    /** The failed writes of the shared file started through saveConfig. */
    WriteReport& getWriteReport() noexcept { return report; }

    /** Reloads the file when it changed (its time, length or identity),
        looking at most once a second. */
    void idleCheck();

    /** A section store beside the preferences, in the same file; nothing in
        this product uses it. The setter writes the file as it is now under
        its lock; false (recorded in getWriteReport) when it was not written. */
    bool getConfigValue (const juce::String& section, const juce::String& key, juce::String& out);
    bool setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value);

    void setClock (Clock newClock);

    const juce::String& getConfigFileName() const noexcept { return config_file_name; }
    const juce::String& getConfigFilePath() const noexcept { return config_file_path; }

private:
    /** Reads the file (or creates it when there is none) and notes what it found. */
    void look();

    /** Every preference's value now is what the file holds, as far as this instance knows. */
    void rememberValues();

    /** True when the user changed the preference since this instance last read or wrote it. */
    bool isChangedSinceKnown (int index);

    /** Records a save that did not happen; returns false. */
    bool failedSave (const ConfigFileWriter::Outcome& outcome);

    /** The preference holds the value whose save failed (not chosen anew since). */
    bool isUnsavedAsChosen (int index) const;

    juce::String config_file_name;
    juce::String config_file_path;
    ConfigFileReader::Stamp seen;      ///< the file as this instance last looked at it or wrote it
    std::vector<juce::String> known;   ///< value texts as the file held them then
    std::map<int, juce::String> unsaved; ///< preferences whose save failed: the value text chosen
    juce::int64 last_idle_check = 0;
    Clock clock;
    WriteReport report;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalParamList)
};
