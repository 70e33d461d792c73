/*
 * Builds a settings panel whose pages sit behind a column of buttons, and carries out what its
 * controls ask for. A caller fills the controls through reset, which notifies nobody; a setting
 * changed by the user goes out as an action message that names it without its value. The two AAX
 * flags are written straight to the configuration instead. The Updates page shows the stored
 * lookup result and is refreshed as a listener of the editor. Import, export and deletion of local
 * data finish in callbacks that may outlive the panel, so these use static helpers and reach the
 * panel only through a SafePointer.
 */
#include "SettingsOverlay.h"

#include "BinaryData.h"
#include "DesktopFolder.h"
#include "EditorServices.h"
#include "FontManager.h"
#include "LocalDataFileSystem.h"
#include "LocalDataPackage.h"
#include "OverlayMessageBoxes.h"
#include "ParamList.h"
#include "ProductLinks.h"
#include "QuillonBraeLabsEditor.h"
#include "UberParamManager.h"
#include "UpdateRecord.h"

namespace
{
const char* const productName = "Solvrin";
using ProductLinks::productPage;
using ProductLinks::manualPage;
using ProductLinks::videoPage;
using ProductLinks::bugReportPage;
using ProductLinks::socialPage;
using ProductLinks::supportAddress;

// Makes a one-character text for the buttons that wear symbolLook. The code points passed in, such
// as 0xF1F8, lie in Unicode's private use area, so they show a picture only in a font that defines
// one there.
juce::String glyph (juce::juce_wchar codePoint)
{
    return juce::String::charToString (codePoint);
}

// Without a launcher in the services the click is dropped silently, so the callers need no check
// of their own.
void openUrl (const juce::String& address)
{
    if (auto* launcher = EditorServices::get().launcher)
        launcher->openUrl (juce::URL (address));
}

/** The build's date and time as "Mmm d yyyy, hh:mm:ss". */
juce::String buildDate()
{
    // __DATE__ pads a day below 10 with a second space, which the replace removes. Both macros
    // give the moment this source was compiled, so a build that reuses its object keeps the older
    // time.
    return juce::String (__DATE__).replace ("  ", " ") + ", " + __TIME__;
}

// The fallback text of the About page: updateInfoText shows it when the "authors_txt" resource is
// missing or empty.
const char* const builtInCredits =
    "Solvrin is made by Quillon Brae Labs.\n\n"
    "Design, signal processing and user interface: the Quillon Brae Labs team.\n"
    "Typefaces: Open Sans (Apache License 2.0) and an icon font (SIL Open Font License 1.1).\n"
    "Built with JUCE.";

/** The outline of the maker's logo: two closed shapes, 19.25 by 24 units. */
juce::Path makeLogoPath()
{
    juce::Path p;
    p.startNewSubPath (0.0f, 0.0f);
    p.lineTo (9.0f, 0.0f);
    p.quadraticTo (15.5f, 0.0f, 15.5f, 5.5f);
    p.quadraticTo (15.5f, 9.5f, 12.0f, 11.0f);
    p.quadraticTo (19.25f, 12.5f, 19.25f, 17.5f);
    p.quadraticTo (19.25f, 24.0f, 10.5f, 24.0f);
    p.lineTo (0.0f, 24.0f);
    p.closeSubPath();

    // The second shape lies wholly inside the lower half of the first, between x 4 and 15 and y 13
    // and 20.5, and is meant as a hole in it.
    p.startNewSubPath (4.0f, 13.0f);
    p.lineTo (4.0f, 20.5f);
    p.lineTo (10.0f, 20.5f);
    p.quadraticTo (15.0f, 20.5f, 15.0f, 16.75f);
    p.quadraticTo (15.0f, 13.0f, 10.0f, 13.0f);
    p.closeSubPath();
    // With even-odd filling, a point enclosed by both shapes counts as outside, so the inner one
    // stays open whichever way round it is drawn. Under the non-zero rule the hole would depend on
    // the drawing direction.
    p.setUsingNonZeroWinding (false);
    return p;
}

} // namespace

// Tries to give write access back to the folder and to the regular files directly in it.
// Subfolders, links and special files are left as they are, and no result is returned:
// checkWriteAccess finds out with its probe whether it helped.
void SettingsOverlay::makeDataFolderWritable (const juce::File& folder)
{
    auto& fs = LocalDataFileSystem::system();
    using Kind = LocalDataFileSystem::Kind;

    if (fs.kindOf (folder) != Kind::directory)
        return;

    // The second false keeps JUCE from recursing, so the loop below alone decides which entries
    // are touched.
    folder.setReadOnly (false, false);

    for (auto& child : fs.childrenOf (folder))
        if (fs.kindOf (child) == Kind::file)
            child.setReadOnly (false, false);
}

namespace
{
using Kind = LocalDataFileSystem::Kind;

/** Copies a tree of regular files and folders; links and special files are
    left out. False when anything could not be copied. */
bool copyTree (LocalDataFileSystem& fs, const juce::File& from, const juce::File& to)
{
    // A target folder that exists already is used as it is. The copy stops at the first failure
    // and leaves what it has made so far in place, so the caller has to remove the partial tree,
    // as importPackage does.
    if (fs.kindOf (to) != Kind::directory && !fs.createDirectory (to))
        return false;

    for (auto& child : fs.childrenOf (from))
    {
        // A name that is not UTF-8 text cannot be copied.
        if (child == juce::File())
            return false;

        const auto target = LocalDataFileSystem::plainChild (to, child.getFileName());

        switch (fs.kindOf (child))
        {
            case Kind::directory:
                if (!copyTree (fs, child, target))
                    return false;
                break;

            case Kind::file:
                if (!fs.writeFile (target, [&child] (juce::OutputStream& out)
                                   {
                                       juce::FileInputStream in (child);
                                       // The copy counts only when as many bytes were written as
                                       // the source holds: 4000 copied out of 4096 is a failure,
                                       // while an empty file passes with 0 of 0. Comparing the
                                       // lengths catches a read that stops early as well as a
                                       // failed write.
                                       return !in.failedToOpen()
                                              && out.writeFromInputStream (in, -1) == in.getTotalLength();
                                   }))
                    return false;
                break;

            // Skipped without turning the result to false, so true vouches for the regular files
            // and folders only.
            case Kind::link:
            case Kind::other:
            case Kind::missing:
                break;
        }
    }

    return true;
}

/** Moves every entry of `from` that `into` does not have into it (the newer
    previous data in `into` wins), folder by folder. Removes nothing: true
    when everything that was to move has moved, so `from` may go. */
bool gatherInto (LocalDataFileSystem& fs, const juce::File& from, const juce::File& into)
{
    // Say `from` holds a/x, a/y and b, and `into` holds a/x. Folder a exists on both sides, so it
    // is entered: y moves over and x stays behind. Then b, missing in `into`, moves as a whole
    // with one rename.
    if (fs.kindOf (into) != Kind::directory && !fs.createDirectory (into))
        return false;

    bool complete = true;

    for (auto& child : fs.childrenOf (from))
    {
        // A name that is not UTF-8 text cannot be moved: `from` must stay.
        if (child == juce::File())
        {
            // Remembered but not fatal: the other entries still move, and the false result at the
            // end tells the caller to keep `from`.
            complete = false;
            continue;
        }

        const auto target = LocalDataFileSystem::plainChild (into, child.getFileName());
        const auto kind = fs.kindOf (child), targetKind = fs.kindOf (target);

        // The call stands to the left of &&, so it runs even when an earlier entry failed; the
        // other way round, one failure would keep all later entries from moving. An entry whose
        // name `into` already uses, other than a folder on both sides, stays in `from` and does
        // not make the result false, so it goes when the caller deletes `from`.
        if (kind == Kind::directory && targetKind == Kind::directory)
            complete = gatherInto (fs, child, target) && complete;
        else if (targetKind == Kind::missing)
            complete = fs.rename (child, target, false) && complete;
    }

    return complete;
}

// Lets importPackage give its own title and text together with a status, so its callers handle
// both kinds of outcome alike.
LocalDataPackage::Outcome viewOutcome (LocalDataPackage::Status status, const juce::String& title,
                                       const juce::String& message)
{
    LocalDataPackage::Outcome outcome;
    outcome.status = status;
    outcome.title = title;
    outcome.message = message;
    return outcome;
}
} // namespace

