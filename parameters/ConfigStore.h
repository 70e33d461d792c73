#pragma once

#include "ConfigFileReader.h"
#include "ConfigFileWriter.h"
#include "FileWriteQueue.h"
#include "ParamManager.h"
#include "WriteReport.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

/**
    The product's configuration store: settings kept as sections and keys in
    one configuration file (for this product "Solvrin.conf"), shared by every
    instance in the process through one parsed tree.

    Each instance's locked parameter front owns one store, built with that
    instance's ParamManager (for the snap-list overrides) and the file name.
    The tree, its revision counter and the stamp of the file it was read from
    (time to the nanosecond, length, identity) are process-wide. The tree is
    read again whenever no tree is loaded, before every write, and when the
    file's stamp moved: another instance's preset or another process's write
    is noticed, whenever it happened.

    A changed value is chosen at once (every instance of the process reads
    it from then on) and written into the file on the file write queue
    (FileWriteQueue), with every other value chosen meanwhile, so that no
    caller waits for the file's lock or the disk. The write happens as the
    file is at that moment: under the lock every process takes
    (ConfigFileLock) the file is read again, only the chosen keys are set in
    it, and it is synced to the disk and renamed into place before the lock
    goes. So nothing another instance or process stored (a setting, a preset)
    is ever replaced by this process's tree. A file whose bytes are no
    document at all (not UTF-8 text, not valid XML) is set aside
    (ConfigFileSetAside: on the file write queue when a load finds it, at
    once when the write does) and the tree starts as with no file. Any other
    file that exists but cannot be loaded (a document of another kind, a
    folder that holds something, a file that cannot be opened or read) gives
    no tree: it is left as it is, noted in LoadProblems for the editor to
    tell, and every write is refused until it loads again.

    A value equal to the stored one is not written again, but only when it is
    stored: a value whose write failed (a full disk, a lock another process
    kept) stays in the tree for the session, also across a reload, and is
    marked as not stored, so the same value chosen again is written (and told
    again if that fails too), as it is with the next write of any key. Once a
    write of it failed, it goes with a later write only while the file holds
    what it held when the value was chosen: a value another instance or
    process stored since is newer, and the tree takes it; so is a key missing
    now that the file held then (an import brought a file without it). A
    value chosen anew is written whatever the file holds.

    Threads: the message thread, the thread that builds a processor, the
    thread on which the host prepares playback, and the file write queue's,
    which writes. Two process-wide re-entrant locks: file_guard (loading the
    file; the preset code's own file access) and config_root_guard (the
    tree). Whoever needs both takes file_guard first, always, so two threads
    can never hold one each while waiting for the other. The write holds
    neither while it waits for the file's lock or the disk, only
    config_root_guard for a moment before and after, so a reader never waits
    for the disk. Every operation but the quick isConfigModified may
    allocate and read the disk. A store waits, as it goes, for the write
    that carries what it chose (bounded, holding no lock), never for
    another's.

    The process-wide state is never destroyed (a host may let go of an
    instance from a static destructor of its own, after the module's statics
    have gone); what it holds on the heap is let go of as the module goes.
*/
class ConfigStore
{
public:
    /** Section that holds snap-list overrides, keyed by internal name. */
    static constexpr const char* SNAP_SECTION = "snap";

    ConfigStore (ParamManager& params, const juce::String& configFileName);
    ~ConfigStore();

