// The editor's preset writes wait their turn on the file write queue, behind
// whatever was asked for before (another write, a disk that takes its time):
// what they store is what the musician saw at the click, a change after it
// stays an edit, and a name on its way to the file is taken.

#include "EditorRig.h"

#include "AddUserPresetOverlay.h"
#include "InfoBanner.h"
#include "DeleteUserPresetOverlay.h"
#include "OverwriteDefaultPresetOverlay.h"
#include "OverwriteUserPresetOverlay.h"
#include "RevertDefaultPresetOverlay.h"
#include "parameters/PresetTestSupport.h"
#include "support/AwaitWrites.h"
#include "support/FullDisk.h"
#include "support/HeldQueueJob.h"
#include "support/NamedCode.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>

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
        else if (auto* deletion = dynamic_cast<DeleteUserPresetOverlay*> (overlay))
            confirm = &deletion->confirmButton;
        else if (auto* revert = dynamic_cast<RevertDefaultPresetOverlay*> (overlay))
            confirm = &revert->confirmButton;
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

//==============================================================================
// Each preset action confirmed while its write waits its turn, then one thing
// the musician or the host does before the write lands. What the click
// decides for the live state (a revert's reset, a delete's move) is done at
// the click; the write's finish only takes in what the file now holds: what
// came after the click stays, a later program choice of the host's wins
// (away and back to the same preset too), a host value that waited for the
// front's lock while the finish was due is applied, and a second save of the
// same preset, confirmed between the first one's file work and its finish,
// goes ahead over this instance's own first one.
namespace
{
enum class Act
{
    revertDefault,
    deleteCurrent,
    saveAsNew,
    overwrite,
    rename,
    saveAsDefault,
    pasteNamed
};

enum class Then
{
    nothing,
    knob,            ///< Depth to 18 dB in the editor
    automation,      ///< the host's Depth 12 dB from its audio thread
    hostChoice,      ///< the host chooses "Vocals"
    awayAndBack,     ///< the host chooses "Vocals", then the program current before the click
    undo,            ///< the editor's undo
    parkedHostValue, ///< the host's Freq arrives while the finish is due, and waits for the front's lock
    secondClick      ///< the same save again at 7 dB, between the first's file work and its finish
};

const char* nameOf (Act a)
{
    switch (a)
    {
        case Act::revertDefault: return "revert default";
        case Act::deleteCurrent: return "delete";
        case Act::saveAsNew:     return "save as new";
        case Act::overwrite:     return "overwrite";
        case Act::rename:        return "rename";
        case Act::saveAsDefault: return "save as default";
        case Act::pasteNamed:    return "pasted named code";
    }
    return "";
}

const char* nameOf (Then t)
{
    switch (t)
    {
        case Then::nothing:         return "nothing";
        case Then::knob:            return "knob";
        case Then::automation:      return "automation";
        case Then::hostChoice:      return "host chooses Vocals";
        case Then::awayAndBack:     return "away and back";
        case Then::undo:            return "undo";
        case Then::parkedHostValue: return "parked host value";
        case Then::secondClick:     return "second save";
    }
    return "";
}

constexpr int masterbus = 1, vocals = 2, mine = 6, newSlot = 7;
constexpr float hostFreq = 0.639f;

class AfterTheClick : public PresetWritesAtTheClick
{
protected:
    /** A fresh instance: "Default" stored at 3 dB, "Mine" at 2 dB, a history
        that goes from "Default" over "Masterbus" to "Mine", and Depth turned
        to 5 dB there; for a revert, "Default" chosen again and turned to 5 dB. */
    void startFrom (Act act)
    {
        processor.reset();
        TempDataFolder::dropStoreTree();
        home.dataFolder().deleteRecursively();
        processor = std::make_unique<SolvrinProcessor>();
        ASSERT_TRUE (writesDone());
        processor->setRateAndBufferSizeDetails (48000.0, 64);
        processor->prepareToPlay (48000.0, 64);

        const auto step = [this] (const std::function<void()>& fn)
        {
            clock.advance (2000); // each its own undo step
            fn();
        };
        step ([&] { setDepth (3.0); });
        ASSERT_TRUE (front().saveCurrentPresetAsDefaultFromUI());
        step ([&] { setDepth (2.0); });
        ASSERT_TRUE (front().saveCurrentFactoryPresetAsUserFromUI (mine, "Mine"));
        step ([&] { front().selectPresetFromUI (0); });
        step ([&] { front().selectPresetFromUI (masterbus); });
        step ([&] { front().selectPresetFromUI (mine); });
        step ([&] { setDepth (5.0); });

        if (act == Act::revertDefault)
        {
            step ([&] { front().selectPresetFromUI (0); });
            step ([&] { setDepth (5.0); });
        }

        clock.advance (2000);
    }