//==============================================================================
const juce::String SettingsOverlay::navLabels[SettingsOverlay::numViews] = {
    "Sliders", "Graphics", "Processing", "AAX Config", "Local Data", "Updates", "Help", "About"
};

// Static, so shared by all panels in the process: showView writes it and the constructor reads it,
// which makes a newly built panel open on the page shown last.
int SettingsOverlay::lastSelectedView = 0;

// The manager and the editor are not owned and may be null; the methods that use them check for
// that. A given editor must outlive the panel, because the destructor still calls it. The controls
// are set up and put on their pages before setSize, since that call leads to resized, which lays
// all of them out.
SettingsOverlay::SettingsOverlay (const juce::String& t, juce::AudioProcessor::WrapperType wrapper,
                                  UberParamManager* manager, QuillonBraeLabsEditor* editor)
    : WindowOverlay (t), ownerEditor (editor), wrapperType (wrapper), paramManager (manager)
{
    // Sliders
    configureLabel (dragModeLabel, "Continuous Drag");
    for (auto* toggle : { &linearToggle, &velocityToggle })
    {
        toggle->setLookAndFeel (&panelLookAndFeel);
        // JUCE looks for the other members of a radio group among the children of the same parent,
        // so the two toggles must stay on one page. The scale toggles use another number to form a
        // group of their own.
        toggle->setRadioGroupId (1);
    }
    linearToggle.setTooltip ("Linear: Control movement proportional to mouse movement.");
    velocityToggle.setTooltip ("Velocity: Control movement depends on mouse speed.");

    configureLabel (sensitivityLabel, "Drag Sensitivity");
    sensitivitySlider.setLookAndFeel (&panelLookAndFeel);
    sensitivitySlider.setSliderStyle (juce::Slider::LinearBarVertical);
    // Whole steps keep the value an integer, which getSelectedMouseSensitivity relies on when it
    // casts.
    sensitivitySlider.setRange (1.0, 200.0, 1.0);
    sensitivitySlider.setDoubleClickReturnValue (true, 100.0);
    sensitivitySlider.setTextValueSuffix ("%");
    sensitivitySlider.setColour (juce::Label::outlineColourId, juce::Colour (0xff444444));
    sensitivitySlider.setTooltip ("Linear mode mouse sensivity.");

    configureLabel (mouseLabel, "Mouse Configuration");
    mouseToggle.setLookAndFeel (&panelLookAndFeel);
    mouseToggle.setClickingTogglesState (true);
    invertToggle.setLookAndFeel (&checkboxLook);
    invertToggle.setClickingTogglesState (true);

    // Graphics
    configureLabel (scaleLabel, "User Interface Scale");
    for (auto* toggle : { &scale100Toggle, &scale125Toggle, &scale150Toggle, &scale200Toggle })
    {
        toggle->setLookAndFeel (&panelLookAndFeel);
        toggle->setRadioGroupId (22);
    }
    configureLabel (framerateLabel, "Framerate");
    framerateSlider.setLookAndFeel (&panelLookAndFeel);
    framerateSlider.setSliderStyle (juce::Slider::LinearBarVertical);
    framerateSlider.setRange (1.0, 100.0, 1.0);
    framerateSlider.setDoubleClickReturnValue (true, 25.0);
    framerateSlider.setTextValueSuffix (" FPS");
    framerateSlider.setColour (juce::Label::outlineColourId, juce::Colour (0xff444444));
    framerateSlider.setValue (100.0, juce::dontSendNotification);
    framerateSlider.setEnabled (false);

    // Help
    configureLabel (helpLabel, "Documentation and Support");
    for (auto* b : { &manualButton, &videoButton, &bugReportButton, &supportButton })
        b->setLookAndFeel (&checkboxLook);

    // Updates
    configureLabel (updatesLabel, "Product Updates");
    configureTextField (updateStatusText, false);
    checkUpdateButton.setLookAndFeel (&checkboxLook);
    downloadButton.setLookAndFeel (&checkboxLook);
    configureLabel (lookupsLabel, "Automatic Lookups");
    lookupsToggle.setLookAndFeel (&checkboxLook);

    // Local data
    configureLabel (localDataLabel, "Local Data Management");
    configureTextField (localDataText, false);
    localDataText.setText ("Your preferences and presets are saved on this computer in the form of configuration "
                           "files. The local data manager allows browsing, exporting and importing this data.\n\n"
                           "Important: These operations affect *all* QBR plugins, not just "
                           + juce::String (productName));
    configureLabel (importLabel, "Local Data Import");
    configureTextField (importText, false);
    importText.setText ("Imports a zipped local data package. This operation overwrites any previously present "
                        "local data.");
    configureLabel (exportLabel, "Local Data Export");
    configureTextField (exportText, false);
    exportText.setText ("Creates a zip file containing your Quillon Brae Labs specific local data: preferences and "
                        "presets.");
    importButton.setLookAndFeel (&checkboxLook);
    exportButton.setLookAndFeel (&checkboxLook);
    deleteButton.setLookAndFeel (&symbolLook);
    // The symbol is the whole button text, so the tooltip is the only place where the button says
    // in words what it does.
    deleteButton.setButtonText (glyph (0xF1F8));
    deleteButton.setTooltip ("Delete local data for all Quillon Brae Labs plugins. This includes all preferences "
                             "and user presets. Everything!");
    revealButton.setLookAndFeel (&symbolLook);
    revealButton.setButtonText (glyph (0xF07C));
    revealButton.setTooltip ("View the local data directory in Finder/Explorer.");

    // AAX
    configureLabel (aaxLabel, "AAX Configuration");
    for (auto* field : { &aaxIntroText, &aaxStepText, &aaxIdText })
        configureTextField (*field, true);
    aaxIntroText.setText ("These settings are meant to troubleshoot AAX specific issues. Use only if advised to do "
                          "so.");
    aaxStepText.setText ("Enable compatibility with automations created by early AAX versions of this plugin.");
    aaxIdText.setText ("Fix an AAX Plugin ID issue preventing Protools from identifying " + juce::String (productName)
                       + " on recall.");
    aaxStepToggle.setLookAndFeel (&checkboxLook);
    aaxIdToggle.setLookAndFeel (&checkboxLook);

    // Processing
    configureLabel (processingLabel, "Processing");
    configureTextField (processingText, true);
    highestQualityToggle.setLookAndFeel (&checkboxLook);

    // About
    productNameLabel.setText (productName, juce::dontSendNotification);
    productNameLabel.setLookAndFeel (&titleLookAndFeel);
    productNameLabel.setBorderSize ({});
    logoButton.setShape (makeLogoPath(), true, true, false);
    aboutText.setLookAndFeel (&textEditorLook);
    aboutText.setMultiLine (true, true);
    aboutText.setReadOnly (true);
    aboutText.setSelectAllWhenFocused (false);
    aboutText.setBorder (juce::BorderSize<int> (2));
    aboutText.setCaretVisible (false);
    aboutText.setScrollbarsShown (true);
    websiteButton.setLookAndFeel (&symbolLook);
    websiteButton.setButtonText (glyph (0xF0AC));
    websiteButton.setTooltip ("Quillon Brae Labs website");
    socialButton.setLookAndFeel (&symbolLook);
    socialButton.setButtonText (glyph (0xF09A));
    socialButton.setTooltip ("Quillon Brae Labs Facebook page");

    // Pages
    auto addTo = [this] (int view, std::initializer_list<juce::Component*> children)
    {
        // The controls become children of their page, not of the panel. Putting a page into
        // pageArea therefore shows its controls and taking it out hides them, without touching
        // each one.
        for (auto* c : children)
            viewPages[view].addAndMakeVisible (c);
    };
    addTo (slidersView, { &mouseLabel, &invertToggle, &mouseToggle, &dragModeLabel, &linearToggle, &velocityToggle,
                          &sensitivityLabel, &sensitivitySlider });
    addTo (graphicsView, { &scaleLabel, &scale100Toggle, &scale125Toggle, &scale150Toggle, &scale200Toggle,
                           &framerateLabel, &framerateSlider });
    addTo (processingView, { &processingText, &processingLabel, &highestQualityToggle });
    addTo (aaxView, { &aaxLabel, &aaxIntroText, &aaxStepText, &aaxStepToggle, &aaxIdText, &aaxIdToggle });
    addTo (helpView, { &helpLabel, &manualButton, &videoButton, &bugReportButton, &supportButton });
    addTo (localDataView, { &localDataLabel, &localDataText, &importLabel, &importText, &exportLabel, &exportText,
                            &importButton, &exportButton, &deleteButton, &revealButton });
    addTo (aboutView, { &productNameLabel, &logoButton, &aboutText, &websiteButton, &socialButton });
    addTo (updatesView, { &updatesLabel, &updateStatusText, &lookupsLabel, &downloadButton, &checkUpdateButton,
                          &lookupsToggle });

    // The casts give the list one element type: the toggles and buttons are of different classes,
    // and the loop could not deduce a common type from their plain addresses. A new button has to
    // be added here, or its clicks never reach buttonClicked.
    for (auto* b : { (juce::Button*) &linearToggle, (juce::Button*) &velocityToggle, (juce::Button*) &mouseToggle,
                     (juce::Button*) &invertToggle, (juce::Button*) &scale100Toggle, (juce::Button*) &scale125Toggle,
                     (juce::Button*) &scale150Toggle, (juce::Button*) &scale200Toggle, (juce::Button*) &manualButton,
                     (juce::Button*) &videoButton, (juce::Button*) &bugReportButton, (juce::Button*) &supportButton,
                     (juce::Button*) &checkUpdateButton, (juce::Button*) &downloadButton,
                     (juce::Button*) &lookupsToggle, (juce::Button*) &importButton, (juce::Button*) &exportButton,
                     (juce::Button*) &deleteButton, (juce::Button*) &revealButton, (juce::Button*) &aaxStepToggle,
                     (juce::Button*) &aaxIdToggle, (juce::Button*) &highestQualityToggle,
                     (juce::Button*) &websiteButton, (juce::Button*) &socialButton })
        b->addListener (this);
    sensitivitySlider.addListener (this);
    framerateSlider.addListener (this);

    for (int i = 0; i < numViews; ++i)
    {
        auto& nav = navButtons[i];
        nav.setLookAndFeel (&buttonLookAndFeel);
        nav.setButtonText (navLabels[i]);
        nav.setRepaintsOnMouseActivity (true);
        nav.addListener (this);
        addAndMakeVisible (nav);
    }
    navButtons[0].setToggleState (true, juce::dontSendNotification);
    // The AAX page is still built in other wrappers; only its button is hidden, and resized gives
    // that button no row.
    navButtons[aaxView].setVisible (isAax());

    // Added after the navigation buttons, so it is drawn on top of the Updates button. It starts
    // out hidden, and showUpdateMarker decides whether it is seen.
    addChildComponent (updatesMarker);
    if (ownerEditor != nullptr)
    {
        // Compares the stored version with the running one and asks no server, so the marker is
        // right from the start. Registering as a listener then covers a lookup that ends while the
        // panel is open.
        ownerEditor->refreshLocalProductUpdateInfo();
        ownerEditor->addUpdateLookupListener (this);
    }
    showUpdateMarker();

    addAndMakeVisible (pageArea);
    startTimer (500);
    setSize (scaled (460.5f), scaled (360.5f));

    // Comes after setSize, so the page is already laid out when it appears.
    showView (lastSelectedView);
    // The result is not needed: on failure the method has already shown a warning and opened the
    // folder.
    checkWriteAccess();
}

