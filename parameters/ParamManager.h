#pragma once

#include "BandsStringParamList.h"
#include "ConfigFileWriter.h"
#include "ParamList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

/**
    The parameter list of one plug-in instance with its presets: a fixed table
    of factory presets followed by user slots, a pristine copy of that table,
    the two A/B snapshots, the state element written for the host, the user
    presets kept in the product's configuration file, and the static functions
    that read and write configuration files (a section store: root element,
    one child element per section, one attribute per key).

    Owned by the instance's locked parameter front (UberParamManager). No lock
    of its own: the front calls it under its lock, except the file step of
    a preset write (performFileWrite), which touches nothing of the model
    and runs without it. The editor's timer reads what it shows of the
    presets through the front too (UberParamManager::takePresetView), none
    of the fields here that change: the file write queue's thread assigns
    whole presets, under the front's lock, and host threads change the
    current preset.
    Everything here allocates and belongs to the message thread or the host's
    state and program threads, never to the audio thread. The file functions
    read or rewrite a whole file on every call.
*/
class ParamManager : public ParamList, public BandsStringParamList
{
public:
    /** The maker's data folder inside the user's application-data folder. */
    static constexpr const char* DEFAULT_DIRECTORY = "Quillon Brae Labs";

    /** Root element of every configuration file. */
    static constexpr const char* XML_ROOT_TAG = "QuillonBraeLabs";

    static constexpr const char* PRESET_NUMBER_ATTRIBUTE = "_No_";
    static constexpr const char* PRESET_NAME_ATTRIBUTE = "_Name_";
    static constexpr const char* PRESET_DELETED_ATTRIBUTE = "_Deleted_";
    static constexpr const char* PRESET_PARTIAL_ATTRIBUTE = "_Partial_";

    /** A user preset entry's identity: made when a preset is newly stored in
        a slot, kept while it is overwritten or renamed there. Entries written
        before it existed carry none. */
    static constexpr const char* PRESET_ID_ATTRIBUTE = "_Id_";

    /** A user preset entry's revision: made afresh by every write of its
        slot (stored, overwritten, renamed, marked deleted), so that a write
        elsewhere is told from what an instance last saw there, under the
        same name too. An entry written before it existed carries none, which
        counts as a revision of its own ("none") until its slot's next write. */
    static constexpr const char* PRESET_REVISION_ATTRIBUTE = "_Rev_";
    static constexpr const char* AB_ACTIVE_ATTRIBUTE = "_Active_";
    static constexpr const char* AB_LINKED_ATTRIBUTE = "_Linked_";

    //=======================================================================
    /**
        One preset, user slot or A/B snapshot; also the carrier of the live
        values written into the host state and the share code.

        Assignment copies values, present bits, defaults, name, the modified
        and saved flags and the string texts, and keeps the target's
        num_values and partial flag; the copy constructor copies everything.
        A value read beyond the preset's size reads 0, a write there is skipped.
    */
    class Preset
    {
    public:
        explicit Preset (int numValues = 0);
        Preset (const Preset&) = default;
        Preset& operator= (const Preset& other);

        /** Stores a differing name and sets modified; true when it changed. */
        bool setName (const juce::String& newName);

        /** Stores a value (modified when it differs) and its present bit. */
        void setLogicalValue (int index, double value, bool isPresent);

        /** The value at index, 0 beyond the preset's size. */
        double getValue (int index) const noexcept;
        double getDefault (int index) const noexcept;
        bool isPresent (int index) const noexcept;

        std::map<juce::String, juce::String> string_values;
        juce::String name;
        std::vector<double> values;
        std::vector<bool> present;
        std::vector<double> defaults;
        int num_values = 0;
        bool modified = false;
        bool saved = false;
        bool partial = false;
    };

    //==============================================================================
    ParamManager (int numParams, int numPresets, int numUserPresets);
    ~ParamManager() override;

    //==============================================================================
    /** Finalises the list (after every addParameter) and fills every preset
        with the current values, named "Default", PRST001..., USER001... */
    void commit();

    /** Reads the factory preset document (root "presets") into the table and
        makes its first preset every parameter's default. */
    void setFactoryDefaults (const juce::XmlElement& presetsRoot);

