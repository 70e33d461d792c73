#pragma once

#include "ConfigStore.h"
#include "ParamManager.h"
#include "ParamSmoother1.h"
#include "PresetNamesOnTheirWay.h"
#include "UndoInfo.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

/**
    The locked front of one plug-in instance: the one door through which the
    host, the editor, presets, A/B, undo, paste and state change parameters.

    Owns the instance's ParamManager (deleted last), the undo history, the
    configuration store and one re-entrant lock that serialises every change.
    Built by the processor base with the product's ParamManager and the
    configuration file name ("Solvrin.conf").

    Threads and locks:
    - Message thread (editor actions, copy, paste, undo, presets, A/B), host
      threads (automation through setParameterFromHost, state save and
      restore, program change and rename), and the file write queue's thread
      (FileWriteQueue: the file's part of the editor's preset writes, which
      waits for the file's lock and the disk holding nothing of ours, and
      their finish): every operation that changes parameters or presets
      takes `lock` and holds it only for its own work. Whoever calls a
      synchronous preset write holds no `lock` (it takes
      `preset_write_guard` first). The
      configuration store's writes, also on the queue, take no `lock`: they
      wait for the file's lock holding nothing, and take
      `config_root_guard` within it. Preset file reads take `lock` alone (the
      files are replaced whole, by a rename). The configuration store's
      lookups take `file_guard`, then `config_root_guard`. The lock of the file
      itself, which other processes take too (ConfigFileLock), comes last,
      around one read, change and write, and a preset write never waits for
      it under `lock`: it takes `lock` to prepare the write (at the click,
      for the editor's) and releases it, writes under the file's lock alone,
      then takes `lock` again for the outcome (see PresetWrite and
      ParamManager::PresetFileWrite). The names on their way
      (PresetNamesOnTheirWay) have a mutex of their own, taken last.
    - Audio thread: only deliverChangesToDsp, which tries the lock and never
      waits for it (a busy lock leaves the changes for the next block), and
      host automation through setParameterFromHostWithoutWaiting (a busy lock
      parks the value); neither allocates.
    - Lock-free reads for the editor's timer: getValue, isChangedAny, the
      change-source words, isUndoRedoChanged, canUndo/canRedo and the cached
      flags (atomic words). What it shows of the presets it takes under
      `lock`, at once (takePresetView).

    Undo recording, strings, copy, paste, presets and state allocate.
*/
class UberParamManager
{
    // Declared first so that it is destroyed last.
    std::unique_ptr<ParamManager> param_manager;

public:
    using UndoInfo = ::UndoInfo;
    using UndoEntry = UndoInfo::UndoEntry;
    using StringMap = std::map<juce::String, juce::String>;

    /** Change-source bits ORed into Parameter::paramChangeFlags. */
    enum ChangeSource : unsigned
    {
        PASTE_STATE = 0x1,
        SELECT_PRESET = 0x2,
        LOAD_STATE = 0x4,
        FACTORY_DEFAULTS = 0x8,
        FROM_UI = 0x10,
        RESET_PRESET_FROM_UI = 0x20,
        SET_AB_FROM_UI = 0x40,
        INTERNAL_COPY = 0x80,
        FROM_HOST = 0x100,
        UNDO_FROM_UI = 0x200,
        REDO_FROM_UI = 0x400,
        PLUGIN_LOAD = 0x800,
        FROM_DSP = 0x1000,
        ADD_DYNAMIC_BAND = 0x2000,
        DEL_DYNAMIC_BAND = 0x4000
    };

    /** Number of slots of the undo ring (it holds one entry fewer). */
    static constexpr int UNDO_SLOTS = 256;

    static constexpr const char* SNAP_SECTION = ConfigStore::SNAP_SECTION;

    /** Process-wide locks of the configuration store (the store's own). */
    static juce::CriticalSection& config_root_guard;
    static juce::CriticalSection& file_guard;

    //==============================================================================
    /** Takes ownership of manager. */
    UberParamManager (ParamManager* manager, const juce::String& configFileName);
    ~UberParamManager();

