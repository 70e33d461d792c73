// One process of the store race (StoreAcrossProcessesTest): two plug-in
// instances, built as a host builds them, each owning four setting keys, five
// user slots and one shared preference. For the given time they store
// settings, store, rename and delete presets, refresh their preset list and
// save their preference, in random order, 0-20 ms apart, as two musicians
// would in a host that runs each plug-in in a process of its own.
//
// What each instance was told stored goes into a journal, one line per item:
//   setting <key> <value>              the last value told stored
//   slot <index> <name> <depth>        the last preset told stored there
//   slot <index> -                     the preset there was told deleted
//   pref <index> <value>               the last value told saved
// followed, per item, by "maybe <item> <value>" for every value whose write
// was told as failed after that (a setting not stored stays in the store's
// tree, and may reach the file with a later write).
// The last line counts the writes and the failed ones: "writes N failed F".
//
// With "shared", the four instances own nothing: they create, save over,
// rename and delete the presets of four user slots they all use, each acting
// on what its box listed when it last opened, as musicians on four tracks
// would. Every preset written gets a name of its own, so the journal names
// what each write found and left, one line per write:
//   write <slot> <before> <after> stored|refused|failed
// ("-" for an empty slot; refused: told that the slot no longer held what
// the instance knew there; failed: told another failure; untold: not done,
// and not told why). When both processes are done writing, each instance opens its
// box once more and writes what it lists:
//   listed <instance> <slot>=<name> ...
//
// Usage: solvrin_store_race <process 0|1> <milliseconds> <seed> <journal> [shared]
//
// Or one value stored by an instance of a process of its own, as another
// track's musician stores it, exiting with 0 when it was told stored (and
// otherwise with 1, what the editor would tell on standard error):
//        solvrin_store_race store setting <key> <value>   (section "race")
//        solvrin_store_race store pref <index> <value>    (a shared preference)
//        solvrin_store_race store preset <name> <depth>   (a new user preset, Depth 0-1)
//        solvrin_store_race store delete <name>           (the user preset of that name deleted)
//        solvrin_store_race store rename <name> <new name> (the user preset of that name renamed)
//
// Or an instance built as a host builds one, once the file `go` exists (so
// that several processes load at once), its writes on their way done: what
// its editor would tell of the configuration files, one line each,
//   told <file> kept as <name it was set aside under> (<what was wrong>)
//   told <file> <why it cannot be used>
// and then the user presets its box lists ("listed <name> ..."):
//        solvrin_store_race tell <go>

