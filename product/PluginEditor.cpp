/*
 * Assembles the Solvrin editor around its main panel and supplies the functions that create the
 * processor and its editor. Parameter changes flow in through the timer, which polls uiState so
 * that the panel and then the toolbar hear of them; clicks flow out through buttonClicked and the
 * menu results to the processor and the configuration. The theme travels through a value shared
 * with the other open editors. Construction order matters, and the destructor detaches the
 * listeners and look-and-feels before the members go away.
 */
#include "PluginEditor.h"

#include "BDPStruct.h"
#include "MouseRelease.h"
#include "PluginProcessor.h"

// Instantiates each base member whose definition is visible here, so an error in one shows up in
// this translation unit even when nothing calls it.
template class BD_EditorBase<SolvrinEditor>;

//==============================================================================
SolvrinEditor::SolvrinEditor (SolvrinProcessor* p)
    : BD_EditorBase<SolvrinEditor> (p), mainComponent (assets), solvrinProcessor (*p)
{
    // Toolbar colour: the framework's buttons, the preset box and its menu, the
    // shared glyph look-and-feel and the brand glyph buttons.
    toolbarColour = juce::Colour::fromHSV (1.0f / 18.0f, 0.01f, 0.4f, 1.0f);
    for (auto* b : std::initializer_list<juce::Button*> { &undoButton, &redoButton, &helpButton, &stateAButton,
                                                          &stateBButton, &copyAToBButton, &copyBToAButton,
                                                          &prevPresetButton, &nextPresetButton, &settingsButton })
        b->setColour (juce::TextButton::buttonColourId, toolbarColour);
    presetBox.setColour (juce::TextButton::buttonColourId, toolbarColour);
    presetBox.setColour (juce::PopupMenu::backgroundColourId, toolbarColour.darker (0.6f));
    symbolLookAndFeel->setColour (juce::TextButton::buttonColourId, toolbarColour);
    for (auto* b : { &bdHelpButton, &bdSettingsButton })
    {
        b->setColour (juce::TextButton::buttonColourId, toolbarColour);
        b->repaint();
    }

    // Watched parameters, then the listeners: the panel first, the toolbar second.
    auto& pm = uberParamManager->getParamManager();
    // Indices without a parameter are left out, so the poll on each tick visits only real ones.
    for (int i = 0; i < BDP.numParams; ++i)
        if (pm[i] != nullptr)
            uiState.addWatchedIndex (i);

    // Must stay ahead of addListener (this): uiState reports in order of registration, and the
    // panel receives uiState here.
    mainComponent.setEditorRefs (uberParamManager, p, &uiState);
    uiState.addListener (this);

    mainComponent.init();
    for (auto* slider : mainComponent.knobSliders)
        sliders.add (slider);
    addAndMakeVisible (mainComponent);

    themeButton.setAsset (assets.button_theme);
    themeButton.setHitTestPadding (0.0f, 0.0f);
    themeButton.title = "Theme";
    themeButton.description =
        "Choose between different visual themes to customize the appearance of the plugin interface. Each theme "
        "offers a unique color scheme for the interface elements and curves.\n\nThe selected theme is automatically "
        "synchronized across all open instances of the plugin and saved with your preferences.";
    toolbarButtons.add (&themeButton);

    deltaButton.setAsset (assets.button_delta);
    // This index is what lets the loop at the end of buttonClicked switch the parameter. The theme
    // and oversampling buttons are given none here, as a click on them opens a menu instead.
    deltaButton.setParamIndex (BDP.delta, -1);
    deltaButton.setHitTestPadding (0.0f, 0.0f);
    // The pointer turns null once the editor is deleted, so a callback that runs late does
    // nothing.
    juce::Component::SafePointer<SolvrinEditor> weak (this);
    deltaButton.onRightClick = [weak]
    {
        if (auto* editor = weak.getComponent())
            editor->showDeltaModeMenu();
    };
    deltaButton.title = "Delta Mode";
    deltaButton.description =
        "When active, outputs only the signal that Solvrin removes. Use this to verify that only unwanted harshness "
        "is being attenuated.\n\nRight-click for options: **Include Compensate** controls whether the compensation "
        "is included in the delta signal.";
    deltaButton.shortcutId = "delta";
    toolbarButtons.add (&deltaButton);

    oversamplingButton.setAsset (assets.button_oversampling);
    oversamplingButton.setHitTestPadding (0.0f, 0.0f);
    oversamplingButton.title = "Oversampling Quality";
    oversamplingButton.description =
        "Controls the internal oversampling factor.\n\n- **Off**: No oversampling\n- **Normal**: 2x at 44.1/48 kHz\n"
        "- **High**: 4x at 44.1/48 kHz, 2x at 88.2/96 kHz\n\nHigher settings improve audio quality at the cost of CPU "
        "usage.";
    toolbarButtons.add (&oversamplingButton);

    // The destructor undoes the look-and-feel and the listener for the same list, so a button
    // added to toolbarButtons before this loop needs no extra clean-up there.
    for (auto* b : toolbarButtons)
    {
        b->setLookAndFeel (&symbolLookAndFeel.get());
        b->addListener (this);
        addAndMakeVisible (b);
    }

    // Comes after the buttons and the panel are set up, because a change of size runs resized(),
    // which places them.
    setScale (scale);

    // Theme: the stored one, Classic when there is none.
    themeValue.referTo (sharedTheme->selectedTheme);
    juce::String theme;
    uberParamManager->getConfigValue ("theme", "selected", theme);
    // The fallback is also written back, so later readers of the configuration find a name.
    if (theme.isEmpty())
    {
        theme = "Classic";
        uberParamManager->setConfigValue ("theme", "selected", theme);
    }
    // This assignment also reaches the other editors that refer to the shared value. This editor
    // is not listening yet, so it applies the theme itself on the next line.
    themeValue = theme;
    applyThemeFromConfig (theme);
    themeValue.addListener (this);

    // The shortcut rows (Active, Delta, Depth, Freq, Q, Focus Listen) with
    // their default keys, then the stored assignments applied to the panel.
    shortcutOverlay.addProductRows();
    initShortcutOverlay();

    // One tick by hand, so that parameters already marked as changed reach the controls before the
    // timer first fires.
    timerCallback();
}