    ParamManager& getParamManager() noexcept { return *param_manager; }
    const ParamManager& getParamManager() const noexcept { return *param_manager; }

    /** The lock itself, for the processor's deliveries (never from the audio
        thread except through tryEnter). */
    juce::CriticalSection& getLock() noexcept { return lock; }

    int getNumParameters() const noexcept { return param_manager->getNumParameters(); }

    //==============================================================================
    double getValue (int index) const;
    int indexByName (const juce::String& name) const;
    bool isChangedAny (unsigned mask) const;

    void setParamChangeFlags (unsigned flags, int index);
    unsigned getParamChangeFlags (int index) const;
    void resetParamChangeFlags (int index);

    //==============================================================================
    void setParameterFromHost (int index, float value);

    /**
        Host automation that must never wait (the host's audio thread): set at
        once when the lock is free, otherwise parked and applied under the lock
        by the next delivery or state save, unless the parameter has been
        written in the meantime (an editor change, a preset, a state load, a
        later host value), which then stands. Until then getParkedHostValue
        reports the parked value (the host wrapper shows it). Allocates nothing; returns
        whether the value was set at once. A non-finite value, or an index
        outside the host parameters, is dropped while the lock is busy.
    */
    bool setParameterFromHostWithoutWaiting (int index, float value) noexcept;

    /** The host value parked for a parameter and not yet overtaken by a newer write. */
    bool getParkedHostValue (int index, float& value) const noexcept;
    void setParameterFromDSP (int index, float value);

    void touchParameterFromUI (int index);
    /** Returns whether an editor gesture on the parameter was open. */
    bool changeParameterFromUI (int index, float value);
    void releaseParameterFromUI (int index);

    void bulkParameterChange (const std::vector<std::pair<int, float>>& changes, bool fromUI);
    void setFlatGain();

    void setStringValuesList (const StringMap& values, bool recordUndo);
    void setStringValue (const juce::String& name, const juce::String& value, bool recordUndo);

    void setNewVisualRange (int index, double min, double max, double defaultValue, int precision);
    void setSampleRate (double rate);
    double getSampleRate() const noexcept { return sample_rate.load (std::memory_order_relaxed); }

    void setDAWTranslationTable (const std::vector<int>& table);
    float translateNormalizedValueFromDAW (int index, float value) const;
    float translateNormalizedValueToDAW (int index, float value) const;

    //==============================================================================
    /** The state element with the undo history as its child "undo". */
    void saveState (juce::XmlElement& state);
    void loadState (const juce::XmlElement& state);

    /** Restores the state from the block the host stored (JUCE's binary XML
        block, read through ExternalXml's gate). A block that cannot be read,
        or whose element is not named rootName (ignoring case), resets the
        parameters to the factory defaults. */
    void loadStateFromBlock (const void* data, int sizeInBytes, const juce::String& rootName);

    /** The share code attributes (display texts, then string values). */
    void getStateForCopy (juce::XmlElement& element) const;

    /** Applies a pasted share code as one undoable step. */
    void setStateFromPaste (const juce::XmlElement& element, bool resetMissing);

    /** The editor's paste. Clipboard text is anybody's (on X11 any selected
        text), so beyond ExternalXml's gate a share code must be small and
        flat: UTF-8 text as the bytes lie (OutsideText), at most
        maxPasteBytes, no DTD or processing instruction (an XML
        declaration may lead), one element named elementName (ignoring case)
        without children or text, at most maxPasteAttributes attributes. Of
        those, only known parameter names (and registered string values) are
        taken, each value at most maxPasteValueLength characters and readable
        by its parameter's own text conversion as a finite number (then
        clamped); other attributes are ignored, and one unreadable value
        refuses the whole code. The whole set is then applied as one undoable
        step (setStateFromPaste). The `_preset_name` attribute is handed back
        through presetName (when given), unchecked: what may become a preset
        name is the caller's rule. False, changing nothing and recording no
        undo step, for anything else. */
    bool setStateFromPasteText (const juce::String& code, const juce::String& elementName, bool resetMissing,
                                juce::String* presetName = nullptr);

