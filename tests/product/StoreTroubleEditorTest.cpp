#include "PluginEditor.h"

#include "AddUserPresetOverlay.h"
#include "BDPStruct.h"
#include "BD_SettingsLF.h"
#include "BD_SlidersSectionBody.h"
#include "BD_ToolbarMenus.h"
#include "ConfigFileReader.h"
#include "ConfigFileSetAside.h"
#include "DeleteUserPresetOverlay.h"
#include "ExternalXml.h"
#include "FontManager.h"
#include "InfoBanner.h"
#include "OverwriteDefaultPresetOverlay.h"
#include "OverwriteUserPresetOverlay.h"
#include "PluginProcessor.h"
#include "ParamList.h"
#include "RevertDefaultPresetOverlay.h"
#include "ScreenshotFile.h"
#include "ShownEditor.h"
#include "Themes.h"
#include "parameters/HeldFileLock.h"
#include "parameters/LocksUnavailable.h"
#include "parameters/TempDataFolder.h"

#include "support/FileModesObeyed.h"
#include "support/FullDisk.h"
#include "support/AwaitWrites.h"
#include "support/DiskFaults.h"
#include "support/HeldWrites.h"
#include "support/MessagePump.h"
#include "support/ScreenFile.h"

#include "support/RecordingEditorServices.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// The editor as a user meets a configuration file that cannot be written or
// read: every save the user starts that does not reach the file is told in
// the banner, naming the file and the reason, and the preset box shows what
// the file holds; an unreadable file is told once, and left as it is with
// where it is and how to start anew, or, when its bytes are no document at
// all, set aside under a name the user is told.
namespace
{
/** The editors these tests tick are counted as seen by the user, on the
    screen or not: what they tell is the question here, not whether a host
    shows them (UnseenEditorTest). */
const EveryEditorSeen everyEditorSeen;
using MessagePump::pumpUntil;

juce::String bannerText (const SolvrinEditor& editor)
{
    return editor.banner != nullptr ? editor.banner->text : juce::String();
}

const juce::String fullDisk = "the disk is full or Solvrin.conf can't be written.";

/** What the banner adds about a file left in the way: where it is, and what the user can do. */
juce::String wayOn (const TempDataFolder& home)
{
    return " Moving it out of " + home.dataFolder().getFullPathName()
           + " (or deleting it) lets the plug-in start a new one.";
}

class StoreTroubleTest : public ::testing::Test
{
protected:
    UberParamManager& upm() { return processor->getUberParamManager(); }
    juce::File conf() const { return home.file ("Solvrin.conf"); }

    /** Stored: "Kept" in the first user slot (current), a default of our own, a theme. */
    void storePresets()
    {
        ASSERT_TRUE (upm().setConfigValue ("theme", "selected", "Nordic"));
        ASSERT_TRUE (upm().saveCurrentPresetAsDefaultFromUI());
        ASSERT_TRUE (upm().saveCurrentFactoryPresetAsUserFromUI (6, "Kept"));
        ASSERT_EQ (upm().getCurrentPresetName(), "Kept");
    }

    /** The editor after its first ticks: its stored scale and presets shown,
        and what it stored as it opened (its missing settings) written, so
        that nothing of its opening lands on a disk the test spoils next, or
        after the test read the file. */
    std::unique_ptr<SolvrinEditor> openEditor()
    {
        auto editor = std::make_unique<SolvrinEditor> (processor.get());
        EXPECT_TRUE (pumpUntil ([&] { return editor->curtain.getParentComponent() == nullptr; }));
        EXPECT_TRUE (writesDone()) << "the writes of the editor's opening";
        return editor;
    }

    /** Runs look with the editor shown in a window at the scales (1 and 2
        unless given) in three themes, for pictures a person looks at. */
    void inThemesAndScales (const std::function<void (SolvrinEditor&, const juce::String& theme, float scale)>& look,
                            std::initializer_list<float> scales = {1.0f, 2.0f})
    {
        for (const juce::String theme : {"Classic", "Nordic", "Copper"})
        {
            upm().setConfigValue ("theme", "selected", theme);

            for (float s : scales)
            {
                ShownEditor shown (*processor, s);
                ASSERT_TRUE (shown.shown());
                look (*shown.editor, theme, s);
                shown.window.clearContentComponent();

                if (HasFatalFailure())
                    return;
            }
        }
    }

    /** Writes image to SOLVRIN_PRODUCT_SCREEN_DIR as <stem>_<theme>_<scale %>.png. */
    static void writeScreen (const juce::Image& image, const juce::String& stem, const juce::String& theme, float s)
    {
        const juce::File folder (SOLVRIN_PRODUCT_SCREEN_DIR);
        folder.createDirectory();
        const auto file =
            screenFile (folder, stem + "_" + theme.toLowerCase() + "_" + juce::String (juce::roundToInt (s * 100)), ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out)) << file.getFullPathName();
    }

    /** A value of the shared file, or "<absent>". */
    juce::String sharedPreference (const char* name) const
    {
        const auto root = juce::parseXML (home.file ("global.conf"));
        const auto* element = root != nullptr ? root->getChildByName (name) : nullptr;
        return element != nullptr ? element->getAllSubText() : juce::String ("<absent>");
    }

    /** The editor's next ticks, run now. */
    static void tick (SolvrinEditor& editor, int times = 3)
    {
        for (int i = 0; i < times; ++i)
            editor.timerCallback();
    }

    /** What the editor tells (nothing: empty) over its next ticks, run here
        once the writes on their way have ended: the tick after a write tells
        what came of it. The editor's own ticks are not waited for: its count
        stops at 50, two seconds after its opening, and a wait for five more
        then never ended. */
    static juce::String toldOverTicks (SolvrinEditor& editor, int times = 5)
    {
        EXPECT_TRUE (writesDone()) << "the writes on their way before the ticks";
        tick (editor, times);
        return bannerText (editor);
    }

    /** A preset box entry chosen and the dialog it opens confirmed, with
        `typedName` typed into the name field where the dialog has one;
        `meanwhile` (when given) runs while the dialog is open. */
    static void confirmPresetDialog (SolvrinEditor& editor, int menuId, const char* typedName,
                                     const std::function<void()>& meanwhile = {})
    {
        editor.handleContextMenuClick (menuId, &editor.presetBox);
        ASSERT_NE (editor.currentDialogOverlay, nullptr);

        if (meanwhile)
            meanwhile();

        juce::Button* confirm = nullptr;
        if (auto* add = dynamic_cast<AddUserPresetOverlay*> (editor.currentDialogOverlay))
        {
            add->nameEditor.setText (typedName, false);
            add->textEditorTextChanged (add->nameEditor);
            confirm = &add->confirmButton;
        }
        else if (auto* del = dynamic_cast<DeleteUserPresetOverlay*> (editor.currentDialogOverlay))
            confirm = &del->confirmButton;
        else if (auto* def = dynamic_cast<OverwriteDefaultPresetOverlay*> (editor.currentDialogOverlay))
            confirm = &def->confirmButton;
        else if (auto* rev = dynamic_cast<RevertDefaultPresetOverlay*> (editor.currentDialogOverlay))
            confirm = &rev->confirmButton;
        ASSERT_NE (confirm, nullptr);
        ASSERT_TRUE (confirm->isEnabled());

        confirm->triggerClick();
    }

    /** A data folder the user may not write (mode 0555), without the lock
        files (a folder restored by hand, say), until the result goes; the
        writes on their way land first. */
    std::shared_ptr<void> readOnlyDataFolder() const
    {
        EXPECT_TRUE (writesDone()) << "the writes on their way before the folder turns read-only";
        for (const char* name : {"Solvrin.conf", "global.conf"})
            home.file (ConfigFileLock::lockFileName (name)).deleteFile();

        const auto folder = home.dataFolder();
        EXPECT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
        auto modes = std::make_shared<FileModesObeyed>();
        EXPECT_TRUE (modes->obeyed());
        return std::shared_ptr<void> (nullptr,
                                      [folder, modes] (void*) mutable
                                      {
                                          modes.reset();
                                          ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
                                      });
    }

    /** The new copy of every write removed right before it takes its file's
        place (as a writer that took it for stale does), until the result
        goes; the writes on their way land first. */
    static std::shared_ptr<void> copyRemovedBeforeItsRename()
    {
        EXPECT_TRUE (writesDone()) << "the writes on their way before their copies are removed";
        const auto previous = ConfigFileWriter::setBeforeRename (
            [] (const juce::File& temporary, const juce::File&) { ::unlink (temporary.getFullPathName().toRawUTF8()); });
        return std::shared_ptr<void> (nullptr, [previous] (void*) { ConfigFileWriter::setBeforeRename (previous); });
    }

    /** A fresh start: no processor, no tree, an empty data folder. */
    void startAfresh()
    {
        processor.reset();
        TempDataFolder::dropStoreTree();
        home.dataFolder().deleteRecursively();
        home.dataFolder().createDirectory();
    }

    TempDataFolder home;
    std::unique_ptr<SolvrinProcessor> processor = std::make_unique<SolvrinProcessor>();
};

const juce::String sharedFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuillonBraeLabs>\r\n"
                                "  <sliderMode>velocity</sliderMode>\r\n  <mouseSensitivity>150</mouseSensitivity>\r\n"
                                "  <useOpenGL>no</useOpenGL>\r\n  <id>4242</id>\r\n  <siblingPref>kept</siblingPref>\r\n"
                                "</QuillonBraeLabs>\r\n";
} // namespace