    /** Factory presets back to the pristine copy (the user slots stay as
        the file holds them), preset 0 applied, A/B relinked. */
    void resetToFactoryDefaults();

    /** Preset numbers in documents: index + 1 for factory presets, index - F + 1000 for user slots. */
    int presetIndexToAttribute (int index) const noexcept;
    int presetAttributeToIndex (int number) const noexcept;

    bool presetIndexValid (int index) const noexcept { return index >= 0 && index < (int)presets.size(); }
    int getNumPresets() const noexcept { return (int)presets.size(); }
    bool isUserPreset (int index) const noexcept { return index >= num_factory_presets && presetIndexValid (index); }

    juce::String getPresetName (int index) const;

    /** The name the live state goes by: detached_name while it is detached
        from its slot (see current_preset_detached), else the current preset's. */
    juce::String getCurrentPresetName() const;

    /** Renames a preset; refuses preset 0 until a preset was applied. */
    bool setPresetName (int index, const juce::String& name);

    //==============================================================================
    /** Live values and string texts into a preset (present bits set). */
    void copyStateToPreset (Preset& preset) const;
    void copyParamsToPreset (Preset& preset);

    /** A preset onto the parameters (values and defaults); with respectFlags
        parameters kept out of presets are skipped and a partial preset
        applies only what it carries. */
    void copyParamsFromPreset (const Preset& preset, bool respectFlags, bool force);

    /** A preset's values onto the parameters, forced; defaults untouched. */
    void setStateFromPreset (const Preset& preset);

    /** Selects a preset: factory presets other than 0 come back pristine. */
    void setCurrentPreset (int index, bool respectFlags);

    /** The live state into the current user slot (and factory preset with
        includeFactory) and into the active snapshot (both when linked). */
    void syncPresetFromParameters (bool includeFactory);

    int getNextPreset() const;
    int getPrevPreset() const;
    bool canNextPreset() const;
    bool canPrevPreset() const;
    bool nextPreset();
    bool prevPreset();
    bool isEmptyUserPreset (int index) const;

    /** The current preset back to its pristine copy; see the .cpp for the result. */
    bool resetCurrentPreset();
    void resetCurrentPresetPartially (int first, int last);

    /** The live state differs from the pristine current preset (name, values or texts). */
    bool isChangedByUser() const;

    bool isPresetListChanged (bool reset);
    bool isCurrentPresetChanged (bool reset);

    //==============================================================================
    /** Writes a preset values element: display texts, string texts and, with
        withLogical, the exact values in a "logical" child. */
    void savePresetValuesToXml (const Preset& preset, juce::XmlElement& element, bool withLogical) const;

    /** Reads a preset values element (untrusted: unknown names ignored,
        unreadable or non-finite numbers count as absent). */
    void loadPresetValuesFromXml (Preset& preset, const juce::XmlElement& element) const;

    /** Reads a presets element; skipActive leaves the values of the "active"
        preset alone. A child that accept (when given) refuses, asked with
        its preset index and the child itself, is skipped as a deleted one is. */
    void loadPresetsFromXml (const juce::XmlElement& presetsElement, bool skipActive,
                             const std::function<bool (int index, const juce::XmlElement& entry)>& accept = {});

    //==============================================================================
    /** A/B: switches the parameters to snapshot B or A. */
    void setAB (bool toB);

    /** The live state equals the inactive snapshot. */
    bool isABEqual() const;

    void copyAB();
    void copyBA();

    /** The host state element: live values, edited presets, current preset
        (a user preset always with its name), A/B. */
    void saveState (juce::XmlElement& element);

    /** Restores a state element. The user presets are the file's (as this
        model last read it): a user preset of the state is taken only where
        the file holds a preset of the same name in its slot. The current one
        keeps the live values in any case and is matched by its identity
        (the name only where the state or the file has none): the same
        preset is followed under the name it has now; where the file holds
        another preset in its slot, also one of the same name, the live state
        is detached from the slot (see current_preset_detached); where it
        holds none, the slot is the live state's, unsaved, as after a
        deletion elsewhere. */
    void loadState (const juce::XmlElement& element);

    /** The live values onto element (the share code form without logical). */
    void saveActiveValues (juce::XmlElement& element, bool withLogical) const;

