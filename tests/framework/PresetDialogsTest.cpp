/*
 * Drives the preset and instance-name dialogs without a user: text is put into their fields,
 * Return and button clicks are simulated, and the resulting button states, messages and names are
 * checked. Clicks and the panels' messages go through the message loop, so the tests pump it until
 * the expected state is reached before they compare. The later tests pin the panels' sizes and
 * layout at two scales, and how the text field behaves when it gains the focus.
 */
#include "EditorRig.h"

#include "AddUserPresetOverlay.h"
#include "BetterTextEditor.h"
#include "CannotCreatePresetOverlay.h"
#include "DeleteUserPresetOverlay.h"
#include "EditInstanceNameOverlay.h"
#include "OverwriteDefaultPresetOverlay.h"
#include "OverwriteUserPresetOverlay.h"
#include "PresetNameRules.h"
#include "RevertDefaultPresetOverlay.h"
#include "support/BadUtf8.h"
#include "support/RecordingGraphicsContext.h"

using namespace EditorRig;

namespace
{
/** Records a panel's messages in arrival order ("close" for a change message). */
struct Messages : juce::ChangeListener, juce::ActionListener
{
    // The overlay is held by reference and used again in the destructor, so it must outlive this
    // object. The tests declare the panel first, which makes the recorder go first.
    explicit Messages (WindowOverlay& o) : overlay (o)
    {
        overlay.addChangeListener (this);
        overlay.addActionListener (this);
    }
    ~Messages() override
    {
        overlay.removeChangeListener (this);
        overlay.removeActionListener (this);
    }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { log.add ("close"); }
    void actionListenerCallback (const juce::String& a) override { log.add (a); }

    WindowOverlay& overlay;
    juce::StringArray log;
};

// Acts as if the user had typed `text`: setText with false notifies no listener, so the panel's
// handler is called directly and the button's state can be checked at once, without pumping
// messages. It takes the overwrite panel too, which derives from this one.
void type (AddUserPresetOverlay& panel, const juce::String& text)
{
    panel.nameEditor.setText (text, false);
    panel.textEditorTextChanged (panel.nameEditor);
}

// Calls the panel's own paint() with a recording context, so text drawn by its child components is
// not part of the result.
juce::String paintedText (WindowOverlay& panel)
{
    RecordingGraphicsContext recorder;
    juce::Graphics g (recorder);
    panel.paint (g);
    return recorder.allText();
}
} // namespace

TEST_F (EditorTest, CreateAndOverwriteButtonsFollowTheNameRules)
{
    auto& front = processor->getUberParamManager();
    auto& pm = front.getParamManager();
    // The index num_factory_presets is the first one after the factory presets. "Mine" is saved
    // there, and the same index is selected below to make it the current preset.
    ASSERT_TRUE (front.saveCurrentFactoryPresetAsUserFromUI (pm.num_factory_presets, "Mine"));
    const auto factoryName = front.getPresetName (1);

    AddUserPresetOverlay create ("CREATE USER PRESET", &front);
    EXPECT_FALSE (create.confirmButton.isEnabled());
    EXPECT_EQ (create.nameEditor.getText(), "");

    front.selectPresetFromUI (pm.num_factory_presets);
    OverwriteUserPresetOverlay overwrite ("OVERWRITE USER PRESET", &front);
    // Hands the panel the current preset's name, which fills the field and is the one name already
    // in use that this panel goes on accepting.
    overwrite.reset (front.getCurrentPresetName());
    EXPECT_TRUE (overwrite.confirmButton.isEnabled());
    EXPECT_EQ (overwrite.nameEditor.getText(), "Mine");
    EXPECT_EQ (overwrite.confirmButton.getButtonText(), "Overwrite preset");

    struct Case
    {
        juce::String text;
        bool create, overwrite;
    };
    // Blanks around a name do not count, and a name in use is refused whatever its case. The
    // overwrite panel's exception is exact: "Mine" passes there, "MINE" does not.
    const Case cases[] = {
        {"", false, false},
        {"  ", false, false},
        {"New One", true, true},
        {"  New One  ", true, true},
        {factoryName.toUpperCase(), false, false},
        {factoryName, false, false},
        {"MINE", false, false},
        {"Mine", false, true}, // the preset's own name stays acceptable for overwriting
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        type (create, c.text);
        type (overwrite, c.text);
        EXPECT_EQ (create.confirmButton.isEnabled(), c.create);
        EXPECT_EQ (overwrite.confirmButton.isEnabled(), c.overwrite);
    }
}

