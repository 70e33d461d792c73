#pragma once

#include "BD_InstructionsText.h"
#include "BD_SettingsSectionBody.h"
#include "BD_StaticTextEditor.h"
#include "LocalDataPackage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The "Local Data" section of the settings dialog: the face of
    LocalDataPackage. It shows the data folder in the file manager, deletes
    it after a confirmation, exports it as a zip package and imports one in
    its place, and tells the user how each went.

    File choosers go through the editor services (asynchronous); their
    callbacks and the message boxes do not need the section, so closing the
    settings dialog while a chooser is open still lets the chosen operation
    run and report. The data folder is looked up when an operation runs.

    Built by the settings dialog's opener, owned by the settings frame; the
    look-and-feel is the frame's and must outlive the body. Message thread only.
*/
class BD_LocalDataSectionBody : public BD_SettingsSectionBody
{
public:
    /** Design height of the section in the settings frame. */
    static constexpr int designHeight = 312;

    /** Shows a message (asynchronous, no answer). */
    using ShowMessage =
        std::function<void (juce::MessageBoxIconType, const juce::String& title, const juce::String& message)>;

    /** Asks a yes/no question (asynchronous); the answer is true for yes. */
    using Confirm = std::function<void (const juce::String& title, const juce::String& message,
                                        const juce::String& yesText, const juce::String& noText,
                                        std::function<void (bool)> answer)>;

    explicit BD_LocalDataSectionBody (BD_SettingsLF* settingsLookAndFeel);

    /** The shared styling, and the intro text's three fonts and colour. */
    void restyle() override;

    /** Checks that there is data to export, then asks where to write the package. */
    void exportZip();

    /** Asks for a package and imports it. */
    void importZip();

    /** Asks for confirmation and deletes the data folder. */
    void clearLocalData();

    /** Opens the data folder in the file manager when it exists. */
    void revealLocalData();

    void resized() override;

    //==============================================================================
    /** JUCE's asynchronous alert windows by default; tests put recorders here. */
    ShowMessage showMessage;
    Confirm confirm;

    juce::Label titleLabel;
    BD_InstructionsText introText;
    juce::TextButton deleteButton;
    juce::TextButton revealButton;
    juce::Label exportLabel;
    BD_StaticTextEditor exportText;
    juce::TextButton exportButton;
    juce::Label importLabel;
    BD_StaticTextEditor importText;
    juce::TextButton importButton;

private:
    static void report (const ShowMessage& show, const LocalDataPackage::Outcome& outcome);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_LocalDataSectionBody)
};
