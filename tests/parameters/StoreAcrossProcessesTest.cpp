#include "BDPStruct.h"
#include "ConfigFileSetAside.h"
#include "PluginProcessor.h"
#include "HeldFileLock.h"
#include "TempDataFolder.h"
#include "support/StoreAndWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <unistd.h>
#include <iostream>
#include <map>
#include <set>
#include <vector>

// Two processes, each with two instances, store into the product's file and
// the shared file at once (StoreRaceProgram.cpp), as a host that runs each
// plug-in in a process of its own does. Afterwards a third instance, built
// as a host builds one, reads the files: every setting, preset and shared
// preference holds the last value its instance was told stored, and no
// preset told deleted came back.

namespace
{
/** How long the two processes store: a few seconds in CI, longer by hand
    (SOLVRIN_STORE_RACE_MS=60000). */
int raceMilliseconds()
{
    if (const char* ms = std::getenv ("SOLVRIN_STORE_RACE_MS"))
        return juce::jmax (100, juce::String (ms).getIntValue());
    return 3000;
}

/** What one process was told. */
struct Journal
{
    std::map<juce::String, juce::String> told;
    std::map<juce::String, juce::StringArray> maybe;
    int writes = 0, failed = 0;

    static Journal read (const juce::File& file)
    {
        Journal j;
        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());

        for (const auto& line : lines)
        {
            auto tokens = juce::StringArray::fromTokens (line, " ", {});

            if (tokens.size() >= 4 && tokens[0] == "writes")
            {
                j.writes = tokens[1].getIntValue();
                j.failed = tokens[3].getIntValue();
            }
            else if (tokens.size() >= 4 && tokens[0] == "maybe")
            {
                j.maybe[tokens[1] + " " + tokens[2]].add (tokens.joinIntoString (" ", 3));
            }
            else if (tokens.size() >= 3)
            {
                j.told[tokens[0] + " " + tokens[1]] = tokens.joinIntoString (" ", 2);
            }
        }

        return j;
    }
};

/** The item as the reading instance finds it, in the journal's words. */
juce::String found (SolvrinProcessor& reader, const juce::String& item)
{
    const auto kind = item.upToFirstOccurrenceOf (" ", false, false);
    const auto name = item.fromFirstOccurrenceOf (" ", false, false);

    if (kind == "setting")
    {
        juce::String value ("<absent>");
        reader.getUberParamManager().getConfigValue ("race", name, value);
        return value;
    }

    if (kind == "pref")
        return reader.getGlobalParams()[name.getIntValue()]->getValueText();

    const auto& pm = reader.getUberParamManager().getParamManager();
    const int slot = name.getIntValue();

    if (pm.isEmptyUserPreset (slot))
        return "-";

    const auto& depth = *pm[BDP.depth];
    return pm.presets[(size_t) slot].name + " "
           + juce::String (depth.roundToPrecision (pm.presets[(size_t) slot].getValue (BDP.depth)));
}


/** Runs the two processes of the race (with `mode`, when given) and waits
    for both; the journals are in `journals`, named 0 and 1. */
void runRace (const juce::File& journals, int ms, const juce::String& mode)
{
    ASSERT_TRUE (journals.createDirectory());

    juce::ChildProcess processes[2];
    for (int p = 0; p < 2; ++p)
    {
        juce::StringArray args {SOLVRIN_STORE_RACE, juce::String (p), juce::String (ms), juce::String (p + 1),
                                journals.getChildFile (juce::String (p)).getFullPathName()};
        if (mode.isNotEmpty())
            args.add (mode);
        ASSERT_TRUE (processes[p].start (args, juce::ChildProcess::wantStdErr));
    }

    for (int p = 0; p < 2; ++p)
    {
        // Only ends a hang: on a loaded machine the processes start slowly.
        ASSERT_TRUE (processes[p].waitForProcessToFinish (ms + 300000)) << "process " << p;
        EXPECT_EQ (processes[p].getExitCode(), 0u) << processes[p].readAllProcessOutput();
    }
}
} // namespace

