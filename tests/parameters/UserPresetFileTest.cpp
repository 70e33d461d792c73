/*
 * Drives the saving, deleting, reverting and reloading of presets through a front, then checks
 * three places: the model's slots, the live parameter values and the XML in Solvrin.conf. User
 * slots start at 6 and are filed under numbers from 1000, so slot 6 is entry 1000 and slot 9 is
 * entry 1003; the default, slot 0, is entry 1. A second front built over the same folder often
 * serves as an independent reader of what reached the disk. Where a write is taken apart, the
 * order is prepare, performFileWrite, finish, and the model learns the outcome only in the last
 * step.
 */
#include "PresetTestSupport.h"

#include "BDPStruct.h"
#include "support/StoreAndWait.h"

#include <gtest/gtest.h>

#include <functional>

using namespace PresetTestSupport;

namespace
{
// Declaration order matters here: members are initialised from top to bottom and destroyed in
// reverse, so the temporary folder and the clock exist before the front is built and outlive it.
// `pm` refers into `front` and must stay below it.
struct UserPresets : ::testing::Test
{
    TempDataFolder temp;
    FakeClock clock;
    std::unique_ptr<UberParamManager> front = buildFront();
    ParamManager& pm = front->getParamManager();

    juce::File conf() const { return temp.file ("Solvrin.conf"); }
    Parameter& at (int index) { return *pm[index]; }

    // Replaces the whole file. The entries go in as raw XML, so a caller must pass well-formed
    // elements. The folder is created first because replaceWithText does not make missing parent
    // folders and would fail without it.
    void writeConf (const juce::String& presetEntries)
    {
        temp.dataFolder().createDirectory();
        conf().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QuillonBraeLabs><presets>" +
                                presetEntries + "</presets></QuillonBraeLabs>\r\n");
    }

    // Parses the file afresh on each call, so it shows what is on disk now and not what a model
    // remembers. The result is null when the file is missing or is not XML.
    std::unique_ptr<juce::XmlElement> readConf() const { return juce::parseXML (conf()); }

    /** The stored entry with the given number (the first one), or null. */
    static const juce::XmlElement* entry (const juce::XmlElement& root, int number)
    {
        if (const auto* presets = root.getChildByName ("presets"))
            for (const auto* e : presets->getChildIterator())
                if (e->getIntAttribute ("_No_") == number)
                    return e;

        return nullptr;
    }

    // The search reads the file, so it runs under the file lock. The lock is released on return:
    // the slot is a finding of that moment and is not reserved for the caller.
    int freeSlot()
    {
        const juce::ScopedLock sl (UberParamManager::file_guard);
        return pm.getFreeUserPreset (front->getConfigFileName());
    }

    // Stores the live state in the first free slot, which becomes the current preset. The helper
    // returns void because the ASSERT macros need that; a failed one leaves this helper, not the
    // test that called it.
    void saveAsUser (const juce::String& name)
    {
        const int slot = freeSlot();
        ASSERT_GE (slot, 0);
        ASSERT_TRUE (front->saveCurrentFactoryPresetAsUserFromUI (slot, name));
    }
};

// Builds live entries for `first` to `last`, both included, with the one numbered `deleted` marked
// as deleted. Pass -1 to mark none, as no entry has that number.
juce::String entries (int first, int last, int deleted)
{
    juce::String s;

    for (int n = first; n <= last; ++n)
        s << "<preset _No_=\"" << n << "\" _Name_=\"P" << n << "\"" << (n == deleted ? " _Deleted_=\"1\"" : "") << "/>";

    return s;
}
} // namespace

TEST_F (UserPresets, FreeSlotIsTheFirstUserNumberWithoutALiveEntry)
{
    EXPECT_EQ (freeSlot(), 6); // no file yet

    // Twenty live entries fill the user slots 6 to 25, so there is nothing left to offer and the
    // answer is -1.
    writeConf (entries (1000, 1019, -1));
    EXPECT_EQ (freeSlot(), -1);

    // A deleted entry counts as free: 1003 is the fourth user number, hence slot 6 + 3 = 9.
    writeConf (entries (1000, 1019, 1003));
    EXPECT_EQ (freeSlot(), 9);

    // Text that does not parse counts as holding no entries, so the search starts again at the
    // first user slot.
    conf().replaceWithText ("not xml at all");
    EXPECT_EQ (freeSlot(), 6);
}