    static constexpr int maxPasteBytes = 16 * 1024;
    static constexpr int maxPasteAttributes = 64;
    static constexpr int maxPasteValueLength = 64;

    //==============================================================================
    /** Audio-thread delivery of changes to the signal path.

        Up to three passes, each trying the lock once (never waiting: a busy
        lock ends the call and the bits stay for the next block). In each
        pass every parameter whose changed bit 0x1 is set is handed to
        deliver(index) and the bit cleared, until `limit` deliveries in all;
        another pass follows only when this one delivered something (deliver
        may change other parameters). Returns the number delivered.
        deliver must be noexcept and must not allocate. */
    template <typename Deliver> int deliverChangesToDsp (int limit, Deliver&& deliver) noexcept
    {
        int delivered = 0;

        for (int pass = 0; pass < 3 && delivered < limit; ++pass)
        {
            const juce::ScopedTryLock tryLock (lock);

            if (!tryLock.isLocked())
                break;

            applyParkedHostValuesLocked();
            const int before = delivered;
            deliverChangedLocked (limit, delivered, deliver);

            if (delivered == before)
                break;
        }

        return delivered;
    }

    /** The same delivery for callers that may wait (prepare, message thread):
        one pass without a limit, under the lock. */
    template <typename Deliver> int deliverAllChangesToDsp (Deliver&& deliver)
    {
        const juce::ScopedLock sl (lock);
        applyParkedHostValuesLocked();
        int delivered = 0;
        deliverChangedLocked (std::numeric_limits<int>::max(), delivered, deliver);
        return delivered;
    }

    //==============================================================================
    // Dynamic bands and parameter ordering.

    /** Adds a dynamic band as one undoable step (ADD_DYNAMIC_BAND); band is
        set to its number. False, changing nothing, at BandsParamList::MAX_BANDS
        bands or when no band parameter is registered. */
    bool addNewDynamicBand (int& band);

    /** Removes the last dynamic band as one undoable step (DEL_DYNAMIC_BAND)
        that keeps its values; false when the last band is static or there is none. */
    bool removeLastDynamicBand();

    /** Sorts a group of band parameters as one or more ordinary editor
        changes: whole bands (offsets from..to around each group entry) move so
        that the group's values ascend over the group's band positions. */
    void orderGroup (const std::vector<int>& indices, int from, int to);

    //==============================================================================
    // Undo and redo.
    bool undo();
    bool redo();
    bool isUndoRedoChanged (bool reset);

    /** Undo and redo tooltips; read under the lock. */
    juce::String getUndoItemText (int i) const;
    juce::String getRedoItemText (int i) const;

    juce::String undoEntryToText (const UndoEntry& entry, bool forUndo) const;
    void saveStateToUndoEntry (UndoEntry& out, const UndoEntry& entry) const;
    void loadStateFromUndoEntry (const UndoEntry& entry);

    bool canUndo() const noexcept { return undo_enabled && undo_info.canUndo(); }
    bool canRedo() const noexcept { return undo_enabled && undo_info.canRedo(); }

    //==============================================================================
    // Preset and A/B actions.
    void selectPresetFromUI (int index);

    /** The host's program change: an empty user slot is refused; the current
        preset chosen again is reloaded as resetCurrentPresetFromUI does when
        the live state is not that preset as stored, and left alone when it
        is, or when the setting comes within restoreBurstMs of the last
        restore (loadState, loadStateFromBlock, noteHostRestore) while the
        live values are still those the restore left: a host sets the current
        program in its burst of calls around a restore, before it or after
        it, and that setting is part of the restore, not the musician's
        choice. Any other preset is selected as selectPresetFromUI does. */
    void selectPresetFromHost (int index);

    /** How long after a restore a host's setting of the current program is
        taken as part of the restore (milliseconds of UndoInfo's clock). A
        host's calls around a restore, and its echoes of what the plug-in
        told it from its own idle loop, come within a fraction of that even
        on a loaded machine; a musician who opens the host's menu to choose
        the program again after seeing the session load takes longer. */
    static constexpr juce::uint32 restoreBurstMs = 2000;

