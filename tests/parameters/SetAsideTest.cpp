#include "PresetTestSupport.h"

#include "ConfigFileNames.h"
#include "ConfigFileReader.h"
#include "ConfigFileSetAside.h"
#include "FileWriteQueue.h"
#include "GlobalParamList.h"
#include "HeldFileLock.h"
#include "LoadProblems.h"
#include "support/HeldQueueJob.h"
#include "support/StoreAndWait.h"
#include "support/AwaitWrites.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dirent.h>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace PresetTestSupport;

// What a program that never synced can leave of a configuration file after a
// power cut (NUL bytes, a cut end, garbage after the document), or bytes that
// are not UTF-8 text: no document at all. The plug-in sets such a file aside
// under a name that says so, its bytes unchanged, starts a new one and tells
// the user once; anything else it cannot use (a document of another kind, a
// folder, a link) is left in place as before.
namespace
{
/** One instance's three kinds of write, each as the editor starts it and
    waited for: true when it was told stored. */
struct Instance
{
    std::unique_ptr<UberParamManager> front = buildFront();
    GlobalParamList shared{GlobalParamList::numSharedPreferences};
    juce::int64 now = 1'000'000;

    Instance()
    {
        shared.addSharedPreferences (7);
        shared.commit();
        shared.setClock ([this] { return now; });
    }