TEST_F (UserPresets, SavingAsUserSelectsTheSlotAndStoresItWithExactValues)
{
    front->changeParameterFromUI (BDP.depth, at (BDP.depth).logicalToNormalized (4.2));
    // Set as a logical value, with no trip through the normalized range, so the reload below can
    // be compared with the literal 3149.6. Depth goes through a normalized value and is compared
    // with what the parameter really holds.
    at (BDP.freq).setLogicalValue (3149.6, true);
    saveAsUser ("Mine");

    EXPECT_EQ (pm.current_preset, 6);
    EXPECT_TRUE (pm.presets[6].saved);
    EXPECT_EQ (pm.presets[6].name, "Mine");

    const auto root = readConf();
    ASSERT_NE (root, nullptr);
    const auto* stored = entry (*root, 1000);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getAttributeName (0), "_No_");
    EXPECT_EQ (stored->getAttributeName (1), "_Name_");
    EXPECT_EQ (stored->getStringAttribute ("_Name_"), "Mine");
    // The readable attribute is rounded, 3149.6 becoming 3100. The reload below still gives
    // 3149.6, so the exact value cannot come from this attribute: loading must take it from
    // elsewhere in the entry.
    EXPECT_EQ (stored->getStringAttribute ("knob_freq_param"), "3100");

    // Reloading the slot from the file gives the very same values.
    auto other = buildFront();
    // loadCurrentPreset fills the slot that current_preset names, so the index is set before the
    // call.
    other->getParamManager().current_preset = 6;
    {
        const juce::ScopedLock sl (UberParamManager::file_guard);
        other->getParamManager().loadCurrentPreset ("Solvrin.conf");
    }
    EXPECT_EQ ((*other->getParamManager()[BDP.freq]).getLogicalValue(), 3149.6);
    EXPECT_EQ ((*other->getParamManager()[BDP.depth]).getLogicalValue(), at (BDP.depth).getLogicalValue());
    EXPECT_EQ (other->getParamManager().presets[6].name, "Mine");
}

TEST_F (UserPresets, StoringOverADeletedEntryReusesIt)
{
    writeConf ("<preset _No_=\"1000\" _Name_=\"Old\" _Deleted_=\"1\"/>");
    saveAsUser ("New");

    const auto root = readConf();
    const auto* presets = root->getChildByName ("presets");
    // One child means the old entry was rewritten in place and no second entry with number 1000
    // was added. Its deletion mark is set to 0, not removed.
    ASSERT_EQ (presets->getNumChildElements(), 1);
    EXPECT_EQ (presets->getChildElement (0)->getStringAttribute ("_Deleted_"), "0");
    EXPECT_EQ (presets->getChildElement (0)->getStringAttribute ("_Name_"), "New");
}

TEST_F (UserPresets, DeletingAMissingNumberRewritesTheFileUnchanged)
{
    writeConf (entries (1000, 1001, -1));
    // Slot 9 stands for number 1003, while the file holds only 1000 and 1001. Nothing matches, yet
    // the deletion finishes as a success, and neither entry may be dropped or marked.
    auto write = pm.prepareDelete ("Solvrin.conf", 9);
    ParamManager::performFileWrite (write);
    EXPECT_TRUE (pm.finishDelete (write));
    EXPECT_EQ (readConf()->getChildByName ("presets")->getNumChildElements(), 2);
    EXPECT_EQ (readConf()->toString().indexOf ("_Deleted_"), -1);
}