// Unhooks the panel first, so that a lookup ending later does not call an object that is gone. The
// looks come off the controls because JUCE asserts when a look and feel is destroyed while a
// component still uses it.
SettingsOverlay::~SettingsOverlay()
{
    urlFetcher.removeListener (this);
    if (ownerEditor != nullptr)
        ownerEditor->removeUpdateLookupListener (this);

    // The controls live on the pages, out of reach of the base's clean-up.
    for (auto& page : viewPages)
        for (auto* child : page.getChildren())
            child->setLookAndFeel (nullptr);
}

void SettingsOverlay::configureLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setBorderSize ({});
    label.setLookAndFeel (&buttonLookAndFeel);
}

// Makes an editor look like plain text: read-only, with no border, caret or indents, so that its
// lines start at the same left edge as the labels above.
void SettingsOverlay::configureTextField (juce::TextEditor& field, bool scrollBars)
{
    field.setLookAndFeel (&textEditorLook);
    field.setReadOnly (true);
    field.setMultiLine (true, true);
    field.setSelectAllWhenFocused (false);
    field.setBorder ({});
    field.setCaretVisible (false);
    field.setIndents (0, 0);
    field.setScrollbarsShown (scrollBars);
}

//==============================================================================
void SettingsOverlay::reset (int sliderMode, int mouseSensitivity, int sliderIncrementMode, bool checkForUpdate,
                             bool, float uiScale, int latency, double sampleRate, bool highestQualityRendering)
{
    // 0 is velocity and 1 is linear, the same numbers getSelectedSliderMode returns. Any other
    // value leaves both toggles as they were.
    if (sliderMode == 0 || sliderMode == 1)
    {
        velocityToggle.setToggleState (sliderMode == 0, juce::dontSendNotification);
        linearToggle.setToggleState (sliderMode == 1, juce::dontSendNotification);
    }

    // Comparing floats exactly works because 1, 1.25, 1.5 and 2 have exact binary forms. A scale
    // outside these four, say 1.1, lights no toggle, and getSelectedScale then answers 1.0.
    scale100Toggle.setToggleState (uiScale == 1.0f, juce::dontSendNotification);
    scale125Toggle.setToggleState (uiScale == 1.25f, juce::dontSendNotification);
    scale150Toggle.setToggleState (uiScale == 1.5f, juce::dontSendNotification);
    scale200Toggle.setToggleState (uiScale == 2.0f, juce::dontSendNotification);

    mouseToggle.setToggleState (sliderIncrementMode == 0, juce::dontSendNotification);
    invertToggle.setToggleState (sliderIncrementMode != 0, juce::dontSendNotification);

    sensitivitySlider.setValue (mouseSensitivity, juce::dontSendNotification);
    lookupsToggle.setToggleState (checkForUpdate, juce::dontSendNotification);
    highestQualityToggle.setToggleState (highestQualityRendering, juce::dontSendNotification);

    latencySamples = latency;
    hostSampleRate = sampleRate;

    if (paramManager != nullptr)
    {
        // Both flags start as "0" and only the exact text "1" shows as on, which is the form
        // writeAaxFlag stores.
        juce::String step = "0", legacyId = "0";
        paramManager->getConfigValue ("on_load", "AAX_stepped_force_old_behavior", step);
        paramManager->getConfigValue ("on_load", "AAX_useLegacyPluginID", legacyId);
        aaxStepToggle.setToggleState (step == "1", juce::dontSendNotification);
        aaxIdToggle.setToggleState (legacyId == "1", juce::dontSendNotification);
    }

    // Must follow the two assignments above: the Processing text is worked out from the latency
    // and the sample rate. The empty error passed next makes the update text come from the stored
    // lookup.
    updateInfoText();
    refreshProductUpdateText ({});
    refreshMenuMarkers();
}