    void bindShared() { shared.setConfigFileName ("global.conf"); }
};

struct Write
{
    const char* what;
    const char* file;
    /** The write, with `spoil` (which spoils its file) called where the
        case has it: before the write starts, or while it is on its way. */
    std::function<bool (Instance&, const std::function<void()>& spoil)> write;
    /** True when the document holds what the write stored. */
    std::function<bool (const juce::XmlElement&)> holdsIt;
};

bool holdsTheme (const juce::XmlElement& root)
{
    const auto* theme = root.getChildByName ("theme");
    return theme != nullptr && theme->getStringAttribute ("selected") == "Copper";
}

bool holdsMouseSensitivity (const juce::XmlElement& root)
{
    const auto* value = root.getChildByName ("mouseSensitivity");
    return value != nullptr && value->getAllSubText() == "42";
}

/** A shared preference saved on the queue, the file spoiled with the save on
    its way (onItsWay) or before. */
bool saveSharedPreference (Instance& i, const std::function<void()>& spoil, bool onItsWay)
{
    const auto told = i.shared.getWriteReport().lastFailure().sequence;
    i.shared[GlobalParamList::mouseSensitivity]->setLogicalValue (42, true);

    if (!onItsWay)
        spoil();

    {
        const HeldQueueJob held { 30000 };
        i.shared.saveConfigLater (GlobalParamList::mouseSensitivity);

        if (onItsWay)
            spoil();
    }

    return writesDone() && i.shared.getWriteReport().lastFailure().sequence == told;
}

const Write writes[] = {
    {"a setting", "Solvrin.conf",
     [] (Instance& i, const std::function<void()>& spoil)
     {
         spoil();
         return storeAndWait (*i.front, "theme", "selected", "Copper");
     },
     holdsTheme},
    // Chosen while the file was sound: its write finds it spoiled.
    {"a setting on its way", "Solvrin.conf",
     [] (Instance& i, const std::function<void()>& spoil)
     {
         const auto told = i.front->getWriteReport().lastFailure().sequence;
         bool taken = false;
         {
             const HeldQueueJob held { 30000 };
             taken = i.front->setConfigValue ("theme", "selected", "Copper");
             spoil();
         }
         return writesDone() && taken
                && i.front->getWriteReport().lastFailure().sequence == told;
     },
     holdsTheme},
    {"a preset save", "Solvrin.conf",
     [] (Instance& i, const std::function<void()>& spoil)
     {
         spoil();
         return i.front->saveCurrentPresetAsNewUserFromUI ("Fresh");
     },
     [] (const juce::XmlElement& root)
     {
         const auto* presets = root.getChildByName ("presets");
         const auto* entry = presets != nullptr ? presets->getChildByName ("preset") : nullptr;
         return entry != nullptr && entry->getStringAttribute ("_Name_") == "Fresh";
     }},
    {"a shared preference save", "global.conf",
     [] (Instance& i, const std::function<void()>& spoil) { return saveSharedPreference (i, spoil, false); },
     holdsMouseSensitivity},
    {"a shared preference save on its way", "global.conf",
     [] (Instance& i, const std::function<void()>& spoil) { return saveSharedPreference (i, spoil, true); },
     holdsMouseSensitivity},
    // The shared list's other two writers, which nothing in this product calls.
    {"a value in a section of the shared file", "global.conf",
     [] (Instance& i, const std::function<void()>& spoil)
     {
         spoil();
         return i.shared.setConfigValue ("theme", "selected", "Copper");
     },
     holdsTheme},
    {"the shared list merged into its file", "global.conf",
     [] (Instance& i, const std::function<void()>& spoil)
     {
         spoil();
         i.shared[GlobalParamList::mouseSensitivity]->setLogicalValue (42, true);
         return i.shared.saveState ("global.conf", true);
     },
     holdsMouseSensitivity},
};

const std::string goodProduct = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuillonBraeLabs>\r\n"
                                "  <theme selected=\"Nordic\"/>\r\n  <presets>\r\n"
                                "    <preset _No_=\"1000\" _Name_=\"Kept\" knob_depth_param=\"3.0\"/>\r\n"
                                "  </presets>\r\n</QuillonBraeLabs>\r\n";

struct Spoil
{
    const char* what;
    std::string bytes;
    const char* fault; ///< what the user is told was wrong with them
};

const Spoil spoils[] = {
    {"NUL bytes in place of the document", std::string (300, '\0'), "not UTF-8 text"},
    {"a document cut short", goodProduct.substr (0, 100), "not valid XML"},
    {"garbage after the document", goodProduct + "ction=\"ok\"/>\r\n</presets>\r\n", "not valid XML"},
    {"NUL bytes after the document", goodProduct + std::string (4096, '\0'), "not UTF-8 text"},
    {"a byte that is not UTF-8", "<QuillonBraeLabs><theme selected=\"Caf\xe9\"/></QuillonBraeLabs>",
     "not UTF-8 text"},
    {"a byte-order mark before a document cut short", "\xef\xbb\xbf" + goodProduct.substr (0, 100),
     "not valid XML"},
};

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

/** Every entry of the folder, by name: a file's bytes, "-> target" for a
    link, "<folder>" for a folder (nothing followed). */
std::map<std::string, std::string> entriesOf (const juce::File& folder)
{
    std::map<std::string, std::string> entries;

    if (auto* dir = ::opendir (folder.getFullPathName().toRawUTF8()))
    {
        while (const auto* e = ::readdir (dir))
        {
            const std::string name (e->d_name);

            if (name == "." || name == "..")
                continue;

            const auto path = folder.getFullPathName().toStdString() + "/" + name;
            char target[4096];
            const auto n = ::readlink (path.c_str(), target, sizeof (target));

            if (n >= 0)
                entries[name] = "-> " + std::string (target, (size_t) n);
            else if (juce::File (path).isDirectory())
                entries[name] = "<folder>";
            else
                entries[name] = bytesOf (juce::File (path));
        }

        ::closedir (dir);
    }

    return entries;
}

/** The files of the folder that a file was set aside as. */
std::vector<juce::File> setAsideFiles (const juce::File& folder, const juce::String& fileName)
{
    std::vector<juce::File> found;

    for (const auto& [name, bytes] : entriesOf (folder))
        if (ConfigFileSetAside::isAsideNameOf (juce::String (name), fileName))
            found.emplace_back (folder.getFullPathName() + "/" + juce::String (name));

    return found;
}

/** What is waiting to be told, taken. */
std::vector<LoadProblems::Problem> untoldProblems()
{
    std::vector<LoadProblems::Problem> problems;

    while (auto problem = LoadProblems::takeUntold())
        problems.push_back (*problem);

    return problems;
}

/** A fixed moment for the names files are set aside under, while it lives. */
class FixedAsideClock
{
public:
    FixedAsideClock() : previous (ConfigFileSetAside::setClock ([] { return moment(); })) {}
    ~FixedAsideClock() { ConfigFileSetAside::setClock (previous); }