    /** One block as the host's audio thread plays it, after what (the host's automation) comes before it. */
    void onTheAudioThread (const std::function<void()>& before)
    {
        std::thread audio ([&]
                           {
                               before();
                               juce::AudioBuffer<float> buffer (2, 64);
                               buffer.clear();
                               juce::MidiBuffer midi;
                               const juce::ScopedLock sl (processor->getCallbackLock());
                               static_cast<juce::AudioProcessor&> (*processor).processBlock (buffer, midi);
                           });
        audio.join();
    }

    void click (QuillonBraeLabsEditor& editor, Act act)
    {
        switch (act)
        {
            case Act::revertDefault: openDialog (editor, PresetComboBox::revertDefaultId); break;
            case Act::deleteCurrent: openDialog (editor, PresetComboBox::deleteId); break;
            case Act::saveAsNew:     openDialog (editor, PresetComboBox::saveAsNewId, "Snapshot"); break;
            case Act::overwrite:     openDialog (editor, PresetComboBox::overwriteId); break;
            case Act::rename:        openDialog (editor, PresetComboBox::overwriteId, "Renamed"); break;
            case Act::saveAsDefault: openDialog (editor, PresetComboBox::saveAsDefaultId); break;
            case Act::pasteNamed:
            {
                juce::XmlElement code ("Solvrin");
                code.setAttribute ("_preset_name", "Pasted");
                front().getStateForCopy (code);
                code.setAttribute ("knob_depth_param", "9.0");
                editor.paste (code.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
                return;
            }
        }

        if (!HasFatalFailure())
            confirmDialog (editor);
    }

    PresetTestSupport::FakeClock clock;
};
} // namespace

TEST_F (AfterTheClick, WhatTheMusicianOrTheHostDoesAfterTheClickStaysWhateverTheWritesFinishDoes)
{
    struct Case
    {
        Act act;
        Then then;
        double depth;       ///< the live Depth afterwards
        const char* box;    ///< the name the preset box shows
        bool changed;       ///< the box offers "Reset to Original State": the live state is changed
        int program;        ///< the host's current program
        const char* undo;   ///< what undo brings back next ("": nothing; null: not held here)
    };

    const char* const backToDefault = "Change the current preset back to \"Default\"";
    const char* const backToMasterbus = "Change the current preset back to \"Masterbus\"";
    const char* const backToMine = "Change the current preset back to \"Mine\"";
    const char* const backToVocals = "Change the current preset back to \"Vocals\"";
    const auto depthBackTo = [] (const char* value) { return juce::String ("Change \"Depth\" parameter value back to ") + value; };
    const juce::String backTo0 = depthBackTo ("0.0"), backTo2 = depthBackTo ("2.0"), backTo3 = depthBackTo ("3.0"),
                       backTo5 = depthBackTo ("5.0"), backTo6 = depthBackTo ("6.0"), backTo9 = depthBackTo ("9.0");
    const char* const revertStep = "Restore \"Default\" preset values";
    const char* const pasteStep = "Restore \"Mine\" preset values";

    const Case cases[] = {
        // "Default" stored at 3 dB and turned to 5: reverted at the click to the factory's 0 dB.
        {Act::revertDefault, Then::nothing, 0.0, "Default", false, 0, revertStep},
        {Act::revertDefault, Then::knob, 18.0, "Default", true, 0, backTo0.toRawUTF8()},
        {Act::revertDefault, Then::automation, 12.0, "Default", true, 0, revertStep},
        {Act::revertDefault, Then::hostChoice, 7.0, "Vocals", false, vocals, backToDefault},
        {Act::revertDefault, Then::awayAndBack, 0.0, "Default", false, 0, backToVocals},
        {Act::revertDefault, Then::undo, 5.0, "Default", true, 0, backTo3.toRawUTF8()},
        {Act::revertDefault, Then::parkedHostValue, 0.0, "Default", true, 0, revertStep},

        // "Mine" at 5 dB deleted: the history names "Masterbus", chosen at the click.
        {Act::deleteCurrent, Then::nothing, 6.0, "Masterbus", false, masterbus, backToDefault},
        {Act::deleteCurrent, Then::knob, 18.0, "Masterbus", true, masterbus, backTo6.toRawUTF8()},
        {Act::deleteCurrent, Then::automation, 12.0, "Masterbus", true, masterbus, backToDefault},
        {Act::deleteCurrent, Then::hostChoice, 7.0, "Vocals", false, vocals, backToMasterbus},
        {Act::deleteCurrent, Then::awayAndBack, 5.0, "Mine", true, mine, backToVocals},
        {Act::deleteCurrent, Then::undo, 3.0, "Default", true, 0, ""},
        {Act::deleteCurrent, Then::parkedHostValue, 6.0, "Masterbus", true, masterbus, backToDefault},

        // "Mine" at 5 dB stored as the new "Snapshot": the live state goes to it once stored.
        {Act::saveAsNew, Then::nothing, 5.0, "Snapshot", false, newSlot, backTo2.toRawUTF8()},
        {Act::saveAsNew, Then::knob, 18.0, "Snapshot", true, newSlot, backTo5.toRawUTF8()},
        {Act::saveAsNew, Then::automation, 12.0, "Snapshot", true, newSlot, backTo2.toRawUTF8()},
        {Act::saveAsNew, Then::hostChoice, 7.0, "Vocals", false, vocals, backToMine},
        {Act::saveAsNew, Then::awayAndBack, 5.0, "Mine", true, mine, backToVocals},
        {Act::saveAsNew, Then::undo, 2.0, "Snapshot", true, newSlot, backToMasterbus},
        {Act::saveAsNew, Then::parkedHostValue, 5.0, "Snapshot", true, newSlot, backTo2.toRawUTF8()},

        // "Mine" stored again at 5 dB.
        {Act::overwrite, Then::nothing, 5.0, "Mine", false, mine, backTo2.toRawUTF8()},
        {Act::overwrite, Then::knob, 18.0, "Mine", true, mine, backTo5.toRawUTF8()},
        {Act::overwrite, Then::automation, 12.0, "Mine", true, mine, backTo2.toRawUTF8()},
        {Act::overwrite, Then::hostChoice, 7.0, "Vocals", false, vocals, backToMine},
        {Act::overwrite, Then::awayAndBack, 5.0, "Mine", false, mine, backToVocals},
        {Act::overwrite, Then::undo, 2.0, "Mine", true, mine, backToMasterbus},
        {Act::overwrite, Then::parkedHostValue, 5.0, "Mine", true, mine, backTo2.toRawUTF8()},
        {Act::overwrite, Then::secondClick, 7.0, "Mine", false, mine, backTo5.toRawUTF8()},

        // "Mine" stored again at 5 dB under the name "Renamed". The rename's
        // own undo step is recorded at the finish, above what came after the
        // click: its place in the history is not held here.
        {Act::rename, Then::nothing, 5.0, "Renamed", false, mine, nullptr},
        {Act::rename, Then::knob, 18.0, "Renamed", true, mine, nullptr},
        {Act::rename, Then::automation, 12.0, "Renamed", true, mine, nullptr},
        {Act::rename, Then::hostChoice, 7.0, "Vocals", false, vocals, nullptr},
        {Act::rename, Then::awayAndBack, 5.0, "Renamed", false, mine, nullptr},
        {Act::rename, Then::undo, 2.0, "Renamed", true, mine, nullptr},
        {Act::rename, Then::parkedHostValue, 5.0, "Renamed", true, mine, nullptr},

        // "Mine" at 5 dB stored as "Default": the live state goes to it once stored.
        {Act::saveAsDefault, Then::nothing, 5.0, "Default", false, 0, backTo2.toRawUTF8()},
        {Act::saveAsDefault, Then::knob, 18.0, "Default", true, 0, backTo5.toRawUTF8()},
        {Act::saveAsDefault, Then::automation, 12.0, "Default", true, 0, backTo2.toRawUTF8()},
        {Act::saveAsDefault, Then::hostChoice, 7.0, "Vocals", false, vocals, backToMine},
        {Act::saveAsDefault, Then::awayAndBack, 5.0, "Mine", true, mine, backToVocals},
        {Act::saveAsDefault, Then::undo, 2.0, "Default", true, 0, backToMasterbus},
        {Act::saveAsDefault, Then::parkedHostValue, 5.0, "Default", true, 0, backTo2.toRawUTF8()},
        {Act::saveAsDefault, Then::secondClick, 7.0, "Default", false, 0, backTo5.toRawUTF8()},

        // A code of Depth 9 dB named "Pasted", pasted on "Mine": applied, then stored as a new preset.
        {Act::pasteNamed, Then::nothing, 9.0, "Pasted", false, newSlot, pasteStep},
        {Act::pasteNamed, Then::knob, 18.0, "Pasted", true, newSlot, backTo9.toRawUTF8()},
        {Act::pasteNamed, Then::automation, 12.0, "Pasted", true, newSlot, pasteStep},
        {Act::pasteNamed, Then::hostChoice, 7.0, "Vocals", false, vocals, backToMine},
        {Act::pasteNamed, Then::awayAndBack, 9.0, "Mine", true, mine, backToVocals},
        {Act::pasteNamed, Then::undo, 5.0, "Pasted", true, newSlot, backTo2.toRawUTF8()},
        {Act::pasteNamed, Then::parkedHostValue, 9.0, "Pasted", true, newSlot, pasteStep},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (nameOf (c.act)) + ", then " + nameOf (c.then));
        [&]
        {
            ASSERT_NO_FATAL_FAILURE (startFrom (c.act));
            auto editor = makeEditor();
            tick (*editor);
            const int before = processor->getCurrentProgram();
            auto* freq = processor->getParameters()[BDP.freq];

            {
                HeldQueueJob held (MessagePump::generousMs);
                ASSERT_NO_FATAL_FAILURE (click (*editor, c.act));
                tick (*editor);

                switch (c.then)
                {
                    case Then::nothing: break;
                    case Then::knob: setDepth (18.0); break;
                    case Then::automation:
                        onTheAudioThread ([&]
                                          { processor->getParameters()[BDP.depth]->setValue (
                                                (float) pm()[BDP.depth]->logicalToNormalized (12.0)); });
                        break;
                    case Then::hostChoice: processor->setCurrentProgram (vocals); break;
                    case Then::awayAndBack:
                        processor->setCurrentProgram (vocals);
                        clock.advance (2000);
                        processor->setCurrentProgram (before);
                        break;
                    case Then::undo: editor->buttonClicked (&editor->undoButton); break;
                    case Then::parkedHostValue:
                    {
                        // The finish is due: it takes the front's lock right
                        // after the test lets go of it, nobody in between.
                        const juce::ScopedLock finishDue (front().getLock());
                        std::thread audio ([&] { freq->setValue (hostFreq); });
                        audio.join();
                        held.release();
                        break;
                    }
                    case Then::secondClick:
                    {
                        // The first write's file work done, its finish waiting for the lock.
                        const int number = c.act == Act::overwrite ? 1000 : 1;
                        const juce::ScopedLock finishWaits (front().getLock());
                        held.release();
                        ASSERT_TRUE (pumpUntil ([&] { return std::abs (storedDepth (home, number) - 5.0) < 1e-3; }));
                        clock.advance (2000);
                        setDepth (7.0);
                        ASSERT_NO_FATAL_FAILURE (click (*editor, c.act));
                        break;
                    }
                }

                clock.advance (2000);
                held.release();
                ASSERT_TRUE (writesDone());
            }

            onTheAudioThread ([] {}); // the next block applies a host value that waited
            tick (*editor);

            const double depth = liveDepth();
            const auto box = editor->presetBox.getText();
            const bool changed = editor->presetBox.resetEnabled;
            const int program = processor->getCurrentProgram();
            const auto undo = front().canUndo() ? front().getUndoItemText (0) : juce::String();
            std::cout << "[ outcome  ] " << nameOf (c.act) << " | " << nameOf (c.then) << " | Depth "
                      << juce::String (depth, 1) << " | box " << box << (changed ? " (changed)" : "") << " | program "
                      << front().getPresetName (program) << " | undo: " << (undo.isEmpty() ? "-" : undo);

            if (c.then == Then::parkedHostValue)
                std::cout << " | Freq " << pm()[BDP.freq]->getNormalizedValue() << ", the host reads "
                          << freq->getValue();

            if (c.then == Then::secondClick)
                std::cout << " | stored " << storedDepth (home, c.act == Act::overwrite ? 1000 : 1) << " | told \""
                          << bannerText (*editor) << "\"";

            std::cout << std::endl;

            EXPECT_NEAR (depth, c.depth, 1e-3) << "the live Depth";
            EXPECT_EQ (box, juce::String (c.box));
            EXPECT_EQ (changed, c.changed) << "the box's changed mark";
            EXPECT_EQ (program, c.program) << "the host's current program";
            if (c.undo != nullptr)
                EXPECT_EQ (undo, juce::String (c.undo)) << "what undo brings back next";
            EXPECT_EQ (bannerText (*editor), juce::String()) << "nothing failed";

            if (c.then == Then::parkedHostValue)
            {
                EXPECT_EQ (pm()[BDP.freq]->getNormalizedValue(), hostFreq) << "the host's value is applied";
                EXPECT_EQ (freq->getValue(), hostFreq) << "and the host reads it back";
            }

            if (c.act == Act::rename)
            {
                const auto entry = storedEntry (home, 1000);
                ASSERT_NE (entry, nullptr);
                EXPECT_EQ (entry->getStringAttribute ("_Name_"), "Renamed") << "the file holds the new name";
            }

            if (c.then == Then::secondClick)
            {
                EXPECT_NEAR (storedDepth (home, c.act == Act::overwrite ? 1000 : 1), 7.0, 1e-3) << "the second save stored";
            }
        }();
    }
}