    /** Applies values from an element; with resetMissing a complete element
        resets every parameter it does not carry to its defined default. */
    void loadActiveValues (const juce::XmlElement& element, bool resetMissing);

    void setSampleRate (double rate);
    void forceChanged (unsigned bits);

    //==============================================================================
    /** A user slot's live entry in the file as a model last read or wrote it;
        all empty while the file held none. */
    struct StoredEntry
    {
        juce::String line; ///< the whole entry, as one line of XML
        juce::String name, id, revision;

        bool isStored() const noexcept { return line.isNotEmpty(); }

        /** An entry as it stands in a presets section (null: none). */
        static StoredEntry of (const juce::XmlElement* entry);
    };

    /**
        What a model's own writes stored in its user slots, each as written.
        A write of the editor's is prepared at the click and performed later,
        in its turn: one prepared while an earlier write of the same model to
        the same slot was still on its way knows the slot as it was before
        that one, and would take that model's own store for another
        instance's. Performed, it checks the slot against what the last of
        the model's writes since its preparation left there instead.

        Shared by the model and the writes it prepared, which may outlive it;
        any thread but the audio thread, a mutex of its own, taken last.
    */
    class OwnWrites
    {
    public:
        /** The writes noted so far: a write prepared now knows the slots as they left them. */
        std::uint64_t count() const;

        /** Notes what a write left in a user slot: its entry, or none (deleted). */
        void note (int slot, const StoredEntry& entry);

        /** What the last write noted after the first `mark` ones left in slot,
            into entry; false, entry untouched, when none of them wrote it. */
        bool since (std::uint64_t mark, int slot, StoredEntry& entry) const;

        /** What the last of all the writes noted left in slot, into entry;
            false, entry untouched, when none of them wrote it. */
        bool latest (int slot, StoredEntry& entry) const;

    private:
        mutable std::mutex mutex;
        std::uint64_t noted = 0;
        std::map<int, std::pair<std::uint64_t, StoredEntry>> slots;
    };

    /**
        One change of a preset's entry in the product's configuration file, in
        three steps, so that the file's lock, which another process may hold
        for a while, is never waited for under the lock of whoever calls this
        model (the front's, which the audio thread tries each block):
        - prepare (prepareStoreCurrent, prepareStoreAs, prepareStoreDefault,
          prepareDelete; under the caller's lock): what to write where, taken
          from the table and the live state, and the slot's entry as this
          model last saw it stored;
        - performFileWrite (without it): under the file's lock (ConfigFileLock),
          the file is read, and the change written only when the slot still
          holds that entry: its identity, its name and its revision (a rename
          or an overwrite elsewhere is a change this model has not seen);
          otherwise nothing is written and the outcome is Fault::presetChanged.
          Where another write of this model's to the slot went ahead since
          this one was prepared, the slot must hold what that one left
          (OwnWrites);
        - finish (finishStoreCurrent, finishStoreAs, finishStoreDefault,
          finishDelete; under the caller's lock again): the outcome brought
          into the table; a preset is marked saved only when it was written.
          The live state may have moved on meanwhile (automation, a program
          change, a restored state): a finish writes no live value (not even
          the same one again, which would overtake a host value waiting for
          the caller's lock), and acts on the current preset only while it
          is still the one the write was prepared for and no preset was
          chosen since (preset_choices).
        The caller holds the write between the steps and reads what came of
        it. What each step owns is kept apart inside, and only this model
        fills it in.
    */
    class PresetFileWrite
    {
    public:
        /** Nothing to write: prepare found no preset this write could store or delete. */
        bool isEmpty() const noexcept { return plan.slot < 0; }

        /** The slot written: as prepared, or, for a new preset, the first one
            free in the file as read under its lock (-1: none was). */
        int getSlot() const noexcept { return result.performed ? result.slot : plan.slot; }

        /** What is stored: its name and values (nothing for a deletion). */
        const Preset& getStoredPreset() const noexcept { return plan.stored; }

        /** What the file step came to (ok before it ran). */
        const ConfigFileWriter::Outcome& getOutcome() const noexcept { return result.outcome; }

