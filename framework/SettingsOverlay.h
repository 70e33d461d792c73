#pragma once

#include "AsyncUrl.h"
#include "LfTextEditor.h"
#include "LocalDataPackage.h"
#include "LookAndFeelOverlayCheckbox.h"
#include "LookAndFeelOverlaySymbol.h"
#include "MenuMarker.h"
#include "MouseToggleButton.h"
#include "QuillonBraeLabsEditor.h"
#include "WindowOverlay.h"

#include <juce_audio_processors/juce_audio_processors.h>

class UberParamManager;

/**
    The framework's own settings dialog, shown in a QBRDialog by an editor
    that shows the framework's settings button (this product's editor shows
    its own instead). A column of navigation entries on the left, one page on
    the right; the views are, by index: 0 "Sliders", 1 "Graphics",
    2 "Processing", 3 "AAX Config" (listed only in the AAX wrapper),
    4 "Local Data", 5 "Updates" (with a marker while an update is available),
    6 "Help", 7 "About".

    It changes no setting of the editor itself: it announces a change with an
    action string ("changeSettings_<what>", "infoOverlay_checkForUpdate") and
    the editor reads the getters and the public toggles. It writes only the two
    AAX flags of the product configuration, and runs the local-data operations
    through LocalDataPackage, which never loses the data it replaces. Every
    chooser and message box is asynchronous (OverlayMessageBoxes,
    EditorServices' file choosers), and an answer that arrives after the
    overlay has gone still completes its file operation and reports it.

    Built and owned by the editor's dialog; message thread only. The editor's
    update lookup may call refreshProductUpdateText from its fetch thread
    while holding the message-manager lock: the overlay listens to the
    editor's lookups and shows each outcome itself.
*/
class SettingsOverlay : public WindowOverlay,
                        public juce::Slider::Listener,
                        public juce::TextEditor::Listener,
                        public juce::ComboBox::Listener,
                        public juce::Timer,
                        public AsyncUrl::Listener,
                        private QuillonBraeLabsEditor::UpdateLookupListener
{
public:
    enum View
    {
        slidersView = 0,
        graphicsView,
        processingView,
        aaxView,
        localDataView,
        updatesView,
        helpView,
        aboutView,
        numViews
    };

    /** The navigation entries' names, in view order. */
    static const juce::String navLabels[numViews];

    /** The view any settings overlay of the process showed last (0 when the
        module is loaded; not saved). */
    static int lastSelectedView;

    SettingsOverlay (const juce::String& title, juce::AudioProcessor::WrapperType wrapperType,
                     UberParamManager* manager, QuillonBraeLabsEditor* editor);
    ~SettingsOverlay() override;

    //==============================================================================
    /** Loads every control from the current settings, without any action
        string. showUpdateNotifications has no effect (the single update
        toggle shows checkForUpdate). */
    void reset (int sliderMode, int mouseSensitivity, int sliderIncrementMode, bool checkForUpdate,
                bool showUpdateNotifications, float scale, int latencySamples, double sampleRate,
                bool highestQualityRendering);
    /** The same with slider increment mode 0. */
    void reset (int sliderMode, int mouseSensitivity, bool checkForUpdate, bool showUpdateNotifications, float scale,
                int latencySamples, double sampleRate, bool highestQualityRendering);

    /** 1 when linearToggle is on, else 0. */
    int getSelectedSliderMode() const;
    /** 1 when mouseToggle is on, else 0 (the editor stores the opposite as
        "sliderIncrement"/"mode"). */
    int getSelectedSliderIncrementMode() const;
    /** 1.25, 1.5 or 2.0 for the toggle that is on, else 1.0. */
    float getSelectedScale() const;
    int getSelectedMouseSensitivity() const;

    /** Shows a view and remembers it as lastSelectedView. */
    void showView (int index);
    int getShownView() const noexcept { return shownView; }

    //==============================================================================
    /** Rebuilds the update status text and the two update buttons from the
        stored reply, or from `error` when it is not empty. */
    void refreshProductUpdateText (const juce::String& error);
    /** Asks the editor to compare the stored reply with the running version
        and shows the update marker when an update is available. */
    void refreshMenuMarkers();
    /** Fills the About and Processing texts. */
    void updateInfoText();

    //==============================================================================
    // Local data (view 4). Each returns at once; results arrive as boxes.
    void importLocalData();
    void exportLocalData();
    void deleteLocalData();
    void revealLocalData();
    /** Makes the data folder writable when it is not (the folder itself and
        its direct files only, never through a link); warns when it stays
        read-only. Returns whether a probe file could be written. */
    bool checkWriteAccess();

    /** Clears the read-only state of the folder itself and of its direct
        regular files; links are never followed, nothing deeper is touched. */
    static void makeDataFolderWritable (const juce::File& folder);

    /** The data folder the local-data view works on. */
    static juce::File getDataFolder();

    /** The view's import of a chosen package into dataFolder, through fs: the
        package replaces the data, the data it replaced becomes ".old", and
        the files of the earlier ".old" that the new one lacks are gathered
        into it through the copy ".old.keep". Returns the box to show. A
        ".old.keep" that a message may have named as kept is never deleted:
        while it exists, the import is refused. */
    static LocalDataPackage::Outcome importPackage (const juce::File& chosen, const juce::File& dataFolder,
                                                    LocalDataFileSystem& fs);

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void setScale (float s) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox*) override {}
    void timerCallback() override {}
    void asyncUrlResult (AsyncUrl*, const juce::String&) override { refreshMenuMarkers(); }
    void asyncUrlFault (AsyncUrl*, const juce::String&) override { refreshMenuMarkers(); }

    //==============================================================================
    LfTextEditor textEditorLook;
    LookAndFeelOverlayCheckbox checkboxLook;
    LookAndFeelOverlaySymbol symbolLook;
    QuillonBraeLabsEditor* ownerEditor;

    juce::Label dragModeLabel;
    juce::ToggleButton linearToggle { "Linear" }, velocityToggle { "Velocity" };
    juce::Label sensitivityLabel;
    juce::Slider sensitivitySlider { "" };
    juce::Label mouseLabel;
    MouseToggleButton mouseToggle;
    juce::ToggleButton invertToggle { "Invert Left/Right Buttons" };

    juce::Label scaleLabel;
    juce::ToggleButton scale100Toggle { "100%" }, scale125Toggle { "125%" }, scale150Toggle { "150%" },
        scale200Toggle { "200%" };
    juce::Label framerateLabel;
    juce::Slider framerateSlider { "" };

    juce::Label helpLabel;
    juce::TextButton manualButton { "User manual" }, videoButton { "Official video tutorial" },
        bugReportButton { "Report a bug" }, supportButton { "Support" };

    juce::Label updatesLabel;
    juce::TextEditor updateStatusText;
    juce::TextButton checkUpdateButton { "Check for updates" }, downloadButton { "Download latest version" };
    juce::Label lookupsLabel;
    juce::ToggleButton lookupsToggle { "Check for updates (once per day)" };

    juce::Label localDataLabel;
    juce::TextEditor localDataText;
    juce::Label importLabel;
    juce::TextEditor importText;
    juce::Label exportLabel;
    juce::TextEditor exportText;
    juce::TextButton importButton { "Import Zip" }, exportButton { "Export Zip" }, deleteButton, revealButton;

    juce::Label aaxLabel;
    juce::TextEditor aaxIntroText, aaxStepText;
    juce::ToggleButton aaxStepToggle { "Force old step mode" };
    juce::TextEditor aaxIdText;
    juce::ToggleButton aaxIdToggle { "Force legacy plugin ID compatibility" };

    juce::Label processingLabel;
    juce::TextEditor processingText;
    juce::ToggleButton highestQualityToggle { "Highest quality rendering" };

    juce::Label productNameLabel;
    juce::ShapeButton logoButton { "", juce::Colours::black, juce::Colours::black, juce::Colours::black };
    juce::TextEditor aboutText;
    juce::TextButton websiteButton, socialButton;

    int latencySamples = 0;
    double hostSampleRate = 0.0;
    juce::AudioProcessor::WrapperType wrapperType;
    UberParamManager* paramManager;

    juce::Viewport pageArea { "" };
    juce::Component viewPages[numViews];
    juce::ToggleButton navButtons[numViews];
    MenuMarker updatesMarker;
    AsyncUrl urlFetcher;

private:
    void configureLabel (juce::Label& label, const juce::String& text);
    void configureTextField (juce::TextEditor& field, bool scrollBars);
    void layOutViews();
    void setTextFieldFonts();
    void showResult (const juce::String& heading, const juce::String& message, bool associated);
    bool isAax() const noexcept { return wrapperType == juce::AudioProcessor::wrapperType_AAX; }
    void writeAaxFlag (const juce::String& key, bool on);
    void showUpdateMarker();
    /** The editor's lookup ended: its outcome is stored, show it. */
    void updateLookupFinished (QuillonBraeLabsEditor& editor, QuillonBraeLabsEditor::UpdateLookup outcome) override;

    int shownView = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsOverlay)
};