// For callers that have no increment mode: it passes 0, which turns mouseToggle on and
// invertToggle off.
void SettingsOverlay::reset (int sliderMode, int mouseSensitivity, bool checkForUpdate, bool showUpdateNotifications,
                             float uiScale, int latency, double sampleRate, bool highestQualityRendering)
{
    reset (sliderMode, mouseSensitivity, 0, checkForUpdate, showUpdateNotifications, uiScale, latency, sampleRate,
           highestQualityRendering);
}

// Answers 0, velocity, also when neither toggle is on.
int SettingsOverlay::getSelectedSliderMode() const
{
    return linearToggle.getToggleState() ? 1 : 0;
}

int SettingsOverlay::getSelectedSliderIncrementMode() const
{
    return mouseToggle.getToggleState() ? 1 : 0;
}

// 1.0 is the answer both for the 100 % toggle and for no toggle at all, so scale100Toggle is not
// asked.
float SettingsOverlay::getSelectedScale() const
{
    if (scale125Toggle.getToggleState())
        return 1.25f;
    if (scale150Toggle.getToggleState())
        return 1.5f;
    if (scale200Toggle.getToggleState())
        return 2.0f;
    return 1.0f;
}

int SettingsOverlay::getSelectedMouseSensitivity() const
{
    // The cast loses nothing, as the slider moves in whole steps from 1 to 200.
    return (int) sensitivitySlider.getValue();
}

void SettingsOverlay::showView (int index)
{
    // A negative or too large index falls back to the first page, so the arrays below are never
    // read out of bounds.
    if (!juce::isPositiveAndBelow (index, (int) numViews))
        index = 0;

    for (int k = 0; k < numViews; ++k)
        navButtons[k].setToggleState (k == index, juce::dontSendNotification);

    // This only detaches the page shown before. The pages are members of the panel, so nothing is
    // deleted and their controls keep their state until the page is shown again.
    pageArea.removeAllChildren();
    pageArea.addAndMakeVisible (viewPages[index]);
    shownView = index;
    lastSelectedView = index;
}

//==============================================================================
void SettingsOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);
}

// The base comes first, because the looks copy the `scale` it has taken over. Each look holds its
// own copy, so a further look with a scale must be added to this list or it would keep drawing at
// the old size. The panel is resized last, when all of them agree.
void SettingsOverlay::setScale (float s)
{
    WindowOverlay::setScale (s);
    checkboxLook.scale = scale;
    titleLookAndFeel.scale = scale;
    panelLookAndFeel.scale = scale;
    symbolLook.scale = scale;
    textEditorLook.scale = scale;
    setSize (scaled (460.5f), scaled (360.5f));
}

void SettingsOverlay::resized()
{
    WindowOverlay::resized();

    sensitivitySlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, scaled (50.5f), scaled (18.5f));

    int y = scaled (15.5f);
    for (int j = 0; j < numViews; ++j)
    {
        // Skipped before y moves on, so the next button takes the free row and no gap shows
        // outside AAX.
        if (j == aaxView && !isAax())
            continue;

        navButtons[j].setBounds (scaled (15.5f), y, scaled (100.5f), scaled (22.5f));
        // The marker hangs on the row just placed, 6.5 units below its top, and so moves up with
        // the button when the AAX row is missing.
        if (j == updatesView)
            updatesMarker.setBounds (scaled (66.5f), y + scaled (6.5f), scaled (10.5f), scaled (10.5f));
        y += scaled (23.5f);
    }

    // The buttons end at 15.5 + 100.5 = 116 units and the pages start at 120.5. Taking 135.5 off
    // the width leaves 15 units free on the right; taking 20.5 off the height leaves 5 at the
    // bottom. This must be set before layOutViews, which reads the area's size.
    pageArea.setBounds (scaled (120.5f), scaled (15.5f), getWidth() - scaled (135.5f), getHeight() - scaled (20.5f));
    layOutViews();
    setTextFieldFonts();

    for (auto& page : viewPages)
        page.setBounds (0, 0, pageArea.getWidth(), pageArea.getHeight());
}