    static juce::int64 moment() { return juce::Time (2026, 11, 17, 23, 59, 7).toMilliseconds(); }

private:
    ConfigFileSetAside::Clock previous;
};
} // namespace

//==============================================================================
TEST (SetAside, EveryWriteThatFindsSpoiledBytesSetsThemAsideUnchangedAndStartsANewFile)
{
    for (const auto& w : writes)
    {
        for (const auto& s : spoils)
        {
            SCOPED_TRACE (juce::String (w.what) + ", " + s.what);
            TempDataFolder temp;
            temp.dataFolder().createDirectory();
            const auto file = temp.file (w.file);

            // Read as they stood before one was spoiled.
            for (const char* name : {"Solvrin.conf", "global.conf"})
                ASSERT_TRUE (temp.file (name).replaceWithData (goodProduct.data(), goodProduct.size()));
            Instance instance;
            instance.bindShared();
            juce::String theme;
            ASSERT_TRUE (instance.front->getConfigValue ("theme", "selected", theme));
            untoldProblems();

            const auto spoil = [&] { ASSERT_TRUE (file.replaceWithData (s.bytes.data(), s.bytes.size())); };
            EXPECT_TRUE (w.write (instance, spoil)) << "stored, in a new file";
            ASSERT_TRUE (writesDone());

            const auto aside = setAsideFiles (temp.dataFolder(), w.file);
            ASSERT_EQ (aside.size(), 1u);
            EXPECT_EQ (bytesOf (aside[0]), s.bytes) << "the spoiled bytes, unchanged";

            const auto reading = ConfigFileReader::read (file);
            ASSERT_TRUE (reading.isDocument());
            EXPECT_TRUE (w.holdsIt (*reading.root));

            const auto problems = untoldProblems();
            ASSERT_EQ (problems.size(), 1u) << "told once";
            EXPECT_EQ (problems[0].file, file);
            EXPECT_EQ (problems[0].keptAs, aside[0]);
            EXPECT_EQ (problems[0].contentFault, juce::String (s.fault));

            // Not taken for a configuration file, a lock file or a temporary
            // (which a writer removes as stale).
            const auto name = aside[0].getFileName();
            EXPECT_FALSE (name.endsWith (ConfigFileNames::extension) || ConfigFileNames::isTemporary (name)
                          || ConfigFileNames::isTemporaryOf (name, w.file) || ConfigFileNames::isLockFile (name))
                << name;
        }
    }
}