TEST_F (UserPresets, SaveAsDefaultThenRevertLeavesTheEntryDeletedAndDefaultAtFactoryValues)
{
    front->changeParameterFromUI (BDP.depth, at (BDP.depth).logicalToNormalized (9.0));
    // Read back after the change, not taken as 9.0, since the value passed through its normalized
    // form.
    const double stored = at (BDP.depth).getLogicalValue();
    ASSERT_TRUE (front->saveCurrentPresetAsDefaultFromUI());
    EXPECT_TRUE (pm.presets[0].saved);

    // Going to another preset and back makes the values come from slot 0 again, which shows that
    // the slot itself holds the stored version.
    front->selectPresetFromUI (2);
    front->selectPresetFromUI (0);
    EXPECT_EQ (at (BDP.depth).getLogicalValue(), stored);

    // Reset of the stored "Default" brings back the stored version.
    front->changeParameterFromUI (BDP.depth, at (BDP.depth).logicalToNormalized (1.0));
    front->resetCurrentPresetFromUI();
    EXPECT_EQ (at (BDP.depth).getLogicalValue(), stored);

    // Moves the current preset to slot 6, so the revert has to bring slot 0 back as well as its
    // values. It also gives the file a second entry, which the revert must leave unmarked.
    saveAsUser ("Mine");
    front->revertDefaultPresetFromUI();
    EXPECT_EQ (pm.current_preset, 0);
    EXPECT_EQ (at (BDP.depth).getLogicalValue(), 0.0);
    EXPECT_FALSE (pm.presets[0].saved);

    const auto root = readConf();
    ASSERT_NE (entry (*root, 1), nullptr);
    EXPECT_EQ (entry (*root, 1)->getStringAttribute ("_Deleted_"), "1");
    EXPECT_EQ (entry (*root, 1000)->getStringAttribute ("_Deleted_"), "");
}

TEST_F (UserPresets, ReloadingASlotWhoseEntryIsDeletedLeavesItEmpty)
{
    saveAsUser ("Mine");
    front->deleteCurrentUserPreset();
    EXPECT_EQ (pm.current_preset, 0);
    EXPECT_FALSE (pm.presets[6].saved);
    EXPECT_EQ (pm.presets[6].name, "USER001");
    EXPECT_EQ (entry (*readConf(), 1000)->getStringAttribute ("_Deleted_"), "1");

    // Points the model at the emptied slot by hand and loads it. Entry 1000 is still in the file
    // but marked as deleted, so the load must neither mark the slot as saved nor bring values
    // back.
    pm.current_preset = 6;
    const juce::ScopedLock sl (UberParamManager::file_guard);
    pm.loadCurrentPreset ("Solvrin.conf");
    EXPECT_FALSE (pm.presets[6].saved);
    EXPECT_EQ (pm.presets[6].getValue (BDP.depth), 0.0);
}

TEST_F (UserPresets, DeletingTheCurrentUserPresetEndsOnThePresetThePrunedHistoryNames)
{
    // The visits run 2, 6, 1, 6. Once the steps that concern slot 6 are gone, the last preset left
    // in the history is 1, and that is where the deletion must land, not on the default.
    front->selectPresetFromUI (2);
    saveAsUser ("Mine"); // from Drums to slot 6, no undo step of its own
    front->selectPresetFromUI (1);
    front->selectPresetFromUI (6);
    front->changeParameterFromUI (BDP.depth, 0.3f);

    front->deleteCurrentUserPreset();
    EXPECT_EQ (pm.current_preset, 1);
    EXPECT_FALSE (pm.presets[6].saved);

    // Every remaining step concerns presets that still exist.
    while (front->canUndo())
    {
        const auto e = front->undo_info.getUndoItem (0);
        EXPECT_FALSE (e.op == UndoInfo::opChangePreset && e.preset_index == 6);
        front->undo();
    }
}

TEST_F (UserPresets, OverwritingWritesOnlyAUserPreset)
{
    // Covers the default and another factory preset. The check that no file exists works only
    // while nothing has been stored, so this loop must stay ahead of the saveAsUser call below.
    for (const int factory : {0, 2})
    {
        SCOPED_TRACE (factory);
        front->selectPresetFromUI (factory);
        front->changeParameterFromUI (BDP.depth, at (BDP.depth).logicalToNormalized (13.0));
        EXPECT_FALSE (front->saveCurrentUserPresetFromUI());
        EXPECT_FALSE (conf().exists());
        EXPECT_FALSE (pm.presets[(size_t) factory].saved);
        EXPECT_TRUE (front->isChangedByUserCached());
    }

    saveAsUser ("Mine");
    front->changeParameterFromUI (BDP.depth, at (BDP.depth).logicalToNormalized (3.0));
    EXPECT_TRUE (front->saveCurrentUserPresetFromUI());
    EXPECT_EQ (entry (*readConf(), 1000)->getStringAttribute ("knob_depth_param"), "3.0");
}