void SettingsOverlay::layOutViews()
{
    const int W = pageArea.getWidth(), P = pageArea.getHeight();
    // Distances from the top of a page: before scaling e is 34.5, F 24.5, H 59 and G 93.5. On the
    // Help page this puts the rows at 0, 34.5, 59, 93.5 and 118. They are sums of values already
    // scaled, so rows that share an offset line up exactly at any scale.
    const int e = scaled (34.5f), F = scaled (24.5f), H = e + F, G = 2 * e + F;
    const int row = scaled (22.5f);

    // Sliders
    dragModeLabel.setBounds (0, 0, W, row);
    velocityToggle.setBounds (0, e, scaled (110.5f), row);
    linearToggle.setBounds (velocityToggle.getRight(), e, scaled (64.5f), row);
    sensitivityLabel.setBounds (0, 2 * e, W, row);
    sensitivitySlider.setBounds (0, 3 * e, scaled (60.5f), scaled (18.5f));
    mouseLabel.setBounds (0, 4 * e, W, row);
    invertToggle.setBounds (0, 5 * e, W, row);
    // Taller than a normal row, at 56.5 units, and only a little wider than half the page.
    mouseToggle.setBounds (0, 6 * e, W / 2 + scaled (30.5f), scaled (56.5f));

    // Graphics
    scaleLabel.setBounds (0, 0, W, row);
    int toggleY = e;
    for (auto* toggle : { &scale100Toggle, &scale125Toggle, &scale150Toggle, &scale200Toggle })
    {
        toggle->setBounds (0, toggleY, W, row);
        toggleY += scaled (28.5f);
    }
    // Hung on the last scale toggle: the label starts 34.5 + 10.5 = 45 units below that toggle's
    // top, and the slider another 34.5 further down. A toggle added after it would need this line
    // changed too.
    framerateLabel.setBounds (0, scale200Toggle.getY() + e + scaled (10.5f), W, row);
    framerateSlider.setBounds (0, framerateLabel.getY() + e, scaled (60.5f), row);

    // Processing
    processingLabel.setBounds (0, 0, W, row);
    processingText.setBounds (0, e, W, scaled (45.5f));
    highestQualityToggle.setBounds (0, e + scaled (55.5f), W, row);

    // AAX Config
    if (isAax())
    {
        // Outside AAX the page cannot be reached by its button, so its controls are given no
        // bounds.
        aaxLabel.setBounds (0, 0, W, row);
        aaxIntroText.setBounds (0, e, W, scaled (35.5f));
        aaxStepText.setBounds (0, G, W, scaled (35.5f));
        aaxStepToggle.setBounds (0, F + 3 * e, W, row);
        aaxIdText.setBounds (0, F + 4 * e, W, scaled (35.5f));
        aaxIdToggle.setBounds (0, F + 5 * e, W, row);
    }

    // Help
    helpLabel.setBounds (0, 0, W, row);
    manualButton.setBounds (0, e, W, row);
    videoButton.setBounds (0, H, W, row);
    bugReportButton.setBounds (0, G, W, row);
    supportButton.setBounds (0, 2 * H, W, row);

    // Local Data
    const int D = scaled (98.5f), X = H + D + scaled (35.5f);
    // The two symbol buttons share the heading's row. Measured from the right edge they start at
    // 56.5 and 28.5 units and are 26.5 wide, which leaves 1.5 between them.
    deleteButton.setBounds (W - scaled (56.5f), 0, scaled (26.5f), row);
    revealButton.setBounds (W - scaled (28.5f), 0, scaled (26.5f), row);
    localDataLabel.setBounds (0, 0, W, row);
    localDataText.setBounds (0, e, W, scaled (85.5f));
    // With D at 98.5 and X at 59 + 98.5 + 35.5 = 193 units, the export heading, text and button
    // start at 133, 157.5 and 193, and the import ones at 227.5, 252 and 287.5. A change to D
    // moves all six together.
    exportLabel.setBounds (0, e + D, scaled (240.5f), row);
    exportText.setBounds (0, H + D, W, scaled (30.5f));
    exportButton.setBounds (0, X, W - scaled (100.5f), row);
    importLabel.setBounds (0, e + X, W, row);
    importText.setBounds (0, e + X + F, W, scaled (30.5f));
    importButton.setBounds (0, e + X + F + scaled (35.5f), W, row);

    // Updates
    const int M = scaled (45.5f);
    updatesLabel.setBounds (0, 0, W, row);
    updateStatusText.setBounds (0, e, W, scaled (35.5f));
    // M makes room for the status text, so the rows below it start at 80, 104.5, 139 and 163.5
    // units.
    checkUpdateButton.setBounds (0, e + M, W, row);
    downloadButton.setBounds (0, H + M, W, row);
    lookupsLabel.setBounds (0, G + M, W, row);
    lookupsToggle.setBounds (0, 2 * H + M, W, row);

    // About
    productNameLabel.setBounds (scaled (32.5f), 1, W - scaled (84.5f), row);
    logoButton.setBounds (0, 0, scaled (26.5f), scaled (25.5f));
    // Starts 35 units down and is made 5 pixels taller than the space left, so its lower edge lies
    // outside the page and is clipped. On a page 340 high it is 340 - 35 + 5 = 310 high and
    // reaches to 345.
    aboutText.setBounds (0, F + scaled (10.5f), W, P - (F + scaled (10.5f)) + 5);
    aboutText.setScrollBarThickness (scaled (8.5f));
    websiteButton.setBounds (W - scaled (56.5f), 0, scaled (26.5f), row);
    socialButton.setBounds (W - scaled (28.5f), 0, scaled (26.5f), row);
}

void SettingsOverlay::setTextFieldFonts()
{
    const auto font = FontManager::getInstance()->getRegularFont (14.0f * scale, false);
    juce::Array<juce::TextEditor*> fields { &processingText, &localDataText, &importText, &exportText,
                                            &updateStatusText, &aboutText };
    if (isAax())
        fields.addArray ({ &aaxIntroText, &aaxStepText, &aaxIdText });

    for (auto* field : fields)
    {
        // Both calls are needed: setFont counts for text set afterwards, while the text already in
        // the field keeps its old size until applyFontToAllText changes it.
        field->setFont (font);
        field->applyFontToAllText (font);
    }
}

//==============================================================================
void SettingsOverlay::buttonClicked (juce::Button* button)
{
    // The navigation buttons are handled first and leave at once, as they only switch the page and
    // change no setting.
    for (int i = 0; i < numViews; ++i)
        if (button == &navButtons[i])
        {
            showView (i);
            return;
        }

    // The radio toggle that a click turns off reports too; only the one turned on speaks.
    const bool radio = button->getRadioGroupId() != 0;
    // Without this, a change from one radio toggle to another would send its message twice, once
    // for each of them.
    if (radio && !button->getToggleState())
        return;

    if (button == &linearToggle || button == &velocityToggle)
    {
        // The message only names the setting; a receiver gets the new value from
        // getSelectedSliderMode.
        sendActionMessage ("changeSettings_sliderMode");
        repaint();
    }
    else if (button == &mouseToggle || button == &invertToggle)
    {
        // These two are no radio group but are kept opposite by hand: whichever was clicked, the
        // other takes the reverse state. Setting it without notification keeps this method from
        // being entered again, so one click sends one message. A second click on the same toggle
        // swaps them back.
        if (button == &mouseToggle)
            invertToggle.setToggleState (!mouseToggle.getToggleState(), juce::dontSendNotification);
        else
            mouseToggle.setToggleState (!invertToggle.getToggleState(), juce::dontSendNotification);

        sendActionMessage ("changeSettings_sliderIncrementMode");
        repaint();
    }
    else if (button == &scale100Toggle || button == &scale125Toggle || button == &scale150Toggle
             || button == &scale200Toggle)
    {
        sendActionMessage ("changeSettings_scale");
    }
    else if (button == &highestQualityToggle)
    {
        sendActionMessage ("changeSettings_useHighestQualityRendering");
    }
    else if (button == &lookupsToggle)
    {
        sendActionMessage ("changeSettings_checkForUpdate");
        repaint();
    }
    else if (button == &manualButton)
    {
        openUrl (manualPage);
    }
    else if (button == &videoButton)
    {
        openUrl (videoPage);
    }
    else if (button == &bugReportButton)
    {
        openUrl (bugReportPage);
    }
    else if (button == &supportButton)
    {
        // The fixed part of the subject is already escaped, with %20 for its spaces. The product
        // name is escaped here, so that a name with a space or an ampersand cannot cut the subject
        // short.
        openUrl (juce::String ("mailto:") + supportAddress + "?subject=Technical%20support%20for%20"
                 + juce::URL::addEscapeChars (productName, true, false));
    }
    else if (button == &aaxStepToggle)
    {
        const bool on = aaxStepToggle.getToggleState();
        // Unlike the settings above, this flag goes straight into the configuration and no action
        // message is sent. The box asks for a reload because the key belongs to the "on_load"
        // section.
        writeAaxFlag ("AAX_stepped_force_old_behavior", on);
        OverlayMessageBoxes::show (juce::MessageBoxOptions()
                                       .withIconType (juce::MessageBoxIconType::NoIcon)
                                       .withTitle ("Flag updated")
                                       .withMessage (juce::String ("Old step mode is now ")
                                                     + (on ? "active" : "inactive")
                                                     + ". Please reload the affected session.")
                                       .withButton ("Ok"));
    }
    else if (button == &aaxIdToggle)
    {
        const bool on = aaxIdToggle.getToggleState();
        writeAaxFlag ("AAX_useLegacyPluginID", on);

        // Only an AAX host keeps this cache; in any other wrapper there is nothing of ours to delete.
        if (isAax())
        {
            const auto cache = ParamList::getUserApplicationDataDirectory()
                                   .getChildFile ("Avid")
                                   .getChildFile ("Pro Tools")
                                   .getChildFile ("InstalledAAXPlugIns");
            // Only a regular file is deleted; a folder or a link of that name stays.
            if (LocalDataFileSystem::system().kindOf (cache) == LocalDataFileSystem::Kind::file)
                cache.deleteFile();
        }

        OverlayMessageBoxes::show (juce::MessageBoxOptions()
                                       .withIconType (juce::MessageBoxIconType::NoIcon)
                                       .withTitle ("Flag updated")
                                       .withMessage (juce::String ("Legacy Plugin ID support is now ")
                                                     + (on ? "active" : "inactive")
                                                     + ". Please restart Pro Tools and reload the affected session.")
                                       .withButton ("Ok"));
    }
    else if (button == &checkUpdateButton)
    {
        // Stands until a finished lookup makes updateLookupFinished write the outcome over it.
        updateStatusText.setText ("Searching...", false);
        sendActionMessage ("infoOverlay_checkForUpdate");
    }
    else if (button == &downloadButton || button == &websiteButton)
    {
        openUrl (productPage);
    }
    else if (button == &socialButton)
    {
        openUrl (socialPage);
    }
    else if (button == &importButton)
    {
        importLocalData();
    }
    else if (button == &exportButton)
    {
        exportLocalData();
    }
    else if (button == &deleteButton)
    {
        deleteLocalData();
    }
    else if (button == &revealButton)
    {
        revealLocalData();
    }
}