namespace
{
/** While it lives (or until stopped), another program that removes the
    files' lock files every few milliseconds. */
class LockFileRemover
{
public:
    LockFileRemover (const TempDataFolder& temp, bool active)
    {
        if (active)
            thread = std::thread (
                [this, &temp]
                {
                    while (!over)
                    {
                        for (const auto* name : {"Solvrin.conf", "global.conf"})
                            removals += ::unlink (temp.file (ConfigFileLock::lockFileName (name))
                                                      .getFullPathName().toRawUTF8())
                                        == 0;
                        std::this_thread::sleep_for (std::chrono::milliseconds (2));
                    }
                });
    }

    ~LockFileRemover() { stop(); }

    /** Stops; how many lock files it removed. */
    int stop()
    {
        over = true;
        if (thread.joinable())
            thread.join();
        return removals;
    }

private:
    std::atomic<bool> over{false};
    int removals = 0;
    std::thread thread;
};

/** The race of two processes, and what the third instance finds afterwards.
    removeLockFiles: meanwhile another program removes the files' lock files
    again and again (a cleaner of hidden files, a user). */
void race (bool removeLockFiles)
{
    TempDataFolder temp;
    const int ms = raceMilliseconds();
    const auto journals = temp.home().getChildFile ("journals");
    LockFileRemover remover (temp, removeLockFiles);
    ASSERT_NO_FATAL_FAILURE (runRace (journals, ms, {}));

    Journal journal[2];
    for (int p = 0; p < 2; ++p)
        journal[p] = Journal::read (journals.getChildFile (juce::String (p)));

    const int removals = remover.stop();

    // The third instance, built as a host builds one, after both are gone.
    TempDataFolder::dropStoreTree();
    SolvrinProcessor reader;

    std::map<juce::String, int> items, lost;
    juce::StringArray losses;
    for (const auto& j : journal)
    {
        for (const auto& [item, value] : j.told)
        {
            const auto kind = item.upToFirstOccurrenceOf (" ", false, false);
            ++items[kind];
            const auto now = found (reader, item);
            // A setting or preference whose write failed stays with its
            // instance and may reach the file with a later write; a preset
            // never does.
            const auto maybe = j.maybe.find (item);
            const bool laterFailed = kind != "slot" && maybe != j.maybe.end() && maybe->second.contains (now);

            if (now != value && !laterFailed)
            {
                ++lost[kind];
                losses.add (item + ": told \"" + value + "\", found \"" + now + "\"");
            }
        }
    }

    std::cout << "writes " << journal[0].writes << " and " << journal[1].writes << ", failed "
              << journal[0].failed << " and " << journal[1].failed << "; lost: settings " << lost["setting"] << " of "
              << items["setting"] << ", presets " << lost["slot"] << " of " << items["slot"] << ", preferences "
              << lost["pref"] << " of " << items["pref"] << "; lock files removed " << removals << std::endl;

    EXPECT_GT (items["setting"], 0);
    EXPECT_GT (items["slot"], 0);
    EXPECT_GT (items["pref"], 0);
    EXPECT_EQ (losses.size(), 0) << losses.joinIntoString ("\n");
    if (removeLockFiles)
    {
        EXPECT_GT (removals, 0);
    }
}
} // namespace

TEST (StoreAcrossProcesses, TwoProcessesStoringAtOnceLoseNothingToldStored)
{
    race (false);
}

// Lock files removed while the processes store: a lock taken on a lock file
// that was removed meanwhile excludes no one, so each writer makes sure that
// the file it locked is the one at the name.
TEST (StoreAcrossProcesses, TwoProcessesStoringWhileTheLockFilesAreRemovedLoseNothingToldStored)
{
    race (true);
}