    //==============================================================================
    /** Chooses a value, read from the tree at once, and writes it into the
        file on the file write queue; a value equal to the one the file holds
        writes nothing. False at once, with nothing chosen, when it can never
        be stored: a text that would not read back, or a file that cannot be
        used (left as it is). A failed write keeps the value in the tree for
        this session, marked as not stored. Every failure is recorded in
        getWriteReport(), a failed write once it failed (once the ticket of
        lastWrite() is done). */
    bool setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value);

    /** Reads section/key, else section/alternativeKey (a name, not a default). */
    bool getConfigValue (const juce::String& section, const juce::String& key, const juce::String& alternativeKey,
                         juce::String& out);
    bool getConfigValue (const juce::String& section, const juce::String& key, juce::String& out);
    bool getConfigValueByHash (int sectionHash, int keyHash, juce::String& out);

    /** Loads the file into the tree when no tree is loaded or the file's stamp moved. */
    void syncConfigValues();

    /** Whether the configuration changed since this store last reported it.
        quick: compares revisions only, without a lock or the disk. */
    bool isConfigModified (bool reset, bool quick);

    /** Drops the process-wide tree (the last instance going away), without
        waiting: a write on its way reads the file anew and needs no tree. */
    void cleanupLastInstance();

    /** The ticket of the last write on the file write queue that carries a
        value this store chose (0: none yet). */
    FileWriteQueue::Ticket lastWrite() const noexcept { return last_write.load(); }

    /** The failed writes of this instance (the store's and, recorded by the
        front, the preset file's). */
    WriteReport& getWriteReport() noexcept { return report; }

    //==============================================================================
    /** Sets a parameter's snap list, taken from the "snap" section when
        fromConfiguration and a value is stored there. */
    void setSnapValues (int index, const juce::String& snapList, bool fromConfiguration);

    /** Sets a parameter's interpolation map; with withSnap also its snap list. */
    void setInterpolationMap (int index, const juce::String& list, bool withSnap);
    void setInterpolationMap (int index, const juce::String& list1, const juce::String& list2, bool withSnap);

    /** Writes the parameters' snap lists into the "snap" section. */
    void dumpSnapValues (bool overwrite);

    //==============================================================================
    static std::unique_ptr<juce::XmlElement>& config_root;
    static juce::CriticalSection& config_root_guard;
    static juce::CriticalSection& file_guard;
    static std::atomic<int> config_root_revision;
    /** The file as the tree was last read from it or written into it. */
    static ConfigFileReader::Stamp config_file_stamp;
    /** A value chosen in this process: its section and key, and what the
        file held there when it was chosen. */
    struct Choice
    {
        juce::String section, key;
        std::optional<juce::String> base; ///< none: the file held no value there
        juce::String value;               ///< the value chosen
        /** A write of it failed since it was chosen: it goes with a later
            write only while the file holds base there. */
        bool failed = false;
        /** Counts the choices: a write done tells apart a value chosen again
            while it wrote, which is still to be written. */
        std::uint64_t choice = 0;
        /** The report of the store that chose it last, told when its write
            fails; none once that store has gone. */
        WriteReport* report = nullptr;
    };

    /** The values in the tree that have not reached the file. */
    static std::vector<Choice>& config_unstored;
    /** A write of the values not stored is on the file write queue, not
        begun yet: a value chosen now goes with it. */
    static bool config_write_posted;
    /** That write's ticket. */
    static FileWriteQueue::Ticket config_write_ticket;
    /** Why the last load refused the file (when no tree is loaded). */
    static ConfigFileWriter::Outcome& config_refusal;
    /** The tree was made when no file was there (or one about to be set aside). */
    static bool config_root_of_no_file;

    juce::String config_file_name;
    juce::File config_file;
    int config_seen_revision = 0;

private:
    /** syncConfigValues with both locks already held; tells why no tree is
        loaded (the data folder cannot be made, the file cannot be used). */
    ConfigFileWriter::Outcome syncLocked();

    /** Makes a document just read the tree, keeping the values not stored
        yet where the file holds what it held when they were chosen. */
    static void adopt (std::unique_ptr<juce::XmlElement> document, const ConfigFileReader::Stamp& stamp, bool ofNoFile);

    static bool isUnstored (const juce::String& section, const juce::String& key);

    /** Sets a value in the tree as chosen now; what it replaces there is the
        file's value, unless an earlier choice not stored yet knows it. */
    static Choice choose (const juce::String& section, const juce::String& key, const juce::String& value);

    /** True when a value not stored yet may still go into the document: it
        holds the value the file held when it was chosen there, or none, as
        the file did. When not, the tree takes what the document holds there. */
    static bool isStillOurs (const Choice& unstored, const juce::XmlElement& document);

    /** Marks a value just set in the tree as chosen by this store, to be
        written; config_root_guard held. */
    void noteChosen (Choice choice);

    /** Posts the write of the values not stored, unless one that has not
        begun is on its way; its ticket either way. config_root_guard held. */
    static FileWriteQueue::Ticket postWrite (const juce::File& file);

    /** The posted write, on the file write queue: the values not stored
        (where still ours) set into the file as it is now, under its lock,
        and the outcome told to the stores that chose them. */
    static void writeChosen (const juce::File& file);

    /** True when a value chosen, not stored yet, may go into the document:
        chosen anew, or its earlier write failed and the file holds there
        what it held when the value was chosen. */
    static bool mayGoInto (const Choice& unstored, const juce::XmlElement& document);

    /** Gives the band copies of a band-0 parameter the same snap list. */
    void propagateBandSnapValues (int index, const juce::String& snapList);
    void propagateBandInterpolationMap (int index, const juce::String& list1, const juce::String* list2);

    ParamManager& params;
    WriteReport report;
    std::atomic<FileWriteQueue::Ticket> last_write { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfigStore)
};