SolvrinEditor::~SolvrinEditor()
{
    // A knob still held ends its drag first, as a release would, while the
    // panel and the processor are there to close its gesture with the host;
    // the mouse then starts afresh in the module's other editors.
    MouseRelease::releaseInside (*this);

    // The shared theme value can outlive this editor and must not be left calling it.
    themeValue.removeListener (this);
    uiState.removeListener (this);

    for (auto* b : toolbarButtons)
    {
        // A look-and-feel must not be destroyed while a component still points to it, so the
        // buttons let go of it before the members are torn down.
        b->setLookAndFeel (nullptr);
        b->removeListener (this);
    }
    setLookAndFeel (nullptr);

    mainComponent.cleanup();
}

//==============================================================================
void SolvrinEditor::resized()
{
    if (uberParamManager == nullptr)
        return;

    // Runs first, since the brand buttons below take their x positions from the framework's
    // settings and help buttons.
    QuillonBraeLabsEditor::resized();

    const auto frame = BD_Solvrin_Assets::Bounds::main_frame;
    // The asset frame is drawn at twice the base size: a frame 1600 wide gives a base width of
    // 800, and at scale 1.5 the panel becomes 1200 wide. The base size must be set before the
    // setScale call below, which works from it.
    baseWidth = juce::roundToInt (frame.getWidth() / 2.0f);
    baseHeight = juce::roundToInt (frame.getHeight() / 2.0f);

    const float s = scale;
    mainComponent.setBounds (juce::roundToInt (frame.getX() * s / 2.0f),
                             juce::roundToInt ((float) toolbarHeight + frame.getY() * s / 2.0f),
                             juce::roundToInt (frame.getWidth() * s / 2.0f),
                             juce::roundToInt (frame.getHeight() * s / 2.0f));

    // The product buttons run leftwards from the help button, each placed from its right-hand
    // neighbour, so the order of these calls matters. A step of 25 against a width of 24 leaves a
    // gap of one unit before scaling.
    const int w = scaled (24), h = scaled (22), y = scaled (3), step = scaled (25);
    bdSettingsButton.setModifiedBounds ({ settingsButton.getX(), y, w, h });
    bdHelpButton.setModifiedBounds ({ helpButton.getX(), y, w, h });
    themeButton.setModifiedBounds ({ bdHelpButton.getX() - step, y, w, h });
    oversamplingButton.setModifiedBounds ({ themeButton.getX() - step, y, w, h });
    deltaButton.setModifiedBounds ({ oversamplingButton.getX() - step, y, w, h });

    // Sizes the editor from the base size; when that changes the size, this
    // runs again nested (and then finds the size right).
    QuillonBraeLabsEditor::setScale (s);

    // Help mode follows a rescale: tip scale, lists and the cover.
    updateBdHelpOverlay();

    repaint();
}