//==============================================================================
TEST_F (StoreTroubleTest, EveryPresetChangeThatIsNotStoredIsToldAndTheBoxShowsWhatIsStored)
{
    storePresets();
    ASSERT_TRUE (upm().saveCurrentFactoryPresetAsUserFromUI (7, "Second"));
    upm().selectPresetFromUI (6);

    // A full disk, and a data folder the store cannot reach: a regular file
    // in its place (root ignores permissions, so this stands for a folder
    // that cannot be searched, or one moved away below a read-only parent).
    struct Spoil
    {
        const char* what;
        juce::String why;
        std::function<std::shared_ptr<void>()> start;
    };

    const Spoil spoils[] = {
        {"a full disk", fullDisk, [] { return std::make_shared<FullDisk>(); }},
        {"the file's lock kept by another process", "Solvrin.conf was kept locked by another process.",
         [this] { return std::make_shared<HeldFileLock> (conf()); }},
        {"the new copy removed before its rename", "Solvrin.conf's new copy was removed before it took its place.",
         [] { return copyRemovedBeforeItsRename(); }},
        {"a read-only data folder without its lock files", "the folder of Solvrin.conf is read-only.",
         [this] { return readOnlyDataFolder(); }},
        {"a file in the data folder's place", "the folder for Solvrin.conf can't be created.",
         [this]
         {
             EXPECT_TRUE (writesDone()) << "the writes on their way before the folder goes";
             const auto folder = home.dataFolder(), aside = folder.getSiblingFile ("aside");
             EXPECT_TRUE (folder.moveFileTo (aside));
             EXPECT_TRUE (folder.replaceWithText ("in the way"));
             return std::shared_ptr<void> (nullptr,
                                           [folder, aside] (void*)
                                           {
                                               folder.deleteFile();
                                               aside.moveFileTo (folder);
                                           });
         }},
    };

    // Each case starts on "Kept", chosen after "Second". A delete and a
    // revert move the live state at the click, as the musician sees it (to
    // "Second", which the history names, and to the factory's "Default",
    // which is what the stored one holds here); the box then shows that,
    // "Kept" still listed and the stored default still stored.
    struct Case
    {
        const char* what;
        int menuId;
        const char* typedName; ///< typed into the dialog's name field, when it has one
        const char* told;
        const char* shown;     ///< the name the box shows afterwards
        int shownId;           ///< and its item, ticked
        bool changed;          ///< the live state shown as changed
    };

    const Case cases[] = {
        {"create", PresetComboBox::saveAsNewId, "Fresh", "Preset not created: ", "Kept", 7, true},
        {"overwrite and rename", PresetComboBox::overwriteId, "Renamed", "Preset not saved: ", "Kept", 7, true},
        {"delete", PresetComboBox::deleteId, nullptr, "Preset not deleted: ", "Second", 8, false},
        {"save as default", PresetComboBox::saveAsDefaultId, nullptr, "Default state not saved: ", "Kept", 7, true},
        {"revert default", PresetComboBox::revertDefaultId, nullptr, "Default state not reverted: ", "Default", 1,
         false},
    };

    // What the editor stores as it opens (its missing settings) is written
    // behind it. Held up here, as a slow disk holds it, until the disk is
    // spoiled: the opening waits for it before the test reads the file or
    // spoils the disk, or it fails there and is told in place of the
    // preset's trouble, and every later case reads the banner of the one
    // before.
    HeldWrites slowDisk;
    auto editor = openEditor();
    const auto stored = conf().loadFileAsString();
    ASSERT_EQ (editor->presetBox.getText(), "Kept");
    ASSERT_EQ (bannerText (*editor), "");

    for (const auto& spoil : spoils)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (spoil.what) + ", " + c.what);
            upm().selectPresetFromUI (7);
            upm().selectPresetFromUI (6);
            upm().changeParameterFromUI (BDP.depth, upm().getParamManager()[BDP.depth]->logicalToNormalized (9.0));
            editor->removeBanner();

            {
                const auto spoiled = spoil.start();
                slowDisk.letGo();
                ASSERT_NO_FATAL_FAILURE (confirmPresetDialog (*editor, c.menuId, c.typedName));
                ASSERT_TRUE (pumpUntil ([&] { return bannerText (*editor).isNotEmpty(); }));
            }

            EXPECT_EQ (bannerText (*editor), juce::String (c.told) + spoil.why);
            EXPECT_EQ (editor->currentDialog, nullptr) << "the dialog closed as after any confirm";

            // The box shows the stored preset under its stored name, marked
            // as changed while the live state is not that preset as stored.
            tick (*editor);
            EXPECT_EQ (editor->presetBox.resetEnabled, c.changed);
            EXPECT_EQ (editor->presetBox.getText(), juce::String (c.shown));
            EXPECT_EQ (editor->presetBox.getSelectedId(), c.shownId);
            EXPECT_EQ (editor->presetBox.deleteEnabled, c.shownId > 6);
            EXPECT_EQ (editor->presetBox.getNumItems(), 6 + 2) << "the factory presets, \"Kept\" and \"Second\"";

            // What a restart reads is what was there before.
            EXPECT_EQ (conf().loadFileAsString(), stored);
        }
    }
}

// While this editor's dialog is open, another instance changes what the
// file holds: it gives the slot of "Kept" (Depth 2) to a new preset, stores
// "Kept" again with values of its own, or takes the last free slot. What the
// user confirms here writes nothing over it and is told for what it is; the
// box shows what the file holds, beside the live state (nothing ticked) when
// its slot holds another preset. Confirmed again over the same preset, seen
// now, the write goes ahead.
TEST_F (StoreTroubleTest, WhatAnotherInstanceChangedWhileADialogWasOpenIsToldAndTheBoxShowsWhatTheFileHolds)
{
    const auto replaceKept = [] (UberParamManager& there)
    {
        there.selectPresetFromUI (6);
        ASSERT_TRUE (there.deleteCurrentUserPreset());
        ASSERT_TRUE (there.saveCurrentPresetAsNewUserFromUI ("Theirs"));
    };
    const auto storeKeptAgain = [] (UberParamManager& there)
    {
        there.selectPresetFromUI (6);
        there.changeParameterFromUI (BDP.depth, there.getParamManager()[BDP.depth]->logicalToNormalized (4.0));
        ASSERT_TRUE (there.overwriteCurrentUserPresetFromUI ("Kept"));
    };
    const auto takeEveryFreeSlot = [] (UberParamManager& there)
    {
        const auto& pm = there.getParamManager();
        for (int slot = 7; slot < pm.getNumPresets(); ++slot)
            ASSERT_TRUE (there.saveCurrentFactoryPresetAsUserFromUI (slot, "Theirs " + juce::String (slot)));
    };

    struct Case
    {
        const char* what;
        std::function<void (UberParamManager&)> elsewhere;
        int menuId;
        const char* typedName;
        const char* told;
        const char* listedInSlot; ///< what the box lists in the slot of "Kept" afterwards
        const char* shown;        ///< the name the live state goes by
        int shownId;              ///< the item ticked for it (0: none)
        const char* depth;        ///< the live Depth
        const char* again;        ///< confirmed again: the slot's preset and Depth in the file (null: not tried)
    };
    // A delete leaves "Kept" at the click, for "Default" (the history names
    // no other preset), and stays there.
    const Case cases[] = {
        {"overwrite and rename, the slot given to a new preset", replaceKept, PresetComboBox::overwriteId, "Renamed",
         "Preset not saved: another instance changed it meanwhile.", "Theirs", "Kept", 0, "9.0", nullptr},
        {"delete, the slot given to a new preset", replaceKept, PresetComboBox::deleteId, nullptr,
         "Preset not deleted: another instance changed it meanwhile.", "Theirs", "Default", 1, "0.0", nullptr},
        {"overwrite, stored again elsewhere under its name", storeKeptAgain, PresetComboBox::overwriteId, "Kept",
         "Preset not saved: another instance changed it meanwhile.", "Kept", "Kept", 7, "9.0", "Kept 9.0"},
        {"create, the last free slot taken", takeEveryFreeSlot, PresetComboBox::saveAsNewId, "Fresh",
         "Preset not created: no free slot is left.", "Kept", "Kept", 7, "9.0", nullptr},
    };

    // The preset the file holds in the slot of "Kept", with its Depth.
    const auto storedInSlot = [this]
    {
        const auto root = juce::parseXML (conf());
        const auto* presets = root != nullptr ? root->getChildByName ("presets") : nullptr;
        if (presets != nullptr)
            for (const auto* entry : presets->getChildIterator())
                if (entry->getIntAttribute ("_No_") == 1000 && !entry->getBoolAttribute ("_Deleted_"))
                    return entry->getStringAttribute ("_Name_") + " " + entry->getStringAttribute ("knob_depth_param");
        return juce::String ("-");
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        [&]
        {
            startAfresh();
            processor = std::make_unique<SolvrinProcessor>();
            upm().changeParameterFromUI (BDP.depth, upm().getParamManager()[BDP.depth]->logicalToNormalized (2.0));
            ASSERT_TRUE (upm().saveCurrentFactoryPresetAsUserFromUI (6, "Kept"));
            auto editor = openEditor();
            ASSERT_EQ (editor->presetBox.getText(), "Kept");
            upm().changeParameterFromUI (BDP.depth, upm().getParamManager()[BDP.depth]->logicalToNormalized (9.0));

            juce::String stored;
            ASSERT_NO_FATAL_FAILURE (confirmPresetDialog (*editor, c.menuId, c.typedName,
                                                          [&]
                                                          {
                                                              SolvrinProcessor other;
                                                              c.elsewhere (other.getUberParamManager());
                                                              stored = conf().loadFileAsString();
                                                          }));

            EXPECT_TRUE (pumpUntil ([&] { return bannerText (*editor).isNotEmpty(); }));
            EXPECT_EQ (bannerText (*editor), juce::String (c.told));
            EXPECT_EQ (conf().loadFileAsString(), stored);

            const auto listedInSlot = [&] { return editor->presetBox.getItemText (editor->presetBox.indexOfItemId (7)); };
            EXPECT_TRUE (pumpUntil ([&] { return listedInSlot() == c.listedInSlot; }));
            EXPECT_EQ (listedInSlot(), juce::String (c.listedInSlot));
            EXPECT_EQ (editor->presetBox.getText(), juce::String (c.shown));
            EXPECT_EQ (editor->presetBox.getSelectedId(), c.shownId)
                << "ticked only while the live state is the preset listed in its slot";
            EXPECT_EQ (editor->presetBox.deleteEnabled, c.shownId == 7);
            EXPECT_EQ (editor->presetBox.overwriteEnabled, c.shownId == 7);
            EXPECT_EQ (upm().getParamManager()[BDP.depth]->getValueText(), juce::String (c.depth));

            if (c.again == nullptr)
                return;

            ASSERT_NE (editor->banner, nullptr);
            editor->banner->closeButton.triggerClick();
            ASSERT_TRUE (pumpUntil ([&] { return editor->banner == nullptr; }));
            ASSERT_NO_FATAL_FAILURE (confirmPresetDialog (*editor, c.menuId, c.typedName));
            EXPECT_TRUE (pumpUntil ([&] { return storedInSlot() == c.again; }));
            EXPECT_EQ (storedInSlot(), juce::String (c.again)) << "confirmed again";
            tick (*editor);
            EXPECT_EQ (bannerText (*editor), "");
            EXPECT_EQ (editor->presetBox.getSelectedId(), 7);
        }();
    }
}