        /** The document as the file step left it, or as it found it when it
            refused to write; null when it read none. */
        const juce::XmlElement* getDocument() const noexcept { return result.document.get(); }

    private:
        friend class ParamManager;

        /** What a slot must hold for the write to go ahead. */
        enum class Check
        {
            none,        ///< anything ("Default"; a slot found free under the lock)
            knownPreset, ///< the entry this model last saw there (none, when it saw none): save, overwrite, delete
            knownOrEmpty ///< that entry or nothing: a new preset, which replaces nothing of anybody else's
        };

        /** prepare's: what to write where, and what the slot must hold. The
            file step reads it, and changes nothing of it. */
        struct Plan
        {
            juce::File file;
            int slot = -1;
            bool anyFreeSlot = false; ///< the first user slot free in the file as read under its lock, not `slot`
            Check check = Check::none;
            bool remove = false;      ///< mark the slot's entries deleted, rather than store
            bool newIdentity = false; ///< a new preset in the slot, not the one stored there
            StoredEntry known;        ///< the slot's entry as this model last saw it
            std::shared_ptr<OwnWrites> own; ///< the model's own writes, which may change the slot before this one runs
            std::uint64_t ownMark = 0;      ///< how many of them were noted when this write was prepared

            Preset stored;                            ///< what is stored: its name and values
            std::unique_ptr<juce::XmlElement> values; ///< the values element written for it

            int firstUserSlot = 0, numPresets = 0; ///< the table's geometry
        };

        /** prepare's, for finish alone: whose preset the live state was. */
        struct Basis
        {
            int current = -1;
            bool detached = false;
            std::uint64_t choices = 0; ///< preset_choices then
        };

        /** performFileWrite's: what came of it, for finish. */
        struct Result
        {
            bool performed = false;
            int slot = -1; ///< the slot written, or refused
            ConfigFileWriter::Outcome outcome;
            std::unique_ptr<juce::XmlElement> document; ///< see getDocument
            ConfigFileReader::Stamp stamp;              ///< of what was read
            std::unique_ptr<juce::XmlElement> written;  ///< the entry as written (null for a deletion)
            StoredEntry known; ///< what the slot had to hold: plan.known, or what an own write left since
        };

        Plan plan;
        Basis basis;
        Result result;
    };

    /** Storing the live state as the current preset, under `name` (save,
        overwrite, rename): the entry this model last saw in the slot must
        still be there. Syncs the live state into the table. */
    PresetFileWrite prepareStoreCurrent (const juce::String& fileName, const juce::String& name);

    /** Storing the live state as user slot `slot` named `name`, or with
        anyFreeSlot in the first slot free in the file; a new preset unless
        it is stored over the current one. */
    PresetFileWrite prepareStoreAs (const juce::String& fileName, int slot, const juce::String& name, bool anyFreeSlot);

    /** Storing the live state as preset 0. */
    PresetFileWrite prepareStoreDefault (const juce::String& fileName);

    /** Deleting the preset at index: every entry of its number is marked deleted. */
    PresetFileWrite prepareDelete (const juce::String& fileName, int index);

    /** The file step: touches nothing of any model, so it runs without the
        caller's lock; waits up to ConfigFileLock::maxWait() for the file's
        lock. A new preset that finds no free slot is Fault::noFreeSlot; a
        deletion finding nothing to delete is done. */
    static void performFileWrite (PresetFileWrite& write);

    /** After a store of the current preset: the slot's entry is known as
        written, and the preset is marked saved while it is still current;
        otherwise the slot takes what the file holds. Refused: the user slots
        take what the file holds (see takeRefusal). True when it was stored. */
    bool finishStoreCurrent (PresetFileWrite& write);

    /** After prepareStoreAs: the slot stored (selected, unless the live state
        moved to another preset meanwhile), -1 when nothing was written. */
    int finishStoreAs (PresetFileWrite& write);

    /** After prepareStoreDefault: "Default" is stored and current. */
    bool finishStoreDefault (PresetFileWrite& write);

    /** After prepareDelete: the slot's entry is known as gone (or, refused,
        as after finishStoreCurrent). The table is not touched otherwise:
        the caller empties the slot or selects another preset. */
    bool finishDelete (PresetFileWrite& write);