// Found spoiled as the instance loads (no lock is waited for there): the
// files are set aside on the file write queue, and what loads next starts
// anew: no setting, no user preset listed, the shared file made again.
TEST (SetAside, FilesFoundSpoiledAsTheyLoadAreSetAsideBehindAndTheNextLoadStartsAnew)
{
    TempDataFolder temp;
    temp.dataFolder().createDirectory();
    const auto conf = temp.file ("Solvrin.conf"), shared = temp.file ("global.conf");
    const std::string cut = goodProduct.substr (0, 150), zeros (512, '\0');
    ASSERT_TRUE (conf.replaceWithData (cut.data(), cut.size()));
    ASSERT_TRUE (shared.replaceWithData (zeros.data(), zeros.size()));
    untoldProblems();

    Instance instance;
    instance.bindShared();
    juce::String theme;
    EXPECT_FALSE (instance.front->getConfigValue ("theme", "selected", theme));
    instance.front->refreshUserPresetsFromFile();
    ASSERT_TRUE (writesDone());

    const auto confAside = setAsideFiles (temp.dataFolder(), "Solvrin.conf");
    const auto sharedAside = setAsideFiles (temp.dataFolder(), "global.conf");
    ASSERT_EQ (confAside.size(), 1u);
    ASSERT_EQ (sharedAside.size(), 1u);
    EXPECT_EQ (bytesOf (confAside[0]), cut);
    EXPECT_EQ (bytesOf (sharedAside[0]), zeros);

    auto problems = untoldProblems();
    std::sort (problems.begin(), problems.end(), [] (const auto& a, const auto& b) { return a.file < b.file; });
    ASSERT_EQ (problems.size(), 2u);
    EXPECT_EQ (problems[0].file, conf);
    EXPECT_EQ (problems[0].keptAs, confAside[0]);
    EXPECT_EQ (problems[0].contentFault, "not valid XML");
    EXPECT_EQ (problems[1].file, shared);
    EXPECT_EQ (problems[1].keptAs, sharedAside[0]);
    EXPECT_EQ (problems[1].contentFault, "not UTF-8 text");

    // The next loads find no file.
    instance.front->refreshUserPresetsFromFile();
    const auto& pm = instance.front->getParamManager();
    for (int slot = pm.num_factory_presets; slot < pm.getNumPresets(); ++slot)
        EXPECT_FALSE (pm.presets[(size_t) slot].saved) << slot;
    EXPECT_FALSE (instance.front->getConfigValue ("theme", "selected", theme));

    instance.now += 1000;
    instance.shared.idleCheck();
    const auto reading = ConfigFileReader::read (shared);
    ASSERT_TRUE (reading.isDocument()) << "made anew by the look that found none";
    EXPECT_EQ (reading.root->getChildByName ("id")->getAllSubText(), "7");
    EXPECT_TRUE (untoldProblems().empty());
}

// Judged spoiled at its load, then changed (by the user, or another process
// that wrote it anew) before the set-aside could take the file's lock: only
// the bytes judged are ever moved. A file mended stays and is what the
// instance reads; one spoiled anew stays too, and the next load judges it
// and sets it aside.
TEST (SetAside, AFileChangedBetweenTheJudgementAndTheLockIsNotMoved)
{
    const struct
    {
        const char* file;
        std::function<void (Instance&)> load;
        std::function<juce::String (Instance&)> read;
    } files[] = {
        {"Solvrin.conf",
         [] (Instance& i)
         {
             juce::String out;
             EXPECT_FALSE (i.front->getConfigValue ("theme", "selected", out));
         },
         [] (Instance& i)
         {
             i.front->syncConfigValues();
             juce::String out;
             i.front->getConfigValue ("theme", "selected", out);
             return out;
         }},
        {"global.conf", [] (Instance& i) { i.bindShared(); },
         [] (Instance& i)
         {
             i.now += 1000;
             i.shared.idleCheck();
             return i.shared[GlobalParamList::mouseSensitivity]->getValueText();
         }},
    };

    const std::string judged = goodProduct.substr (0, 90);
    const std::string mended = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QuillonBraeLabs>"
                               "<theme selected=\"Mended\"/><mouseSensitivity>77</mouseSensitivity>"
                               "</QuillonBraeLabs>\r\n";
    // Other bytes that are no document either: the re-read under the lock
    // judges them spoiled too, and only the stamp tells them apart.
    const std::string spoiledAnew = goodProduct.substr (0, 120);

    for (const auto& f : files)
    {
        for (const auto* change : {&mended, &spoiledAnew})
        {
            const bool isMended = change == &mended;
            SCOPED_TRACE (juce::String (f.file) + (isMended ? ", mended" : ", spoiled anew"));
            TempDataFolder temp;
            temp.dataFolder().createDirectory();
            const auto file = temp.file (f.file);
            ASSERT_TRUE (file.replaceWithData (judged.data(), judged.size()));
            untoldProblems();
            Instance instance;

            {
                // The set-aside waits for the lock until the file is changed.
                HeldFileLock elsewhere (file, 30000);
                ASSERT_TRUE (elsewhere.isHeld());
                f.load (instance);
                ASSERT_TRUE (file.replaceWithData (change->data(), change->size()));
            }

            ASSERT_TRUE (writesDone());
            EXPECT_TRUE (setAsideFiles (temp.dataFolder(), f.file).empty());
            EXPECT_EQ (bytesOf (file), *change) << "left at its name as it was changed";

            for (const auto& problem : untoldProblems())
                EXPECT_FALSE (problem.wasSetAside()) << problem.keptAs.getFullPathName();

            if (isMended)
            {
                EXPECT_EQ (f.read (instance), juce::String (juce::String (f.file) == "global.conf" ? "77" : "Mended"));
                EXPECT_TRUE (ConfigFileReader::read (file).isDocument());
                continue;
            }

            // The next load judges the new bytes, and they are set aside.
            f.read (instance);
            ASSERT_TRUE (writesDone());
            const auto aside = setAsideFiles (temp.dataFolder(), f.file);
            ASSERT_EQ (aside.size(), 1u);
            EXPECT_EQ (bytesOf (aside[0]), spoiledAnew);
            const auto problems = untoldProblems();
            ASSERT_EQ (problems.size(), 1u);
            EXPECT_EQ (problems[0].keptAs, aside[0]);
        }
    }
}