// Two tracks on the user preset "Shared 1", beside "Kept": the other one
// deletes it, and this one's overwrite is refused and told. "Shared 1" is
// then free here, as in any other instance: "Save As New" takes it, in any
// letter case, and stores it in a free slot, which both tracks list. The
// names the box lists stay taken, among them one the other track stored
// since this box last looked (read as the dialog opens), and the overwrite
// dialog of the new preset keeps its own name and refuses the others'.
TEST_F (StoreTroubleTest, ANameAnotherInstanceFreedIsTakenByTheCreateDialogAndOneItStoredIsNot)
{
    const auto setDepth = [] (UberParamManager& front, double depth)
    { front.changeParameterFromUI (BDP.depth, front.getParamManager()[BDP.depth]->logicalToNormalized (depth)); };
    const auto type = [] (AddUserPresetOverlay& dialog, const juce::String& text)
    {
        dialog.nameEditor.setText (text, false);
        dialog.textEditorTextChanged (dialog.nameEditor);
        return dialog.confirmButton.isEnabled();
    };
    const auto listedAs = [] (SolvrinEditor& editor, int slot)
    {
        const int index = editor.presetBox.indexOfItemId (slot + 1);
        return index >= 0 ? editor.presetBox.getItemText (index) : juce::String ("-");
    };

    ASSERT_TRUE (upm().saveCurrentFactoryPresetAsUserFromUI (6, "Shared 1"));
    ASSERT_TRUE (upm().saveCurrentFactoryPresetAsUserFromUI (7, "Kept"));
    upm().selectPresetFromUI (6);
    SolvrinProcessor otherTrack;
    auto& other = otherTrack.getUberParamManager();
    other.refreshUserPresetsFromFile();
    other.selectPresetFromUI (6);
    ASSERT_EQ (other.getCurrentPresetName(), "Shared 1");

    auto editor = openEditor();
    ASSERT_EQ (editor->presetBox.getText(), "Shared 1");
    ASSERT_TRUE (other.deleteCurrentUserPreset());

    setDepth (upm(), 9.0);
    ASSERT_NO_FATAL_FAILURE (confirmPresetDialog (*editor, PresetComboBox::overwriteId, "Shared 1"));
    ASSERT_TRUE (pumpUntil ([&] { return bannerText (*editor).isNotEmpty(); }));
    EXPECT_EQ (bannerText (*editor), "Preset not saved: another instance changed it meanwhile.");
    ASSERT_TRUE (pumpUntil ([&] { return listedAs (*editor, 6) == "-"; })) << "no longer listed";
    EXPECT_EQ (editor->presetBox.getText(), "Shared 1");
    EXPECT_FALSE (editor->presetBox.overwriteEnabled);
    editor->banner->closeButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return editor->banner == nullptr; }));

    // Stored by the other track after this box last looked.
    setDepth (other, 5.0);
    ASSERT_TRUE (other.saveCurrentFactoryPresetAsUserFromUI (8, "Fresh"));

    editor->handleContextMenuClick (PresetComboBox::saveAsNewId, &editor->presetBox);
    auto* create = dynamic_cast<AddUserPresetOverlay*> (editor->currentDialogOverlay);
    ASSERT_NE (create, nullptr);
    EXPECT_EQ (create->title, "CREATE USER PRESET");
    EXPECT_EQ (listedAs (*editor, 8), "Fresh") << "the list as the file holds it when the dialog opens";

    struct Name
    {
        juce::String typed;
        bool accepted;
    };
    const Name names[] = {
        {"Shared 1", true}, {"sHARED 1", true}, {"  Shared 1 ", true}, {"Kept", false},
        {"kEPT", false},    {"Fresh", false},   {"FRESH", false},      {upm().getPresetName (1).toLowerCase(), false},
    };
    for (const auto& n : names)
        EXPECT_EQ (type (*create, n.typed), n.accepted) << "\"" << n.typed << "\"";

    ASSERT_TRUE (type (*create, "Shared 1"));
    create->confirmButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return listedAs (*editor, 6) == "Shared 1"; }));
    EXPECT_TRUE (pumpUntil ([&] { return editor->currentDialog == nullptr; }));
    tick (*editor);
    EXPECT_EQ (bannerText (*editor), "");
    EXPECT_EQ (editor->presetBox.getText(), "Shared 1");
    EXPECT_EQ (editor->presetBox.getSelectedId(), 7);
    EXPECT_EQ (upm().getParamManager()[BDP.depth]->getValueText(), "9.0");

    other.refreshUserPresetsFromFile();
    for (const auto& [slot, name] : std::map<int, juce::String>{{6, "Shared 1"}, {7, "Kept"}, {8, "Fresh"}})
    {
        EXPECT_EQ (other.getPresetName (slot), name);
        EXPECT_FALSE (other.getParamManager().isEmptyUserPreset (slot)) << name;
        EXPECT_EQ (listedAs (*editor, slot), name);
    }

    // The new preset's overwrite dialog: its own name, not another's.
    ASSERT_TRUE (editor->presetBox.overwriteEnabled);
    editor->handleContextMenuClick (PresetComboBox::overwriteId, &editor->presetBox);
    auto* overwrite = dynamic_cast<OverwriteUserPresetOverlay*> (editor->currentDialogOverlay);
    ASSERT_NE (overwrite, nullptr);
    EXPECT_TRUE (overwrite->confirmButton.isEnabled());
    const Name renames[] = {{"Kept", false}, {"FRESH", false}, {"Renamed", true}, {"Shared 1", true}};
    for (const auto& n : renames)
        EXPECT_EQ (type (*overwrite, n.typed), n.accepted) << "\"" << n.typed << "\"";
    overwrite->cancelButton.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return editor->currentDialog == nullptr; }));
}

TEST_F (StoreTroubleTest, ASettingThatIsNotWrittenIsToldWhateverFileItGoesTo)
{
    struct Spoil
    {
        const char* what;
        std::function<juce::String (const char* file)> why;
        std::function<std::shared_ptr<void>()> start;
    };

    const Spoil spoils[] = {
        {"a full disk", [] (const char* file) { return "the disk is full or " + juce::String (file) + " can't be written."; },
         [] { return std::make_shared<FullDisk>(); }},
        {"a read-only data folder without its lock files",
         [] (const char* file) { return "the folder of " + juce::String (file) + " is read-only."; },
         [this] { return readOnlyDataFolder(); }},
        {"the new copy removed before its rename",
         [] (const char* file) { return juce::String (file) + "'s new copy was removed before it took its place."; },
         [] { return copyRemovedBeforeItsRename(); }},
    };

    struct Case
    {
        const char* what;
        std::function<void (SolvrinEditor&)> change;
        const char* file;
    };

    const Case cases[] = {
        {"scale from the menu", [] (SolvrinEditor& e) { e.handleContextMenuClick (22, &e); }, "Solvrin.conf"},
        {"a shared preference", [this] (SolvrinEditor&) { processor->getGlobalParams().saveConfig(); }, "global.conf"},
        {"a shortcut switch", [this] (SolvrinEditor&) { upm().setConfigValue ("shortcuts", "enabled", "1"); },
         "Solvrin.conf"},
    };

    auto editor = openEditor();

    for (const auto& spoil : spoils)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (spoil.what) + ", " + c.what);
            editor->removeBanner();
            {
                const auto spoiled = spoil.start();
                c.change (*editor);
                ASSERT_TRUE (writesDone()) << "the write, while the trouble lasts";
            }
            ASSERT_TRUE (pumpUntil ([&] { return bannerText (*editor).isNotEmpty(); }));
            EXPECT_EQ (bannerText (*editor), "Setting not saved: " + spoil.why (c.file));
        }
    }
}

// A setting told as not saved is not later taken for saved: chosen again
// once the disk has room, it is written, and a restart finds it.
TEST_F (StoreTroubleTest, ASettingNotSavedIsSavedWhenTheUserChoosesItAgain)
{
    struct Case
    {
        const char* what;
        std::function<void (SolvrinEditor&)> choose;
        const char* section;
        const char* key;
        const char* value;
        std::function<bool (SolvrinEditor&)> shown; ///< what an editor after a restart shows
    };

    const Case cases[] = {
        {"the theme Retro from the theme menu",
         [] (SolvrinEditor& e) { e.themeMenuResult (BD_ToolbarMenus::firstThemeId + Themes::getNames().indexOf ("Retro")); },
         "theme", "selected", "Retro", [] (SolvrinEditor& e) { return e.themeValue.toString() == "Retro"; }},
        {"the scale 150 % from the context menu", [] (SolvrinEditor& e) { e.handleContextMenuClick (22, &e); },
         "ui_scale", "scale", "1.50", [] (SolvrinEditor& e) { return e.scale == 1.5f; }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto editor = openEditor();
        const auto before = home.storedConfig (c.section, c.key);
        ASSERT_NE (before, c.value);

        {
            FullDisk full;
            c.choose (*editor);
            ASSERT_TRUE (writesDone());
        }
        ASSERT_TRUE (pumpUntil ([&] { return bannerText (*editor).isNotEmpty(); }));
        EXPECT_EQ (bannerText (*editor), "Setting not saved: " + fullDisk);
        EXPECT_EQ (home.storedConfig (c.section, c.key), before);
        editor->banner->closeButton.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return editor->banner == nullptr; }));

        // The disk has room again; the user chooses the same once more.
        c.choose (*editor);
        ASSERT_TRUE (writesDone());
        tick (*editor);
        EXPECT_EQ (bannerText (*editor), "");
        EXPECT_EQ (home.storedConfig (c.section, c.key), juce::String (c.value));
        editor.reset();

        // A restart.
        processor.reset();
        TempDataFolder::dropStoreTree();
        processor = std::make_unique<SolvrinProcessor>();
        editor = openEditor();
        EXPECT_TRUE (c.shown (*editor));
        editor.reset();
    }
}