    /** The outcome of a write refused because the slot holds another preset. */
    static bool isPresetChanged (const ConfigFileWriter::Outcome& outcome) noexcept
    {
        return outcome.fault == ConfigFileWriter::Fault::presetChanged;
    }

    /** The current preset reloaded from a presets document already read (a
        write's), as loadCurrentPreset does from the file. */
    void loadCurrentPresetFrom (const juce::XmlElement& document);

    /** The first user slot without a live entry in the file; -1 when none. */
    int getFreeUserPreset (const juce::String& fileName) const;

    /** Reloads the current preset from its live entry, or leaves it reset. */
    void loadCurrentPreset (const juce::String& fileName);

    /** Brings the user slots up to what the file holds, for every slot whose
        stored entry changed since this model last read or wrote it (the first
        call: every slot the file holds). A slot that is not current takes the
        stored name and values, or is emptied when its entry was deleted. The
        current preset keeps its live values, and with them an edit not yet
        stored; it takes the stored name and whether it is stored, unless it
        is an unsaved state whose slot now holds a preset of another name, or
        a stored one whose slot now holds an entry of another identity (a new
        preset stored there since): then the live state is detached from the
        slot (current_preset_detached), which takes that preset as any other
        slot does. A file
        that cannot be read, or that is no configuration file, changes
        nothing; a file that is surely gone counts as holding no preset.
        True when the list of presets (a name, or which slots are stored)
        changed. The file is read only when it changed (its stamp) or the
        user slots did since the last call: otherwise it costs one look at
        the file's entry and no parse. */
    bool refreshUserPresets (const juce::String& fileName);

    /** A user slot's live entry in the file as this model last read or wrote
        it, without its name and revision (a rename keeps the preset, and so
        does a write of the same values); empty while the file holds none,
        and for a factory preset. */
    juce::String getStoredEntryWithoutName (int index) const;

    /** Whether the named configuration file holds a presets section;
        loadGlobalPresets takes its user presets into the table, as the
        presets' defaults. */
    bool hasGlobalPresets (const juce::String& fileName) const;
    void loadGlobalPresets (const juce::String& fileName);

    //==============================================================================
    std::vector<Preset> presets;
    std::vector<Preset> pristine_presets;
    int num_factory_presets = 0;
    int num_user_presets = 0;
    int current_preset = 0;
    bool current_preset_set = false;
    Preset preset_a, preset_b;
    bool b_active = false;
    bool ab_linked = true;
    bool preset_list_changed = false;
    bool current_preset_changed = true;

    /** Counts the choices of a preset that replace the live state: the
        musician's or the host's (one back to the same preset too), a reset,
        a restored state, an undo step that chooses. A write's finish moves
        the live state to what it stored only when none came after the
        click (PresetFileWrite), whatever preset is current by then. The
        front counts them, under its lock; a finish's own move is none. */
    std::uint64_t preset_choices = 0;

    /** The live state is not the preset its (user) slot holds: a restored
        state, an unsaved preset, or a stored one, whose slot the file has
        since given to another preset. The slot holds the file's preset, listed and chosen as
        any other; the live state goes by detached_name, unsaved, and nothing
        is stored over the slot or deleted from it in its name. Choosing any
        preset, a reset or a reload ends it. */
    bool current_preset_detached = false;
    juce::String detached_name;

    /** The identity of the stored preset the detached live state was, when
        it had one: a host state saved now names it, so that a restore never
        attaches the live state to another preset of the same name. */
    juce::String detached_id;

    /** Parameter by index; band-encoded indices (10000 + band * 100 + p)
        resolve through the band registry: an active dynamic band gives its
        copy, a static band the list parameter, anything else the placeholder. */
    Parameter* operator[] (int index);
    const Parameter* operator[] (int index) const;

    //==============================================================================
    // Bands and parameter ordering (see BandsParamList).

    /** The band-encoded index of band parameter p in band number band. */
    static constexpr int bandIndex (int band, int p) noexcept { return 10000 + band * 100 + p; }

    /** Registers band parameter p (before commit): installs one copy of its
        template per static band at the list indices param names, named by the
        given lists or, for an empty list, by the band name rule. Takes
        ownership of param. */
    void registerBandsParameterAndParameter (int p, BandsParamList::Param* param,
                                             const std::vector<juce::String>& internalNames,
                                             const std::vector<juce::String>& names);

