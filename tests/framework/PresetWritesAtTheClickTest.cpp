// The editor's preset writes wait their turn on the file write queue, behind
// whatever was asked for before (another write, a disk that takes its time):
// what they store is what the musician saw at the click, a change after it
// stays an edit, and a name on its way to the file is taken.

#include "EditorRig.h"

#include "AddUserPresetOverlay.h"
#include "InfoBanner.h"
#include "OverwriteDefaultPresetOverlay.h"
#include "OverwriteUserPresetOverlay.h"
#include "support/AwaitWrites.h"
#include "support/HeldQueueJob.h"

#include <functional>
#include <optional>

using namespace EditorRig;

namespace
{
void tick (QuillonBraeLabsEditor& editor, int times = 3)
{
    for (int i = 0; i < times; ++i)
        editor.timerCallback();
}

juce::String bannerText (const QuillonBraeLabsEditor& editor)
{
    return editor.banner != nullptr ? editor.banner->text : juce::String();
}

/** The dialog a preset menu entry opens, with `typed` (when given) in its
    name field. */
void openDialog (QuillonBraeLabsEditor& editor, int menuId, const juce::String& typed = {})
{
    editor.handleContextMenuClick (menuId, &editor.presetBox);
    ASSERT_NE (editor.currentDialogOverlay, nullptr);

    auto* named = dynamic_cast<AddUserPresetOverlay*> (editor.currentDialogOverlay);

    if (named != nullptr && typed.isNotEmpty())
    {
        named->nameEditor.setText (typed, false);
        named->textEditorTextChanged (named->nameEditor);
    }
}

/** The open dialog confirmed as the musician does, by its button or (withReturn) by
    Return in its name field; once its action is handled, the dialog is gone. */
void confirmDialog (QuillonBraeLabsEditor& editor, bool withReturn = false)
{
    auto* overlay = editor.currentDialogOverlay;
    ASSERT_NE (overlay, nullptr);

    if (withReturn)
    {
        auto* named = dynamic_cast<AddUserPresetOverlay*> (overlay);
        ASSERT_NE (named, nullptr);
        named->textEditorReturnKeyPressed (named->nameEditor);
    }
    else
    {
        juce::Button* confirm = nullptr;
        if (auto* named = dynamic_cast<AddUserPresetOverlay*> (overlay))
            confirm = &named->confirmButton;
        else if (auto* question = dynamic_cast<OverwriteDefaultPresetOverlay*> (overlay))
            confirm = &question->confirmButton;
        ASSERT_NE (confirm, nullptr);
        ASSERT_TRUE (confirm->isEnabled());
        confirm->triggerClick();
    }

    ASSERT_TRUE (pumpUntil ([&] { return editor.currentDialog == nullptr; }));
}

/** The file's live entry of a preset number (1: "Default", 1000...: user slots), or null. */
std::unique_ptr<juce::XmlElement> storedEntry (const TempDataFolder& home, int number)
{
    auto root = juce::parseXML (home.file ("Solvrin.conf"));
    const auto* presets = root != nullptr ? root->getChildByName ("presets") : nullptr;

    if (presets != nullptr)
        for (const auto* entry : presets->getChildIterator())
            if (entry->getIntAttribute ("_No_") == number && !entry->getBoolAttribute ("_Deleted_"))
                return std::make_unique<juce::XmlElement> (*entry);

    return nullptr;
}

/** The exact Depth the file holds for a preset number; -1 when it holds none. */
double storedDepth (const TempDataFolder& home, int number)
{
    const auto entry = storedEntry (home, number);
    const auto* logical = entry != nullptr ? entry->getChildByName ("logical") : nullptr;
    return logical != nullptr ? logical->getDoubleAttribute ("knob_depth_param", -1.0) : -1.0;
}

/** The file's live user preset entries named `name` (ignoring case). */
int storedNamed (const TempDataFolder& home, const juce::String& name)
{
    auto root = juce::parseXML (home.file ("Solvrin.conf"));
    const auto* presets = root != nullptr ? root->getChildByName ("presets") : nullptr;
    int found = 0;

    if (presets != nullptr)
        for (const auto* entry : presets->getChildIterator())
            if (!entry->getBoolAttribute ("_Deleted_") && entry->getStringAttribute ("_Name_").equalsIgnoreCase (name))
                ++found;

    return found;
}

/** A share code of the live state that names a preset. */
juce::String namedCode (UberParamManager& front, const juce::String& name)
{
    juce::XmlElement code ("Solvrin");
    code.setAttribute ("_preset_name", name);
    front.getStateForCopy (code);
    return code.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

class PresetWritesAtTheClick : public EditorTest
{
protected:
    UberParamManager& front() { return processor->getUberParamManager(); }
    ParamManager& pm() { return front().getParamManager(); }

    /** Depth moved as the musician moves its knob. */
    void setDepth (double dB)
    {
        processor->setParameterNotifyingHost (BDP.depth, (float) pm()[BDP.depth]->logicalToNormalized (dB));
    }

    double liveDepth() { return pm()[BDP.depth]->getLogicalValue(); }

    /** "Mine", stored in the first user slot (number 1000) and current. */
    void storeMine()
    {
        ASSERT_TRUE (front().saveCurrentFactoryPresetAsUserFromUI (pm().num_factory_presets, "Mine"));
        front().selectPresetFromUI (pm().num_factory_presets);
        ASSERT_EQ (front().getCurrentPresetName(), "Mine");
    }
};
} // namespace

//==============================================================================
// Depth 5 dB at the click, moved to 18 dB before the write has its turn: the
// preset holds 5 dB, shows as stored, and the live state, at 18 dB, shows
// as changed since.
TEST_F (PresetWritesAtTheClick, WhatIsStoredIsWhatTheMusicianSawAtTheClick)
{
    ASSERT_NO_FATAL_FAILURE (storeMine());
    auto editor = makeEditor();
    tick (*editor);

    struct Case
    {
        const char* what;
        std::function<void()> click;
        juce::String shownAs; ///< the name the box shows afterwards
        int number;           ///< where the file holds it
    };
    const Case cases[] = {
        {"overwrite", [&] { openDialog (*editor, PresetComboBox::overwriteId); confirmDialog (*editor); }, "Mine", 1000},
        {"save as default", [&] { openDialog (*editor, PresetComboBox::saveAsDefaultId); confirmDialog (*editor); },
         "Default", 1},
        {"save as new", [&] { openDialog (*editor, PresetComboBox::saveAsNewId, "Snapshot"); confirmDialog (*editor); },
         "Snapshot", 1001},
        {"a pasted named code", [&] { editor->paste (namedCode (front(), "Pasted")); }, "Pasted", 1002},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setDepth (5.0);

        {
            HeldQueueJob held (MessagePump::generousMs);
            c.click();
            if (HasFatalFailure())
                return;
            setDepth (18.0);
            tick (*editor);
            held.release();
            ASSERT_TRUE (writesDone());
        }

        tick (*editor);
        EXPECT_NEAR (storedDepth (home, c.number), 5.0, 1e-3) << "what the musician saw at the click";
        EXPECT_NEAR (liveDepth(), 18.0, 1e-3) << "the change after the click stays";
        EXPECT_EQ (editor->presetBox.getText(), c.shownAs);
        EXPECT_EQ (editor->presetBox.getSelectedId(), (c.number == 1 ? 0 : pm().num_factory_presets + c.number - 1000) + 1)
            << "listed and ticked: stored";
        EXPECT_TRUE (editor->presetBox.resetEnabled) << "the live state shows as changed since";
        EXPECT_EQ (bannerText (*editor), juce::String());
    }
}

// "Save As New" twice under one name before the first is written: the name
// is on its way, and taken as a stored one is, in any letter case, by this
// editor, by a pasted code and by another instance of the process. Return
// with it is told rather than stored twice.
TEST_F (PresetWritesAtTheClick, ANameOnItsWayToTheFileIsTaken)
{
    auto editor = makeEditor();
    std::optional<SolvrinProcessor> other;

    {
        HeldQueueJob held (MessagePump::generousMs);
        ASSERT_NO_FATAL_FAILURE (openDialog (*editor, PresetComboBox::saveAsNewId, "Verse"));
        ASSERT_NO_FATAL_FAILURE (confirmDialog (*editor));

        ASSERT_NO_FATAL_FAILURE (openDialog (*editor, PresetComboBox::saveAsNewId, "verse"));
        auto* again = dynamic_cast<AddUserPresetOverlay*> (editor->currentDialogOverlay);
        ASSERT_NE (again, nullptr);
        EXPECT_FALSE (again->confirmButton.isEnabled()) << "a name on its way is taken";
        ASSERT_NO_FATAL_FAILURE (confirmDialog (*editor, true));

        editor->paste (namedCode (front(), "VERSE"));

        other.emplace();
        AddUserPresetOverlay elsewhere ("CREATE USER PRESET", &other->getUberParamManager());
        elsewhere.nameEditor.setText ("Verse", false);
        elsewhere.textEditorTextChanged (elsewhere.nameEditor);
        EXPECT_FALSE (elsewhere.confirmButton.isEnabled()) << "by another instance of the process too";

        held.release();
        ASSERT_TRUE (writesDone());
    }

    tick (*editor);
    EXPECT_EQ (storedNamed (home, "Verse"), 1);
    EXPECT_EQ (editor->presetBox.getText(), juce::String ("Verse"));
    EXPECT_EQ (bannerText (*editor), juce::String ("Preset not created: a preset of that name is being saved already."));

    // Written, the name is taken as any stored one, and free names are not.
    AddUserPresetOverlay create ("CREATE USER PRESET", &front());
    for (const auto& [name, free] : {std::pair<const char*, bool> {"VERSE", false}, {"Chorus", true}})
    {
        create.nameEditor.setText (name, false);
        create.textEditorTextChanged (create.nameEditor);
        EXPECT_EQ (create.confirmButton.isEnabled(), free) << name;
    }
    other.reset();
}

// The host chooses another program after the musician confirmed: what was
// asked is stored (that slot, those values, that name) and the live state
// stays on the host's choice. Chosen while the overwrite dialog was still
// open, the values at the click are not that preset's: nothing is stored,
// and that is told.
TEST_F (PresetWritesAtTheClick, AHostProgramChangeAroundTheClickNeitherLosesNorMisplacesTheWrite)
{
    struct Case
    {
        const char* what;
        int menuId;
        const char* typed;        ///< into the name field (null: the dialog has none)
        bool changedBeforeClick;  ///< the host's change comes while the dialog is open
        int number;               ///< the preset number written
        const char* storedName;   ///< what the file holds there afterwards
        double stored;            ///< its Depth
        const char* told;
    };
    const Case cases[] = {
        {"overwrite and rename, then the host's change", PresetComboBox::overwriteId, "Renamed", false, 1000, "Renamed",
         5.0, ""},
        {"save as default, then the host's change", PresetComboBox::saveAsDefaultId, nullptr, false, 1, "Default", 5.0,
         ""},
        {"the host's change, then overwrite", PresetComboBox::overwriteId, "Renamed", true, 1000, "Mine", 2.0,
         "Preset not saved: another preset was chosen meanwhile."},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        [&]
        {
            processor.reset();
            TempDataFolder::dropStoreTree();
            home.dataFolder().deleteRecursively();
            processor = std::make_unique<SolvrinProcessor>();
            setDepth (2.0);
            ASSERT_NO_FATAL_FAILURE (storeMine());
            auto editor = makeEditor();
            tick (*editor);
            setDepth (5.0);

            {
                HeldQueueJob held (MessagePump::generousMs);
                ASSERT_NO_FATAL_FAILURE (openDialog (*editor, c.menuId, c.typed != nullptr ? c.typed : ""));
                if (c.changedBeforeClick)
                    processor->setCurrentProgram (2);
                ASSERT_NO_FATAL_FAILURE (confirmDialog (*editor));
                if (!c.changedBeforeClick)
                    processor->setCurrentProgram (2);
                held.release();
                ASSERT_TRUE (writesDone());
            }

            tick (*editor);
            const auto entry = storedEntry (home, c.number);
            ASSERT_NE (entry, nullptr);
            EXPECT_EQ (entry->getStringAttribute ("_Name_"), juce::String (c.storedName));
            EXPECT_NEAR (storedDepth (home, c.number), c.stored, 1e-3);
            EXPECT_EQ (bannerText (*editor), juce::String (c.told));

            // The live state stays the host's choice, "Vocals" at its own Depth.
            EXPECT_EQ (editor->presetBox.getSelectedId(), 3);
            EXPECT_EQ (editor->presetBox.getText(), front().getPresetName (2));
            EXPECT_NEAR (liveDepth(), 7.0, 1e-3);
            const int mine = pm().num_factory_presets;
            EXPECT_EQ (editor->presetBox.getItemText (editor->presetBox.indexOfItemId (mine + 1)),
                       juce::String (c.number == 1000 ? c.storedName : "Mine"));
        }();
    }
}

// Two saves of the same preset, the second confirmed while the first still
// waits its turn: the second is this instance's own write over the first,
// not another instance's change, and goes ahead.
TEST_F (PresetWritesAtTheClick, ASecondSaveOfAPresetWhileTheFirstWaitsGoesAheadOverIt)
{
    ASSERT_NO_FATAL_FAILURE (storeMine());
    auto editor = makeEditor();
    tick (*editor);

    {
        HeldQueueJob held (MessagePump::generousMs);
        setDepth (5.0);
        ASSERT_NO_FATAL_FAILURE (openDialog (*editor, PresetComboBox::overwriteId));
        ASSERT_NO_FATAL_FAILURE (confirmDialog (*editor));
        setDepth (7.0);
        ASSERT_NO_FATAL_FAILURE (openDialog (*editor, PresetComboBox::overwriteId));
        ASSERT_NO_FATAL_FAILURE (confirmDialog (*editor));
        held.release();
        ASSERT_TRUE (writesDone());
    }

    tick (*editor);
    EXPECT_EQ (bannerText (*editor), juce::String());
    EXPECT_NEAR (storedDepth (home, 1000), 7.0, 1e-3);
    EXPECT_EQ (editor->presetBox.getSelectedId(), pm().num_factory_presets + 1);
    EXPECT_FALSE (editor->presetBox.resetEnabled);
}