TEST_F (UserPresets, DeletingAPresetThatIsNotCurrentLeavesTheLiveStateAlone)
{
    // "Gone" takes slot 6 and "Here" takes slot 7, which stays current. The deletion of slot 6
    // then concerns a preset that is not live.
    saveAsUser ("Gone");
    saveAsUser ("Here");
    ASSERT_EQ (pm.current_preset, 7);
    front->changeParameterFromUI (BDP.depth, at (BDP.depth).logicalToNormalized (5.0));
    const double live = at (BDP.depth).getLogicalValue();

    // The caller passes the name along with the slot, and both must match a stored user preset. A
    // mismatch deletes nothing, so a slot whose content changed between question and answer is
    // left alone.
    EXPECT_FALSE (front->deleteUserPresetFromUI (6, "Other name")) << "renamed since the user was asked";
    EXPECT_FALSE (front->deleteUserPresetFromUI (2, front->getPresetName (2))) << "a factory preset";
    EXPECT_TRUE (pm.presets[6].saved);

    EXPECT_TRUE (front->deleteUserPresetFromUI (6, "Gone"));
    EXPECT_EQ (pm.current_preset, 7);
    EXPECT_EQ (at (BDP.depth).getLogicalValue(), live);
    EXPECT_FALSE (pm.presets[6].saved);
    EXPECT_EQ (pm.presets[6].name, "USER001");
    EXPECT_EQ (entry (*readConf(), 1000)->getStringAttribute ("_Deleted_"), "1");
    EXPECT_EQ (entry (*readConf(), 1001)->getStringAttribute ("_Deleted_"), "");
    EXPECT_FALSE (front->deleteUserPresetFromUI (6, "Gone")) << "already gone";
}

TEST_F (UserPresets, SavingOverTheCurrentUnsavedSlotKeepsTheLiveValues)
{
    // A reloaded state brings its user slot back unsaved and current.
    pm.setCurrentPreset (6, true);
    front->changeParameterFromUI (BDP.depth, at (BDP.depth).logicalToNormalized (5.5));
    const double live = at (BDP.depth).getLogicalValue();
    // The slot offered is the current one, since being current does not make it saved. Saving
    // therefore has the same slot as source and target, and must not load the empty slot over the
    // live 5.5.
    ASSERT_EQ (freeSlot(), 6);
    saveAsUser ("Again");
    EXPECT_EQ (at (BDP.depth).getLogicalValue(), live);
    EXPECT_EQ (pm.presets[6].getValue (BDP.depth), live);
}

// A plain TEST, because the fixture would build its front before the body runs. Here each case
// needs its own folder, spoilt before the front exists.
TEST (UserPresetFailures, AFailedSaveIsReportedAndLeavesThePresetUnsaved)
{
    struct Case
    {
        const char* what;
        std::function<void (TempDataFolder&)> spoil;
    };

    const Case cases[] = {
        // A document, well-formed, that the reading gate refuses (a file cut
        // short is set aside instead, and the save goes ahead).
        {"unreadable file",
         [] (TempDataFolder& t)
         {
             t.dataFolder().createDirectory();
             t.file ("Solvrin.conf").replaceWithText ("<!DOCTYPE QuillonBraeLabs><QuillonBraeLabs><presets/>"
                                                      "</QuillonBraeLabs>");
         }},
        // An empty one is replaced by the file: nothing is lost there.
        {"folder holding a file in place of the file",
         [] (TempDataFolder& t) { t.file ("Solvrin.conf").getChildFile ("notes.txt").create(); }},
        {"root of another name",
         [] (TempDataFolder& t)
         {
             t.dataFolder().createDirectory();
             t.file ("Solvrin.conf").replaceWithText ("<SomethingElse><presets/></SomethingElse>");
         }},
        {"data folder cannot be made",
         [] (TempDataFolder& t)
         {
             // The parent must exist for the text to be written. The file then occupies the data
             // folder's own path, so no folder can be created there.
             t.dataFolder().getParentDirectory().createDirectory();
             t.dataFolder().replaceWithText ("a file where the folder belongs");
         }},
    };

    for (const auto& c : cases)
    {
        TempDataFolder temp;
        FakeClock clock;
        c.spoil (temp);
        const auto conf = temp.file ("Solvrin.conf");
        // Stays empty where no regular file exists, which covers the folder in its place and the
        // folder that cannot be made. The last check then demands that there still is no file with
        // content.
        const auto before = conf.existsAsFile() ? conf.loadFileAsString() : juce::String();

        auto front = buildFront();
        auto& pm = front->getParamManager();
        // Makes an unsaved user slot current, so the first save is refused because of the file and
        // not because the preset is a factory one.
        pm.setCurrentPreset (6, true);
        front->renameCurrentPresetFromUI ("Mine");

        EXPECT_FALSE (front->saveCurrentUserPresetFromUI()) << c.what;
        EXPECT_FALSE (pm.presets[6].saved) << c.what;
        EXPECT_TRUE (front->isChangedByUserCached()) << c.what;
        EXPECT_FALSE (front->saveCurrentFactoryPresetAsUserFromUI (7, "Other")) << c.what;
        EXPECT_FALSE (pm.presets[7].saved) << c.what;
        EXPECT_FALSE (front->saveCurrentPresetAsDefaultFromUI()) << c.what;
        EXPECT_EQ (conf.existsAsFile() ? conf.loadFileAsString() : juce::String(), before) << c.what;
    }
}