    /** Splits a band-encoded index, or finds a static band copy by its list
        index; false for any other index. */
    bool decodeBandParameter (int index, int& band, int& p) const;

    /** True for a list index (hostIndex = index) and for the band-encoded
        index of a static band (hostIndex = the copy's list index). */
    bool isParamVisibleToHost (int index, int& hostIndex) const;

    /** The first band whose copy of p has one of bits changed: those bits are
        cleared and band is set; false when no band's copy has them. */
    bool isChangedResetBand (int p, int& band, unsigned bits);

    /** forceChanged (bits) on every copy (static and dynamic) of one band. */
    void forceChangedBand (int band, unsigned bits);

    /** The normalized values at indices (band-encoded or plain) do not
        decrease in the given order; true for none or one. */
    bool isGroupInOrder (const std::vector<int>& indices) const;

    /** The assignments (index, normalized value) that sort the group: the
        parameters from offset `from` to `to` around each entry of indices
        take the values of the entry whose group value is k-th smallest. */
    std::vector<std::pair<int, float>> orderGroupHelper (const std::vector<int>& indices, int from, int to) const;

    /** Every active dynamic band copy, in band order and ascending p, with
        its band-encoded index. Allocates nothing. */
    template <typename Fn> void forEachDynamicBandParam (Fn&& fn) const
    {
        for (int j = 0; j < getNumDynamicBands(); ++j)
            for (const auto& [p, param] : band_params)
                if (j < param->count && j < (int)param->dynamic_params.size())
                    fn (bandIndex (param->getBandOfPosition (j), p), *param->dynamic_params[(size_t)j]);
    }

    /** List index of each static band copy to its (p, band). */
    std::map<int, std::pair<int, int>> static_bands;

    //==============================================================================
    /** Locates fileName in the data folder and parses it into root (creating
        the folder, and an empty root for a missing file, when create is set).
        True only when root is a configuration root. */
    static bool openConfig (const juce::String& fileName, juce::File& file, std::unique_ptr<juce::XmlElement>& root,
                            bool create);

    static void setConfigValue_xml (juce::XmlElement& root, const juce::String& section, const juce::String& key,
                                    const juce::String& value);

    /** Reads section/key, else section/alternativeKey; out is untouched when neither is present. */
    static bool getConfigValue_xml (const juce::XmlElement& root, const juce::String& section, const juce::String& key,
                                    const juce::String& alternativeKey, juce::String& out);
    static bool getConfigValue_xml (const juce::XmlElement& root, const juce::String& section, const juce::String& key,
                                    juce::String& out);

    /** Sets one value in the named file as it is now, under the file's lock
        (a file whose bytes are no document at all is set aside, see
        ConfigFileSetAside; any other that cannot be used is left as it is);
        what came of the write, for the caller to tell. */
    static ConfigFileWriter::Outcome setConfigValue_slow (const juce::String& fileName, const juce::String& section,
                                                          const juce::String& key, const juce::String& value);
    static bool getConfigValue_slow (const juce::String& fileName, const juce::String& section, const juce::String& key,
                                     const juce::String& alternativeKey, juce::String& out);
    static bool getConfigValue_slow (const juce::String& fileName, const juce::String& section, const juce::String& key,
                                     juce::String& out);

    /** Lookup by the 32-bit string hashes (31 * h + c) of section and key names. */
    static bool getConfigValueByHash_xml (const juce::XmlElement& root, int sectionHash, int keyHash,
                                          juce::String& out);
    static bool getConfigValueByHash_slow (const juce::String& fileName, int sectionHash, int keyHash,
                                           juce::String& out);

private:
    /** Loaded presets become the defaults (unmodified, their values their defaults;
        also the pristine copy when asPristine), and the current one is applied. */
    void adoptLoadedPresets (bool asPristine);

    /** Whether the live state is still where the write's click left it: the
        same preset, as attached to it, and no preset chosen since
        (preset_choices). */
    bool isStillTheBasis (const PresetFileWrite& write) const;