TEST_F (EditorTest, NameFieldsTakeOnlyPresetNameCharactersUpTo32)
{
    AddUserPresetOverlay create ("CREATE USER PRESET", &processor->getUberParamManager());
    auto& field = create.nameEditor;
    EXPECT_EQ (field.getName(), "presetNameEditor");
    EXPECT_TRUE (field.getWantsKeyboardFocus());

    // insertTextAtCaret goes through the field's input filter, as typing and pasting do, while
    // setText does not. Refused characters are dropped one by one and the rest is kept, so
    // "ünicode" arrives as "nicode".
    field.insertTextAtCaret ("Ok (1)-+, ünicode/\\<>&;:.*?\"'_");
    EXPECT_EQ (field.getText(), "Ok (1)-+, nicode");
    field.setText ({}, false);
    field.insertTextAtCaret (juce::String::repeatedString ("a", 40));
    EXPECT_EQ (field.getText().length(), 32);

    // The rule itself must agree with the field: the full stop the field dropped makes a name
    // malformed, and 33 characters are one too many.
    EXPECT_TRUE (PresetNameRules::isWellFormed ("Ok (1)-+,"));
    EXPECT_FALSE (PresetNameRules::isWellFormed ("Ok."));
    EXPECT_FALSE (PresetNameRules::isWellFormed (juce::String::repeatedString ("a", 33)));
}

TEST_F (EditorTest, NameFieldsRefusePastedBytesThatAreNotUtf8)
{
    AddUserPresetOverlay create ("CREATE USER PRESET", &processor->getUberParamManager());
    EditInstanceNameOverlay rename ("RENAME INSTANCE", processor.get());

    // A paste hands the clipboard's bytes to insertTextAtCaret as they came.
    for (auto* field : {&create.nameEditor, &rename.nameEditor})
    {
        field->setText ("Mine", false);
        // The caret is put after "Mine" so that the accepted paste at the end is appended and
        // gives "Mineab".
        field->moveCaretToEnd();
        for (const auto& row : BadUtf8::rows())
        {
            if (row.holdsZero) // a String made of them ends at the zero: nothing left to refuse
                continue;
            SCOPED_TRACE (row.what);
            // The good "ab" in front shows that such a paste is refused as a whole: if just the
            // bad bytes were dropped, the field would read "Mineab".
            field->insertTextAtCaret (BadUtf8::asString ("ab" + row.bytes));
            EXPECT_EQ (field->getText(), "Mine");
        }
        // Plain text must still go in afterwards, which shows that the refusals above came from
        // the bytes and not from a field that takes nothing.
        field->insertTextAtCaret ("ab");
        EXPECT_EQ (field->getText(), "Mineab");
    }
}

TEST_F (EditorTest, ReturnConfirmsANonBlankNameEvenWhenTheButtonWouldRefuseIt)
{
    auto& front = processor->getUberParamManager();
    const auto taken = front.getPresetName (0);

    AddUserPresetOverlay create ("CREATE USER PRESET", &front);
    Messages messages (create);
    type (create, "   ");
    // Return on blanks is expected to send nothing, so the two messages awaited below belong to
    // the second Return.
    create.textEditorReturnKeyPressed (create.nameEditor);
    type (create, " " + taken + " ");
    ASSERT_FALSE (create.confirmButton.isEnabled());
    // The name is taken, so the button is disabled, yet Return submits it, trimmed of the blanks
    // around it. Whoever receives the action therefore cannot rely on the name being free.
    create.textEditorReturnKeyPressed (create.nameEditor);
    ASSERT_TRUE (pumpUntil ([&] { return messages.log.size() == 2; }));
    EXPECT_EQ (messages.log, juce::StringArray ("addUserPresetOverlay_add", "close"));
    EXPECT_EQ (create.submittedName, taken);

    // reset() must clear the submitted name as well as the field, or the next use of the panel
    // would start with the old answer. A suggested name is set after it, since reset() would wipe
    // it.
    create.reset();
    EXPECT_EQ (create.submittedName, "");
    EXPECT_EQ (create.nameEditor.getText(), "");
    EXPECT_FALSE (create.confirmButton.isEnabled());
    create.setSuggestedPresetName ("Suggested");
    EXPECT_EQ (create.nameEditor.getText(), "Suggested");
}