namespace
{
/** While it lives, the names' clock of the set-asides changes the file to
    `bytes` at its first call, under the file's lock, right before the last
    look at the file ahead of its move: as a program that takes no lock (an
    editor, the user's own) writes it at the worst moment. */
class ChangedRightBeforeTheMove
{
public:
    ChangedRightBeforeTheMove (const juce::File& file, const std::string& bytes)
    {
        state().file = file;
        state().bytes = bytes;
        state().changed = false;
        state().armed = true;
        previous = ConfigFileSetAside::setClock (&call);
    }

    ~ChangedRightBeforeTheMove()
    {
        state().armed = false;
        ConfigFileSetAside::setClock (previous);
    }

    static bool changed() { return state().changed.load(); }

private:
    struct State
    {
        juce::File file;
        std::string bytes;
        std::atomic<bool> armed { false }, changed { false };
    };

    static State& state()
    {
        static State s;
        return s;
    }

    static juce::int64 call()
    {
        auto& s = state();

        if (s.armed.exchange (false))
            s.changed = s.file.replaceWithData (s.bytes.data(), s.bytes.size());

        return FixedAsideClock::moment();
    }

    ConfigFileSetAside::Clock previous;
};
} // namespace

// Judged spoiled under the file's lock (by the load's set-aside, which reads
// it again, or by a write), then changed right before the move by someone who
// takes no lock: the bytes at the name now were never judged, and stay where
// they are; the next write judges them and sets them aside.
TEST (SetAside, AFileChangedRightBeforeTheMoveIsNotMoved)
{
    const std::string judged = goodProduct.substr (0, 90), spoiledAnew = goodProduct.substr (0, 120);

    const struct
    {
        const char* what;
        /** Spoils the file with the judged bytes, the change armed by then. */
        std::function<void (Instance&, const juce::File&)> act;
    } cases[] = {
        {"the set-aside a load posted",
         [&] (Instance& i, const juce::File& file)
         {
             ASSERT_TRUE (file.replaceWithData (judged.data(), judged.size()));
             juce::String out;
             EXPECT_FALSE (i.front->getConfigValue ("theme", "selected", out));
         }},
        {"a setting's write",
         [&] (Instance& i, const juce::File& file)
         {
             ASSERT_TRUE (file.replaceWithData (goodProduct.data(), goodProduct.size()));
             juce::String out;
             ASSERT_TRUE (i.front->getConfigValue ("theme", "selected", out));
             const HeldQueueJob held { 30000 };
             EXPECT_TRUE (i.front->setConfigValue ("theme", "selected", "Copper"));
             ASSERT_TRUE (file.replaceWithData (judged.data(), judged.size()));
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempDataFolder temp;
        temp.dataFolder().createDirectory();
        const auto file = temp.file ("Solvrin.conf");
        Instance instance;
        untoldProblems();

        {
            const ChangedRightBeforeTheMove change (file, spoiledAnew);
            c.act (instance, file);
            ASSERT_TRUE (writesDone());
            ASSERT_TRUE (ChangedRightBeforeTheMove::changed()) << "the set-aside came as far as its move";
        }

        EXPECT_TRUE (setAsideFiles (temp.dataFolder(), "Solvrin.conf").empty());
        EXPECT_EQ (bytesOf (file), spoiledAnew) << "left at its name as it was changed";
        for (const auto& problem : untoldProblems())
            EXPECT_FALSE (problem.wasSetAside()) << problem.keptAs.getFullPathName();

        // The next write judges the new bytes: set aside, and the value stored.
        EXPECT_TRUE (storeAndWait (*instance.front, "theme", "selected", "Copper"));
        const auto aside = setAsideFiles (temp.dataFolder(), "Solvrin.conf");
        ASSERT_EQ (aside.size(), 1u);
        EXPECT_EQ (bytesOf (aside[0]), spoiledAnew);
        const auto reading = ConfigFileReader::read (file);
        ASSERT_TRUE (reading.isDocument());
        EXPECT_TRUE (holdsTheme (*reading.root));
        untoldProblems();
    }
}

// Set aside twice within one second (the name taken, by this file's earlier
// set-aside or by anything else): the new name counts on, and what holds the
// names taken is never replaced.
TEST (SetAside, ANameAlreadyTakenIsNotReplaced)
{
    const FixedAsideClock clock;
    const auto when = juce::Time (FixedAsideClock::moment());

    for (const auto& w : writes)
    {
        SCOPED_TRACE (w.what);
        TempDataFolder temp;
        Instance instance;
        instance.bindShared();
        const auto file = temp.file (w.file);
        const auto taken = [&] (int n) { return temp.file (ConfigFileSetAside::asideName (w.file, when, n)); };
        ASSERT_EQ (taken (1).getFileName(), juce::String (w.file) + ".unreadable-2026-12-17_23-59-07");
        ASSERT_EQ (taken (2).getFileName(), juce::String (w.file) + ".unreadable-2026-12-17_23-59-07-2");
        ASSERT_TRUE (taken (1).replaceWithText ("set aside first"));
        ASSERT_TRUE (taken (2).replaceWithText ("set aside second"));
        const std::string spoiled (100, '\0');

        const auto spoil = [&] { ASSERT_TRUE (file.replaceWithData (spoiled.data(), spoiled.size())); };
        EXPECT_TRUE (w.write (instance, spoil));
        ASSERT_TRUE (writesDone());

        EXPECT_EQ (taken (1).loadFileAsString(), juce::String ("set aside first"));
        EXPECT_EQ (taken (2).loadFileAsString(), juce::String ("set aside second"));
        EXPECT_EQ (bytesOf (taken (3)), spoiled);
        EXPECT_EQ (setAsideFiles (temp.dataFolder(), w.file).size(), 3u);
        untoldProblems();
    }
}

// What is not spoiled bytes stays where it is and keeps refusing the writes:
// a document, also one of another kind or one the reading gate refuses, may
// be the user's; a folder or a link is not ours to move.
TEST (SetAside, WhatIsNotSpoiledBytesIsLeftAsItIs)
{
    const struct
    {
        const char* what;
        std::function<void (const juce::File&)> place;
    } kinds[] = {
        {"a document of another kind",
         [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("<?xml version=\"1.0\"?><html><body/></html>")); }},
        {"a document the reading gate refuses (a DTD)",
         [] (const juce::File& f)
         { ASSERT_TRUE (f.replaceWithText ("<!DOCTYPE QuillonBraeLabs><QuillonBraeLabs><theme selected=\"a\"/>"
                                           "</QuillonBraeLabs>")); }},
        {"a folder holding a file",
         [] (const juce::File& f)
         {
             ASSERT_TRUE (f.createDirectory());
             ASSERT_TRUE (f.getChildFile ("notes.txt").replaceWithText ("mine"));
         }},
        {"a link to spoiled bytes",
         [] (const juce::File& f)
         {
             const std::string zeros (64, '\0');
             ASSERT_TRUE (f.getSiblingFile ("elsewhere").replaceWithData (zeros.data(), zeros.size()));
             ASSERT_EQ (::symlink ("elsewhere", f.getFullPathName().toRawUTF8()), 0);
         }},
    };

    for (const auto& w : writes)
    {
        for (const auto& k : kinds)
        {
            SCOPED_TRACE (juce::String (w.what) + ", " + k.what);
            TempDataFolder temp;
            temp.dataFolder().createDirectory();
            ASSERT_NO_FATAL_FAILURE (k.place (temp.file (w.file)));
            Instance instance;
            instance.bindShared();
            const auto before = entriesOf (temp.dataFolder());
            const auto& report = juce::String (w.file) == "global.conf" ? instance.shared.getWriteReport()
                                                                         : instance.front->getWriteReport();
            const auto told = report.lastFailure().sequence;

            EXPECT_FALSE (w.write (instance, [] {}));
            ASSERT_TRUE (writesDone());

            // Refused as before (the merge of the list tells no report).
            if (report.lastFailure().sequence != told)
            {
                EXPECT_TRUE (report.lastFailure().isRefusalOfUnreadableFile());
            }

            // Everything as it was (the lock files and the other file may come).
            const auto after = entriesOf (temp.dataFolder());
            for (const auto& [name, content] : before)
                EXPECT_TRUE (after.count (name) != 0 && after.at (name) == content) << name;
            EXPECT_TRUE (setAsideFiles (temp.dataFolder(), w.file).empty());

            for (const auto& problem : untoldProblems())
                EXPECT_FALSE (problem.wasSetAside());
        }
    }
}

// Another process keeps the file's lock past the wait: the set-aside a load
// posted gives up, the file is told as it was found, left as it is, and the
// next write that gets the lock sets it aside and goes on.
TEST (SetAside, ALockKeptElsewhereLeavesTheSpoiledFileToTheNextWrite)
{
    TempDataFolder temp;
    temp.dataFolder().createDirectory();
    const auto conf = temp.file ("Solvrin.conf");
    const std::string spoiled (256, '\0');
    ASSERT_TRUE (conf.replaceWithData (spoiled.data(), spoiled.size()));
    untoldProblems();
    Instance instance;

    {
        HeldFileLock elsewhere (conf, 100);
        ASSERT_TRUE (elsewhere.isHeld());
        juce::String out;
        EXPECT_FALSE (instance.front->getConfigValue ("theme", "selected", out));
        ASSERT_TRUE (writesDone());
    }

    EXPECT_EQ (bytesOf (conf), spoiled);
    EXPECT_TRUE (setAsideFiles (temp.dataFolder(), "Solvrin.conf").empty());
    auto problems = untoldProblems();
    ASSERT_EQ (problems.size(), 1u);
    EXPECT_FALSE (problems[0].wasSetAside());
    EXPECT_EQ (problems[0].reason, "Solvrin.conf is not UTF-8 text");

    EXPECT_TRUE (storeAndWait (*instance.front, "theme", "selected", "Copper"));
    const auto aside = setAsideFiles (temp.dataFolder(), "Solvrin.conf");
    ASSERT_EQ (aside.size(), 1u);
    EXPECT_EQ (bytesOf (aside[0]), spoiled);
    const auto reading = ConfigFileReader::read (conf);
    ASSERT_TRUE (reading.isDocument());
    EXPECT_TRUE (holdsTheme (*reading.root));
    problems = untoldProblems();
    ASSERT_EQ (problems.size(), 1u);
    EXPECT_EQ (problems[0].keptAs, aside[0]);
}

// A document that begins with UTF-8's byte-order mark (a text editor may add
// one, and XML allows it) is the document it is: its presets are listed, its
// settings and preferences read, and every write goes on, written without a
// mark. Bytes after a mark that are no document are set aside as any others.
TEST (SetAside, ADocumentAfterAByteOrderMarkIsReadAsItIsAndWrittenWithoutOne)
{
    const std::string mark = "\xef\xbb\xbf";
    const std::string goodShared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuillonBraeLabs>\r\n"
                                   "  <mouseSensitivity>150</mouseSensitivity>\r\n  <siblingPref>kept</siblingPref>\r\n"
                                   "</QuillonBraeLabs>\r\n";

    TempDataFolder temp;
    temp.dataFolder().createDirectory();
    const auto conf = temp.file ("Solvrin.conf"), shared = temp.file ("global.conf");
    ASSERT_TRUE (conf.replaceWithData ((mark + goodProduct).data(), mark.size() + goodProduct.size()));
    ASSERT_TRUE (shared.replaceWithData ((mark + goodShared).data(), mark.size() + goodShared.size()));
    untoldProblems();

    Instance instance;
    instance.bindShared();
    juce::String theme;
    EXPECT_TRUE (instance.front->getConfigValue ("theme", "selected", theme));
    EXPECT_EQ (theme, "Nordic");
    instance.front->refreshUserPresetsFromFile();
    EXPECT_EQ (instance.front->getParamManager().presets[6].name, "Kept") << "the stored preset listed";
    EXPECT_EQ (instance.shared[GlobalParamList::mouseSensitivity]->getValueText(), "150");
    ASSERT_TRUE (writesDone());
    EXPECT_TRUE (untoldProblems().empty());

    EXPECT_TRUE (storeAndWait (*instance.front, "theme", "selected", "Copper"));
    EXPECT_TRUE (instance.front->saveCurrentPresetAsNewUserFromUI ("Fresh"));
    EXPECT_TRUE (saveSharedPreference (instance, [] {}, false));
    ASSERT_TRUE (writesDone());

    for (const auto& file : {conf, shared})
    {
        SCOPED_TRACE (file.getFileName());
        EXPECT_TRUE (setAsideFiles (temp.dataFolder(), file.getFileName()).empty());
        const auto bytes = bytesOf (file);
        EXPECT_EQ (bytes.substr (0, 5), "<?xml") << "written without a mark";
    }

    const auto product = ConfigFileReader::read (conf);
    ASSERT_TRUE (product.isDocument());
    EXPECT_TRUE (holdsTheme (*product.root));
    juce::StringArray names;
    for (auto* preset : product.root->getChildByName ("presets")->getChildIterator())
        names.add (preset->getStringAttribute ("_Name_"));
    EXPECT_EQ (names.joinIntoString (","), "Kept,Fresh");
    const auto sharedNow = ConfigFileReader::read (shared);
    ASSERT_TRUE (sharedNow.isDocument());
    EXPECT_TRUE (holdsMouseSensitivity (*sharedNow.root));
    EXPECT_EQ (sharedNow.root->getChildByName ("siblingPref")->getAllSubText(), "kept");
    EXPECT_TRUE (untoldProblems().empty());
}