    /** A restore outside this front (the host's controller took its copy of
        the state): noted as loadState notes one, with the live values as
        they are now. */
    void noteHostRestore();

    bool prevPresetFromUI();
    bool nextPresetFromUI();
    void resetCurrentPresetFromUI();

    /** Marks the stored default deleted, then selects "Default" at its
        factory values. When the file cannot be changed nothing changes at
        all (no undo step either) and the result is false. */
    bool revertDefaultPresetFromUI();

    //==============================================================================
    /**
        One preset write the user asked for, in the three steps of
        ParamManager::PresetFileWrite, so that the editor hands the file's
        part to the file write queue and goes on:
        - prepared at the click (the prepare... functions below; message
          thread, under the front's lock): what is stored is what the
          musician saw then, the live values, the name and the slot's entry
          as this instance knows it; a change after the click stays an edit,
          and is not written. A new preset's name (or a preset's new name)
          is held on its way (PresetNamesOnTheirWay) from then on;
        - performFileWork (the file write queue's thread, or the caller's):
          the file under its own lock alone; touches nothing of the front,
          which may be gone by then;
        - finishPresetWrite (under the front's lock): the outcome into the
          table and the write report, the stored preset remembered, the name
          let go.
        A write the click refuses (a name on its way, the preset asked about
        no longer current) has no file work, and its finish tells why. The
        front's synchronous writers (saveCurrentUserPresetFromUI ...) run the
        same three steps in a row.
    */
    class PresetWrite
    {
    public:
        PresetWrite() = default;
        PresetWrite (PresetWrite&&) = default;
        PresetWrite& operator= (PresetWrite&&) = default;

        /** Whether the file is to be changed: false for a write the click
            refused or found nothing for. */
        bool hasFileWork() const noexcept { return kind != Kind::none && !file.isEmpty(); }

        /** The file's part (ParamManager::performFileWrite): waits for the
            file's lock and the disk. Any thread but the audio thread, holding
            no lock of ours; touches nothing of the front. */
        void performFileWork();

        /** After the finish: whether the live values, or the presets the
            host lists (names, stored slots), changed with it. */
        bool changedValues() const noexcept { return valuesChanged; }
        bool changedPresetList() const noexcept { return listChanged; }

        /** After the click: whether it moved the live state already (a
            revert's reset, a deletion's move to another preset), which the
            host is told of then. */
        bool movedLiveStateAtTheClick() const noexcept { return movedAtTheClick; }

    private:
        friend class UberParamManager;

        enum class Kind
        {
            none,         ///< nothing to write
            storeAs,      ///< a new preset, or the live state into a given user slot
            storeCurrent, ///< the current user preset saved, maybe renamed
            storeDefault, ///< "Save As Default State"
            remove,       ///< a user preset deleted
            revertDefault ///< the stored default deleted, "Default" back to the factory's
        };

        Kind kind = Kind::none;
        ParamManager::PresetFileWrite file;
        WriteReport::Action action = WriteReport::Action::presetCreate;
        ConfigFileWriter::Fault refusal = ConfigFileWriter::Fault::none; ///< why the click refused it, told by the finish
        juce::String newName;                                            ///< storeCurrent: the name asked for
        bool renaming = false;                                           ///< storeCurrent: the name differs
        int index = -1;                                                  ///< remove: the preset deleted
        PresetNamesOnTheirWay::Hold heldName;
        bool valuesChanged = false, listChanged = false;
        bool movedAtTheClick = false;                       ///< remove, revertDefault: the live state moved at the click
        std::optional<ParamManager::Preset> defaultBefore; ///< revertDefault: "Default" as the table held it at the click

        JUCE_DECLARE_NON_COPYABLE (PresetWrite)
    };

    /** "Save As New": the live state as a new user preset, in the first slot
        free in the file when it is written. Refused when a preset of that
        name is on its way already (ignoring case). */
    PresetWrite prepareNewUserPreset (const juce::String& name);