    /** The live state goes on as preset index, its values as they stand (a
        user slot takes them, as its edit where they differ): what a write's
        finish does in place of choosing the preset it stored, which would
        write the values over whatever came after the click. */
    void goOnAsPreset (int index);

    /** A preset's entry in the table back to what a presets document (a
        write's) holds: a user slot, or a stored "Default", its live entry
        there (none: empty), any other factory preset as shipped. The live
        values are not touched. Nothing without a document. */
    void takeStoredVersionOf (int index, const juce::XmlElement* document);

    /** A preset's name and values from its live entry in a configuration
        document, and the entry noted as what the file holds for it. */
    void takeStoredEntryFrom (int index, const juce::XmlElement& document);

    /** The live state is the current slot's preset again. */
    void endDetachedState();

    /** A restored state's current user preset, named name, with identity id
        (empty: a state of an older version, or of a preset never stored),
        placed in its slot index against what the file holds there (see loadState). */
    void placeRestoredPreset (int index, const juce::String& name, const juce::String& id);

    /** The live state is no longer the preset of its slot (see
        current_preset_detached): it goes by name, and was the stored preset id. */
    void detachLiveState (const juce::String& name, const juce::String& id);

    /** The identity of the stored preset the live state is (or was, detached); empty when unknown. */
    juce::String liveStateIdentity() const;

    /** refreshUserPresets from a document read already (null: none there). */
    bool refreshUserPresetsFrom (const juce::XmlElement* root, const juce::File& file,
                                 const ConfigFileReader::Stamp& stamp);

    /** A prepared write to slot: its file, the table's geometry and whose preset the live state is. */
    PresetFileWrite preparedWrite (const juce::String& fileName, int slot) const;

    /** A prepared store of `preset` into slot: its values, and what the slot must hold. */
    PresetFileWrite preparedStore (const juce::String& fileName, int slot, const Preset& preset,
                                   PresetFileWrite::Check check, bool newIdentity) const;

    /** A refused write: the user slots brought to what the file holds. The
        live state, when it was the refused slot's preset, goes on with that
        preset where the slot still holds it (renamed or stored again
        elsewhere: seen now, so the same write tried again goes ahead), as
        the slot's unsaved preset where the slot holds none, and detached
        where it holds another preset. */
    void takeRefusal (PresetFileWrite& write);

    /** The opening of every finish: a write refused because the slot holds
        another preset taken (takeRefusal). True when the write was performed
        and the file holds it (stored, or in place but not known to be on the
        disk: ConfigFileWriter::Outcome::notOnDisk), so that the finish brings
        it into the table, as every reader of the file finds it. */
    bool takeOutcome (PresetFileWrite& write);

    /** The file holds, as last read or written, a live entry named name for
        user slot index. */
    bool storesPresetNamed (int index, const juce::String& name) const;

    /** The first user slot without a live entry in a presets section (the
        first user slot when there is no section); -1 when none. */
    int firstFreeUserSlot (const juce::XmlElement* section) const;

    /** Notes a user slot's live entry in the file as this model now knows
        it (null: the file holds none). */
    void rememberStoredEntry (int index, const juce::XmlElement* entry);

    /** Per user slot, its live entry in the file when this model last read
        or wrote it: what tells another instance's store, overwrite, rename or
        delete from this one's. */
    std::vector<StoredEntry> known_user_entries;

    /** What this model's writes left in its slots, as they were written. */
    const std::shared_ptr<OwnWrites> own_writes = std::make_shared<OwnWrites>();

    /** The entry known for user slot index; an empty one for any other index. */
    const StoredEntry& knownEntry (int index) const;

    /** What refreshUserPresets last worked from and left: the file (path and
        stamp of what it read), the known entries, and each user slot's name
        and whether it is stored. The same again would change nothing. */
    struct RefreshInputs
    {
        juce::String path;
        ConfigFileReader::Stamp stamp;
        std::vector<juce::String> entries;
        std::vector<juce::String> names;
        std::vector<bool> saved;
        bool valid = false;
    };

    RefreshInputs last_refresh;

    /** The refresh's inputs as they are now, for the file read with `stamp`. */
    RefreshInputs refreshInputs (const juce::String& path, const ConfigFileReader::Stamp& stamp) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamManager)
};