// The shared file could not be opened when the plug-in started; the user has
// put its mode right since (its time did not move). A shared setting changed
// now is stored beside the file's own values, which are read again first and
// never replaced by the ones the plug-in held without having read them; and
// nothing false is told about the file afterwards.
TEST_F (StoreTroubleTest, ASharedFileMendedAfterItCouldNotBeOpenedKeepsItsValuesAndIsNotToldAsUnreadable)
{
    startAfresh();
    const auto file = home.file ("global.conf");
    ASSERT_TRUE (file.replaceWithText (sharedFile, false, false, nullptr));
    const auto time = file.getLastModificationTime();

    std::unique_ptr<SolvrinEditor> editor;
    {
        FileModesObeyed modes;
        ASSERT_TRUE (modes.obeyed());
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);
        processor = std::make_unique<SolvrinProcessor>();
        editor = openEditor();
        ASSERT_TRUE (pumpUntil ([&] { return bannerText (*editor).isNotEmpty(); }));
        EXPECT_EQ (bannerText (*editor), "global.conf can't be opened: it is kept as it is, but not used." + wayOn (home));
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0644), 0);
    }
    ASSERT_EQ (file.getLastModificationTime(), time);
    editor->banner->closeButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return editor->banner == nullptr; }));

    BD_SettingsLF lf;
    BD_SlidersSectionBody sliders (&lf, processor.get(), editor.get());
    sliders.linearToggle.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return sharedPreference ("sliderMode") == "linear"; }));
    // The save's outcome reaches the list after its rename: the tick takes
    // it in once the save has ended, not as soon as the file shows it.
    ASSERT_TRUE (writesDone());

    tick (*editor);
    EXPECT_EQ (bannerText (*editor), "");
    EXPECT_EQ (sharedPreference ("mouseSensitivity"), juce::String ("150"));
    EXPECT_EQ (sharedPreference ("id"), juce::String ("4242"));
    EXPECT_EQ (sharedPreference ("siblingPref"), juce::String ("kept"));
    EXPECT_EQ (processor->getGlobalParams()[GlobalParamList::mouseSensitivity]->getValueInt(), 150);
}

// Two instances: the shared file is cut, told, and written back whole by
// hand. Until an instance reads it again nothing is told of it, and once
// they have read it both hold its values, with nothing told either.
TEST_F (StoreTroubleTest, ASharedFileMendedAfterItWasToldIsNotToldAgain)
{
    startAfresh();
    const auto file = home.file ("global.conf");
    ASSERT_TRUE (file.replaceWithText (sharedFile, false, false, nullptr));

    juce::int64 now = 1'000'000;
    const auto clock = [&now] { return now; };
    processor = std::make_unique<SolvrinProcessor>();
    auto other = std::make_unique<SolvrinProcessor>();
    processor->getGlobalParams().setClock (clock);
    other->getGlobalParams().setClock (clock);
    auto first = openEditor();
    auto second = std::make_unique<SolvrinEditor> (other.get());
    ASSERT_TRUE (pumpUntil ([&] { return second->curtain.getParentComponent() == nullptr; }));
    const auto tickBoth = [&]
    {
        tick (*first);
        tick (*second);
    };
    const auto told = [&] { return bannerText (*first) + bannerText (*second); };

    const auto later = [&] (int seconds)
    {
        file.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::seconds (seconds));
        now += 1000;
    };

    // A document the reading gate refuses (a file cut short would be set aside).
    ASSERT_TRUE (file.replaceWithText (sharedFile.replace ("<QuillonBraeLabs>", "<!DOCTYPE QuillonBraeLabs><QuillonBraeLabs>"),
                                       false, false, nullptr));
    later (5);
    tickBoth();
    EXPECT_EQ (told(), "global.conf is not valid XML: it is kept as it is, but not used." + wayOn (home));
    first->removeBanner();
    second->removeBanner();

    // Written back whole: not read yet by either instance.
    ASSERT_TRUE (file.replaceWithText (sharedFile, false, false, nullptr));
    file.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::seconds (10));
    tickBoth();
    EXPECT_EQ (told(), juce::String());

    // Read on their next looks.
    now += 1000;
    tickBoth();
    EXPECT_EQ (told(), juce::String());
    for (auto* p : {processor.get(), other.get()})
    {
        EXPECT_EQ (p->getGlobalParams()[GlobalParamList::mouseSensitivity]->getValueInt(), 150);
        EXPECT_EQ (p->getGlobalParams()[GlobalParamList::id]->getValueInt(), 4242);
    }

    second.reset();
    first.reset();
    other.reset();
}