    /** The live state as user preset `slot`, named name. */
    PresetWrite prepareUserPresetAt (int slot, const juce::String& name);

    /** The current user preset stored with the live values, under newName
        (when given; renamed as stored) or its own. Nothing to write with a
        factory preset current or a detached live state; with onlyIndex, when
        that preset is not the current one any more (refused, told), nor when
        the new name is on its way for another preset. Stored in that slot
        also when the live state has left it by the finish, which then leaves
        the live state alone. */
    PresetWrite prepareCurrentUserPreset (const juce::String* newName, int onlyIndex);

    /** "Save As Default State": the live state as preset 0. */
    PresetWrite prepareDefaultPreset();

    /** The stored user preset at index (-1: the current one) deleted, while
        it goes by name (when given); nothing to write otherwise. The current
        one is left at the click, as the musician sees it: the live state
        goes to the preset the history names, the deleted preset's steps
        gone from it. The finish then only takes in what the file holds: the
        preset gone from the list, or, when the write failed, still listed
        (the live state stays where the musician went on). */
    PresetWrite prepareUserPresetDeletion (int index, const juce::String* name);

    /** "Revert Default State To Factory Setting": "Default" chosen at the
        click, at the factory's values (an undo step back), as the musician
        sees it. The finish only takes in what the file holds: no default of
        the user's, or, when the write failed, the stored one still (the
        live state, as the musician went on with it, an edit of it then). */
    PresetWrite prepareDefaultRevert();

    /** The outcome of a write into the table, under the front's lock, as
        the synchronous writers below take it; a failure, or a refusal at
        the click, is recorded in the write report, and so is a write that
        the file holds but whose folder's sync failed
        (ConfigFileWriter::Outcome::notOnDisk), which the table takes in as
        written. True when the file took what was asked and it is on the
        disk (stored). Any thread but the audio thread. */
    bool finishPresetWrite (PresetWrite& write);

    /** The writers report whether the preset reached the file. Each writes
        the file first and changes the presets only when it was written: a
        failed save leaves the preset table, the current preset and its name
        as they were, so the editor shows what is stored. Failures are
        recorded in getWriteReport(). Overwriting acts on a user preset only:
        with a factory preset current (preset 0 included, which has its own
        "save as default"), or a live state detached from its slot
        (ParamManager::current_preset_detached), nothing is written.
        A write that names a slot goes ahead only while the slot holds the
        preset as this instance last saw it stored there: its identity, name
        and revision (ParamManager::PresetFileWrite). Otherwise nothing is
        written, the failure is recorded
        (ConfigFileWriter::Fault::presetChanged) and the user presets are
        listed as the file holds them; the live state keeps its values, as an
        edit of the same preset still in the slot (renamed or stored again
        elsewhere, seen now: the same write tried again goes ahead), or
        detached and unsaved beside another preset there. The file's lock is
        waited for without the front's lock, so the audio thread's deliveries
        go on; a change the live state takes meanwhile stays, as an edit. */
    bool saveCurrentUserPresetFromUI();
    bool saveCurrentPresetAsDefaultFromUI();
    bool saveCurrentFactoryPresetAsUserFromUI (int slot, const juce::String& name);

    /** "Save As New": stores the live state as a new user preset in the
        first slot that is free in the file when it is written (another
        process may have taken the one that was free when the user asked),
        and selects it. False when no slot is free, recorded as
        ConfigFileWriter::Fault::noFreeSlot, or when a preset of that name is
        on its way already (Fault::nameOnItsWay). */
    bool saveCurrentPresetAsNewUserFromUI (const juce::String& name);

    /** The overwrite dialog's confirm: stores the live state under name as
        the current (saved) user preset, renaming it (an undo step) when the
        name differs. Nothing is renamed when the write fails. With onlyIndex,
        nothing is written unless that preset is still the current one;
        renamed (when given) tells whether the preset took the new name. */
    bool overwriteCurrentUserPresetFromUI (const juce::String& name, int onlyIndex = -1, bool* renamed = nullptr);

