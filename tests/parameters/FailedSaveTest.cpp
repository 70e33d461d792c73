/*
 * Makes the configuration file unwritable or unreachable, runs saves, deletes and reverts through
 * a front, and checks that each one fails without a trace. Three views are compared around an
 * action: shown() takes what the front presents, readAfterRestart() what a new front reads back
 * from the file, and getWriteReport() the failure that was recorded. The order matters: the stored
 * state is set up and read first, then the obstacle lives in a scope of its own around the action,
 * and the file is read again after that scope has ended. The test without a data folder differs,
 * as its obstacle is there before the front is built and stays.
 */
#include "PresetTestSupport.h"

#include "BDPStruct.h"
#include "HeldFileLock.h"
#include "support/FullDisk.h"
#include "support/StoreAndWait.h"

#include <gtest/gtest.h>


using namespace PresetTestSupport;

// A save that did not reach the file is never shown as saved: the presets
// stay as the file holds them, the failure is reported, and a new instance
// reading the file afterwards finds exactly that.

namespace
{
/** What a fresh instance reads from the file: names of preset 0 and the user slots 6 to 8
    ("" when not stored) and the theme. */
struct Stored
{
    // Four entries in the order 0, 6, 7, 8, for example "Default", "Kept" and two empty strings.
    std::vector<juce::String> names;
    juce::String theme;

    bool operator== (const Stored& other) const { return names == other.names && theme == other.theme; }
};

Stored readAfterRestart()
{
    // Has to come before buildFront(), so that the new front starts from the file and not from
    // what earlier fronts in this process left in memory. The front under test stays alive
    // meanwhile.
    TempDataFolder::dropStoreTree();
    auto front = buildFront();
    auto& pm = front->getParamManager();
    Stored s;

    for (int i : {0, 6, 7, 8})
    {
        // The load below works on the current preset, so the slot is selected first. The lock is
        // taken after that and let go at the end of each turn.
        pm.setCurrentPreset (i, true);
        const juce::ScopedLock sl (UberParamManager::file_guard);
        pm.loadCurrentPreset ("Solvrin.conf");
        // An unsaved slot counts as empty whatever name it carries, so a leftover name is not
        // taken for a stored preset.
        s.names.push_back (pm.presets[(size_t)i].saved ? pm.presets[(size_t)i].name : juce::String());
    }

    // The theme stays empty when none is stored, so a lost theme makes the comparison fail as
    // well.
    front->getConfigValue ("theme", "selected", s.theme);
    return s;
}

/** The presets of a front as the editor shows them. */
struct Shown
{
    int current;
    juce::String currentName;
    std::vector<bool> saved;
    std::vector<juce::String> names;
    bool changedByUser;

    // All five fields count, so a failed action that changes no more than a name or the changed
    // mark is still noticed.
    bool operator== (const Shown& o) const
    {
        return current == o.current && currentName == o.currentName && saved == o.saved && names == o.names &&
               changedByUser == o.changedByUser;
    }
};

Shown shown (UberParamManager& front)
{
    const auto& pm = front.getParamManager();
    // The values follow the order of Shown's members; the two empty braces are the lists filled
    // below, where index i is slot i in both. Everything is copied, so a snapshot does not change
    // with the front.
    Shown s{pm.current_preset, front.getCurrentPresetName(), {}, {}, front.isChangedByUserCached()};

    for (const auto& p : pm.presets)
    {
        s.saved.push_back (p.saved);
        s.names.push_back (p.name);
    }

    return s;
}

/** Stores a theme, a default of our own (Depth 3) and "Kept" in the first
    user slot. */
void storeADefaultAndKept (UberParamManager& front)
{
    auto& pm = front.getParamManager();
    // A failed ASSERT leaves this function but not the test that called it, which is why the
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE (storeAndWait (front, "theme", "selected", "Metal"));
    // The front takes a normalized value, so the logical 3.0 is converted by the parameter itself.
    front.changeParameterFromUI (BDP.depth, pm[BDP.depth]->logicalToNormalized (3.0));
    ASSERT_TRUE (front.saveCurrentPresetAsDefaultFromUI());
    // Saved last, and slot 6 is then the current preset: the overwrite and delete cases of the
    // first test act on the current user preset without selecting it.
    ASSERT_TRUE (front.saveCurrentFactoryPresetAsUserFromUI (6, "Kept"));
}

/** While it lives the data folder cannot be reached: the folder, or its
    parent, is moved aside and a regular file takes its place (root ignores
    permissions, so a file in the way stands for a folder that cannot be
    searched or a parent that cannot be written). What it held is put back
    afterwards. */
class UnreachableFolder
{
public:
    explicit UnreachableFolder (const juce::File& folderToBlock)
        : folder (folderToBlock), aside (folderToBlock.getSiblingFile (folderToBlock.getFileName() + ".aside"))
    {
        // The folder has to move before the file can take its path. These are EXPECTs because a
        // constructor cannot use gtest's ASSERTs.
        EXPECT_TRUE (folder.moveFileTo (aside));
        EXPECT_TRUE (folder.replaceWithText ("in the way"));
    }