// What stands in a configuration file's place: a folder holding a file is
// told for what it is and kept; an empty folder is replaced by the file.
TEST_F (StoreTroubleTest, AFolderInAFilesPlaceIsToldForWhatItIsAndAnEmptyOneIsReplaced)
{
    struct Case
    {
        const char* what;
        const char* fileName;
        bool holdsAFile;
        juce::String told;                            ///< empty: nothing is told
        std::function<bool (SolvrinProcessor&)> save; ///< a save the user starts
        juce::String refused;                         ///< empty: the save is stored
    };

    const auto createPreset = [] (SolvrinProcessor& p)
    { return p.getUberParamManager().saveCurrentFactoryPresetAsUserFromUI (6, "Fresh"); };
    const auto sharedSetting = [] (SolvrinProcessor& p)
    {
        auto* mode = p.getGlobalParams()[GlobalParamList::sliderMode];
        mode->setNormalizedValue (mode->logicalToNormalized (1.0), true, 0xffff);
        return p.getGlobalParams().saveConfig();
    };

    const Case cases[] = {
        {"a folder holding a file in the product file's place", "Solvrin.conf", true,
         "Solvrin.conf is a folder: it is kept as it is, but not used." + wayOn (home), createPreset,
         "Preset not created: Solvrin.conf is a folder, so it is left as it is." + wayOn (home)},
        {"a folder holding a file in the shared file's place", "global.conf", true,
         "global.conf is a folder: it is kept as it is, but not used." + wayOn (home), sharedSetting,
         "Setting not saved: global.conf is a folder, so it is left as it is." + wayOn (home)},
        {"an empty folder in the product file's place", "Solvrin.conf", false, "", createPreset, ""},
        {"an empty folder in the shared file's place", "global.conf", false, "", sharedSetting, ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startAfresh();
        const auto place = home.file (c.fileName);
        ASSERT_TRUE (place.createDirectory());
        const auto inside = place.getChildFile ("notes.txt");
        if (c.holdsAFile)
        {
            ASSERT_TRUE (inside.replaceWithText ("mine"));
        }

        processor = std::make_unique<SolvrinProcessor>();
        auto editor = openEditor();

        if (c.told.isNotEmpty())
        {
            ASSERT_TRUE (pumpUntil ([&] { return bannerText (*editor).isNotEmpty(); }));
            EXPECT_EQ (bannerText (*editor), c.told);
            editor->removeBanner();
        }

        const bool saved = c.save (*processor);
        tick (*editor);

        if (c.refused.isNotEmpty())
        {
            EXPECT_FALSE (saved);
            ASSERT_TRUE (pumpUntil ([&] { return bannerText (*editor).isNotEmpty(); }));
            EXPECT_EQ (bannerText (*editor), c.refused);
            EXPECT_TRUE (place.isDirectory());
            EXPECT_EQ (inside.loadFileAsString(), "mine");
        }
        else
        {
            EXPECT_TRUE (saved);
            EXPECT_EQ (bannerText (*editor), "");
            EXPECT_TRUE (place.existsAsFile());
            EXPECT_NE (juce::parseXML (place), nullptr);
        }
        editor.reset();
    }
}

// A file the plug-in cannot use but that may be the user's (a document of
// another kind, a file of ours grown too large, something it cannot open) is
// left in place: told once, where it is and how to start anew, and every
// save into it refused and told the same way.
TEST_F (StoreTroubleTest, AnUnreadableFileIsToldOnceAndLeftAsItIs)
{
    struct Case
    {
        const char* what;
        const char* fileName;
        std::string bytes;
        juce::String told;
        std::function<bool (SolvrinProcessor&)> save; ///< a save the user starts meanwhile
        juce::String refused;
        std::function<void (const juce::File&)> place = {}; ///< what stands at the name instead of bytes
    };

    const auto createPreset = [] (SolvrinProcessor& p)
    { return p.getUberParamManager().saveCurrentFactoryPresetAsUserFromUI (6, "Fresh"); };
    const auto sharedSetting = [] (SolvrinProcessor& p) { return p.getGlobalParams().saveConfig(); };
    const auto productSetting = [] (SolvrinProcessor& p)
    { return p.getUberParamManager().setConfigValue ("theme", "selected", "Metal"); };

    // A file of ours, grown past what the reader takes by presets with long
    // names written outside the product: every preset in it is the user's.
    std::string large = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QuillonBraeLabs><theme selected=\"Nordic\"/><presets>";
    for (int slot = 0; slot < 20; ++slot)
        large += "<preset _No_=\"" + std::to_string (1000 + slot) + "\" _Name_=\"" + std::string (220000, 'a' + slot)
                 + "\" knob_depth_param=\"3.0\"/>";
    large += "</presets></QuillonBraeLabs>\r\n";
    EXPECT_GT (large.size(), ExternalXml::maxBytes);

    const Case cases[] = {
        {"a product file holding another kind of document", "Solvrin.conf",
         "<?xml version=\"1.0\"?><html><body/></html>",
         "Solvrin.conf holds another kind of document: it is kept as it is, but not used." + wayOn (home), createPreset,
         "Preset not created: Solvrin.conf holds another kind of document, so it is left as it is." + wayOn (home)},
        // Shared with the maker's other products, whose settings it holds
        // too: a document the reading gate refuses (here for a processing
        // instruction) may be one of theirs.
        {"a shared file the reading gate refuses", "global.conf",
         "<QuillonBraeLabs><sliderMode>linear</sliderMode><?otherProduct mix?></QuillonBraeLabs>",
         "global.conf is not valid XML: it is kept as it is, but not used." + wayOn (home), sharedSetting,
         "Setting not saved: global.conf is not valid XML, so it is left as it is." + wayOn (home)},
        {"a product file grown past the reader's size, then a preset", "Solvrin.conf", large,
         "Solvrin.conf is too large: it is kept as it is, but not used." + wayOn (home), createPreset,
         "Preset not created: Solvrin.conf is too large, so it is left as it is." + wayOn (home)},
        {"a product file grown past the reader's size, then a setting", "Solvrin.conf", large,
         "Solvrin.conf is too large: it is kept as it is, but not used." + wayOn (home), productSetting,
         "Setting not saved: Solvrin.conf is too large, so it is left as it is." + wayOn (home)},
        // ln -s loop2 Solvrin.conf; ln -s Solvrin.conf loop2: the folder is there.
        {"a loop of links in the product file's place", "Solvrin.conf", {},
         "Solvrin.conf can't be opened: it is kept as it is, but not used." + wayOn (home), productSetting,
         "Setting not saved: Solvrin.conf can't be opened, so it is left as it is." + wayOn (home),
         [] (const juce::File& f)
         {
             ::symlink ("loop2", f.getFullPathName().toRawUTF8());
             ::symlink ("Solvrin.conf", f.getSiblingFile ("loop2").getFullPathName().toRawUTF8());
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startAfresh();
        const auto file = home.file (c.fileName);
        if (c.place)
            c.place (file);
        else
            ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

        // What the data folder holds, links as links.
        const auto standing = [this]
        {
            std::map<juce::String, std::string> entries;
            juce::Array<juce::File> files;
            if (auto* dir = ::opendir (home.dataFolder().getFullPathName().toRawUTF8()))
            {
                while (const auto* e = ::readdir (dir))
                {
                    const juce::String name (e->d_name);
                    if (name != "." && name != "..")
                        files.add (juce::File (home.dataFolder().getFullPathName() + "/" + name));
                }
                ::closedir (dir);
            }
            for (const auto& f : files)
            {
                char target[4096];
                const auto n = ::readlink (f.getFullPathName().toRawUTF8(), target, sizeof (target));
                juce::MemoryBlock bytes;
                if (n < 0)
                    f.loadFileAsData (bytes);
                entries[f.getFileName()] = n >= 0 ? "-> " + std::string (target, (size_t) n)
                                                  : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
            }
            return entries;
        };
        // Everything that was there is as it was (the other file and the
        // lock files may come).
        const auto before = standing();
        const auto kept = [&]
        {
            const auto now = standing();
            return std::all_of (before.begin(), before.end(), [&] (const auto& entry)
                                { return now.count (entry.first) != 0 && now.at (entry.first) == entry.second; });
        };
        processor = std::make_unique<SolvrinProcessor>();

        auto first = openEditor();
        ASSERT_TRUE (pumpUntil ([&] { return bannerText (*first).isNotEmpty(); }));
        EXPECT_EQ (bannerText (*first), c.told);
        EXPECT_TRUE (kept()) << "from the first write on";

        // A save meanwhile is refused and told, the file untouched.
        first->removeBanner();
        EXPECT_FALSE (c.save (*processor));
        ASSERT_TRUE (pumpUntil ([&] { return bannerText (*first).isNotEmpty(); }));
        EXPECT_EQ (bannerText (*first), c.refused);
        EXPECT_EQ (first->presetBox.getText(), "Default");
        first.reset();

        // Told once: the next editor ticks on without a word about it.
        auto second = openEditor();
        EXPECT_EQ (toldOverTicks (*second), "");
        EXPECT_TRUE (kept());
    }
}

// What a power cut can leave of a file that a program never synced (NUL
// bytes, a cut end, garbage after the document), or bytes that are not UTF-8
// text: no document at all. The plug-in sets it aside itself, its bytes
// unchanged, and starts anew: the user is told once what was found, the name
// it was kept under and the folder; the saves go on; the preset box lists no
// user preset until the user restores them from the file set aside.
TEST_F (StoreTroubleTest, ASpoiledFileIsSetAsideToldOnceWhereItWasKeptAndTheSavesGoOn)
{
    struct Case
    {
        const char* what;
        const char* fileName;
        std::string bytes;
        const char* fault;
        std::function<bool (SolvrinProcessor&)> save; ///< a save the user starts afterwards
        std::function<bool()> saved;                  ///< the new file holds it
    };

    const auto createPreset = [] (SolvrinProcessor& p)
    { return p.getUberParamManager().saveCurrentFactoryPresetAsUserFromUI (6, "Fresh"); };
    const auto presetStored = [this]
    {
        const auto root = juce::parseXML (conf());
        const auto* presets = root != nullptr ? root->getChildByName ("presets") : nullptr;
        const auto* entry = presets != nullptr ? presets->getChildByName ("preset") : nullptr;
        return entry != nullptr && entry->getStringAttribute ("_Name_") == "Fresh";
    };
    const auto productSetting = [] (SolvrinProcessor& p)
    { return p.getUberParamManager().setConfigValue ("theme", "selected", "Metal"); };
    const auto settingStored = [this] { return home.storedConfig ("theme", "selected") == "Metal"; };
    const auto sharedSetting = [] (SolvrinProcessor& p)
    {
        auto* mode = p.getGlobalParams()[GlobalParamList::sliderMode];
        mode->setNormalizedValue (mode->logicalToNormalized (1.0), true, 0xffff);
        return p.getGlobalParams().saveConfig (GlobalParamList::sliderMode);
    };
    const auto sharedStored = [this] { return sharedPreference ("sliderMode") == "linear"; };

    const std::string cut = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QuillonBraeLabs>\r\n  <theme selected=\"Nor";
    const Case cases[] = {
        // The raw U+0001 an older writer put there, in a file holding a
        // preset the user wants back.
        {"a product file holding a preset with a control character", "Solvrin.conf",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QuillonBraeLabs><presets>"
         "<preset _No_=\"1000\" _Name_=\"Mix\x01" "Bus\"/></presets></QuillonBraeLabs>\r\n",
         "not valid XML", createPreset, presetStored},
        {"a product file cut short", "Solvrin.conf", cut, "not valid XML", productSetting, settingStored},
        {"a product file of NUL bytes", "Solvrin.conf", std::string (4096, '\0'), "not UTF-8 text", productSetting,
         settingStored},
        {"a shared file with a byte that is not UTF-8", "global.conf",
         "<QuillonBraeLabs><sliderMode>linear</sliderMode><otherProductName>Caf\xe9</otherProductName>"
         "</QuillonBraeLabs>",
         "not UTF-8 text", sharedSetting, sharedStored},
        {"a shared file with garbage after its document", "global.conf", sharedFile.toStdString() + "Preferences",
         "not valid XML", sharedSetting, sharedStored},
    };

    const auto bytesOf = [] (const juce::File& f)
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startAfresh();
        ASSERT_TRUE (home.file (c.fileName).replaceWithData (c.bytes.data(), c.bytes.size()));
        processor = std::make_unique<SolvrinProcessor>();

        auto first = openEditor();
        ASSERT_TRUE (pumpUntil ([&] { return bannerText (*first).isNotEmpty(); }));
        ASSERT_TRUE (writesDone());

        juce::Array<juce::File> aside;
        for (const auto& f : home.dataFolder().findChildFiles (juce::File::findFiles, false))
            if (ConfigFileSetAside::isAsideNameOf (f.getFileName(), c.fileName))
                aside.add (f);
        ASSERT_EQ (aside.size(), 1);
        EXPECT_EQ (bytesOf (aside[0]), c.bytes);
        EXPECT_EQ (bannerText (*first), juce::String (c.fileName) + " could not be read (" + c.fault + "). It was kept as "
                                            + aside[0].getFileName() + " in " + home.dataFolder().getFullPathName()
                                            + ", and a new one was started.");

        // What it has: no user preset.
        first->presetBox.onListOpening();
        EXPECT_EQ (first->presetBox.getNumItems(), 6) << "the factory presets alone";
        EXPECT_EQ (first->presetBox.getText(), "Default");

        // The user's next save goes into a new file, with nothing to tell.
        first->banner->closeButton.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return first->banner == nullptr; }));
        EXPECT_TRUE (c.save (*processor));
        ASSERT_TRUE (writesDone());
        tick (*first);
        EXPECT_EQ (bannerText (*first), "");
        EXPECT_TRUE (c.saved());
        first.reset();

        // Told once: the next editor ticks on without a word about it.
        auto second = openEditor();
        const int ticks = second->tickCount;
        ASSERT_TRUE (pumpUntil ([&] { return second->tickCount >= ticks + 5; }));
        EXPECT_EQ (bannerText (*second), "");
        EXPECT_EQ (bytesOf (aside[0]), c.bytes);
    }
}

//==============================================================================
namespace
{
/** The user presets the box lists (factory ones left out), in its order,
    and whether "Default" is stored (its revert offered): as the box shows
    them now, without a look at the file. */
juce::String listedInBox (const SolvrinEditor& editor)
{
    juce::StringArray names;

    for (int i = 0; i < editor.presetBox.getNumItems(); ++i)
        if (editor.presetBox.getItemId (i) > 6)
            names.add (editor.presetBox.getItemText (i));

    return names.joinIntoString (", ") +
           (editor.presetBox.revertDefaultEnabled ? " | Default stored" : " | Default as shipped");
}

/** The live user presets Solvrin.conf holds, by slot, and whether it holds a
    live "Default", as listedInBox says them. */
juce::String listedInFile (const juce::File& conf)
{
    const auto root = juce::parseXML (conf);
    const auto* presets = root != nullptr ? root->getChildByName ("presets") : nullptr;
    std::map<int, juce::String> slots;
    bool defaultStored = false;

    if (presets != nullptr)
    {
        for (const auto* entry : presets->getChildWithTagNameIterator ("preset"))
        {
            if (entry->getBoolAttribute ("_Deleted_"))
                continue;

            const int number = entry->getIntAttribute ("_No_");
            defaultStored = defaultStored || number == 1;

            if (number >= 1000)
                slots[number] = entry->getStringAttribute ("_Name_");
        }
    }

    juce::StringArray names;
    for (const auto& [number, name] : slots)
        names.add (name);

    return names.joinIntoString (", ") + (defaultStored ? " | Default stored" : " | Default as shipped");
}

/** A preset's Depth as the file holds it: its entry's ("Default": number 1), or "<none>". */
juce::String storedDepth (const juce::File& conf, const juce::String& name)
{
    const auto root = juce::parseXML (conf);
    const auto* presets = root != nullptr ? root->getChildByName ("presets") : nullptr;

    if (presets != nullptr)
        for (const auto* entry : presets->getChildWithTagNameIterator ("preset"))
            if (!entry->getBoolAttribute ("_Deleted_") && (entry->getStringAttribute ("_Name_") == name ||
                                                           (name == "Default" && entry->getIntAttribute ("_No_") == 1)))
                return entry->getStringAttribute ("knob_depth_param");

    return "<none>";
}
} // namespace