TEST_F (EditorTest, QuestionPanelsSendTheirActionThenTheirCloseRequest)
{
    OverwriteDefaultPresetOverlay overwriteDefault ("OVERWRITE DEFAULT PRESET");
    DeleteUserPresetOverlay del ("DELETE USER PRESET");
    RevertDefaultPresetOverlay revert ("REVERT DEFAULT PRESET");
    EXPECT_EQ (overwriteDefault.confirmButton.getButtonText(), "Yes, overwrite");
    EXPECT_EQ (del.confirmButton.getButtonText(), "Yes, Delete");
    EXPECT_EQ (revert.confirmButton.getButtonText(), "Yes, Delete");

    struct Case
    {
        WindowOverlay& panel;
        juce::Button& confirm;
        const char* action;
    };
    const Case cases[] = {
        {overwriteDefault, overwriteDefault.confirmButton, "overwriteDefaultPresetOverlay_overwrite"},
        {del, del.confirmButton, "deleteUserPresetOverlay_delete"},
        {revert, revert.confirmButton, "revertDefaultPresetOverlay_revert"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        // Lives for one pass of the loop, so it has stopped listening to `del` before the cancel
        // check below starts its own log.
        Messages messages (c.panel);
        // triggerClick() posts the click rather than running it, so nothing has been logged when
        // it returns.
        c.confirm.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return messages.log.size() == 2; }));
        EXPECT_EQ (messages.log, juce::StringArray (c.action, "close"));
    }

    // Cancelling sends the close request alone, without the action that would delete the preset.
    Messages cancelled (del);
    del.cancelButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return cancelled.log.size() == 1; }));
    EXPECT_EQ (cancelled.log, juce::StringArray ("close"));
}

TEST_F (EditorTest, DeleteQuestionQuotesThePresetName)
{
    DeleteUserPresetOverlay del ("DELETE USER PRESET");
    del.reset (12, "Old Edge");
    // The name is looked for as "OldEdge" because the recorded text comes without the blank
    // between the words.
    EXPECT_TRUE (paintedText (del).contains ("\"OldEdge\",")) << paintedText (del);
}

TEST_F (EditorTest, InstancePanelAcceptsOnlyANameNoLiveInstanceHas)
{
    // A second live processor, whose name the panel must treat as taken. It has to stay alive
    // while the panel is being checked.
    SolvrinProcessor other;
    other.setInstanceName ("Other One", false);
    processor->setInstanceName ("This One", false);

    EditInstanceNameOverlay panel ("RENAME INSTANCE", processor.get());
    Messages messages (panel);
    // The field starts with this instance's name, which is taken (by itself).
    ASSERT_TRUE (pumpUntil ([&] { return panel.nameEditor.getText() == "This One"; }));
    // Lets whatever is still posted run after the name has appeared, so that the button is read in
    // its settled state.
    ASSERT_TRUE (Await::postedMessages());
    EXPECT_FALSE (panel.confirmButton.isEnabled());

    // Unlike preset names, instance names are compared with their case: "Other One" is taken,
    // "other one" is free.
    for (const auto& [text, enabled] : std::vector<std::pair<juce::String, bool>> {
             {"Other One", false}, {"", false}, {"Third", true}, {"other one", true}})
    {
        SCOPED_TRACE (text);
        panel.nameEditor.setText (text, false);
        panel.textEditorTextChanged (panel.nameEditor);
        EXPECT_EQ (panel.confirmButton.isEnabled(), enabled);
    }

    // Return with its own name keeps it.
    panel.nameEditor.setText ("This One", false);
    panel.textEditorReturnKeyPressed (panel.nameEditor);
    EXPECT_EQ (processor->getInstanceName(), "This One");
    ASSERT_TRUE (pumpUntil ([&] { return messages.log.size() == 2; }));
    EXPECT_EQ (messages.log, juce::StringArray ("editInstanceNamerOverlay_rename", "close"));

    panel.nameEditor.setText ("Renamed", false);
    // No text-changed call follows the setText above, so the click relies on the button being
    // enabled since the last row, "other one". JUCE ignores a triggered click on a disabled
    // button, so a row added at the end must leave it enabled.
    panel.confirmButton.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return processor->getInstanceName() == "Renamed"; }));
}

TEST_F (EditorTest, InstanceNamesAreTakenTrimmedAndABlankOneIsNoName)
{
    SolvrinProcessor other;
    other.setInstanceName ("Other One", false);
    processor->setInstanceName ("This One", false);
    auto editor = makeEditor();
    auto instanceEntry = [&]
    {
        const auto menu = editor->buildGlobalContextMenu ({});
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == 99)
                return it.getItem().text;
        return juce::String ("<none>");
    };

    // Item 99 is the entry instanceEntry() looks up. Choosing it opens the rename dialog on the
    // editor, so this test uses the dialog the editor made instead of one of its own.
    QuillonBraeLabsEditor::contextMenuClicked (99, editor.get());
    auto* panel = dynamic_cast<EditInstanceNameOverlay*> (editor->currentDialogOverlay);
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return panel->nameEditor.getText() == "This One"; }));

    // Names are compared after trimming: "  This One " is this instance's own name and " Other
    // One" the other's, so both are refused.
    for (const auto& [text, enabled] : std::vector<std::pair<juce::String, bool>> {
             {"   ", false}, {" ", false}, {"  This One ", false}, {" Other One", false}, {"  Fresh  ", true}})
    {
        SCOPED_TRACE ("[" + text + "]");
        panel->nameEditor.setText (text, false);
        panel->textEditorTextChanged (panel->nameEditor);
        EXPECT_EQ (panel->confirmButton.isEnabled(), enabled);
    }

    // Return with blanks only does nothing: the dialog stays, the name too.
    panel->nameEditor.setText ("   ", false);
    panel->textEditorReturnKeyPressed (panel->nameEditor);
    // A close request would arrive through the message loop, so the queue is run first. Checked
    // straight away, the dialog would still be there even if it were about to close.
    ASSERT_TRUE (Await::postedMessages());
    EXPECT_EQ (editor->currentDialogOverlay, panel);
    EXPECT_EQ (processor->getInstanceName(), "This One");
    EXPECT_EQ (instanceEntry(), "Instance: This One");

    panel->nameEditor.setText ("  Fresh  ", false);
    panel->textEditorReturnKeyPressed (panel->nameEditor);
    // The dialog has gone after this wait, so the checks that follow read the processor and the
    // editor, not `panel`.
    ASSERT_TRUE (pumpUntil ([&] { return editor->currentDialog == nullptr; }));
    EXPECT_EQ (processor->getInstanceName(), "Fresh");
    EXPECT_EQ (instanceEntry(), "Instance: Fresh");
}