    ~UnreachableFolder()
    {
        // The file in the way goes first, which frees the path for the folder to come back to.
        folder.deleteFile();
        aside.moveFileTo (folder);
    }

private:
    // Both are paths and not handles, so folder goes on naming the blocked place while its
    // contents lie under aside.
    juce::File folder, aside;

    // A copy would put the folder back when it died, while the original was still meant to block
    // it.
    JUCE_DECLARE_NON_COPYABLE (UnreachableFolder)
};
} // namespace

TEST (FailedSave, EverySaveThatCannotReachTheFileLeavesThePresetsAsStoredAndIsReported)
{
    // A full disk, and the file's lock kept by another process that hangs
    // with it: nothing is written in either case.
    struct Spoil
    {
        const char* what;
        ConfigFileWriter::Fault fault;
        // Returns the obstacle as a shared_ptr to void, so that unrelated types fit one table. The
        // pointer still runs the right destructor, and the obstacle lasts as long as the caller
        // keeps it.
        std::function<std::shared_ptr<void> (TempDataFolder&)> start;
    };

    const Spoil spoils[] = {
        {"a full disk", ConfigFileWriter::Fault::writeFailed,
         [] (TempDataFolder&) { return std::make_shared<FullDisk>(); }},
        {"the lock kept elsewhere", ConfigFileWriter::Fault::lockTimedOut,
         [] (TempDataFolder& t)
         {
             auto held = std::make_shared<HeldFileLock> (t.file ("Solvrin.conf"));
             // Without the lock the save would succeed, and the case would fail for a reason that
             // has nothing to do with saving.
             EXPECT_TRUE (held->isHeld());
             return held;
         }},
    };

    struct Case
    {
        const char* what;
        WriteReport::Action action;
        std::function<bool (UberParamManager&)> act;
    };

    // Each action would succeed without the obstacle: slot 7 is free for the create, and the
    // others find "Kept" in slot 6 or the stored default.
    const Case cases[] = {
        {"create", WriteReport::Action::presetCreate,
         [] (UberParamManager& f) { return f.saveCurrentFactoryPresetAsUserFromUI (7, "New"); }},
        {"overwrite and rename", WriteReport::Action::presetOverwrite,
         [] (UberParamManager& f) { return f.overwriteCurrentUserPresetFromUI ("Renamed"); }},
        {"overwrite", WriteReport::Action::presetOverwrite,
         [] (UberParamManager& f) { return f.saveCurrentUserPresetFromUI(); }},
        {"save as default", WriteReport::Action::defaultSave,
         [] (UberParamManager& f) { return f.saveCurrentPresetAsDefaultFromUI(); }},
        {"delete", WriteReport::Action::presetDelete,
         [] (UberParamManager& f) { return f.deleteCurrentUserPreset(); }},
        {"delete by name", WriteReport::Action::presetDelete,
         [] (UberParamManager& f) { return f.deleteUserPresetFromUI (6, "Kept"); }},
        {"revert default", WriteReport::Action::defaultRevert,
         [] (UberParamManager& f) { return f.revertDefaultPresetFromUI(); }},
    };

    for (const auto& spoil : spoils)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (spoil.what) + ", " + c.what);
            // Declared before the front and so destroyed after it: the front still has its folder
            // and clock while it is torn down.
            TempDataFolder temp;
            FakeClock clock;

            // Stored: "Kept" in the first user slot, a default of our own, a theme.
            auto front = buildFront();
            auto& pm = front->getParamManager();
            ASSERT_NO_FATAL_FAILURE (storeADefaultAndKept (*front));
            // An unsaved change on top of the stored Depth of 3. An action that failed but
            // reloaded or reset the preset would show up as a Depth other than 7.
            front->changeParameterFromUI (BDP.depth, pm[BDP.depth]->logicalToNormalized (7.0));
            const auto stored = readAfterRestart();
            ASSERT_EQ (stored.names, (std::vector<juce::String>{"Default", "Kept", "", ""}));

            const auto before = shown (*front);
            const double live = pm[BDP.depth]->getLogicalValue();
            // The text of the first undo item, or empty when there is none, so a failed action
            // that adds or drops an undo step is seen.
            const auto undoBefore = front->canUndo() ? front->getUndoItemText (0) : juce::String();
            // An earlier failure could carry the same action and fault; a higher sequence shows
            // that this one is new.
            const auto failuresBefore = front->getWriteReport().lastFailure().sequence;
            bool result;
            {
                // Lives in this inner scope, so the disk or the lock is free again before the file
                // is read back below.
                const auto spoiled = spoil.start (temp);
                result = c.act (*front);
            }

            EXPECT_FALSE (result);
            EXPECT_TRUE (shown (*front) == before) << "the presets must show what the file holds";
            EXPECT_EQ (front->canUndo() ? front->getUndoItemText (0) : juce::String(), undoBefore);
            // Compared without a tolerance, since the value must not have been set again at all.
            EXPECT_EQ (pm[BDP.depth]->getLogicalValue(), live) << "the live sound is kept";

            const auto failure = front->getWriteReport().lastFailure();
            EXPECT_GT (failure.sequence, failuresBefore);
            EXPECT_EQ (failure.action, c.action);
            EXPECT_EQ (failure.outcome.fault, spoil.fault);
            EXPECT_EQ (failure.outcome.file, temp.file ("Solvrin.conf"));

            EXPECT_TRUE (readAfterRestart() == stored) << "the file is as it was";
            juce::StringArray files;
            for (const auto& f : temp.dataFolder().findChildFiles (juce::File::findFiles, false))
                files.add (f.getFileName());
            // The file system lists files in no fixed order, so they are sorted before they are
            // joined. The dot sorts before the letter S, which puts the lock file first.
            files.sort (false);
            EXPECT_EQ (files.joinIntoString (", "), ".Solvrin.conf.lock, Solvrin.conf")
                << "the file and its lock file, no temporary file left";
        }
    }
}