    /** The user presets as the product's file holds them now: the ones
        another instance stored or deleted since this one last looked come
        and go; the current preset keeps its live values, an edit not yet
        stored included (see ParamManager::refreshUserPresets). A preset
        that is gone leaves the undo history as a deletion here does. True
        when the list of presets changed, and with it the host's programs. */
    bool refreshUserPresetsFromFile();

    /** The live state is the current preset as it is stored: as it was when
        the preset was last chosen, reset or stored here, not detached from
        its slot since, and for a user preset, the slot's entry in the file
        still the one it was then (a rename aside). A host takes a program
        list change as the current program loaded again as stored, and
        applies it again when the session next loads: only then may it be
        told one. A new front holds its current preset as it comes. Not on
        the audio thread (takes the front's lock). */
    bool isLiveStateTheStoredPreset() const;

    /** False, with nothing changed, when the file could not be changed, when
        the current slot holds no stored preset, or when the live state is
        detached from its slot (the preset there is not the one shown). */
    bool deleteCurrentUserPreset();

    /** Deletes the saved user preset at index, current or not, when it still
        has the given name; the name guards against a preset that the host
        renamed, or that took the slot, since the user was asked. False when
        nothing was deleted. A current preset goes as deleteCurrentUserPreset
        does; any other leaves the current preset and the live values alone. */
    bool deleteUserPresetFromUI (int index, const juce::String& name);
    void renameCurrentPresetFromUI (const juce::String& name);
    void renamePresetFromHost (int index, const juce::String& name);

    juce::String getPresetName (int index) const;

    /** The name the live state goes by (ParamManager::getCurrentPresetName). */
    juce::String getCurrentPresetName() const;

    /** Whether a preset goes by name: a factory preset, a user preset
        stored in the file as this instance last read it
        (refreshUserPresetsFromFile) or wrote it, an empty user slot by
        its placeholder (USER001 ..., as the host lists it), or a preset on
        its way to the file, of this instance or another of the process
        (PresetNamesOnTheirWay). A name that only
        an unstored user slot keeps (the live state's after its preset was
        deleted elsewhere) or a detached live state goes by is free. Takes
        the front's lock. */
    bool isPresetNameTaken (const juce::String& name, bool ignoreCase) const;

    /** What the editor's tick shows of the presets, taken at once. */
    struct PresetView
    {
        int current = 0;
        juce::String currentName;    ///< the name the live state goes by
        bool deletable = false;      ///< a stored user preset the live state is: overwrite, rename, delete
        bool defaultStored = false;  ///< "Default" is stored: it can be reverted
        bool canPrev = false, canNext = false;
        bool bActive = false, abLinked = true;
        bool hasUserSlots = false;
        bool listChanged = false;    ///< a name, or which slots are stored, changed since the last view taken
        bool currentChanged = false; ///< the current preset changed since the last view taken

        /** The presets the box lists, index and name: factory presets, then stored user slots. */
        std::vector<std::pair<int, juce::String>> listed;
    };

    /** The view, under the front's lock (which is never held across a wait
        for a file's lock or the disk): the editor's tick reads nothing of
        the preset table otherwise, since the file write queue's thread and
        the host's threads change it. With takeChanges, the two change flags
        are taken and cleared (the tick's); listed is filled when withList
        is set or the list changed. Message thread; allocates only for the
        list. */
    PresetView takePresetView (bool takeChanges, bool withList);

    void setStateFromPreset (const ParamManager::Preset& preset);
    void copyStateToPreset (ParamManager::Preset& preset) const;
    void resetCurrentPresetFromUIPartially (int first, int last);

    void setAFromUI();
    void setBFromUI();
    void copyABFromUI();
    void copyBAFromUI();

    bool isABEqualCached() const noexcept { return ab_equal.load (std::memory_order_relaxed); }
    bool isChangedByUserCached() const noexcept { return changed_by_user.load (std::memory_order_relaxed); }