void SettingsOverlay::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &sensitivitySlider)
        sendActionMessage ("changeSettings_mouseSensitivity");
}

// Stores exactly "1" or "0", the texts reset compares with when it sets the toggles.
void SettingsOverlay::writeAaxFlag (const juce::String& key, bool on)
{
    if (paramManager != nullptr)
        paramManager->setConfigValue ("on_load", key, on ? "1" : "0");
}

//==============================================================================
void SettingsOverlay::showUpdateMarker()
{
    // Only reads the flag left by the editor's last comparison, so whoever needs a fresh answer
    // must refresh the editor first, as refreshMenuMarkers does. Without an editor the marker
    // stays hidden.
    updatesMarker.setVisible (ownerEditor != nullptr && ownerEditor->updateAvailable);
}

void SettingsOverlay::refreshMenuMarkers()
{
    if (ownerEditor != nullptr)
        ownerEditor->refreshLocalProductUpdateInfo();
    showUpdateMarker();
}

void SettingsOverlay::updateLookupFinished (QuillonBraeLabsEditor& editor, QuillonBraeLabsEditor::UpdateLookup outcome)
{
    // Only a failed lookup hands its fault on; for other outcomes the empty text makes the status
    // come from the stored record. A usable reply is stored and compared before the editor tells
    // its listeners, so the text built here already speaks of the new version.
    refreshProductUpdateText (outcome == QuillonBraeLabsEditor::UpdateLookup::failed ? editor.getUpdateLookupFault()
                                                                                       : juce::String());
    refreshMenuMarkers();
}

void SettingsOverlay::refreshProductUpdateText (const juce::String& error)
{
    juce::String text;

    if (error.isNotEmpty())
    {
        // Completes the sentence with the editor's fault, for example "Can't check update, the
        // reply was cut short". The download button is enabled too, so the user can still open the
        // product page when the lookup does not work.
        text = "Can't check update, " + error + "\n";
        checkUpdateButton.setEnabled (true);
        downloadButton.setEnabled (true);
    }
    else
    {
        // Only what the stored lookup can be trusted with: a stored text that
        // is no version is no stored reply; a time that is none or lies ahead
        // is no time.
        const auto now = EditorServices::get().clock != nullptr ? EditorServices::get().clock->currentTimeMillis()
                                                                : juce::Time::currentTimeMillis();
        juce::String version;
        std::optional<juce::int64> age;
        if (paramManager != nullptr)
        {
            version = UpdateRecord::readVersion (*paramManager);
            // Reads the same "time" key that the editor writes along with each stored version.
            age = UpdateRecord::ageAt (UpdateRecord::readTime (*paramManager, "time"), now);
        }

        if (version.isEmpty())
        {
            // Nothing known yet: the buttons keep their state.
        }
        else if (!age)
        {
            // A version is stored, but its time cannot be used, so it counts as no lookup at all.
            // This is tested before updateAvailable and therefore wins even when the stored
            // version is newer.
            text = "Haven't searched for updates yet";
            checkUpdateButton.setEnabled (true);
            downloadButton.setEnabled (false);
        }
        else if (ownerEditor != nullptr && ownerEditor->updateAvailable)
        {
            text = "A product update is available!\nPlease download version " + version;
            checkUpdateButton.setEnabled (true);
            downloadButton.setEnabled (true);
        }
        else
        {
            const auto difference = (float) *age;
            text = "Product is up to date.\n";

            // The largest unit that comes to at least one is named, with the rest cut off:
            // 90,000,000 ms are 25 hours and read "1 day(s)", 5,400,000 ms read "1 hour(s)". Only
            // seconds are rounded: 600 ms give 1.1 and so "1 second(s)", 400 ms give 0.9, cut to
            // 0, and so "just a moment ago".
            if (const int days = (int) (difference / 86400000.0f); days > 0)
                text << "Searched for updates " << days << " day(s) ago.";
            else if (const int hours = (int) (difference / 3600000.0f); hours > 0)
                text << "Searched for updates " << hours << " hour(s) ago.";
            else if (const int minutes = (int) (difference / 60000.0f); minutes > 0)
                text << "Searched for updates " << minutes << " minute(s) ago.";
            else if (const int seconds = (int) (difference / 1000.0f + 0.5f); seconds > 0)
                text << "Searched for updates " << seconds << " second(s) ago.";
            else
                text << "Searched for updates just a moment ago.";

            checkUpdateButton.setEnabled (true);
            downloadButton.setEnabled (false);
        }
    }

    updateStatusText.setText (text, false);
}