// A change renamed into its file's place whose folder's sync then fails (an
// I/O error, a full disk or quota, a file system turned read-only) is what
// the file holds and every reader finds. The editor tells it as it is (done,
// in the file, and a power cut may undo it), and the box shows what the file
// holds, as the next load does; the same click again neither stores a
// second preset of the name nor is refused as another instance's change.
TEST_F (StoreTroubleTest, AChangeTheFileHoldsButTheDiskMayNotKeepIsToldSoAndTheBoxTheFileAndTheNextLoadAgree)
{
    struct Error
    {
        const char* what;
        int error;
        const char* why; ///< why a power cut may undo it
    };

    const Error errors[] = {
        {"EIO", EIO, "the disk reported an error"},
        {"ENOSPC", ENOSPC, "the disk is full or its folder can't be synced"},
        {"EDQUOT", EDQUOT, "the disk is full or its folder can't be synced"},
        {"EROFS", EROFS, "the disk reported an error"},
    };

    const auto depth = [this] (double value)
    { upm().changeParameterFromUI (BDP.depth, upm().getParamManager()[BDP.depth]->logicalToNormalized (value)); };

    // A dialog confirmed, its click handled (a button's click comes as a
    // message) and the write it started on its way.
    const auto confirm = [] (SolvrinEditor& e, int menuId, const char* typedName)
    {
        ASSERT_NO_FATAL_FAILURE (confirmPresetDialog (e, menuId, typedName));
        ASSERT_TRUE (pumpUntil ([&] { return e.currentDialog == nullptr; }));
    };

    // The sliders' mode chosen in the settings, its click handled.
    const auto chooseSliderMode = [this] (SolvrinEditor& e, bool linear)
    {
        BD_SettingsLF lf;
        BD_SlidersSectionBody sliders (&lf, processor.get(), &e);
        (linear ? sliders.linearToggle : sliders.velocityToggle).triggerClick();
        EXPECT_TRUE (pumpUntil (
            [&]
            { return processor->getGlobalParams()[GlobalParamList::sliderMode]->getValueInt() == (linear ? 1 : 0); }));
    };

    struct Case
    {
        const char* what;
        std::function<void (SolvrinEditor&)> click;
        const char* told;    ///< what was done, where
        const char* listed;  ///< what the box, the file and the next load list afterwards
        const char* current; ///< the preset the box shows (null: whichever the history returns to)
        /** The live state an edit of that preset (the click stored no
            preset); none: not looked at (after a revert, that is the
            finish's own matter, whatever the disk does). */
        std::optional<bool> changed;
        /** The same click again, or what it finds: true when it goes as it should. */
        std::function<bool (SolvrinEditor&)> again;
    };

    const Case cases[] = {
        {"Save As New", [&] (SolvrinEditor& e) { confirm (e, PresetComboBox::saveAsNewId, "Fresh"); },
         "Preset created in Solvrin.conf", "Kept, Second, Fresh | Default stored", "Fresh", false,
         [] (SolvrinEditor& e)
         {
             // The create dialog refuses the name: it is listed.
             e.handleContextMenuClick (PresetComboBox::saveAsNewId, &e.presetBox);
             auto* add = dynamic_cast<AddUserPresetOverlay*> (e.currentDialogOverlay);
             if (add == nullptr)
                 return false;
             add->nameEditor.setText ("Fresh", false);
             add->textEditorTextChanged (add->nameEditor);
             const bool refused = !add->confirmButton.isEnabled();
             add->cancelButton.triggerClick();
             return refused && pumpUntil ([&] { return e.currentDialog == nullptr; });
         }},
        {"overwrite", [&] (SolvrinEditor& e) { confirm (e, PresetComboBox::overwriteId, "Kept"); },
         "Preset saved in Solvrin.conf", "Kept, Second | Default stored", "Kept", false,
         [&] (SolvrinEditor& e)
         {
             depth (7.0);
             confirm (e, PresetComboBox::overwriteId, "Kept");
             return toldOverTicks (e).isEmpty() && storedDepth (conf(), "Kept") == "7.0";
         }},
        {"rename", [&] (SolvrinEditor& e) { confirm (e, PresetComboBox::overwriteId, "Renamed"); },
         "Preset saved in Solvrin.conf", "Renamed, Second | Default stored", "Renamed", false,
         [&] (SolvrinEditor& e)
         {
             confirm (e, PresetComboBox::overwriteId, "Again");
             return toldOverTicks (e).isEmpty() && pumpUntil ([&] { return e.presetBox.getText() == "Again"; });
         }},
        {"delete", [&] (SolvrinEditor& e) { confirm (e, PresetComboBox::deleteId, nullptr); },
         "Preset deleted from Solvrin.conf", "Second | Default stored", nullptr, false,
         [] (SolvrinEditor& e) { return !e.presetBox.deleteEnabled; }},
        {"Save As Default", [&] (SolvrinEditor& e) { confirm (e, PresetComboBox::saveAsDefaultId, nullptr); },
         "Default state saved in Solvrin.conf", "Kept, Second | Default stored", "Default", false,
         [&] (SolvrinEditor& e)
         {
             depth (7.0);
             confirm (e, PresetComboBox::saveAsDefaultId, nullptr);
             return toldOverTicks (e).isEmpty() && storedDepth (conf(), "Default") == "7.0";
         }},
        {"revert default", [&] (SolvrinEditor& e) { confirm (e, PresetComboBox::revertDefaultId, nullptr); },
         "Default state reverted in Solvrin.conf", "Kept, Second | Default as shipped", "Default", std::nullopt,
         [] (SolvrinEditor& e) { return !e.presetBox.revertDefaultEnabled; }},
        {"a setting (the scale)", [] (SolvrinEditor& e) { e.handleContextMenuClick (22, &e); },
         "Setting saved in Solvrin.conf", "Kept, Second | Default stored", "Kept", true,
         [this] (SolvrinEditor& e)
         {
             e.handleContextMenuClick (21, &e);
             return toldOverTicks (e).isEmpty() && home.storedConfig ("ui_scale", "scale") == "1.25";
         }},
        {"a shared preference (linear sliders)", [&] (SolvrinEditor& e) { chooseSliderMode (e, true); },
         "Setting saved in global.conf", "Kept, Second | Default stored", "Kept", true,
         [&] (SolvrinEditor& e)
         {
             chooseSliderMode (e, false);
             return toldOverTicks (e).isEmpty() && sharedPreference ("sliderMode") == "velocity";
         }},
    };

    for (const auto& c : cases)
    {
        for (const auto& e : errors)
        {
            SCOPED_TRACE (juce::String (c.what) + ", the folder's sync failing with " + e.what);
            startAfresh();
            processor = std::make_unique<SolvrinProcessor>();
            storePresets();
            ASSERT_TRUE (upm().saveCurrentFactoryPresetAsUserFromUI (7, "Second"));
            ASSERT_TRUE (upm().saveCurrentPresetAsDefaultFromUI());
            upm().selectPresetFromUI (6);
            auto editor = openEditor();
            ASSERT_EQ (editor->presetBox.getText(), "Kept");
            ASSERT_EQ (listedInBox (*editor), "Kept, Second | Default stored");
            depth (9.0);

            {
                DiskFaults::FolderSyncFails failing (e.error);
                ASSERT_NO_FATAL_FAILURE (c.click (*editor));
                ASSERT_TRUE (writesDone());
            }

            // Told as it is, once.
            EXPECT_TRUE (pumpUntil ([&] { return bannerText (*editor).isNotEmpty(); }));
            EXPECT_EQ (bannerText (*editor), juce::String (c.told) + ", but " + e.why + ": a power cut may undo it.");

            // The box as it shows now, and at its next opening, is the file.
            tick (*editor);
            EXPECT_EQ (listedInBox (*editor), juce::String (c.listed));
            EXPECT_EQ (listedInFile (conf()), juce::String (c.listed));
            if (c.current != nullptr)
            {
                EXPECT_EQ (editor->presetBox.getText(), c.current);
            }
            if (c.changed.has_value())
            {
                EXPECT_EQ (editor->presetBox.resetEnabled, *c.changed) << "an edit of what the file holds";
            }
            editor->presetBox.onListOpening();
            EXPECT_EQ (listedInBox (*editor), juce::String (c.listed));
            editor->removeBanner();
            EXPECT_EQ (toldOverTicks (*editor), "") << "told once";

            // The same click again.
            EXPECT_TRUE (c.again (*editor));

            // The next load lists the user presets the file holds (a stored
            // "Default" comes with a host's state).
            const auto userPresets = [] (const juce::String& listed)
            { return listed.upToFirstOccurrenceOf (" | ", false, false); };
            const auto listed = listedInFile (conf());
            editor.reset();
            processor.reset();
            TempDataFolder::dropStoreTree();
            processor = std::make_unique<SolvrinProcessor>();
            editor = openEditor();
            EXPECT_EQ (toldOverTicks (*editor), "");
            editor->presetBox.onListOpening();
            EXPECT_EQ (userPresets (listedInBox (*editor)), userPresets (listed));
        }
    }
}

