#pragma once

#include "BandsStringParamList.h"
#include "ConfigFileWriter.h"
#include "ParamList.h"

#include <functional>
#include <map>
#include <memory>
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
    and runs without it. The editor's timer reads the preset flags and
    indices directly.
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
    // User presets in the product's configuration file, under the caller's
    // lock (the front's); each write takes the file's own lock (ConfigFileLock)
    // around its read, change and write. The writers report whether the file was
    // written (getLastFileOutcome tells why not); a preset is marked saved only
    // when it was, and saving as a new preset or as the default changes the
    // table only after the file was written.

    /** Stores the current preset under its number; false when nothing was written. */
    bool saveCurrentPreset (const juce::String& fileName);

    /** Stores the live state as user slot `slot` named `name` and selects it;
        false, with the table as it was, when nothing was written. */
    bool saveCurrentPresetAs (const juce::String& fileName, int slot, const juce::String& name);

    /** Stores the live state as a new user preset named `name`, in the first
        user slot without a live entry in the file as it is when written
        (found under the file's lock, so no other process's preset is taken
        over), and selects it: the slot; -1, with the table as it was, when
        nothing was written (getLastFileOutcome is Fault::noFreeSlot when no
        slot was free). */
    int saveCurrentPresetAsNew (const juce::String& fileName, const juce::String& name);

    /** Stores the live state as preset 0 (number 1) and selects it; false,
        with the table as it was, when nothing was written. */
    bool saveCurrentPresetAsDefault (const juce::String& fileName);

    /** Marks every entry of a preset's number deleted; the table is not
        touched. True when the file holds no live entry of it afterwards;
        false when it may still hold one (the file cannot be read or was not
        written), or, for a user preset, when its slot no longer holds the
        preset this model knows there (another one, the same renamed, or
        none: deleted elsewhere). */
    bool deleteUserPreset (const juce::String& fileName, int index);

    /** Selects preset 0, drops its stored entry and resets it to the factory values. */
    bool revertDefaultPresetFromUI (const juce::String& fileName);

    /** Why the last write of the preset file did not happen (ok when it did). */
    const ConfigFileWriter::Outcome& getLastFileOutcome() const noexcept { return lastFileOutcome; }

    //==============================================================================
    /**
        One change of the presets section in three steps, so that the file's
        lock, which another process may hold for a while, is never waited for
        under the lock of whoever calls this model (the front's, which the
        audio thread tries each block):
        - prepare (under the caller's lock): what to write, taken from the
          table and the live state, and what this model knows the slot holds;
        - performFileWrite (without it): under the file's lock, the slot is
          read and the change written only when the slot still holds the
          entry this model last saw there: its identity, its name and its
          revision (a rename or an overwrite elsewhere is a change this model
          has not seen); otherwise nothing is written and the outcome is
          Fault::presetChanged;
        - finish (under the caller's lock again): the outcome brought into
          the table. The live state may have moved on meanwhile (automation,
          a program change, a restored state): a finish never applies the
          values written over it, and acts on the current preset only while it
          is still the one the write was prepared for.
        The one-step operations above run the three in a row.
    */
    struct PresetFileWrite
    {
        /** What a slot must hold for the write to go ahead. */
        enum class Check
        {
            none,         ///< anything ("Default", the whole-section store, a slot found free under the lock)
            knownPreset,  ///< the entry this model last saw there (nothing, when it saw none): save, overwrite, rename, delete
            knownOrEmpty  ///< that preset or nothing: a new preset, which replaces nothing of anybody else's
        };

        struct Item
        {
            int slot = -1;
            Check check = Check::none;
            bool remove = false;      ///< mark its entries deleted, rather than store
            bool newIdentity = false; ///< a new preset in the slot, not the one stored there

            bool knownStored = false; ///< this model knows a live entry in the slot
            juce::String knownId, knownName, knownRevision;

            Preset record;                            ///< what is stored: its name and values
            std::unique_ptr<juce::XmlElement> values; ///< the values element written for it

            /** The entry as written (null for a deletion). */
            std::unique_ptr<juce::XmlElement> written;
        };

        juce::File file;
        std::vector<Item> items;

        /** With one item: it goes into the first user slot free in the file
            as read under its lock (items[0].slot tells which; -1: none was). */
        bool anyFreeSlot = false;
        int firstUserSlot = 0, numPresets = 0, numFactoryPresets = 0;

        /** Whose preset the live state was when prepared. */
        int currentWhenPrepared = -1;
        bool detachedWhenPrepared = false;

        /** What it came to; with it, the document as the write left it (or
            found it, when refused), for the table to take what the file holds. */
        ConfigFileWriter::Outcome outcome;
        std::unique_ptr<juce::XmlElement> document;
        ConfigFileReader::Stamp stamp;
        bool performed = false;
    };

    /** Storing the live state as the current preset, under `name` (save,
        overwrite, rename): the preset this model knows in the slot must still
        be there. Syncs the live state into the table. */
    PresetFileWrite prepareStoreCurrent (const juce::String& fileName, const juce::String& name);

    /** Storing the live state as user slot `slot` named `name`, or with
        anyFreeSlot in the first slot free in the file; a new preset unless
        it is stored over the current one. */
    PresetFileWrite prepareStoreAs (const juce::String& fileName, int slot, const juce::String& name, bool anyFreeSlot);

    /** Storing the live state as preset 0. */
    PresetFileWrite prepareStoreDefault (const juce::String& fileName);

    /** Deleting the preset at index (every entry of its number). */
    PresetFileWrite prepareDelete (const juce::String& fileName, int index);

    /** The file step: touches nothing of any model, so it runs without the
        caller's lock; waits up to ConfigFileLock::maxWait() for the file's lock. */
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
        as after finishStoreCurrent). The table is not touched otherwise. */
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

    bool hasGlobalPresets (const juce::String& fileName) const;
    bool saveGlobalPresets (const juce::String& fileName);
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

    /** Writes root to file as a whole, through a temporary file. */
    static bool saveConfig (juce::File& file, juce::XmlElement* root);

    static void setConfigValue_xml (juce::XmlElement& root, const juce::String& section, const juce::String& key,
                                    const juce::String& value);

    /** Reads section/key, else section/alternativeKey; out is untouched when neither is present. */
    static bool getConfigValue_xml (const juce::XmlElement& root, const juce::String& section, const juce::String& key,
                                    const juce::String& alternativeKey, juce::String& out);
    static bool getConfigValue_xml (const juce::XmlElement& root, const juce::String& section, const juce::String& key,
                                    juce::String& out);

    /** Sets one value in the named file as it is now, under the file's lock
        (a file that cannot be used is left as it is); what came of the
        write, for the caller to tell. */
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

    /** Makes preset 0 the current one, applying it when another preset was current. */
    void makeDefaultPresetCurrent();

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

    /** A prepared write of the given items (the file, the table's geometry, the current preset). */
    PresetFileWrite preparedWrite (const juce::String& fileName) const;

    /** The item for a store of `preset` into slot: its values, and what this model knows there. */
    PresetFileWrite::Item storeItem (int slot, const Preset& preset, PresetFileWrite::Check check,
                                     bool newIdentity) const;

    /** A refused write: the user slots brought to what the file holds. The
        live state, when it was the refused slot's preset, goes on with that
        preset where the slot still holds it (renamed or stored again
        elsewhere: seen now, so the same write tried again goes ahead), as
        the slot's unsaved preset where the slot holds none, and detached
        where it holds another preset. */
    void takeRefusal (PresetFileWrite& write);

    /** The opening of every finish: the write's outcome kept for
        getLastFileOutcome, and a write refused because the slot holds another
        preset taken (takeRefusal). True when the write was performed and
        stored, so that the finish brings it into the table. */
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

    ConfigFileWriter::Outcome lastFileOutcome;

    /** Per user slot, its live entry in the file when this model last read
        or wrote it, as one line of XML; empty while the file held none.
        What tells another instance's store or delete from this one's. */
    std::vector<juce::String> known_user_entries;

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

    /** The name of each of those entries (empty while there is none). */
    std::vector<juce::String> known_user_names;

    /** The identity of each of those entries (empty while there is none,
        or the entry carries none). */
    std::vector<juce::String> known_user_ids;

    /** The revision of each of those entries (empty while there is none,
        or the entry carries none). */
    std::vector<juce::String> known_user_revisions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamManager)
};