// A revert or a deletion whose write then fails (a full disk): the live
// state the musician moved on with from the click stays, the failure is
// told, and the presets are as the file still holds them: the stored
// "Default" is stored again (a reset brings it back), "Mine" still listed.
TEST_F (AfterTheClick, ARevertOrDeletionThatFailsAfterTheClickIsToldAndWhatTheMusicianWentOnWithStays)
{
    struct Case
    {
        Act act;
        const char* told;  ///< how the banner begins
        const char* box;   ///< the name the box shows, the live state changed
        int program;       ///< the host's current program
    };
    const Case cases[] = {
        {Act::revertDefault, "Default state not reverted: ", "Default", 0},
        {Act::deleteCurrent, "Preset not deleted: ", "Masterbus", masterbus},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (nameOf (c.act));
        [&]
        {
            ASSERT_NO_FATAL_FAILURE (startFrom (c.act));
            auto editor = makeEditor();
            tick (*editor);

            {
                const FullDisk full;
                HeldQueueJob held (MessagePump::generousMs);
                ASSERT_NO_FATAL_FAILURE (click (*editor, c.act));
                clock.advance (2000);
                setDepth (18.0);
                held.release();
                ASSERT_TRUE (writesDone());
            }

            tick (*editor);
            EXPECT_TRUE (bannerText (*editor).startsWith (c.told)) << bannerText (*editor);
            EXPECT_NEAR (liveDepth(), 18.0, 1e-3) << "the knob turned after the click stays";
            EXPECT_EQ (editor->presetBox.getText(), juce::String (c.box));
            EXPECT_TRUE (editor->presetBox.resetEnabled);
            EXPECT_EQ (processor->getCurrentProgram(), c.program);

            // The file is as it was, and the box lists it so.
            EXPECT_NEAR (storedDepth (home, 1), 3.0, 1e-3);
            EXPECT_NEAR (storedDepth (home, 1000), 2.0, 1e-3);
            EXPECT_TRUE (editor->presetBox.revertDefaultEnabled) << "\"Default\" is stored";
            EXPECT_EQ (editor->presetBox.getItemText (editor->presetBox.indexOfItemId (mine + 1)), "Mine");

            if (c.act == Act::revertDefault)
            {
                editor->handleContextMenuClick (PresetComboBox::resetId, &editor->presetBox);
                EXPECT_NEAR (liveDepth(), 3.0, 1e-3) << "a reset brings the stored default back";
            }
        }();
    }
}

// "Save As New" from an edit of the stored "Default": the edit goes to the
// new preset, and "Default" stays what the file holds, stored (it can be
// reverted) and chosen again at its stored values.
TEST_F (AfterTheClick, ASaveAsNewFromAnEditedStoredDefaultLeavesItStored)
{
    ASSERT_NO_FATAL_FAILURE (startFrom (Act::revertDefault));
    auto editor = makeEditor();
    tick (*editor);
    ASSERT_NO_FATAL_FAILURE (click (*editor, Act::saveAsNew));
    ASSERT_TRUE (writesDone());
    tick (*editor);

    EXPECT_EQ (editor->presetBox.getText(), "Snapshot");
    EXPECT_NEAR (storedDepth (home, 1001), 5.0, 1e-3);
    EXPECT_TRUE (editor->presetBox.revertDefaultEnabled) << "\"Default\" is stored";
    processor->setCurrentProgram (0);
    EXPECT_NEAR (liveDepth(), 3.0, 1e-3) << "\"Default\" as stored";
}