void SolvrinEditor::addExtraHelpAreas()
{
    if (bdHelpOverlay == nullptr)
        return;

    // The union makes one help area span both meters and whatever lies between them.
    const auto meters = BD_Solvrin_Assets::Bounds::meter_left.getUnion (BD_Solvrin_Assets::Bounds::meter_right);
    const float f = scale * 0.5f;
    // Halves the asset coordinate, scales it and rounds halves up: 101 at scale 1 becomes 50.5 and
    // then 51.
    const auto r = [f] (float v) { return (int) std::floor (v * f + 0.5f); };
    bdHelpOverlay->addArea ({ r (meters.getX()), r (meters.getY()) + toolbarHeight, r (meters.getWidth()),
                              r (meters.getHeight()) },
                            "Reduction Meter",
                            "Shows in real-time how much the Solvrin is affecting your signal, measured in dB. The "
                            "meter responds dynamically to show the actual processing applied.",
                            -1);
}

//==============================================================================
void SolvrinEditor::timerCallback()
{
    QuillonBraeLabsEditor::timerCallback();
    uiState.checkForUpdates();

    // Taken only by an editor the user sees: one the host built and let go
    // of unshown leaves it to the next.
    if (solvrinProcessor.m_latencyChanged.load() && isSeenByUser() && solvrinProcessor.m_latencyChanged.exchange (false))
    {
        // The atomic copy: JUCE's own is a plain int the audio thread writes.
        const int n = solvrinProcessor.getReportedLatency();
        showBanner (assets.primaryColour,
                    n != 0 ? juce::String::formatted ("Plugin latency changed to %d samples.", n)
                           : juce::String ("Latency compensation removed (zero latency)."),
                    {}, true, 2000);
    }
}

void SolvrinEditor::buttonClicked (juce::Button* b)
{
    BD_EditorBase<SolvrinEditor>::buttonClicked (b);

    if (b == &oversamplingButton)
    {
        // Shows the button as on while its menu is open.
        oversamplingButton.setValue (1.0f);
        // The three steps match the button's help text: Off, Normal and High.
        showOversamplingMenu (3);
        return;
    }
    if (b == &themeButton)
    {
        themeButton.setValue (1.0f);
        showThemeMenu();
        return;
    }

    // Reached only by clicks that opened no menu above; buttons outside toolbarButtons, or without
    // a parameter index, fall through with nothing more done.
    for (auto* button : toolbarButtons)
    {
        if (button == b && button->getParamIndex() >= 0)
        {
            // The new state is sent as a normalised value, so a button bound this way has to be a
            // two-state one giving 0 or 1.
            const int state = button->toggleState();
            solvrinProcessor.setParameterNotifyingHost (button->getParamIndex(), (float) state);
            return;
        }
    }
}

void SolvrinEditor::handleContextMenuClick (int id, juce::Component* c)
{
    BD_EditorBase<SolvrinEditor>::handleContextMenuClick (id, c);
}

//==============================================================================
void SolvrinEditor::showDeltaModeMenu()
{
    prepareMenuLookAndFeel();

    juce::PopupMenu menu;
    menu.setLookAndFeel (&brandLookAndFeel);
    menu.addSectionHeader ("Delta Mode");
    menu.addItem (includeCompensateMenuId, "Include Compensate", true, solvrinProcessor.getDeltaIncludeCompensate());

    // The result may arrive after this editor has closed.
    juce::Component::SafePointer<SolvrinEditor> weak (this);
    // Returns at once; the choice arrives later in deltaModeMenuResult.
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&deltaButton)
                            .withTargetScreenArea (deltaButton.getScreenBounds()),
                        [weak] (int id)
                        {
                            if (auto* editor = weak.getComponent())
                                editor->deltaModeMenuResult (id);
                        });
}

void SolvrinEditor::deltaModeMenuResult (int id)
{
    // A dismissed menu returns 0 and ends here, leaving the setting as it was.
    if (id != includeCompensateMenuId)
        return;

    // The state is read again rather than remembered from the menu, as it may have changed while
    // the menu was open. If it is off now, on is requested and "1" is stored.
    const bool on = ! solvrinProcessor.getDeltaIncludeCompensate();
    solvrinProcessor.requestDeltaIncludeCompensate (on);
    uberParamManager->setConfigValue ("delta", "include_compensate", on ? "1" : "0");
}

//==============================================================================
namespace
{
// A plain function, so that its address can be kept in SolvrinProcessor::editorFactory.
juce::AudioProcessorEditor* makeSolvrinEditor (SolvrinProcessor& p)
{
    return new SolvrinEditor (&p);
}
} // namespace

// JUCE's entry point for a new plug-in instance; the caller takes ownership of the returned
// processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Set before the processor is built, so the pointer is in place by the time an editor can be
    // asked for. Each instance writes the same address, so repeated calls change nothing.
    SolvrinProcessor::editorFactory = &makeSolvrinEditor;
    return new SolvrinProcessor();
}