TEST (FailedSave, WithoutADataFolderNothingIsShownAsSaved)
{
    struct Case
    {
        const char* what;
        std::function<void (TempDataFolder&)> spoil;
    };

    const Case cases[] = {
        {"a file in the folder's place",
         [] (TempDataFolder& t)
         {
             // The parent has to exist for a file to be written where the data folder would be.
             t.dataFolder().getParentDirectory().createDirectory();
             t.dataFolder().replaceWithText ("in the way");
         }},
        {"the folder's path below a file",
         [] (TempDataFolder& t)
         {
             // No folder can be made below a regular file, so the configuration path that goes
             // through this one can never come into being.
             const auto blocker = t.home().getChildFile ("plain-file");
             blocker.replaceWithText ("in the way");
             ::setenv ("XDG_CONFIG_HOME", blocker.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempDataFolder temp;
        FakeClock clock;
        // Done before the front is built, so the front never sees a usable folder.
        c.spoil (temp);

        auto front = buildFront();
        auto& pm = front->getParamManager();
        const auto before = shown (*front);

        EXPECT_FALSE (storeAndWait (*front, "theme", "selected", "Metal"));
        // Checked right after the action, as the next failure takes its place as the last one.
        EXPECT_EQ (front->getWriteReport().lastFailure().outcome.fault, ConfigFileWriter::Fault::folderUnavailable);
        EXPECT_FALSE (front->saveCurrentFactoryPresetAsUserFromUI (7, "New"));
        EXPECT_EQ (front->getWriteReport().lastFailure().action, WriteReport::Action::presetCreate);
        EXPECT_EQ (front->getWriteReport().lastFailure().outcome.fault, ConfigFileWriter::Fault::folderUnavailable);
        EXPECT_FALSE (front->saveCurrentPresetAsDefaultFromUI());
        // One comparison covers the three failed actions above together.
        EXPECT_TRUE (shown (*front) == before);
        EXPECT_FALSE (pm.presets[7].saved);

        auto after = buildFront();
        juce::String theme ("<none>");
        after->getConfigValue ("theme", "selected", theme);
        EXPECT_EQ (theme, "<none>");
    }
}

TEST (FailedSave, ADeleteOrRevertTheStoreCannotSeeIsReportedAndChangesNothing)
{
    struct Spoil
    {
        const char* what;
        // Names the folder and leaves the blocking to the loop, because the presets must be stored
        // while the folder can still be reached.
        std::function<juce::File (TempDataFolder&)> folderToBlock;
    };

    const Spoil spoils[] = {
        {"a regular file in the data folder's place", [] (TempDataFolder& t) { return t.dataFolder(); }},
        {"the data folder moved away, its parent unreachable",
         [] (TempDataFolder& t) { return t.dataFolder().getParentDirectory(); }},
    };

    struct Case
    {
        const char* what;
        WriteReport::Action action;
        std::function<bool (UberParamManager&)> act;
    };

    // The second row deletes slot 7 while slot 6 is current, so a delete that does not touch the
    // current preset is covered too.
    const Case cases[] = {
        {"delete", WriteReport::Action::presetDelete,
         [] (UberParamManager& f) { return f.deleteCurrentUserPreset(); }},
        {"delete another by name", WriteReport::Action::presetDelete,
         [] (UberParamManager& f) { return f.deleteUserPresetFromUI (7, "Second"); }},
        {"revert default", WriteReport::Action::defaultRevert,
         [] (UberParamManager& f) { return f.revertDefaultPresetFromUI(); }},
    };

    for (const auto& spoil : spoils)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (spoil.what) + ", " + c.what);
            TempDataFolder temp;
            FakeClock clock;

            // Stored: a default of our own, "Kept" and "Second"; "Kept" is current.
            auto front = buildFront();
            ASSERT_NO_FATAL_FAILURE (storeADefaultAndKept (*front));
            ASSERT_TRUE (front->saveCurrentFactoryPresetAsUserFromUI (7, "Second"));
            // Selects "Kept" again after "Second" was saved, so that the delete of the current
            // preset has slot 6 as its target.
            front->selectPresetFromUI (6);
            const auto stored = readAfterRestart();
            ASSERT_EQ (stored.names, (std::vector<juce::String>{"Default", "Kept", "Second", ""}));

            const auto before = shown (*front);
            const auto failuresBefore = front->getWriteReport().lastFailure().sequence;
            bool result;
            {
                // Its destructor puts the folder back at the end of this scope, before the file is
                // read again.
                UnreachableFolder blocked (spoil.folderToBlock (temp));
                result = c.act (*front);
            }

            EXPECT_FALSE (result);
            EXPECT_TRUE (shown (*front) == before) << "the presets must show what the file holds";

            const auto failure = front->getWriteReport().lastFailure();
            EXPECT_GT (failure.sequence, failuresBefore);
            EXPECT_EQ (failure.action, c.action);
            // The file being out of sight must be reported as such; taking it for a file without
            // the preset would let a delete pass as done.
            EXPECT_EQ (failure.outcome.fault, ConfigFileWriter::Fault::folderUnavailable);
            EXPECT_EQ (failure.outcome.file, temp.file ("Solvrin.conf"));

            EXPECT_TRUE (readAfterRestart() == stored) << "the file is as it was";
        }
    }
}