TEST_F (UserPresets, APresetSurvivesAConfigurationWriteWithinTheSameSecond)
{
    // The store loads the file (and remembers its stamp) ...
    storeAndWait (*front, "theme", "selected", "Classic");
    front->syncConfigValues();
    const auto remembered = conf().getLastModificationTime();
    ASSERT_EQ (ConfigStore::config_file_stamp, ConfigFileReader::stampOf (conf()));

    // ... another instance stores a preset within the same second ...
    auto other = buildFront();
    const int slot = freeSlot();
    ASSERT_TRUE (other->saveCurrentFactoryPresetAsUserFromUI (slot, "Kept"));
    // Puts the earlier modification time back, so the time alone cannot reveal the other
    // instance's write. If the first instance then wrote from the copy it remembered, "Kept" would
    // vanish from the file.
    conf().setLastModificationTime (remembered);

    // ... and the first instance then writes a setting.
    storeAndWait (*front, "theme", "selected", "Dark");

    const auto root = readConf();
    ASSERT_NE (root, nullptr);
    ASSERT_NE (entry (*root, 1000), nullptr);
    EXPECT_EQ (entry (*root, 1000)->getStringAttribute ("_Name_"), "Kept");
    EXPECT_EQ (root->getChildByName ("theme")->getStringAttribute ("selected"), "Dark");
}

// Another configuration file that holds a presets section (the product's
// own, moved aside) lends its user presets to a model.
TEST_F (UserPresets, TheGlobalPresetSectionCarriesSavedUserPresetsToAnotherModel)
{
    const juce::String shared ("Shared.conf");
    auto sharedFile = [&] { return temp.file (shared); };
    // Held for the whole test, although saveAsUser takes the same lock again through freeSlot.
    // That works because a JUCE critical section can be entered again by the thread that owns it.
    const juce::ScopedLock sl (UberParamManager::file_guard);

    EXPECT_FALSE (pm.hasGlobalPresets (shared)) << "no file";
    temp.dataFolder().createDirectory();
    sharedFile().replaceWithText ("<QuillonBraeLabs><other/></QuillonBraeLabs>");
    EXPECT_FALSE (pm.hasGlobalPresets (shared)) << "no presets section";

    front->changeParameterFromUI (BDP.depth, at (BDP.depth).logicalToNormalized (4.2));
    saveAsUser ("Mine");
    // Moving the file, not copying it, leaves no Solvrin.conf behind, so the other model can get
    // "Mine" only from the shared file.
    ASSERT_TRUE (conf().moveFileTo (sharedFile()));
    EXPECT_TRUE (pm.hasGlobalPresets (shared));

    auto other = buildFront();
    auto& otherModel = other->getParamManager();
    otherModel.loadGlobalPresets (shared);
    EXPECT_EQ (otherModel.presets[6].name, "Mine");
    EXPECT_TRUE (otherModel.presets[6].saved);
    EXPECT_EQ (otherModel.presets[6].getValue (BDP.depth), pm.presets[6].getValue (BDP.depth));
    EXPECT_NEAR (otherModel.presets[6].getValue (BDP.depth), 4.2, 1e-6);
}