// One read of a shared file that the disk fails (an I/O error) while an
// instance loads, whichever of its reads it is: the musician is told once
// that the file can't be read and will be read again, the next look reads
// it (the preset box's opening, the next setting looked up, the shared
// file's next check), and what the instance lists, the file and the next
// load agree.
TEST_F (StoreTroubleTest, AReadTheDiskFailsAsAnInstanceLoadsIsToldOnceAndTheNextLookReadsTheFileAgain)
{
    storePresets();
    for (const auto& [slot, name] : {std::pair (7, "Second"), std::pair (8, "Third"), std::pair (9, "Fourth")})
        ASSERT_TRUE (upm().saveCurrentFactoryPresetAsUserFromUI (slot, name));
    auto* sensitivity = processor->getGlobalParams()[GlobalParamList::mouseSensitivity];
    sensitivity->setLogicalValue (150, true);
    ASSERT_TRUE (processor->getGlobalParams().saveConfig (GlobalParamList::mouseSensitivity));
    // The user presets listed (a new instance reads no stored "Default": it comes with a host's state).
    const auto userPresets = [] (const juce::String& listed)
    { return listed.upToFirstOccurrenceOf (" | ", false, false); };
    const juce::String four = "Kept, Second, Third, Fourth";
    ASSERT_EQ (userPresets (listedInFile (conf())), four);

    const auto stop = [this]
    {
        processor.reset();
        TempDataFolder::dropStoreTree();
    };

    // A load, and the writes it starts.
    const auto load = [this]
    {
        processor = std::make_unique<SolvrinProcessor>();
        EXPECT_TRUE (writesDone());
    };

    for (const char* fileName : {"Solvrin.conf", "global.conf"})
    {
        // The reads of the file a load makes.
        int reads = 0;
        stop();
        {
            DiskFaults::ReadFails counted (fileName);
            load();
            reads = counted.reads();
        }
        ASSERT_GE (reads, 2) << fileName;

        for (int failing = 1; failing <= reads; ++failing)
        {
            SCOPED_TRACE (juce::String (fileName) + ", read " + juce::String (failing) + " of " + juce::String (reads) +
                          " failing");
            while (LoadProblems::takeUntold().has_value())
            {
            }

            stop();
            {
                DiskFaults::ReadFails failed (fileName, failing);
                load();
            }

            auto editor = openEditor();
            EXPECT_TRUE (pumpUntil ([&] { return bannerText (*editor).isNotEmpty(); }));
            EXPECT_EQ (bannerText (*editor),
                       juce::String (fileName) + " can't be read (the disk reported an error): it will be read again.");

            // The next looks.
            editor->presetBox.onListOpening();
            EXPECT_EQ (userPresets (listedInBox (*editor)), four);
            EXPECT_EQ (editor->themeValue.toString(), "Nordic");
            EXPECT_TRUE (pumpUntil (
                [&]
                {
                    tick (*editor, 1);
                    return processor->getGlobalParams()[GlobalParamList::mouseSensitivity]->getValueInt() == 150;
                }))
                << "the shared file read again";

            // Told once.
            editor->removeBanner();
            EXPECT_EQ (toldOverTicks (*editor), "");

            // A new preset is listed beside the four, as the file and the next load list them.
            ASSERT_TRUE (upm().saveCurrentPresetAsNewUserFromUI ("Fifth"));
            tick (*editor);
            const juce::String five = "Kept, Second, Third, Fourth, Fifth";
            EXPECT_EQ (userPresets (listedInBox (*editor)), five);
            EXPECT_EQ (userPresets (listedInFile (conf())), five);
            editor.reset();
            stop();
            load();
            editor = openEditor();
            EXPECT_EQ (toldOverTicks (*editor), "");
            editor->presetBox.onListOpening();
            EXPECT_EQ (userPresets (listedInBox (*editor)), five);

            // Back to the four for the next case.
            editor.reset();
            upm().selectPresetFromUI (10);
            ASSERT_TRUE (upm().deleteCurrentUserPreset());
            ASSERT_EQ (userPresets (listedInFile (conf())), four);
        }
    }
}

// A file whose bytes are no document at all, which the disk will not let be
// set aside (its rename fails every time): every save is refused for that,
// the cause that stops it, not for the bytes that were to go out of its way.
TEST_F (StoreTroubleTest, ASpoiledFileThatCannotBeSetAsideRefusesEachSaveForTheDisksError)
{
    const std::string cut =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QuillonBraeLabs>\r\n  <theme selected=\"Nor";

    struct Case
    {
        const char* what;
        const char* fileName;
        std::string bytes;
        std::function<void (SolvrinProcessor&)> save;
        const char* refused;
    };

    const Case cases[] = {
        {"a preset into a product file cut short", "Solvrin.conf", cut,
         [] (SolvrinProcessor& p)
         { EXPECT_FALSE (p.getUberParamManager().saveCurrentFactoryPresetAsUserFromUI (6, "Fresh")); },
         "Preset not created: "},
        {"a setting into a product file cut short", "Solvrin.conf", cut,
         [] (SolvrinProcessor& p)
         {
             p.getUberParamManager().setConfigValue ("theme", "selected", "Metal");
             EXPECT_TRUE (writesDone());
         },
         "Setting not saved: "},
        {"a shared preference into a shared file with garbage after its document", "global.conf",
         sharedFile.toStdString() + "Preferences",
         [] (SolvrinProcessor& p)
         {
             auto* mode = p.getGlobalParams()[GlobalParamList::sliderMode];
             mode->setNormalizedValue (mode->logicalToNormalized (1.0), true, 0xffff);
             EXPECT_FALSE (p.getGlobalParams().saveConfig (GlobalParamList::sliderMode));
         },
         "Setting not saved: "},
    };

    const struct
    {
        const char* what;
        int error;
        std::function<juce::String (const char* file)> why;
    } errors[] = {
        {"EIO", EIO,
         [] (const char* file) { return "the disk reported an error storing " + juce::String (file) + "."; }},
        {"ENOSPC", ENOSPC,
         [] (const char* file) { return "the disk is full or " + juce::String (file) + " can't be written."; }},
        {"EROFS", EROFS, [] (const char* file) { return "the folder of " + juce::String (file) + " is read-only."; }},
    };

    for (const auto& c : cases)
    {
        for (const auto& e : errors)
        {
            SCOPED_TRACE (juce::String (c.what) + ", its set-aside failing with " + e.what);
            startAfresh();
            ASSERT_TRUE (home.file (c.fileName).replaceWithData (c.bytes.data(), c.bytes.size()));
            DiskFaults::SetAsideFails failing (e.error);
            processor = std::make_unique<SolvrinProcessor>();
            auto editor = openEditor();

            // The file's own notice first (and whatever the opening's own
            // writes met), each closed in turn.
            ASSERT_TRUE (pumpUntil ([&] { return bannerText (*editor).isNotEmpty(); }));
            EXPECT_EQ (bannerText (*editor), juce::String (c.fileName) +
                                                 " is not valid XML: it is kept as it is, but not used." +
                                                 wayOn (home));
            for (int shown = 0; shown < 5 && bannerText (*editor).isNotEmpty(); ++shown)
            {
                editor->removeBanner();
                toldOverTicks (*editor);
            }
            ASSERT_EQ (bannerText (*editor), "");

            c.save (*processor);
            ASSERT_TRUE (pumpUntil ([&] { return bannerText (*editor).isNotEmpty(); }));
            EXPECT_EQ (bannerText (*editor), juce::String (c.refused) + e.why (c.fileName));
            EXPECT_EQ (ConfigFileReader::read (home.file (c.fileName)).contentFault, "not valid XML")
                << "left at its name";
        }
    }
}

TEST_F (StoreTroubleTest, AFailureWhileNoEditorWasOpenIsShownWhenOneOpensAndOnlyThen)
{
    const juce::String settingNotSaved = "Setting not saved: " + fullDisk;

    // The settings write of the processor's own construction (a first run:
    // no settings stored yet), on a full disk.
    processor.reset();
    TempDataFolder::dropStoreTree();
    home.dataFolder().deleteRecursively();
    {
        FullDisk full;
        processor = std::make_unique<SolvrinProcessor>();
        ASSERT_TRUE (writesDone());
    }

    auto editor = openEditor();
    ASSERT_TRUE (pumpUntil ([&] { return bannerText (*editor).isNotEmpty(); }));
    EXPECT_EQ (bannerText (*editor), settingNotSaved);
    editor.reset();

    // Shown once: the next editor has nothing to tell.
    editor = openEditor();
    EXPECT_EQ (toldOverTicks (*editor), "");
    editor.reset();

    // A preset stored while no editor is open (the host's own doing, say).
    {
        FullDisk full;
        EXPECT_FALSE (upm().saveCurrentPresetAsDefaultFromUI());
    }
    editor = openEditor();
    ASSERT_TRUE (pumpUntil ([&] { return bannerText (*editor).isNotEmpty(); }));
    EXPECT_EQ (bannerText (*editor), "Default state not saved: " + fullDisk);
}

TEST_F (StoreTroubleTest, ATroubleReportStaysUntilClosedAndANoticeMeanwhileFollowsIt)
{
    processor->setPlayConfigDetails (2, 2, 48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    auto editor = openEditor();
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto changeLatency = [&] (int quality)
    {
        upm().setParameterFromHost (BDP.oversampling,
                                    upm().getParamManager()[BDP.oversampling]->logicalToNormalized (quality));
        buffer.clear();
        processor->processBlock (buffer, midi);
    };

    {
        FullDisk full;
        EXPECT_TRUE (upm().setConfigValue ("theme", "selected", "Copper")) << "chosen, and written behind";
        ASSERT_TRUE (writesDone());
    }
    const auto trouble = "Setting not saved: " + fullDisk;
    ASSERT_TRUE (pumpUntil ([&] { return bannerText (*editor) == trouble; }));

    // The product's two-second latency notice, taken up by the editor's next tick.
    changeLatency (2);
    ASSERT_TRUE (processor->m_latencyChanged.load());
    const auto latency = "Plugin latency changed to " + juce::String (processor->getLatencySamples()) + " samples.";
    ASSERT_TRUE (pumpUntil ([&] { return !processor->m_latencyChanged.load(); }));
    EXPECT_EQ (bannerText (*editor), trouble);

    // Closed by the user: the notice that came meanwhile follows.
    editor->banner->closeButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return bannerText (*editor) == latency; }));
}