#include "BDPStruct.h"
#include "FileWriteQueue.h"
#include "LoadProblems.h"
#include "PluginProcessor.h"
#include "support/StoreAndWait.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace
{
/** One instance and what it owns. */
struct Player
{
    int id = 0; ///< 0-3 over both processes
    std::unique_ptr<SolvrinProcessor> processor;
    std::vector<int> slots;
    int preference = 0;

    UberParamManager& front() { return processor->getUberParamManager(); }
    juce::String key (int n) const { return "i" + juce::String (id) + "k" + juce::String (n); }
};

/** The shared preferences the four instances own: two that take many
    values, one for each process, and two switches. */
constexpr int ownedPreference[4] = {GlobalParamList::mouseSensitivity, GlobalParamList::checkForUpdate,
                                    GlobalParamList::id, GlobalParamList::showUpdateNotifications};

struct Journal
{
    std::map<juce::String, juce::String> told;          ///< item -> last value told stored
    std::map<juce::String, juce::StringArray> maybe;    ///< item -> values told failed since
    int writes = 0, failed = 0;

    void stored (const juce::String& item, const juce::String& value)
    {
        ++writes;
        told[item] = value;
        maybe.erase (item);
    }

    void notStored (const juce::String& item, const juce::String& value)
    {
        ++writes;
        ++failed;
        maybe[item].add (value);
    }

    bool write (const juce::File& file) const
    {
        juce::StringArray lines;
        for (const auto& [item, value] : told)
            lines.add (item + " " + value);
        for (const auto& [item, values] : maybe)
            for (const auto& value : values)
                lines.add ("maybe " + item + " " + value);
        lines.add ("writes " + juce::String (writes) + " failed " + juce::String (failed));
        return file.replaceWithText (lines.joinIntoString ("\n") + "\n");
    }
};

double depthOf (UberParamManager& front)
{
    const auto& p = *front.getParamManager()[BDP.depth];
    return p.roundToPrecision (p.getLogicalValue());
}

juce::String slotItem (int slot) { return "slot " + juce::String (slot); }

//==============================================================================
/** The shared run: four user slots that every instance uses. */
constexpr int sharedSlots = 4;

struct SharedJournal
{
    juce::StringArray lines;

    /** A write's outcome, as its instance was told it (failedBefore: the
        sequence of the newest failure recorded before the write). */
    void wrote (int slot, const juce::String& before, const juce::String& after, UberParamManager& front,
                std::uint64_t failedBefore, bool stored)
    {
        const auto failure = front.getWriteReport().lastFailure();
        const bool toldFailed = failure.sequence != failedBefore;
        const char* told = stored                                                          ? "stored"
                           : !toldFailed                                                   ? "untold"
                           : failure.outcome.fault == ConfigFileWriter::Fault::presetChanged ? "refused"
                                                                                           : "failed";
        lines.add ("write " + juce::String (slot) + " " + before + " " + after + " " + told);
    }
};

/** What the instance's box lists in a slot: the preset's name, "-" for none. */
juce::String listedIn (UberParamManager& front, int slot)
{
    const auto& pm = front.getParamManager();
    return pm.isEmptyUserPreset (slot) ? juce::String ("-") : pm.presets[(size_t) slot].name;
}

void actShared (Player& player, juce::Random& random, SharedJournal& journal, int& counter)
{
    auto& front = player.front();
    auto& pm = front.getParamManager();
    const auto tag = "i" + juce::String (player.id) + "n" + juce::String (++counter);
    const int slot = pm.num_factory_presets + random.nextInt (sharedSlots);
    const auto before = listedIn (front, slot);
    const auto failedBefore = front.getWriteReport().lastFailure().sequence;

    switch (random.nextInt (5))
    {
        case 0: // the preset box opens
            front.refreshUserPresetsFromFile();
            break;
        case 1: // a new preset, into a slot listed empty
            if (before != "-")
                break;
            front.changeParameterFromUI (BDP.depth, random.nextFloat());
            journal.wrote (slot, before, tag, front, failedBefore, front.saveCurrentFactoryPresetAsUserFromUI (slot, tag));
            break;
        case 2: // a listed preset chosen, edited, renamed and saved
            if (before == "-")
                break;
            front.selectPresetFromUI (slot);
            front.changeParameterFromUI (BDP.depth, random.nextFloat());
            front.renameCurrentPresetFromUI (tag);
            journal.wrote (slot, before, tag, front, failedBefore, front.saveCurrentUserPresetFromUI());
            break;
        case 3: // a listed preset chosen and overwritten under a new name
            if (before == "-")
                break;
            front.selectPresetFromUI (slot);
            front.changeParameterFromUI (BDP.depth, random.nextFloat());
            journal.wrote (slot, before, tag, front, failedBefore, front.overwriteCurrentUserPresetFromUI (tag));
            break;
        default: // a listed preset chosen and deleted, as the box deletes the one selected
            if (before == "-")
                break;
            front.selectPresetFromUI (slot);
            journal.wrote (slot, before, "-", front, failedBefore, front.deleteUserPresetFromUI (slot, before));
            break;
    }
}

/** Waits until the other process is done writing too (it leaves a file
    beside its journal); false after a few minutes. */
bool meetOtherProcess (const juce::File& journalFile, int process)
{
    journalFile.getSiblingFile (juce::String (process) + ".done").create();
    const auto other = journalFile.getSiblingFile (juce::String (1 - process) + ".done");
    const auto end = juce::Time::getMillisecondCounter() + 300000;

    while (!other.exists())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return true;
}

void act (Player& player, juce::Random& random, Journal& journal, int& counter)
{
    auto& front = player.front();
    auto& pm = front.getParamManager();
    const auto tag = "i" + juce::String (player.id) + "n" + juce::String (++counter);

    switch (random.nextInt (6))
    {
        case 0: // a setting
        {
            const auto key = player.key (random.nextInt (4));
            const auto value = tag;
            if (storeAndWait (front, "race", key, value))
                journal.stored ("setting " + key, value);
            else
                journal.notStored ("setting " + key, value);
            break;
        }
        case 1: // a preset stored into one of its slots
        {
            const int slot = player.slots[(size_t) random.nextInt ((int) player.slots.size())];
            front.changeParameterFromUI (BDP.depth, random.nextFloat());
            const auto value = tag + " " + juce::String (depthOf (front));
            if (front.saveCurrentFactoryPresetAsUserFromUI (slot, tag))
                journal.stored (slotItem (slot), value);
            else
                journal.notStored (slotItem (slot), value);
            break;
        }
        case 2: // one of its presets renamed, stored with its values under the new name
        {
            const int slot = player.slots[(size_t) random.nextInt ((int) player.slots.size())];
            if (pm.isEmptyUserPreset (slot))
                break;
            front.selectPresetFromUI (slot);
            const auto value = tag + " " + juce::String (depthOf (front));
            if (front.overwriteCurrentUserPresetFromUI (tag))
                journal.stored (slotItem (slot), value);
            else
                journal.notStored (slotItem (slot), value);
            break;
        }
        case 3: // one of its presets deleted
        {
            const int slot = player.slots[(size_t) random.nextInt ((int) player.slots.size())];
            if (pm.isEmptyUserPreset (slot))
                break;
            if (front.deleteUserPresetFromUI (slot, pm.presets[(size_t) slot].name))
                journal.stored (slotItem (slot), "-");
            else
                journal.notStored (slotItem (slot), "-");
            break;
        }
        case 4: // the preset box opens
            front.refreshUserPresetsFromFile();
            break;
        default: // its shared preference
        {
            auto& globals = player.processor->getGlobalParams();
            auto* p = globals[player.preference];
            const int value = random.nextInt ((int) p->getMaxValue() + 1 - (int) p->getMinValue()) + (int) p->getMinValue();
            p->setNormalizedValue (p->logicalToNormalized (value), true, 0xffff);
            const auto item = "pref " + juce::String (player.preference);
            if (globals.saveConfig (player.preference))
                journal.stored (item, p->getValueText());
            else
                journal.notStored (item, p->getValueText());
            break;
        }
    }
}
/** The slot of the user preset of that name, as the instance lists it; -1 for none. */
int userSlotNamed (UberParamManager& front, const juce::String& name)
{
    front.refreshUserPresetsFromFile();
    const auto& pm = front.getParamManager();

    for (int slot = pm.num_factory_presets; slot < (int) pm.presets.size(); ++slot)
        if (!pm.isEmptyUserPreset (slot) && pm.presets[(size_t) slot].name == name)
            return slot;

    return -1;
}

/** One value stored by a fresh instance; the process's exit code. */
int storeOne (const juce::String& kind, const juce::String& name, const juce::String& value)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SolvrinProcessor processor;
    auto& front = processor.getUberParamManager();
    auto& globals = processor.getGlobalParams();

    // What the editor's banner would say, for the one who runs this.
    const auto told = [] (bool stored, const WriteReport& report)
    {
        if (!stored)
            std::fprintf (stderr, "not stored: %s\n",
                          ConfigFileWriter::describe (report.lastFailure().outcome).toRawUTF8());
        return stored ? 0 : 1;
    };

    if (kind == "setting")
        return told (storeAndWait (front, "race", name, value), front.getWriteReport());

    if (kind == "delete" || kind == "rename")
    {
        const int slot = userSlotNamed (front, name);

        if (slot < 0)
        {
            std::fprintf (stderr, "no user preset named %s\n", name.toRawUTF8());
            return 1;
        }

        if (kind == "delete")
            return told (front.deleteUserPresetFromUI (slot, name), front.getWriteReport());

        front.selectPresetFromUI (slot);
        return told (front.overwriteCurrentUserPresetFromUI (value), front.getWriteReport());
    }

    if (kind == "preset")
    {
        front.changeParameterFromUI (BDP.depth, (float) value.getDoubleValue());
        return told (front.saveCurrentPresetAsNewUserFromUI (name), front.getWriteReport());
    }

    const int index = name.getIntValue();
    auto* p = globals[index];
    p->setNormalizedValue (p->logicalToNormalized (value.getDoubleValue()), true, 0xffff);
    return told (globals.saveConfig (index), globals.getWriteReport());
}
/** What a fresh instance's editor would tell of the files, once `go` exists. */
int tellOne (const juce::File& go)
{
    juce::ScopedJuceInitialiser_GUI juce;

    for (int waited = 0; !go.exists(); ++waited)
    {
        if (waited > 120000)
        {
            std::fprintf (stderr, "%s never came\n", go.getFullPathName().toRawUTF8());
            return 2;
        }
        juce::Thread::sleep (1);
    }

    SolvrinProcessor processor;
    auto& front = processor.getUberParamManager();
    front.refreshUserPresetsFromFile();

    if (!FileWriteQueue::waitForAll (60000))
    {
        std::fprintf (stderr, "the writes on their way did not end\n");
        return 2;
    }

    while (const auto problem = LoadProblems::takeUntold())
    {
        if (problem->wasSetAside())
            std::printf ("told %s kept as %s (%s)\n", problem->file.getFileName().toRawUTF8(),
                         problem->keptAs.getFileName().toRawUTF8(), problem->contentFault.toRawUTF8());
        else
            std::printf ("told %s %s\n", problem->file.getFileName().toRawUTF8(), problem->reason.toRawUTF8());
    }

    juce::String listed = "listed";
    const auto& pm = front.getParamManager();
    for (int slot = pm.num_factory_presets; slot < (int) pm.presets.size(); ++slot)
        if (!pm.isEmptyUserPreset (slot))
            listed << " " << pm.presets[(size_t) slot].name;
    std::printf ("%s\n", listed.toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "tell")
        return tellOne (juce::File (juce::String (argv[2])));

    if (argc == 5 && juce::String (argv[1]) == "store")
        return storeOne (argv[2], argv[3], argv[4]);

    if (argc == 4 && juce::String (argv[1]) == "store" && juce::String (argv[2]) == "delete")
        return storeOne (argv[2], argv[3], {});

    const bool shared = argc == 6 && juce::String (argv[5]) == "shared";

    if (argc != 5 && !shared)
    {
        std::fprintf (stderr, "usage: solvrin_store_race <process 0|1> <milliseconds> <seed> <journal> [shared]\n");
        return 2;
    }

    const int process = juce::String (argv[1]).getIntValue();
    const auto duration = (juce::uint32) juce::String (argv[2]).getIntValue();
    juce::Random random (juce::String (argv[3]).getLargeIntValue());
    const juce::File journalFile {juce::String (argv[4])};

    juce::ScopedJuceInitialiser_GUI juce;

    if (shared)
    {
        SharedJournal journal;
        Player players[2];
        for (int k = 0; k < 2; ++k)
        {
            players[k].id = process * 2 + k;
            players[k].processor = std::make_unique<SolvrinProcessor>();
        }

        int counter = 0;
        const auto end = juce::Time::getMillisecondCounter() + duration;
        while (juce::Time::getMillisecondCounter() < end)
        {
            actShared (players[random.nextInt (2)], random, journal, counter);
            std::this_thread::sleep_for (std::chrono::milliseconds (random.nextInt (21)));
        }

        if (!meetOtherProcess (journalFile, process))
            return 3;

        for (auto& player : players)
        {
            player.front().refreshUserPresetsFromFile();
            auto line = "listed " + juce::String (player.id);
            const int first = player.front().getParamManager().num_factory_presets;
            for (int slot = first; slot < first + sharedSlots; ++slot)
                line << " " << slot << "=" << listedIn (player.front(), slot);
            journal.lines.add (line);
        }

        return journalFile.replaceWithText (journal.lines.joinIntoString ("\n") + "\n") ? 0 : 1;
    }
    Journal journal;
    {
        Player players[2];
        for (int k = 0; k < 2; ++k)
        {
            auto& player = players[k];
            player.id = process * 2 + k;
            player.processor = std::make_unique<SolvrinProcessor>();
            const int first = player.front().getParamManager().num_factory_presets + player.id * 5;
            for (int j = 0; j < 5; ++j)
                player.slots.push_back (first + j);
            player.preference = ownedPreference[player.id];
        }

        int counter = 0;
        const auto end = juce::Time::getMillisecondCounter() + duration;
        while (juce::Time::getMillisecondCounter() < end)
        {
            act (players[random.nextInt (2)], random, journal, counter);
            std::this_thread::sleep_for (std::chrono::milliseconds (random.nextInt (21)));
        }
    }

    return journal.write (journalFile) ? 0 : 1;
}
