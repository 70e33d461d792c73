#pragma once

#include "DiscreteParameter.h"
#include "ParamList.h"
#include "WriteReport.h"

#include <functional>

/**
    The preferences shared by all of the maker's plug-ins, kept in the shared
    file "global.conf" in the maker's data folder.

    Each processor owns one; instances share only the file. An instance writes
    the file when the user changes a preference (saveConfig) and every other
    instance notices the new modification time on its editor tick (idleCheck,
    which looks at the disk at most once a second) and reloads it. Saves merge
    into the existing document, so elements of sibling plug-ins survive; a
    file that cannot be read (or holds a document of another kind) is never
    written over: it is noted for the editor to tell, and saves into it are
    refused until it reads again.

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

    /** Writes every preference to the file, merging into the existing
        document; false (recorded in getWriteReport) when it was not written. */
    bool saveConfig();

    /** The failed writes of the shared file started through saveConfig. */
    WriteReport& getWriteReport() noexcept { return report; }

    /** Reloads the file when its modification time changed, looking at most once a second. */
    void idleCheck();

    bool getConfigValue (const juce::String& section, const juce::String& key, juce::String& out);
    void setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value);

    void setClock (Clock newClock);

    const juce::String& getConfigFileName() const noexcept { return config_file_name; }
    const juce::String& getConfigFilePath() const noexcept { return config_file_path; }

private:
    juce::Time modificationTimeNow() const;

    juce::String config_file_name;
    juce::String config_file_path;
    juce::Time file_modification;
    juce::int64 last_idle_check = 0;
    Clock clock;
    WriteReport report;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalParamList)
};
