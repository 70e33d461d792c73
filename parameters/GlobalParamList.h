#pragma once

#include "DiscreteParameter.h"
#include "FileWriteQueue.h"
#include "ParamList.h"
#include "WriteReport.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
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
    takes it. Chosen again, it is saved over whatever the file holds. A file
    whose bytes are no document at all (not UTF-8 text, not valid XML) is
    set aside (ConfigFileSetAside) and a new one started: by the save that
    finds it, or on the file write queue when a look finds it. Any other
    file that cannot be used (one that cannot be opened or read, a document
    of another kind, a folder) is never written over: it is noted for the
    editor to tell, and saves into it are refused until it can be used again.

    Runs on the thread that builds the processor and on the message thread
    (the list's thread). The editor's saves (saveConfigLater) run on the file
    write queue (FileWriteQueue), which reads and writes the file alone: what
    a save asks for is taken from the list where it is asked, what it found
    is brought into the list on the list's thread (the editor's next tick),
    and the list does not look at the file while a save is on its way. A
    save on the queue that has not begun yet takes every change asked for
    until it begins (the values chosen last, with every preference picked
    meanwhile): a slider dragged through a thousand steps is one write or
    two, not a thousand. Loading and saving touch the disk and allocate; a
    save waits for the disk. The list's teardown waits, bounded, for its own
    save on the queue; one that outlives the wait writes the file all the
    same, and what it found goes unused.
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

    /** Waits for the save on the queue that carries this list's values, up
        to the file write queue's teardown bound. */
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

    /** saveConfig on the file write queue (FileWriteQueue), for the editor,
        which must not wait for the file's lock or the disk: what is saved is
        what the list holds now, or later: a save posted before that has not
        begun yet saves this change with its own, picks and all, and no other
        is posted. A failure is recorded in getWriteReport once it happened,
        and what the save found reaches the list with the next idleCheck (or
        save). Cheap enough for every step of a slider. */
    void saveConfigLater (int picked = -1);

    /** The failed writes of the shared file started through saveConfig. */
    WriteReport& getWriteReport() noexcept { return shared->report; }

    /** Takes what the saves on the queue found, then reloads the file when
        it changed (its time, length or identity), looking at most once a
        second, and not while a save is on its way. */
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

    /** The preference holds the value whose save failed (not chosen anew since). */
    bool isUnsavedAsChosen (int index) const;

    /** One preference as a save asks for it, taken from the list on its thread. */
    struct Asked
    {
        bool kept = false;            ///< a preference that goes into the file (not an empty slot, not notSaved)
        juce::String name;            ///< its element's name
        juce::String text;            ///< its value text, as chosen last
        juce::String known;           ///< what the file held when this instance last read or wrote it
        bool changed = false;         ///< chosen since the file was last known
        bool unsavedAsChosen = false; ///< holds a value whose save failed, not chosen again
        bool picked = false;          ///< just chosen by the user: saved over whatever the file holds

        /** The user's value, to be written (but see unsavedAsChosen). */
        bool isOurs() const noexcept { return changed || picked; }
    };

    /** What a save writes: every preference, by index. */
    struct SaveRequest
    {
        juce::File file;
        std::vector<Asked> preferences;

        /** Keeps the preferences the user picked for `earlier`, a save this
            one takes over, picked here too. */
        void takePicksOf (const SaveRequest& earlier);
    };

    /** One preference as a save found and did it. */
    struct Saved
    {
        Asked asked;
        bool written = false;               ///< the value went into the document
        std::optional<juce::String> theirs; ///< the file's value, where ours did not go
    };

    /** What a save found and did, brought into the list on its thread. */
    struct SaveResult
    {
        std::vector<Saved> preferences; ///< by index
        ConfigFileWriter::Outcome outcome;
        std::optional<ConfigFileReader::Stamp> stamp; ///< the file after the save, or as found unusable
    };

    /** What the list and its saves on the queue share. A save holds it, not
        the list: one that outlives the list writes the file, and its result
        goes with this. */
    struct Shared
    {
        WriteReport report;

        juce::CriticalSection lock;         ///< guards what follows; never held while the disk is used
        std::optional<SaveRequest> pending; ///< what the save posted and not begun yet will write
        std::vector<SaveResult> finished;   ///< the queue's saves done, not yet brought into the list
        int onTheirWay = 0;                 ///< saves posted, not yet finished
    };

    SaveRequest requestSave (int picked);

    /** Reads, merges and writes the file under its lock; touches nothing of
        the list (any thread). */
    static SaveResult performSave (const SaveRequest& request);

    /** The job of a save on the queue: takes the pending request as it
        begins, writes it, and leaves its result in `shared`. */
    static void runPendingSave (Shared& shared);

    /** Brings what a save found into the list; true when it was written. */
    bool applySave (const SaveResult& result);

    /** The results of the saves the queue has finished, taken in order;
        true when another is still on its way. */
    bool applyFinishedSaves();

    juce::String config_file_name;
    juce::String config_file_path;
    ConfigFileReader::Stamp seen;      ///< the file as this instance last looked at it or wrote it
    std::vector<juce::String> known;   ///< value texts as the file held them then
    std::map<int, juce::String> unsaved; ///< preferences whose save failed: the value text chosen
    juce::int64 last_idle_check = 0;
    Clock clock;

    std::shared_ptr<Shared> shared;
    FileWriteQueue::Ticket lastSave = 0; ///< the ticket of the save on the queue that carries the list's newest values

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalParamList)
};