    //==============================================================================
    // Configuration store (process-wide tree, see ConfigStore).
    /** False when the value did not reach the file (see ConfigStore). */
    bool setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value);
    bool getConfigValue (const juce::String& section, const juce::String& key, const juce::String& alternativeKey,
                         juce::String& out);
    bool getConfigValue (const juce::String& section, const juce::String& key, juce::String& out);
    bool getConfigValueByHash (int sectionHash, int keyHash, juce::String& out);
    void syncConfigValues();
    bool isConfigModified (bool reset, bool quick);
    void cleanupLastInstance();
    void setSnapValues (int index, const juce::String& snapList, bool fromConfiguration);
    void setInterpolationMap (int index, const juce::String& list, bool withSnap);
    void setInterpolationMap (int index, const juce::String& list1, const juce::String& list2, bool withSnap);
    void dumpSnapValues (bool overwrite);

    const juce::String& getConfigFileName() const noexcept { return config_file_name; }

    /** Failed writes of this instance's product file: settings and presets. */
    WriteReport& getWriteReport() noexcept { return config_store.getWriteReport(); }

    //==============================================================================
    ParamSmoother1& getSmoother() noexcept { return smoother; }

    /** The history; changed only under the lock. */
    UndoInfo undo_info;

    /** Undo recording is on (always, in this product). */
    const bool undo_enabled = true;