void SettingsOverlay::updateInfoText()
{
    juce::String format;
    switch (wrapperType)
    {
        case juce::AudioProcessor::wrapperType_VST: format = " VST2"; break;
        case juce::AudioProcessor::wrapperType_VST3: format = " VST3"; break;
        case juce::AudioProcessor::wrapperType_AudioUnit: format = " AU"; break;
        case juce::AudioProcessor::wrapperType_AAX: format = " AAX"; break;
        // Any other wrapper, such as a standalone program, leaves the format empty.
        default: break;
    }

    juce::String credits = builtInCredits;
    int size = 0;
    // The resource is looked up by name at run time, so a build without it still compiles and
    // shows the built-in credits.
    if (const auto* data = BinaryData::getNamedResource ("authors_txt", size); data != nullptr && size > 0)
        credits = juce::String::fromUTF8 (data, size);

    aboutText.setText (juce::String ("** Beta ") + "1" + " **\n\n" + "Version: "
                           + QuillonBraeLabsEditor::PRODUCT_VERSION + "\n" + "Build date: " + buildDate() + "\n"
                           + "Format: " + format + " 64bit (Intel)" + "\n\n" + credits + "\n",
                       false);

    // One sample lasts 1000 / rate milliseconds: 512 samples at 48000 Hz give 10.667 ms. With no
    // latency the rate is not used and the result is 0.
    const double ms = latencySamples >= 1 ? 1000.0 / hostSampleRate * latencySamples : 0.0;
    processingText.setText ("Plugin Latency: " + juce::String (latencySamples) + " samples (" + juce::String (ms, 3)
                                + " ms)\n\n" + "I/O Sample-Rate: " + juce::String (hostSampleRate) + " Hz",
                            false);
}

//==============================================================================
juce::File SettingsOverlay::getDataFolder()
{
    return LocalDataPackage::defaultDataFolder();
}

// For use while the panel surely exists. The dialog callbacks further down build their boxes
// themselves, because by then the panel may be gone and there may be no `this` to associate.
void SettingsOverlay::showResult (const juce::String& heading, const juce::String& message, bool associated)
{
    OverlayMessageBoxes::show (juce::MessageBoxOptions()
                                   .withIconType (juce::MessageBoxIconType::NoIcon)
                                   .withTitle (heading)
                                   .withMessage (message)
                                   .withButton ("Ok")
                                   .withAssociatedComponent (associated ? this : nullptr));
}

// Wraps the package's import so that previous data from earlier imports is not lost. Say ".old"
// holds A and B, and the current data holds a newer B. ".old" is copied to ".old.keep"; after the
// import ".old" holds the newer B; then A moves back in from the copy, the older B is dropped with
// it, and the copy is deleted. It is static and needs no panel, so it can run after the panel was
// closed.
LocalDataPackage::Outcome SettingsOverlay::importPackage (const juce::File& chosen, const juce::File& dataFolder,
                                                          LocalDataFileSystem& fileSystem)
{
    using Status = LocalDataPackage::Status;
    const LocalDataPackage package (dataFolder, fileSystem);
    const auto old = package.getOldFolder();
    const auto keep = LocalDataFileSystem::plainChild (old.getParentDirectory(), old.getFileName() + ".keep");
    // The steps of this method go through a file system that is handed just these two folders,
    // while the package works with the plain one.
    ConfinedLocalDataFileSystem fs (fileSystem, { old, keep });
    const auto quotedPath = [] (const juce::File& f) { return "\"" + f.getFullPathName() + "\""; };

    // An earlier import's message may have named it as where older data is
    // kept: it is the user's to look at, never ours to delete or merge into.
    if (fs.kindOf (keep) != Kind::missing)
        return viewOutcome (Status::importFailed, "Local data import failed",
                            "Older previous data of an earlier import is kept in " + quotedPath (keep)
                                + ". Move that folder elsewhere to import again; your local data is unchanged.");

    // Earlier previous data is gathered, not replaced: a copy of ".old"
    // waits beside it and is merged back after the import.
    const bool hadOld = fs.kindOf (old) == Kind::directory;

    if (hadOld && !copyTree (fs, old, keep))
    {
        // `keep` was missing a moment ago, so whatever is there now is this unfinished copy and
        // nothing of the user's. Left behind, it would make every later import stop at the check
        // above.
        fs.deleteRecursively (keep);
        return viewOutcome (Status::importFailed, "Local data import failed",
                            "The previous local data in " + quotedPath (old)
                                + " could not be kept. Your local data is unchanged.");
    }

    // From here on each outcome has to deal with `keep`, by removing it or by naming it in the
    // message, because a leftover copy blocks the next import.
    auto outcome = package.importFrom (chosen);

    // In place but maybe not lasting: ".old" holds the data it replaced, as
    // after an import told complete, and the earlier previous data joins it.
    if (outcome.status == Status::importNotStored)
    {
        if (hadOld && gatherInto (fs, keep, old))
            fs.deleteRecursively (keep);

        // Asks the disk instead of the result of the gathering, so one test covers both an
        // incomplete merge and a copy that could not be deleted.
        if (hadOld && fs.kindOf (keep) != Kind::missing)
            outcome.message << " Older previous data is kept in " << quotedPath (keep) << ".";

        return outcome;
    }

    if (!outcome.succeeded())
    {
        // ".old" is as it was; after a failed rollback it may not be in place, so the copy stays.
        if (hadOld && outcome.status == Status::importRollbackFailed)
            outcome.message << " Older previous data is kept in " << quotedPath (keep) << ".";
        else if (hadOld)
            fs.deleteRecursively (keep);

        // Comes after the clean-up, so that no early return skips it. These two failures get the
        // panel's own wording. Other ones, a failed rollback among them, keep the package's text
        // together with the hint about `keep` added above.
        if (outcome.status == Status::unzipFailed)
            return viewOutcome (outcome.status, "Opening file failed", "Failed to unzip the provided file.");

        if (outcome.status == Status::invalidPackage)
            return viewOutcome (outcome.status, "Invalid local data package",
                                "The file doesn't appear to be a valid local data package. Only packages created "
                                "via the export function can be imported.");
        return outcome;
    }

    juce::String message = "The local data package has been imported. The previous local data is kept in "
                           + quotedPath (old) + ".";

    // Removed only when every file it held that ".old" lacks has moved there.
    if (hadOld && gatherInto (fs, keep, old))
        fs.deleteRecursively (keep);

    // When the merge was incomplete the copy is still there, and the user has to learn of it: the
    // next import will refuse to start until that folder has been moved.
    if (hadOld && fs.kindOf (keep) != Kind::missing)
        message << " Older previous data is kept in " << quotedPath (keep) << ".";

    return viewOutcome (Status::done, "Local data import complete", message);
}

void SettingsOverlay::importLocalData()
{
    auto* dialogs = EditorServices::get().fileDialogs;
    if (dialogs == nullptr)
        return;

    // The dialog answers later, and the panel may be closed by then. The import is carried out all
    // the same; the pointer only serves to tie the result box to the panel and is null if the
    // panel is gone.
    juce::Component::SafePointer<SettingsOverlay> safe (this);
    const auto desktop = DesktopFolder::locate();

    dialogs->chooseFileToOpen ("Select local data package to be imported", desktop, "*.zip",
                               [safe] (const EditorFileDialogs::Choice& chosen)
                               {
                                   if (chosen.cancelled())
                                       return;

                                   // A refused choice never reaches importPackage: it is turned
                                   // into an outcome of its own, with false standing for the
                                   // import, so one message box serves both cases.
                                   const auto outcome =
                                       chosen.refused()
                                           ? LocalDataPackage::refusedChoice (false, chosen.refusedPath)
                                           : importPackage (chosen.file, getDataFolder(), LocalDataFileSystem::system());

                                   OverlayMessageBoxes::show (juce::MessageBoxOptions()
                                                                  .withIconType (juce::MessageBoxIconType::NoIcon)
                                                                  .withTitle (outcome.title)
                                                                  .withMessage (outcome.message)
                                                                  .withButton ("Ok")
                                                                  .withAssociatedComponent (safe.getComponent()));
                               });
}