// The front waits for the file's lock without its own lock: the live state
// may change between what a write takes (prepare) and its outcome (finish),
// by the host's automation or a program change. The file holds what was
// asked for; the change stays, as an edit of the stored preset, or with
// the preset the host chose, which the write does not take back.
TEST_F (UserPresets, AChangeOfTheLiveStateWhileAPresetIsWrittenStaysAndTheFileHoldsWhatWasAsked)
{
    enum class Write { saveOver, saveAsNew, saveAsDefault };
    struct Case
    {
        const char* what;
        Write write;
        bool programChange; // else Depth from the host's automation
        int current;        // the current preset afterwards; -1: the slot written
    };
    const Case cases[] = {
        {"save over, automation", Write::saveOver, false, -1},
        {"save over, program change", Write::saveOver, true, 1},
        {"save as new, automation", Write::saveAsNew, false, -1},
        {"save as new, program change", Write::saveAsNew, true, 1},
        {"save as default, automation", Write::saveAsDefault, false, 0},
        {"save as default, program change", Write::saveAsDefault, true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Starts each case without a file, so "Mine" goes to slot 6 every time. Each case also
        // builds its own writer, and the fixture's front takes no part.
        temp.dataFolder().deleteRecursively();
        auto writer = buildFront();
        auto& model = writer->getParamManager();
        auto& param = *model[BDP.depth];
        const auto depth = [&param] { return param.roundToPrecision (param.getLogicalValue()); };
        writer->changeParameterFromUI (BDP.depth, param.logicalToNormalized (4.0));
        ASSERT_TRUE (writer->saveCurrentPresetAsNewUserFromUI ("Mine"));
        writer->changeParameterFromUI (BDP.depth, param.logicalToNormalized (5.0));

        const auto name = writer->getConfigFileName();
        // The write takes the live Depth, 5.0, at this point. What follows moves the live state to
        // 12.0 or to preset 1, and neither may reach the file. Slot -1 leaves the choice of a free
        // slot to the write.
        auto write = c.write == Write::saveOver ? model.prepareStoreCurrent (name, "Mine")
                     : c.write == Write::saveAsNew ? model.prepareStoreAs (name, -1, "Theirs", true)
                                                   : model.prepareStoreDefault (name);
        if (c.programChange)
            model.setCurrentPreset (1, true);
        else
            writer->setParameterFromHost (BDP.depth, param.logicalToNormalized (12.0));
        const double live = depth();

        ParamManager::performFileWrite (write);
        // finishStoreAs reports a slot, negative on failure, while the other two report plain
        // success; the comparison brings them to one form.
        const bool stored = c.write == Write::saveOver    ? model.finishStoreCurrent (write)
                            : c.write == Write::saveAsNew ? model.finishStoreAs (write) >= 0
                                                          : model.finishStoreDefault (write);
        ASSERT_TRUE (stored);
        // Asked of the write itself, since a new preset was requested without a slot. With "Mine"
        // in slot 6 the new one goes to 7, and the default to 0.
        const int slot = write.getSlot();

        EXPECT_EQ (model.current_preset, c.current < 0 ? slot : c.current);
        EXPECT_EQ (depth(), live) << "the change stays";
        EXPECT_TRUE (model.presets[(size_t)slot].saved);

        auto reader = buildFront();
        reader->refreshUserPresetsFromFile();
        const auto& read = reader->getParamManager();
        if (c.write == Write::saveAsDefault)
        {
            // The default is filed as entry 1, outside the user numbers, so its stored Depth is
            // read straight from the XML.
            const auto root = readConf();
            ASSERT_NE (root, nullptr);
            ASSERT_NE (entry (*root, 1), nullptr);
            EXPECT_EQ (entry (*root, 1)->getStringAttribute ("knob_depth_param"), "5.0");
        }
        else
        {
            EXPECT_EQ (read.presets[(size_t)slot].getValue (BDP.depth), 5.0) << "the file holds what was asked";
        }
    }
}