private:
    template <typename Deliver> void deliverChangedLocked (int limit, int& delivered, Deliver& deliver) noexcept
    {
        auto& pm = *param_manager;

        for (int k = 0; k < pm.getNumParameters() && delivered < limit; ++k)
        {
            auto* p = pm[k];

            if (p->isChanged (Parameter::changedForDsp))
            {
                deliver (k);
                p->isChangedReset (Parameter::changedForDsp);
                ++delivered;
            }
        }

        pm.forEachDynamicBandParam (
            [&] (int code, Parameter& p) noexcept
            {
                if (delivered < limit && p.isChanged (Parameter::changedForDsp))
                {
                    deliver (code);
                    p.isChangedReset (Parameter::changedForDsp);
                    ++delivered;
                }
            });
    }

    Parameter& param (int index) const { return *(*param_manager)[index]; }

    /** Records an editor value change by the gluing rule (lock held). */
    void recordParameterChange (int index, float currentValue, float newValue);

    /** Pushes a reset-preset entry with the live state (lock held). */
    void pushResetPresetStep();
    void applyHostValueLocked (int index, float value);

    /** Applies the parked host values that no newer write has overtaken (lock held). */
    void applyParkedHostValuesLocked() noexcept;

    /** A parked host value: the float's bits above the parameter's write count at arrival. */
    static constexpr std::uint64_t noParkedValue = ~std::uint64_t (0);
    static std::uint64_t packParked (float value, unsigned writeCount) noexcept;
    static void unpackParked (std::uint64_t word, float& value, unsigned& writeCount) noexcept;
    /** Previous or next preset as one undoable step; false when there is none. */
    bool stepPresetFromUI (bool forward);

    /** Rename of the current or another preset (lock held). */
    void renamePresetLocked (int index, const juce::String& name);

    /** resetCurrentPresetFromUI with the lock held: a stored preset comes
        back as the file holds it, read now, or (write given) as that write
        left it. */
    void resetCurrentPresetLocked (const ParamManager::PresetFileWrite* write);

    /** A prepared write performed and finished on the calling thread, this
        front's writes one at a time (preset_write_guard, taken before the
        write was prepared). */
    bool writeNow (PresetWrite write);

    /** prepareUserPresetDeletion and prepareDefaultRevert; a synchronous
        writer's (moveAtTheClick false) moves the live state only once the
        file has taken the change, at the finish, and a failed one changes
        nothing. */
    PresetWrite prepareUserPresetDeletion (int index, const juce::String* name, bool moveAtTheClick);
    PresetWrite prepareDefaultRevert (bool moveAtTheClick);

    /** The live state at "Default" as the factory made it, an undo step back (lock held). */
    void revertDefaultLocked();

    /** A preset of the musician's or the host's chosen, the live state
        replaced: a write's finish that has not begun by then leaves the live
        state where it is (ParamManager::preset_choices; lock held). */
    void noteChoiceLocked() noexcept { ++param_manager->preset_choices; }

    /** A write as storeAs: the live state as user preset `slot`, or
        (anyFreeSlot) as a new one, its name held on its way. */
    PresetWrite prepareStoreAs (int slot, const juce::String& name, bool anyFreeSlot);

    /** The finish of each kind of write, its outcome taken (lock held). */
    bool finishStoreAs (PresetWrite& write);
    bool finishStoreCurrent (PresetWrite& write);
    bool finishStoreDefault (PresetWrite& write);
    bool finishRemove (PresetWrite& write);
    bool finishRevertDefault (PresetWrite& write);

    /** The product file's full path, as the presets' writes name it. */
    juce::String configFilePath() const;

    /** Which presets are saved now (lock held). */
    std::vector<bool> savedFlags() const;

    /** A write that failed, told (lock held); listedBefore: savedFlags() before its outcome was taken. */
    bool tellFailedPresetWrite (const ParamManager::PresetFileWrite& write, const std::vector<bool>& listedBefore,
                                WriteReport::Action action);

    /** The undo steps of user presets that were saved (savedBefore) and are gone now (lock held). */
    void pruneGonePresetsLocked (const std::vector<bool>& savedBefore);

    /** Notes the current preset as stored with the values written (lock held). */
    void rememberWrittenPresetLocked (const ParamManager::Preset& written);

    void refreshCached();

    /** Notes a restore now (lock held): when, the current preset and the live values. */
    void noteRestoreLocked();

    /** Whether the live state is still what the last restore left, within
        restoreBurstMs of it (lock held). */
    bool isWithinRestoreBurstLocked() const;

    /** Whether the live values and texts are `state`'s, at each parameter's
        precision (lock held). */
    bool isLiveStateLocked (const ParamManager::Preset& state) const;

    /** Notes the live state as the current preset as stored (lock held):
        justStored after it was written, else when the preset applied was
        not an edit kept in the table. */
    void rememberStoredPresetLocked (bool justStored);

    /** Notes, after a state was restored (lock held), the current preset as
        it is stored, which the restored live state is, or becomes again
        (an undo), or not; none when that is not known here. defaultBefore is
        preset 0 as the table held it before the state came in. */
    void rememberRestoredPresetLocked (const ParamManager::Preset& defaultBefore);

    mutable juce::CriticalSection lock;

    /** Held through each synchronous preset write, taken before `lock`
        (never while it is held): they prepare, write and take their outcome
        one at a time. The editor's writes take none of it: their file work
        runs on the file write queue in the order they were asked for. */
    juce::CriticalSection preset_write_guard;
    std::unordered_map<juce::String, int> index_by_name;
    const juce::String config_file_name;
    ConfigStore config_store;
    std::atomic<bool> ab_equal{false};
    std::atomic<bool> changed_by_user{false};

    /** The current preset as stored, as the live state last was it (or, for
        a restored state, would be it): which preset (-1: none), its values
        and texts, and the slot's entry. */
    struct StoredPreset
    {
        int index = -1;
        ParamManager::Preset state;
        juce::String entry;
    };
    StoredPreset stored_preset;

    /** The last restore: when (UndoInfo's clock), the current preset and the
        live values it left. */
    struct RestoreMark
    {
        bool noted = false;
        juce::uint32 time = 0;
        int preset = -1;
        ParamManager::Preset state;
    };
    RestoreMark restore_mark;
    std::map<int, bool> touched;
    std::atomic<bool> undo_redo_changed{false};
    std::atomic<double> sample_rate{0.0};
    /** One slot per host parameter; noParkedValue when empty. */
    std::vector<std::atomic<std::uint64_t>> parked_host_values;
    std::atomic<bool> host_values_parked{false};
    ParamSmoother1 smoother;
    bool daw_table_set = false;
    juce::Array<int> daw_table, daw_inverse_table;
    std::map<int, float> daw_value_factors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UberParamManager)
};