TEST_F (EditorTest, PanelsDoubleEveryMeasureAtScaleTwo)
{
    auto& front = processor->getUberParamManager();
    AddUserPresetOverlay create ("CREATE USER PRESET", &front);
    OverwriteDefaultPresetOverlay overwriteDefault ("OVERWRITE DEFAULT PRESET");
    DeleteUserPresetOverlay del ("DELETE USER PRESET");
    RevertDefaultPresetOverlay revert ("REVERT DEFAULT PRESET");
    CannotCreatePresetOverlay cannot ("ALL USER PRESET SLOTS IN USE");

    struct Case
    {
        WindowOverlay& panel;
        int w1, h1, w2, h2;
    };
    // The sizes at scale 2 are one pixel more than double: 360 x 140 becomes 721 x 281. Each
    // element names Case because the loop cannot deduce a type from bare braces.
    for (const auto& c : {Case {create, 360, 140, 721, 281}, Case {overwriteDefault, 330, 140, 661, 281},
                          Case {del, 320, 110, 641, 221}, Case {revert, 360, 140, 721, 281},
                          Case {cannot, 320, 110, 641, 221}})
    {
        SCOPED_TRACE (c.panel.title);
        EXPECT_EQ (c.panel.getWidth(), c.w1);
        EXPECT_EQ (c.panel.getHeight(), c.h1);
        c.panel.setScale (2.0f);
        EXPECT_EQ (c.panel.getWidth(), c.w2);
        EXPECT_EQ (c.panel.getHeight(), c.h2);
        EXPECT_FLOAT_EQ (c.panel.panelLookAndFeel.scale, 2.0f);
        // Back to scale 1, which the bounds checked after the loop assume.
        c.panel.setScale (1.0f);
    }

    // Scale 1: field right of its label, the two buttons at the bottom right.
    EXPECT_EQ (create.nameEditor.getBounds(), juce::Rectangle<int> (360 - 14 - 232, 66, 230, 20));
    // The sums show the margins: the button starts at x = 226 and ends at 346, 14 short of the
    // panel's 360. Cancel, 80 wide from x = 144, ends at 224, 2 before it.
    EXPECT_EQ (create.confirmButton.getBounds(), juce::Rectangle<int> (360 - 14 - 120, 140 - 13 - 25, 120, 26));
    EXPECT_EQ (create.cancelButton.getBounds(), juce::Rectangle<int> (226 - 2 - 80, 102, 80, 26));
    EXPECT_EQ (del.confirmButton.getBounds(), juce::Rectangle<int> (320 - 14 - 105, 110 - 14 - 23, 110, 26));
    EXPECT_EQ (cannot.okButton.getBounds(), juce::Rectangle<int> (320 - 14 - 80, 110 - 14 - 22, 80, 22));

    create.setScale (2.0f);
    EXPECT_FLOAT_EQ (create.nameEditor.getFont().getHeight(), 28.0f);
}

TEST (BetterTextEditor, GainingTheFocusRunsTheFocusLostHandling)
{
    // The base editor's focus-gained handling would select all text and move
    // the caret; the field keeps both.
    BetterTextEditor field ("f");
    field.setSelectAllWhenFocused (true);
    field.setText ("hello", false);
    // Position 2 is neither end of "hello", so a caret moved to the start or the end shows up.
    // Selecting all would leave it at 5.
    field.setCaretPosition (2);
    // Called directly, so the test needs no window and no real keyboard focus.
    field.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_EQ (field.getCaretPosition(), 2);
    EXPECT_TRUE (field.getHighlightedRegion().isEmpty());
}
