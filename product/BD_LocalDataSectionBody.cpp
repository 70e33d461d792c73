/*
 * Fills a settings page with the texts and buttons for saved user data and turns button clicks
 * into LocalDataPackage calls. A click on export, import or delete first goes through a file
 * chooser or a question, and the answer's callback then builds a package on the default folder,
 * runs it and passes the Outcome to report. Since those answers can come after the section is
 * gone, the callbacks capture a copy of showMessage instead of this. Revealing the folder opens it
 * directly and reports nothing.
 */
#include "BD_LocalDataSectionBody.h"

#include "BD_Fonts.h"
#include "BD_SettingsStyling.h"
#include "DesktopFolder.h"
#include "EditorServices.h"

namespace
{
void showAlert (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (icon, title, message);
}

// Returns before the user has answered; the callback object keeps its own copy of `answer` until
// the box closes.
void askOkCancel (const juce::String& title, const juce::String& message, const juce::String& yesText,
                  const juce::String& noText, std::function<void (bool)> answer)
{
    // JUCE passes 1 for the OK button and 0 for Cancel or a dismissed box, so only an explicit yes
    // reaches `answer` as true.
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, yesText, noText,
                                        nullptr,
                                        juce::ModalCallbackFunction::create ([answer] (int result)
                                                                             { answer (result == 1); }));
}

juce::File desktop()
{
    return DesktopFolder::locate();
}

void setUpDescription (BD_StaticTextEditor& editor, const juce::String& text)
{
    editor.setMultiLine (true, true);
    // Without scrollbars, text that outgrows the fixed height given in resized() is cut off, so a
    // longer description needs a taller box there.
    editor.setScrollbarsShown (false);
    editor.setIndents (0, 0);
    editor.setBorder ({});
    editor.setText (text, false);
}
} // namespace

// The default message and question functions are only starting values: the operations read the
// members when they run, so a replacement set after construction takes effect.
BD_LocalDataSectionBody::BD_LocalDataSectionBody (BD_SettingsLF* settingsLookAndFeel)
    : BD_SettingsSectionBody (settingsLookAndFeel), showMessage (showAlert), confirm (askOkCancel)
{
    titleLabel.setText ("Local Data Management", juce::dontSendNotification);
    introText.text = "Your preferences and presets are saved on this computer in the form of configuration files. "
                     "The local data manager allows browsing, exporting and importing this data.\n"
                     "\n"
                     "Important: These operations affect **all** QBR plugins, not just Solvrin.";

    // This code point and the one for revealButton lie in Unicode's private use area, so what
    // shows depends on the font that draws the button.
    deleteButton.setButtonText (juce::String::charToString ((juce::juce_wchar)0xF1F8));
    deleteButton.setTooltip ("Delete local data for all plugins. This includes all of your preferences and presets.");
    revealButton.setButtonText (juce::String::charToString ((juce::juce_wchar)0xF07C));
    revealButton.setTooltip ("View the local data directory in Finder/Explorer.");

    exportLabel.setText ("Local Data Export", juce::dontSendNotification);
    setUpDescription (exportText,
                      "Creates a zip file containing your Quillon Brae Labs specific local data: preferences and presets.");
    exportButton.setButtonText ("Export Zip");

    importLabel.setText ("Local Data Import", juce::dontSendNotification);
    setUpDescription (importText,
                      "Imports a zipped local data package. This operation overwrites any previously present local data.");
    importButton.setButtonText ("Import Zip");

    // Capturing this is fine here, unlike in the dialog callbacks, because the buttons are members
    // and go when the section goes.
    deleteButton.onClick = [this] { clearLocalData(); };
    revealButton.onClick = [this] { revealLocalData(); };
    exportButton.onClick = [this] { exportZip(); };
    importButton.onClick = [this] { importZip(); };

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &introText, &deleteButton, &revealButton,
                                                                 &exportLabel, &exportText, &exportButton, &importLabel,
                                                                 &importText, &importButton })
        addStyled (*child);

    setTheme (theme);
}

void BD_LocalDataSectionBody::restyle()
{
    BD_SettingsSectionBody::restyle();

    const float s = getScale();
    // The intro text takes its fonts and colour as plain fields, so they are set again on each
    // restyle and need the explicit repaint below. At scale 1.5 the body font is 19.5 high and the
    // heading 22.5.
    introText.bodyFont = BD_Fonts::getRegular (13.0f * s);
    introText.boldFont = BD_Fonts::getBold (13.0f * s);
    introText.headingFont = BD_Fonts::getBold (15.0f * s);
    introText.colour = theme.text;
    introText.repaint();
}

//==============================================================================
void BD_LocalDataSectionBody::report (const ShowMessage& show, const LocalDataPackage::Outcome& outcome)
{
    // Calling an empty std::function would throw. With none set, the message is dropped, though
    // the operation behind the outcome has already run.
    if (show)
        show (outcome.succeeded() ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::WarningIcon,
              outcome.title, outcome.message);
}