void SettingsOverlay::exportLocalData()
{
    // Checked before the dialog opens, so that nobody picks a file name only to learn that there
    // is nothing to export.
    if (const auto refusal = LocalDataPackage (getDataFolder()).checkLocalData(); !refusal.succeeded())
    {
        if (refusal.status == LocalDataPackage::Status::noLocalData)
            showResult ("Can't find local data", "Error: Invalid local data structure.", true);
        else
            showResult (refusal.title, refusal.message, true);

        return;
    }

    auto* dialogs = EditorServices::get().fileDialogs;
    if (dialogs == nullptr)
        return;

    juce::Component::SafePointer<SettingsOverlay> safe (this);
    const auto desktop = DesktopFolder::locate();

    dialogs->chooseFileToSave ("File to be exported", desktop, "*.zip",
                               [safe] (const EditorFileDialogs::Choice& chosen)
                               {
                                   if (chosen.cancelled())
                                       return;

                                   // Built anew in the callback: the data may have vanished while
                                   // the dialog was open, so exportTo can still answer noLocalData
                                   // despite the earlier check. That case is reworded below to
                                   // match the text shown before the dialog.
                                   const LocalDataPackage exporter (getDataFolder());
                                   auto outcome = chosen.refused()
                                                      ? LocalDataPackage::refusedChoice (true, chosen.refusedPath)
                                                      : exporter.exportTo (chosen.file);
                                   juce::String heading = outcome.title, message = outcome.message;

                                   // On success the package's own text: it also tells what was left out.
                                   if (outcome.succeeded())
                                   {
                                       // A leftover of an interrupted import, unless that import
                                       // also failed to put the data back: then ".staging" exists
                                       // and ".temp" may hold the only copy of the older data.
                                       auto& fs = LocalDataFileSystem::system();

                                       // Done only after a successful export, and only when no
                                       // staging folder exists.
                                       if (fs.kindOf (exporter.getStagingFolder()) == LocalDataFileSystem::Kind::missing)
                                           fs.deleteRecursively (exporter.getTempFolder());
                                   }
                                   else if (outcome.status == LocalDataPackage::Status::noLocalData)
                                   {
                                       heading = "Can't find local data";
                                       message = "Error: Invalid local data structure.";
                                   }

                                   OverlayMessageBoxes::show (juce::MessageBoxOptions()
                                                                  .withIconType (juce::MessageBoxIconType::NoIcon)
                                                                  .withTitle (heading)
                                                                  .withMessage (message)
                                                                  .withButton ("Ok")
                                                                  .withAssociatedComponent (safe.getComponent()));
                               });
}

void SettingsOverlay::deleteLocalData()
{
    juce::Component::SafePointer<SettingsOverlay> safe (this);

    // The steps are written in reverse: this one runs last, after two confirmations. It captures
    // nothing, so it deletes and reports even when the panel was closed in between.
    auto deleteNow = []
    {
        const auto outcome = LocalDataPackage (getDataFolder()).deleteAll();
        OverlayMessageBoxes::show (juce::MessageBoxOptions()
                                       .withIconType (juce::MessageBoxIconType::NoIcon)
                                       .withTitle (outcome.succeeded() ? juce::String ("Local data deleted")
                                                                       : outcome.title)
                                       .withMessage (outcome.succeeded() ? juce::String ("Local data has been deleted.")
                                                                         : outcome.message)
                                       .withButton ("Ok"));
    };

    auto confirm = [safe, deleteNow] (int answer)
    {
        // Only the answer 1 leads on to the second question, and only 1 there leads to the
        // deletion. Any other value ends the matter with the data untouched.
        if (answer != 1)
            return;

        OverlayMessageBoxes::show (juce::MessageBoxOptions()
                                       .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                       .withTitle ("Confirm deletion of local data")
                                       .withMessage ("You are absolutely sure?")
                                       .withButton ("Yes, totally!")
                                       .withButton ("Cancel")
                                       .withAssociatedComponent (safe.getComponent()),
                                   [deleteNow] (int second)
                                   {
                                       if (second == 1)
                                           deleteNow();
                                   });
    };

    // The first of the two questions. It names the user because the deletion covers the data of
    // all the maker's plugins under that account, not just this product's.
    OverlayMessageBoxes::show (juce::MessageBoxOptions()
                                   .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                   .withTitle ("Deletion of local data")
                                   .withMessage ("You are about to delete all settings and presets associated with "
                                                 "the user \""
                                                 + LocalDataPackage::userName()
                                                 + "\".\n\nDo you really want to proceed?")
                                   .withButton ("Yes")
                                   .withButton ("Cancel")
                                   .withAssociatedComponent (this),
                               confirm);
}

void SettingsOverlay::revealLocalData()
{
    const auto folder = getDataFolder();
    // A folder that does not exist is not opened or created; the button then does nothing.
    if (auto* launcher = EditorServices::get().launcher; launcher != nullptr && folder.isDirectory())
        launcher->openFolder (folder);
}

// Finds out by trying whether files can be made in the config folder, repairs the access rights if
// needed, and warns the user when that does not help. True means that a file was really created,
// or was there already, under the probe's name.
bool SettingsOverlay::checkWriteAccess()
{
    const juce::File folder (ParamList::getConfigFileFullPath ({}));
    const juce::File probe (ParamList::getConfigFileFullPath (".tmp"));

    auto probeWorks = [&probe]
    {
        // JUCE's create also makes missing parent folders, so a config folder that does not exist
        // yet is made at this point. It succeeds as well when the file is already there, so a
        // probe left by an interrupted run does no harm and is removed.
        if (!probe.create())
            return false;
        probe.deleteFile();
        return true;
    };

    // The repair comes before the first probe, but only when the folder reports no write access,
    // so the rights of a working folder are not touched.
    if (!folder.hasWriteAccess())
        makeDataFolderWritable (folder);

    // The probe has the last word: a folder may look writable and still refuse new files, for
    // example on a full disk.
    if (probeWorks())
        return true;

    // A second repair is tried only if the folder still reports no access. When it claims to be
    // writable and the probe failed anyway, changing its rights would not help, and the warning
    // follows directly.
    if (!folder.hasWriteAccess())
    {
        makeDataFolderWritable (folder);
        if (probeWorks())
            return true;
    }

    OverlayMessageBoxes::show (juce::MessageBoxOptions()
                                   .withIconType (juce::MessageBoxIconType::WarningIcon)
                                   .withTitle (productName)
                                   .withMessage ("Can't get write access to config directory: "
                                                 + folder.getFullPathName() + "\n"
                                                 + "Please verify the access rights for your computer user.")
                                   .withButton ("OK"));

    // Opens the folder named in the warning, so the user can look at its access rights there.
    if (auto* launcher = EditorServices::get().launcher)
        launcher->openFolder (folder);
    return false;
}