// A file system without working locks (an NFS home without a lock service):
// every write goes through unlocked, as it should, and the editor tells once,
// in plain words, that two instances saving at once may lose a change there;
// nothing more for the writes after it, in this editor or the next.
TEST_F (StoreTroubleTest, WritesWithoutLocksAreToldOnceAndGoThrough)
{
    auto editor = openEditor();
    ASSERT_TRUE (upm().setConfigValue ("theme", "selected", "Nordic"));
    ASSERT_EQ (toldOverTicks (*editor), "") << "a write under its lock tells nothing";

    {
        const LocksUnavailable withoutLocks;
        EXPECT_TRUE (upm().setConfigValue ("theme", "selected", "Retro"));
        ASSERT_TRUE (pumpUntil ([&] { return bannerText (*editor).isNotEmpty(); }));
        EXPECT_EQ (bannerText (*editor),
                   "Solvrin.conf can't be locked on its disk: two instances saving at once may lose a change.");
        editor->banner->closeButton.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return editor->banner == nullptr; }));

        EXPECT_TRUE (upm().setConfigValue ("theme", "selected", "Copper"));
        auto* mode = processor->getGlobalParams()[GlobalParamList::sliderMode];
        mode->setNormalizedValue (mode->logicalToNormalized (1.0), true, 0xffff);
        EXPECT_TRUE (processor->getGlobalParams().saveConfig (GlobalParamList::sliderMode));
        EXPECT_EQ (toldOverTicks (*editor), "");

        editor.reset();
        editor = openEditor();
        EXPECT_EQ (toldOverTicks (*editor), "");
    }

    EXPECT_EQ (home.storedConfig ("theme", "selected"), "Copper");
    EXPECT_EQ (sharedPreference ("sliderMode"), "linear");
}

//==============================================================================
// The trouble banners over the editor at each scale (100, 125, 150 and 200 %)
// in three themes, written to SOLVRIN_PRODUCT_SCREEN_DIR
// (store_<message>_<theme>_<scale>.png) for a person to look at; the check
// holds that the text fits the banner.
TEST_F (StoreTroubleTest, TheTroubleBannersInAWindowAtEachScaleAndInThreeThemes)
{
    // What the banner tells of a write of the product's file that failed.
    using Action = WriteReport::Action;
    using Fault = ConfigFileWriter::Fault;
    const auto failedWrite = [this] (Action action, Fault fault, bool notOnDisk = false)
    {
        WriteReport::Failure failure;
        failure.action = action;
        failure.outcome = {fault, conf()};
        failure.outcome.notOnDisk = notOnDisk;
        return SolvrinEditor::describeFailedWrite (failure);
    };

    // What the load of a file tells, left in place or set aside.
    const auto problem = [] (const juce::File& file, const juce::String& reason, const juce::File& keptAs = {},
                             const juce::String& fault = {}, bool readFailed = false)
    {
        LoadProblems::Problem p;
        p.file = file;
        p.reason = reason;
        p.keptAs = keptAs;
        p.contentFault = fault;
        p.readFailed = readFailed;
        return SolvrinEditor::describeUnreadableFile (p);
    };
    const auto foreignConf = home.dataFolder().getChildFile ("foreign").getChildFile ("Solvrin.conf");
    foreignConf.getParentDirectory().createDirectory();
    foreignConf.replaceWithText ("<html/>");
    const auto refusedShared = foreignConf.getSiblingFile ("global.conf");
    refusedShared.replaceWithText ("<QuillonBraeLabs><?x?></QuillonBraeLabs>");
    const auto when = juce::Time (2026, 11, 17, 23, 59, 7);

    const auto desktop = ParamList::getUserHomeDirectory().getChildFile ("Desktop");
    const std::pair<const char*, juce::String> messages[] = {
        {"create", failedWrite (Action::presetCreate, Fault::folderReadOnly)},
        {"revert", failedWrite (Action::defaultRevert, Fault::writeFailed)},
        {"ioerror", failedWrite (Action::presetOverwrite, Fault::ioError)},
        // In the file, its folder's sync failed after the rename.
        {"notondisk", failedWrite (Action::presetCreate, Fault::ioError, true)},
        {"notondisk_full", failedWrite (Action::defaultRevert, Fault::writeFailed, true)},
        {"delete", failedWrite (Action::presetDelete, Fault::folderUnavailable)},
        {"locked", failedWrite (Action::defaultSave, Fault::lockTimedOut)},
        {"lockfile", failedWrite (Action::setting, Fault::lockUnusable)},
        {"changed", failedWrite (Action::presetOverwrite, Fault::presetChanged)},
        {"noslot", failedWrite (Action::presetCreate, Fault::noFreeSlot)},
        {"lockremoved", failedWrite (Action::presetOverwrite, Fault::lockRemoved)},
        {"copyremoved", failedWrite (Action::presetCreate, Fault::temporaryRemoved)},
        {"unlocked", SolvrinEditor::describeUnlockedWrites (conf())},
        {"unreadable",
         problem (foreignConf, ConfigFileWriter::unusableReason (ConfigFileReader::read (foreignConf).refusal))},
        {"shared",
         problem (refusedShared, ConfigFileWriter::unusableReason (ConfigFileReader::read (refusedShared).refusal))},
        {"folder",
         problem (conf(), ConfigFileWriter::unusableReason ({ConfigFileWriter::Fault::fileIsFolder, conf()}))},
        {"refused", failedWrite (Action::presetCreate, Fault::foreignDocument)},
        {"setaside", problem (conf(), "Solvrin.conf is not valid XML",
                              home.file (ConfigFileSetAside::asideName ("Solvrin.conf", when, 1)), "not valid XML")},
        {"setaside_shared",
         problem (home.file ("global.conf"), "global.conf is not UTF-8 text",
                  home.file (ConfigFileSetAside::asideName ("global.conf", when, 2)), "not UTF-8 text")},
        // As the reader tells a file the disk failed to give (an I/O error).
        {"unreadable_disk", problem (conf(), "Solvrin.conf can't be read (the disk reported an error)", {}, {}, true)},
        // As the screenshot entry tells a full disk (ProductEditorTest).
        {"screenshot", "Screenshot not saved: the disk is full or ~/Desktop can't be written."},
        {"screenshot_search", "Screenshot not saved: the folder ~/Desktop is not accessible."},
        {"screenshot_taken", "Screenshot not saved: its name and 999 numbered ones are taken in ~/Desktop."},
        // A desktop set in user-dirs.dirs passed over, as ScreenshotFile tells it.
        {"screenshot_passed", ScreenshotFile::report ({desktop, "~/Schreibtisch", "is a broken link"}, {desktop, {}})},
        {"screenshot_set", ScreenshotFile::report ({desktop, "~/Schreibtisch", "is not accessible"}, {{}, "-"})},
    };

    inThemesAndScales (
        [&] (SolvrinEditor& editor, const juce::String& theme, float s)
        {
            for (const auto& [name, text] : messages)
            {
                SCOPED_TRACE (theme + " " + juce::String (s) + " " + name);
                editor.showBanner (SolvrinEditor::storeTroubleColour(), text, {}, true, 0);
                ASSERT_NE (editor.banner, nullptr);
                const auto& banner = *editor.banner;

                // The whole text lies in the banner, beside its close button:
                // on one line, set smaller down to three quarters of the
                // banner's font where it must be (a report naming a file and
                // the reason), or, when it is longer still (a report naming a
                // folder), on lines at the banner's font, the banner grown
                // below the toolbar to hold them.
                const auto font = FontManager::getInstance()->getRegularFont (15.5f * s, false);
                const auto smallest = FontManager::getInstance()->getRegularFont (15.5f * s * 0.75f, false);
                const auto textBox = banner.getTextBounds();
                EXPECT_TRUE (banner.getLocalBounds().toFloat().contains (textBox)) << textBox.toString();
                EXPECT_LE (textBox.getRight(), (float) banner.closeButton.getX());
                EXPECT_GE (banner.getHeight(), editor.toolbarHeight);
                if (smallest.getStringWidthFloat (text) > (float) (editor.getWidth() - (int) (40.5f * s)))
                {
                    EXPECT_GT (banner.getHeight(), editor.toolbarHeight) << "wrapped onto lines";
                    EXPECT_GE (textBox.getHeight(), 2.0f * font.getHeight() - 1.0f);
                }
                else
                {
                    EXPECT_EQ (banner.getHeight(), editor.toolbarHeight) << "on one line";
                    EXPECT_GE (textBox.getHeight(), smallest.getHeight() - 0.5f) << "set smaller than three quarters";
                }

                const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
                writeScreen (image, juce::String ("store_") + name, theme, s);
                EXPECT_EQ (image.getPixelAt (2, 2), SolvrinEditor::storeTroubleColour().brighter (2.0f));
            }
        },
        {1.0f, 1.25f, 1.5f, 2.0f});
}

// The create dialog's window, a name freed elsewhere accepted and a taken
// one refused, at scales 1 and 2 in three themes, written to
// SOLVRIN_PRODUCT_SCREEN_DIR (store_dialog_<free|taken>_<theme>_<scale>.png)
// for a person to look at; the check holds that its field and buttons lie
// inside the dialog.
TEST_F (StoreTroubleTest, TheCreateDialogInAWindowAtTwoScalesAndInThreeThemes)
{
    ASSERT_TRUE (upm().saveCurrentFactoryPresetAsUserFromUI (7, "Kept"));

    inThemesAndScales (
        [&] (SolvrinEditor& editor, const juce::String& theme, float s)
        {
            editor.handleContextMenuClick (PresetComboBox::saveAsNewId, &editor.presetBox);
            auto* create = dynamic_cast<AddUserPresetOverlay*> (editor.currentDialogOverlay);
            ASSERT_NE (create, nullptr);

            for (const auto& [name, typed, accepted] :
                 {std::tuple {"free", "Shared 1", true}, std::tuple {"taken", "kEPT", false}})
            {
                SCOPED_TRACE (theme + " " + juce::String (s) + " " + name);
                create->nameEditor.setText (typed, false);
                create->textEditorTextChanged (create->nameEditor);
                EXPECT_EQ (create->confirmButton.isEnabled(), accepted);

                const auto inside = create->getLocalBounds();
                for (juce::Component* part : {(juce::Component*) &create->nameEditor,
                                              (juce::Component*) &create->confirmButton,
                                              (juce::Component*) &create->cancelButton})
                    EXPECT_TRUE (inside.contains (part->getBounds())) << part->getName() << " " << part->getBounds().toString();

                auto* dialog = editor.currentDialog;
                ASSERT_NE (dialog, nullptr);
                writeScreen (dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f),
                             juce::String ("store_dialog_") + name, theme, s);
            }

            create->cancelButton.triggerClick();
            EXPECT_TRUE (pumpUntil ([&] { return editor.currentDialog == nullptr; }));
        });
}