void BD_LocalDataSectionBody::revealLocalData()
{
    const auto folder = LocalDataPackage::defaultDataFolder();

    // A missing folder is not created, and without a launcher the click does nothing.
    if (folder.isDirectory())
        if (auto* launcher = EditorServices::get().launcher)
            launcher->openFolder (folder);
}

void BD_LocalDataSectionBody::exportZip()
{
    // Checked before the chooser opens, so nobody picks a file name only to learn that there is
    // nothing to export.
    if (auto refusal = LocalDataPackage (LocalDataPackage::defaultDataFolder()).checkLocalData(); !refusal.succeeded())
    {
        report (showMessage, refusal);
        return;
    }

    auto* dialogs = EditorServices::get().fileDialogs;

    if (dialogs == nullptr)
        return;

    // A file, not the folder: given a folder, the Linux chooser offers the
    // folder's own name as the name to save under.
    dialogs->chooseFileToSave ("File to be exported", desktop().getChildFile ("Quillon Brae Labs local data.zip"), "*.zip",
                               [show = showMessage] (const EditorFileDialogs::Choice& chosen)
                               {
                                   // Cancelling ends silently; it has to be tested first, as
                                   // everything below ends in a message.
                                   if (chosen.cancelled())
                                       return;

                                   // A refused choice never reaches exportTo: its path goes into
                                   // the outcome shown to the user. The flag is true for export
                                   // and false for import.
                                   report (show, chosen.refused()
                                                     ? LocalDataPackage::refusedChoice (true, chosen.refusedPath)
                                                     : LocalDataPackage (LocalDataPackage::defaultDataFolder())
                                                           .exportTo (chosen.file));
                               });
}

void BD_LocalDataSectionBody::importZip()
{
    auto* dialogs = EditorServices::get().fileDialogs;

    if (dialogs == nullptr)
        return;

    dialogs->chooseFileToOpen ("Select local data package", desktop(), "*.zip",
                               [show = showMessage] (const EditorFileDialogs::Choice& chosen)
                               {
                                   if (chosen.cancelled())
                                       return;

                                   report (show, chosen.refused()
                                                     ? LocalDataPackage::refusedChoice (false, chosen.refusedPath)
                                                     : LocalDataPackage (LocalDataPackage::defaultDataFolder())
                                                           .importFrom (chosen.file));
                               });
}

void BD_LocalDataSectionBody::clearLocalData()
{
    // With no way to ask, nothing is deleted.
    if (!confirm)
        return;

    confirm ("Deletion of local data",
             "You are about to delete all settings and presets associated with the user \""
                 + LocalDataPackage::userName() + "\".\n\nDo you really want to proceed?",
             "Yes", "Cancel",
             [show = showMessage] (bool yes)
             {
                 if (yes)
                     report (show, LocalDataPackage (LocalDataPackage::defaultDataFolder()).deleteAll());
             });
}

//==============================================================================
void BD_LocalDataSectionBody::resized()
{
    // Rows are cut from the top of `area` in order, so moving a pair of lines moves the row. px
    // drops fractions: at scale 1.2 the gap is 9 (from 9.6) and halfGap 4. At scale 1 the rows and
    // gaps add up to 302, within the designHeight of 312.
    const float s = getScale();
    auto px = [s] (float v) { return (int)(v * s); };
    const int gap = px (8.0f);
    const int halfGap = gap / 2;

    auto area = getLocalBounds();
    auto top = area.removeFromTop (px (22.0f));
    // The header is cut from the right, leaving the title what remains: the width less 66 at scale
    // 1 (two buttons of 28, 2 between them and a gap of 8).
    revealButton.setBounds (top.removeFromRight (px (28.0f)));
    top.removeFromRight (2);
    deleteButton.setBounds (top.removeFromRight (px (28.0f)));
    top.removeFromRight (gap);
    titleLabel.setBounds (top);

    area.removeFromTop (halfGap);
    introText.setBounds (area.removeFromTop (px (96.0f)));
    area.removeFromTop (gap);
    exportLabel.setBounds (area.removeFromTop (px (22.0f)));
    area.removeFromTop (halfGap);
    exportText.setBounds (area.removeFromTop (px (30.0f)));
    area.removeFromTop (halfGap);
    exportButton.setBounds (area.removeFromTop (px (22.0f)));
    area.removeFromTop (gap);
    importLabel.setBounds (area.removeFromTop (px (22.0f)));
    area.removeFromTop (halfGap);
    importText.setBounds (area.removeFromTop (px (30.0f)));
    area.removeFromTop (halfGap);
    importButton.setBounds (area.removeFromTop (px (22.0f)));
}