// One value, stored by an instance of another process (the store program's
// "store" mode); true when it was told stored.
namespace
{
bool storeElsewhere (const juce::String& kind, const juce::String& name, const juce::String& value)
{
    juce::ChildProcess other;
    const juce::StringArray args {SOLVRIN_STORE_RACE, "store", kind, name, value};

    if (!other.start (args, juce::ChildProcess::wantStdErr))
        return false;

    // Only ends a hang: on a loaded machine the process starts slowly.
    return other.waitForProcessToFinish (120000) && other.getExitCode() == 0;
}

/** A value of a file as a fresh reader finds it, or "<absent>". */
juce::String storedIn (const juce::File& file, const juce::String& element, const juce::String& key)
{
    const auto root = juce::parseXML (file);
    const auto* e = root != nullptr ? root->getChildByName (element) : nullptr;

    if (e == nullptr)
        return "<absent>";

    return key.isEmpty() ? e->getAllSubText() : e->getStringAttribute (key, "<absent>");
}
} // namespace

// A value told as not stored, because another process kept the file's lock,
// is never written later over the value another process stored meanwhile,
// in either file: a later write of something else leaves the newer value,
// and the instance takes it. A key that was in the file when the value was
// chosen and is missing now (an import brought a file without it) changed
// too. The value chosen again is stored.
TEST (StoreAcrossProcesses, AValueToldNotStoredNeverLandsLaterOverAnotherProcesssNewerOne)
{
    struct Case
    {
        const char* what;
        const char* file;
        const char* before; ///< what the instance stored there first, or nullptr
        std::function<bool (const TempDataFolder&)> elsewhere; ///< what another process does meanwhile
        juce::String ours, theirs;
        std::function<bool (SolvrinProcessor&, const juce::String& value)> choose;
        std::function<bool (SolvrinProcessor&)> chooseSomethingElse;
        std::function<juce::String (const TempDataFolder&)> stored;
        std::function<juce::String (SolvrinProcessor&)> held; ///< what the instance holds
    };

    const auto prefIndex = juce::String (GlobalParamList::mouseSensitivity);
    const auto choosePref = [] (SolvrinProcessor& p, int index, const juce::String& value)
    {
        auto& globals = p.getGlobalParams();
        auto* pref = globals[index];
        pref->setNormalizedValue (pref->logicalToNormalized (value.getDoubleValue()), true, 0xffff);
        return globals.saveConfig (index);
    };

    const auto chooseSetting = [] (SolvrinProcessor& p, const juce::String& v)
    { return storeAndWait (p.getUberParamManager(), "race", "k", v); };
    const auto chooseOtherSetting = [] (SolvrinProcessor& p)
    { return storeAndWait (p.getUberParamManager(), "race", "other", "x"); };
    const auto storedSetting = [] (const TempDataFolder& t) { return storedIn (t.file ("Solvrin.conf"), "race", "k"); };
    const auto heldSetting = [] (SolvrinProcessor& p)
    {
        juce::String v ("<absent>");
        p.getUberParamManager().getConfigValue ("race", "k", v);
        return v;
    };

    // An import swaps the data folder by renames: the file it brings holds
    // another setting, and no value of the key.
    const auto importWithoutTheKey = [] (const TempDataFolder& t)
    {
        const auto incoming = t.dataFolder().getSiblingFile ("incoming.conf");
        return incoming.replaceWithText ("<QuillonBraeLabs><theme selected=\"Copper\"/></QuillonBraeLabs>")
               && ::rename (incoming.getFullPathName().toRawUTF8(), t.file ("Solvrin.conf").getFullPathName().toRawUTF8()) == 0;
    };

    const Case cases[] = {
        {"a setting", "Solvrin.conf", nullptr, [] (const TempDataFolder&) { return storeElsewhere ("setting", "k", "B"); },
         "A", "B", chooseSetting, chooseOtherSetting, storedSetting, heldSetting},
        {"a setting whose key an import dropped", "Solvrin.conf", "before", importWithoutTheKey, "A", "<absent>",
         chooseSetting, chooseOtherSetting, storedSetting, heldSetting},
        {"a shared preference", "global.conf", nullptr,
         [=] (const TempDataFolder&) { return storeElsewhere ("pref", prefIndex, "30"); }, "20", "30",
         [=] (SolvrinProcessor& p, const juce::String& v) { return choosePref (p, GlobalParamList::mouseSensitivity, v); },
         [=] (SolvrinProcessor& p) { return choosePref (p, GlobalParamList::checkForUpdate, "1"); },
         [] (const TempDataFolder& t) { return storedIn (t.file ("global.conf"), "mouseSensitivity", {}); },
         [] (SolvrinProcessor& p) { return p.getGlobalParams()[GlobalParamList::mouseSensitivity]->getValueText(); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempDataFolder temp;
        auto a = std::make_unique<SolvrinProcessor>();

        if (c.before != nullptr)
        {
            ASSERT_TRUE (c.choose (*a, c.before));
        }

        {
            HeldFileLock held (temp.file (c.file));
            ASSERT_TRUE (held.isHeld());
            EXPECT_FALSE (c.choose (*a, c.ours)) << "told not stored";
        }

        ASSERT_TRUE (c.elsewhere (temp));
        ASSERT_EQ (c.stored (temp), c.theirs);

        EXPECT_TRUE (c.chooseSomethingElse (*a));
        EXPECT_EQ (c.stored (temp), c.theirs) << "the other process's value, stored after ours was told not stored";
        EXPECT_EQ (c.held (*a), c.theirs) << "the instance holds what the file holds";

        EXPECT_TRUE (c.choose (*a, c.ours));
        EXPECT_EQ (c.stored (temp), c.ours) << "chosen again";

        a.reset();
        TempDataFolder::dropStoreTree();
    }
}

// The four instances of two processes share four user slots: each creates,
// saves over, renames and deletes presets there as its box last listed them
// (StoreRaceProgram.cpp, "shared"). Every preset written has a name of its
// own, so each slot's writes told stored must form one chain: each finds
// what the one before left, none finds what another already replaced, and
// the file ends with what the last one left. What was told stored and
// then replaced by a write that had not seen it is "wrongly replaced"; what
// was told stored and is neither in the file nor replaced by a later write
// is "lost"; a preset told deleted that is in the file is "resurrected".
// When all are done, every box lists what the file holds.
TEST (StoreAcrossProcesses, InstancesSharingSlotsNeverWriteOverWhatTheyDidNotSee)
{
    TempDataFolder temp;
    const int ms = raceMilliseconds();
    const auto journals = temp.home().getChildFile ("journals");
    ASSERT_NO_FATAL_FAILURE (runRace (journals, ms, "shared"));

    struct Write
    {
        juce::String before, after;
    };
    std::map<int, std::vector<Write>> stored;
    std::map<juce::String, int> told;
    juce::StringArray listings;

    for (int p = 0; p < 2; ++p)
    {
        juce::StringArray lines;
        lines.addLines (journals.getChildFile (juce::String (p)).loadFileAsString());
        for (const auto& line : lines)
        {
            const auto tokens = juce::StringArray::fromTokens (line, " ", {});
            if (tokens.size() == 5 && tokens[0] == "write")
            {
                ++told[tokens[4]];
                if (tokens[4] == "stored")
                    stored[tokens[1].getIntValue()].push_back ({tokens[2], tokens[3]});
            }
            else if (tokens.size() > 2 && tokens[0] == "listed")
            {
                listings.add (tokens.joinIntoString (" ", 2));
            }
        }
    }

    // What the file holds, as a new instance built as a host builds one finds it.
    TempDataFolder::dropStoreTree();
    SolvrinProcessor reader;
    const auto& pm = reader.getUberParamManager().getParamManager();
    juce::StringArray held;
    std::map<int, juce::String> finalState;
    for (int slot = pm.num_factory_presets; slot < pm.num_factory_presets + 4; ++slot)
    {
        finalState[slot] = pm.isEmptyUserPreset (slot) ? juce::String ("-") : pm.presets[(size_t) slot].name;
        held.add (juce::String (slot) + "=" + finalState[slot]);
    }

    int lost = 0, resurrected = 0, wronglyReplaced = 0;
    juce::StringArray faults;
    for (const auto& [slot, writes] : stored)
    {
        // Per preset, the writes told stored that found it in the slot (each
        // replaced or deleted it): more than one replaced what it had not seen.
        std::map<juce::String, int> consumed;
        std::map<juce::String, bool> deleted;
        std::set<juce::String> produced;
        for (const auto& w : writes)
        {
            if (w.before != "-")
            {
                ++consumed[w.before];
                deleted[w.before] = deleted[w.before] || w.after == "-";
            }
            if (w.after != "-")
                produced.insert (w.after);
        }

        for (const auto& [state, times] : consumed)
        {
            if (times > 1)
            {
                wronglyReplaced += times - 1;
                faults.add ("slot " + juce::String (slot) + ": " + state + " replaced or deleted " + juce::String (times)
                            + " times, told stored");
            }
            if (finalState[slot] == state)
            {
                ++(deleted[state] ? resurrected : lost);
                faults.add ("slot " + juce::String (slot) + ": " + state + " still there, told "
                            + (deleted[state] ? "deleted" : "replaced"));
            }
        }

        for (const auto& state : produced)
        {
            if (consumed.count (state) == 0 && finalState[slot] != state)
            {
                ++lost;
                faults.add ("slot " + juce::String (slot) + ": " + state + " told stored, gone");
            }
        }
    }

    int storedCount = 0;
    for (const auto& [slot, writes] : stored)
        storedCount += (int) writes.size();

    std::cout << "shared slots: writes told stored " << storedCount << ", refused " << told["refused"] << ", failed "
              << told["failed"] << ", not done untold " << told["untold"] << "; lost " << lost << ", resurrected "
              << resurrected << ", wrongly replaced " << wronglyReplaced << std::endl;

    EXPECT_GT (storedCount, 0);
    EXPECT_EQ (told["untold"], 0);
    EXPECT_EQ (faults.size(), 0) << faults.joinIntoString ("\n");
    EXPECT_EQ (listings.size(), 4);
    for (const auto& listing : listings)
        EXPECT_EQ (listing, held.joinIntoString (" "));
}

namespace
{
/** Runs the processes of `tell` at once, each once the go file exists (made
    when all have started), and returns what each printed. */
std::vector<juce::String> tellAtOnce (const TempDataFolder& temp, int count)
{
    const auto go = temp.home().getChildFile ("go");
    go.deleteFile();
    std::vector<std::unique_ptr<juce::ChildProcess>> processes;

    for (int p = 0; p < count; ++p)
    {
        processes.push_back (std::make_unique<juce::ChildProcess>());
        EXPECT_TRUE (processes.back()->start (juce::StringArray {SOLVRIN_STORE_RACE, "tell", go.getFullPathName()},
                                              juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    }

    EXPECT_TRUE (go.create());
    std::vector<juce::String> told;

    for (auto& process : processes)
    {
        // Only ends a hang: on a loaded machine the processes start slowly.
        const auto output = process->readAllProcessOutput();
        EXPECT_TRUE (process->waitForProcessToFinish (300000));
        EXPECT_EQ (process->getExitCode(), 0u) << output;
        told.push_back (output);
    }

    return told;
}
} // namespace

// Three processes of the same user (a DAW and two other programs) load the
// same unreadable file at once: one of them sets it aside, and every one of
// them tells its musician where the bytes went, as the one that moved them
// does. A process that starts after the set-aside, which it never met, tells
// nothing of it.
TEST (StoreAcrossProcesses, EveryProcessThatLoadedAnUnreadableFileAtOnceTellsWhereItWasSetAside)
{
    const std::string product = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuillonBraeLabs>\r\n"
                                "  <theme selected=\"Nordic\"/>\r\n  <presets>\r\n"
                                "    <preset _No_=\"1000\" _Name_=\"Kept\" knob_depth_param=\"3.0\"/>\r\n"
                                "    <preset _No_=\"1001\" _Name_=\"Also\" knob_depth_param=\"4.0\"/>\r\n"
                                "  </presets>\r\n</QuillonBraeLabs>\r\n";
    const std::string shared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuillonBraeLabs>\r\n"
                               "  <mouseSensitivity>150</mouseSensitivity>\r\n  <id>4242</id>\r\n"
                               "</QuillonBraeLabs>\r\n";
    const struct
    {
        const char* what;
        const char* file;
        std::string bytes;
        const char* fault;
    } cases[] = {
        {"Solvrin.conf, NUL bytes of its length", "Solvrin.conf", std::string (product.size(), '\0'), "not UTF-8 text"},
        {"Solvrin.conf, its first half", "Solvrin.conf", product.substr (0, product.size() / 2), "not valid XML"},
        {"Solvrin.conf, followed by garbage", "Solvrin.conf", product + "ction=\"ok\"/>\r\n", "not valid XML"},
        {"global.conf, its first half", "global.conf", shared.substr (0, shared.size() / 2), "not valid XML"},
    };
    constexpr int rounds = 3, processes = 3;
    int toldEverywhere = 0;

    for (const auto& c : cases)
    {
        for (int round = 0; round < rounds; ++round)
        {
            SCOPED_TRACE (juce::String (c.what) + ", round " + juce::String (round + 1));
            TempDataFolder temp;
            ASSERT_TRUE (temp.dataFolder().createDirectory());
            ASSERT_TRUE (temp.file ("Solvrin.conf").replaceWithData (product.data(), product.size()));
            ASSERT_TRUE (temp.file ("global.conf").replaceWithData (shared.data(), shared.size()));
            ASSERT_TRUE (temp.file (c.file).replaceWithData (c.bytes.data(), c.bytes.size()));

            const auto told = tellAtOnce (temp, processes);

            juce::StringArray aside;
            for (const auto& entry : juce::RangedDirectoryIterator (temp.dataFolder(), false, "*", juce::File::findFiles))
                if (ConfigFileSetAside::isAsideNameOf (entry.getFile().getFileName(), c.file))
                    aside.add (entry.getFile().getFileName());
            ASSERT_EQ (aside.size(), 1) << aside.joinIntoString (", ");
            juce::MemoryBlock kept;
            ASSERT_TRUE (temp.file (aside[0]).loadFileAsData (kept));
            EXPECT_EQ (std::string (static_cast<const char*> (kept.getData()), kept.getSize()), c.bytes)
                << "the bytes set aside unchanged";

            const auto line = "told " + juce::String (c.file) + " kept as " + aside[0] + " (" + c.fault + ")";
            int telling = 0;
            for (size_t p = 0; p < told.size(); ++p)
            {
                const auto lines = juce::StringArray::fromLines (told[p].trim());
                EXPECT_EQ (lines.indexOf (line), 0) << "process " << p << " told:\n" << told[p];
                EXPECT_EQ (lines.size(), 2) << "process " << p << " told:\n" << told[p];
                telling += lines.contains (line) ? 1 : 0;
            }
            toldEverywhere += telling == processes ? 1 : 0;

            // Later, a process that never met the unreadable file: started
            // a second after the set-aside, past any allowance for the file
            // system's clock (a tick behind the wall clock).
            const auto setAsideNs = ConfigFileReader::stampOf (temp.file (aside[0])).statusChangedNs;
            while (std::chrono::system_clock::now().time_since_epoch()
                   < std::chrono::nanoseconds (setAsideNs) + std::chrono::seconds (1))
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            const auto later = tellAtOnce (temp, 1);
            ASSERT_EQ (later.size(), 1u);
            EXPECT_FALSE (later[0].contains ("told")) << later[0];
        }
    }

    std::printf ("every process told its musician in %d of %d rounds\n", toldEverywhere,
                 (int) std::size (cases) * rounds);
}
