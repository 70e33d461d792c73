#pragma once

#include "BD_UI_State.h"
#include "BD_WindowFocus.h"

#include "BD_KeyRouting.h"

#include "BDPStruct.h"

#include "BD_Button.h"
#include "BD_DialogWindow.h"
#include "BD_HelpOverlay.h"
#include "BD_LookAndFeel.h"
#include "BD_Palette.h"
#include "BD_Slider.h"
#include "BD_SettingsContent.h"
#include "BD_SettingsOverlay.h"
#include "BD_ShortcutOverlay.h"
#include "BD_ToolbarMenus.h"
#include "DesktopFolder.h"
#include "DynamicHelpOverlay.h"
#include "QuillonBraeLabsEditor.h"
#include "ScreenshotFile.h"
#include "Themes.h"
#include "ViewKeys.h"

#include <memory>
#include <vector>


/**
    The brand layer between the framework editor and a product editor T (which
    derives from BD_EditorBase<T> and owns the main panel `mainComponent` and
    the asset table `assets`, reached here through T without virtual calls).

    It replaces the framework's help and settings buttons by brand glyph
    buttons, owns the product toolbar buttons (delta, theme, oversampling) and
    echoes parameter changes into them, owns the editor's BD_UI_State poller,
    the brand look-and-feel of its menus and dialogs and the shared theme value,
    fixes the tick at 60 per second, puts "Shortcuts..." at the top of the
    global context menu and saves screenshots to the desktop (telling, in the
    banner, when one could not be saved).

    The keys a host hands the editor's view go through its key routing
    (ViewKeys::Editor).

    Message thread only. Menus and the right-click menu are asynchronous; their
    callbacks hold safe pointers and do nothing once the editor is gone.
*/
template <typename T>
class BD_EditorBase : public QuillonBraeLabsEditor,
                      public BD_UI_State::Listener,
                      public juce::Value::Listener,
                      public ViewKeys::Editor
{
public:
    /** A rectangle of the editor explained by the framework help overlay. */
    struct HelpArea
    {
        juce::Rectangle<int> area;
        juce::String name;
        int side = 0;
    };

    /** Context-menu ids this layer handles itself. */
    enum MenuIds
    {
        shortcutsMenuId = 9001,
        screenshotMenuId = 9100
    };

    explicit BD_EditorBase (QuillonBraeLabsAudioProcessor* p)
        : QuillonBraeLabsEditor (p), uiState (&p->getUberParamManager())
    {
        auto setUpGlyph = [this] (BD_Button& b, juce::juce_wchar code, const char* title, const char* text)
        {
            b.glyph = code;
            b.numStates = 2;
            b.glyphFade.configure (0.0f, 0.0f, 1.0f, 0.0f);
            b.glyphFade.finish();
            b.setValue (0.0f);
            b.title = title;
            b.description = text;
            b.setHitTestPadding (0.0f, 0.0f);
            b.addListener (this);
            addAndMakeVisible (b);
        };

        setUpGlyph (bdHelpButton, 0xF128, "Help",
                    "Click to toggle the help mode. Hover over any control to see a description.");
        helpButton.setVisible (false);
        setUpGlyph (bdSettingsButton, 0xF013, "Settings", "Open the plugin settings dialog.");
        settingsButton.setVisible (false);

        // Whatever rate was stored, a brand editor ticks 60 times per second.
        uberParamManager->setConfigValue ("refreshRate", "fps", "60");
        resetTimer (60);
    }

    ~BD_EditorBase() override
    {
        bdHelpOverlay.reset();
        // The dialog windows go first: the shortcut window shows a member
        // overlay and both use the brand look-and-feel, which die after them.
        shortcutDialog.reset();
        settingsDialog.reset();

        for (auto* b : { &deltaButton, &themeButton, &oversamplingButton, &bdHelpButton, &bdSettingsButton })
            b->removeListener (this);
    }

    //==============================================================================
    void paint (juce::Graphics& g) override
    {
        QuillonBraeLabsEditor::paint (g);
        g.fillAll (juce::Colour (0xff000000));
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isRightButtonDown())
        {
            juce::Component::SafePointer<QuillonBraeLabsEditor> weak (this);
            juce::MessageManager::callAsync ([weak]
            {
                if (auto* editor = dynamic_cast<BD_EditorBase<T>*> (weak.getComponent()))
                    editor->showGlobalContextMenu (createBrandMenu());
            });
            return;
        }

        product().mainComponent.grabKeyboardFocus();
        QuillonBraeLabsEditor::mouseDown (e);
    }

    void focusGained (juce::Component::FocusChangeType) override { keyRouting.editorFocusGained(); }

    /** The keys came into the editor or left it (BD_KeyRouting). */
    void focusOfChildComponentChanged (juce::Component::FocusChangeType) override { keyRouting.editorFocusChanged(); }

    /** The last stop of a key in the editor (BD_KeyRouting). */
    bool keyPressed (const juce::KeyPress& key) override { return keyRouting.keyPressed (key); }
    using QuillonBraeLabsEditor::keyPressed;

    bool keyStateChanged (bool isKeyDown) override { return keyRouting.keyStateChanged (isKeyDown); }
    using juce::KeyListener::keyStateChanged;

    void parentHierarchyChanged() override
    {
        QuillonBraeLabsEditor::parentHierarchyChanged();
        keyRouting.parentHierarchyChanged();
    }

    /** The keys the host hands the editor's view (BD_KeyRouting). */
    ViewKeys::Receiver* getViewKeys() override { return &keyRouting; }

    void sliderValueChanged (juce::Slider* s) override { QuillonBraeLabsEditor::sliderValueChanged (s); }
    void comboBoxChanged (juce::ComboBox* c) override { QuillonBraeLabsEditor::comboBoxChanged (c); }

    void buttonClicked (juce::Button* b) override
    {
        if (b == &bdHelpButton)
            toggleBdHelp();
        else if (b == &bdSettingsButton)
            showBdSettings();
        else
            QuillonBraeLabsEditor::buttonClicked (b);
    }

    void updateControlsState() override {}

    void prepareGFXForScale() override
    {
        QuillonBraeLabsEditor::prepareGFXForScale();
        product().mainComponent.setScale (scale);
        rescaleSettingsDialog();
    }

    void handleContextMenuClick (int id, juce::Component* source) override
    {
        if (id == screenshotMenuId)
        {
            tellScreenshot (DesktopFolder::find());
        }
        else if (id == shortcutsMenuId)
            showShortcutDialog();
        else
            QuillonBraeLabsEditor::handleContextMenuClick (id, source);
    }

    void createHelpContent (DynamicHelpOverlay* overlay) override
    {
        QuillonBraeLabsEditor::createHelpContent (overlay);
        genHelpAreas();
        addHelpAreasTo (overlay);
    }

    /** Echoes a parameter change into the toolbar buttons bound to it. */
    void uiStateChanged (int index, double value, unsigned) override
    {
        for (auto* b : toolbarButtons)
            if (b != nullptr && b->getParamIndex() == index)
                b->setValue ((float) (int) value);
    }

    void valueChanged (juce::Value& value) override
    {
        if (value.refersToSameSourceAs (themeValue))
            applyThemeFromConfig (value.toString());
    }

    /** The brand's entries at the top of the global context menu:
        "Shortcuts..." and a separator; the framework appends its own. */
    static juce::PopupMenu createBrandMenu()
    {
        juce::PopupMenu menu;
        menu.addItem (shortcutsMenuId, "Shortcuts...", true, false);
        menu.addSeparator();
        return menu;
    }

    //==============================================================================
    /** Writes a PNG of the editor into `folder` as
        "Solvrin_screenshot_YYYY-MM-DD_HH-MM-SS.png" (with a number added when that
        name is taken) and returns the file; an empty File when nothing was written.
        The image goes to a temporary file first and is moved into place whole, so
        an existing file is never touched. */
    juce::File saveScreenshot (const juce::File& folder) { return writeScreenshot (folder).file; }

    /** Writes a screenshot into the desktop and tells the user when it could
        not be written, or when it went elsewhere than the desktop the user set. */
    void tellScreenshot (const DesktopFolder::Location& desktop)
    {
        if (const auto told = ScreenshotFile::report (desktop, writeScreenshot (desktop.folder)); told.isNotEmpty())
            showTrouble (told);
    }

    /** saveScreenshot, telling why nothing was written, naming the folder. */
    ScreenshotFile::Result writeScreenshot (const juce::File& folder)
    {
        const auto image = createComponentSnapshot (getLocalBounds(), true, 1.0f);
        const auto name = juce::String ("Solvrin") + "_screenshot_"
                          + juce::Time::getCurrentTime().formatted ("%Y-%m-%d_%H-%M-%S") + ".png";
        return ScreenshotFile::write (image, folder, name);
    }

    //==============================================================================
    // Themes. applyThemeFromConfig makes a named theme live in this editor: the
    // asset table copies it into COLORS in place and recolours its layers, and
    // the menus, glyph buttons and panel take their colours from it.
    void applyThemeFromConfig (const juce::String& name)
    {
        auto& ed = product();
        ed.assets.applyTheme (Themes::createByName (name));

        const auto c1 = ed.assets.backgroundColour.brighter (0.1f);
        const auto c2 = c1.brighter (0.15f);
        brandLookAndFeel.menuBackgroundColour = c1;
        brandLookAndFeel.menuAccentColour = ed.assets.primaryColour;
        brandLookAndFeel.menuHighlightColour = c2;

        shortcutOverlay.repaint();

        toolbarLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, c1);
        for (auto* lf : { static_cast<juce::LookAndFeel*> (&contextMenuLookAndFeel),
                          static_cast<juce::LookAndFeel*> (&presetBox.menuLookAndFeel) })
        {
            lf->setColour (juce::PopupMenu::backgroundColourId, c1);
            lf->setColour (juce::PopupMenu::textColourId, juce::Colours::white);
            lf->setColour (juce::PopupMenu::headerTextColourId, juce::Colours::white);
            lf->setColour (juce::PopupMenu::highlightedBackgroundColourId, c2);
            lf->setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
        }

        for (auto* b : { &bdHelpButton, &bdSettingsButton })
        {
            b->glyphOffColour = BD::TOOLBAR_OFF;
            b->glyphOnColour = ed.assets.accentColour;
        }

        ed.mainComponent.updateThemeColors();

        for (auto* child : getChildren())
            child->repaint();
        repaint();
    }
    //==============================================================================

    //==============================================================================
    // Theme and oversampling menus, opened by the toolbar buttons. The menus
    // reset their button to 0 when they close; a result that arrives after the
    // editor is gone does nothing.
    void showThemeMenu()
    {
        prepareMenuLookAndFeel();
        auto menu = BD_ToolbarMenus::createThemeMenu (BD_ToolbarMenus::readSelectedTheme (*uberParamManager), scale,
                                                      &toolbarLookAndFeel);
        menu.setLookAndFeel (&brandLookAndFeel);

        juce::Component::SafePointer<QuillonBraeLabsEditor> weak (this);
        menu.showMenuAsync (menuOptionsFor (themeButton), [weak] (int id)
        {
            if (auto* editor = dynamic_cast<BD_EditorBase<T>*> (weak.getComponent()))
                editor->themeMenuResult (id);
        });
    }

    void themeMenuResult (int id)
    {
        const auto name = BD_ToolbarMenus::handleThemeResult (id, *uberParamManager, themeValue);
        if (name.isNotEmpty())
            applyThemeFromConfig (name);
        themeButton.setValue (0.0f);
    }

    void showOversamplingMenu (int count)
    {
        const int current = uberParamManager->getParamManager()[BDP.oversampling]->getValueInt();
        prepareMenuLookAndFeel();
        auto menu = BD_ToolbarMenus::createOversamplingMenu (count, current,
                                                             BD_ToolbarMenus::readDefaultQuality (*uberParamManager));
        menu.setLookAndFeel (&brandLookAndFeel);

        juce::Component::SafePointer<QuillonBraeLabsEditor> weak (this);
        menu.showMenuAsync (menuOptionsFor (oversamplingButton), [weak, count] (int id)
        {
            if (auto* editor = dynamic_cast<BD_EditorBase<T>*> (weak.getComponent()))
                editor->oversamplingMenuResult (id, count);
        });
    }

    void oversamplingMenuResult (int id, int count)
    {
        BD_ToolbarMenus::handleOversamplingResult (id, count, getProcessor());
        oversamplingButton.setValue (0.0f);
    }
    //==============================================================================

    //==============================================================================
    // Brand help mode: while it is on, an overlay over the whole editor shows
    // a tip for the control or area under the mouse. The product editor T adds
    // its own areas in addExtraHelpAreas().

    /** Switches help mode: flips the help button and creates or deletes the overlay. */
    void toggleBdHelp()
    {
        bdHelpButton.toggleState();
        bdHelpButton.repaint();

        if (bdHelpOverlay != nullptr)
        {
            removeChildComponent (bdHelpOverlay.get());
            bdHelpOverlay.reset();
            return;
        }

        bdHelpOverlay = std::make_unique<BD_HelpOverlay>();
        bdHelpOverlay->start();
        updateBdHelpOverlay();
        addAndMakeVisible (*bdHelpOverlay);
    }

    /** Scales, tint, lists and bounds of the help overlay, on entering help mode
        and on every layout while it is on; nothing while help mode is off. */
    void updateBdHelpOverlay()
    {
        if (bdHelpOverlay == nullptr)
            return;

        bdHelpOverlay->setScales (scale, dialogScaleFactor, product().assets.backgroundColour);
        bdHelpOverlay->shortcuts = &shortcutOverlay;
        registerHelpProviders();
        product().addExtraHelpAreas();
        bdHelpOverlay->setBounds (getLocalBounds());
    }

    /** Rebuilds the overlay's buttons, knobs and toolbar areas; does nothing without an overlay. */
    void registerHelpProviders()
    {
        if (bdHelpOverlay == nullptr)
            return;

        auto& overlay = *bdHelpOverlay;
        auto& panel = product().mainComponent;
        const int w = getWidth(), h = getHeight();
        overlay.clearEntries();

        for (auto* b : panel.buttons)
            if (b != nullptr && b->title.isNotEmpty())
                overlay.addProvider (*b, toolbarHeight,
                                     BD_HelpOverlay::sideFor (b->getHitBounds().translated (0, toolbarHeight), w, h));

        for (auto* b : toolbarButtons)
            if (b != nullptr && b->title.isNotEmpty())
                overlay.addProvider (*b, 0, BD_HelpOverlay::sideFor (b->getHitBounds(), w, h));

        for (auto* knob : panel.knobs)
            if (knob != nullptr && knob->title.isNotEmpty())
            {
                const auto area = BD_HelpOverlay::knobArea (*knob, toolbarHeight);
                overlay.addSlider (*knob, area, BD_HelpOverlay::sideFor (area, w, h));
            }

        overlay.addToolbarAreas (undoButton.getBounds(), redoButton.getBounds(), prevPresetButton.getBounds(),
                                 nextPresetButton.getBounds(), presetBox.getBounds(), stateAButton.getBounds(),
                                 copyAToBButton.getBounds());

        overlay.addProvider (bdHelpButton, 0, BD_HelpOverlay::sideFor (bdHelpButton.getBounds(), w, h));
        bdSettingsButton.title = "Settings";
        bdSettingsButton.description = "Opens the settings dialog with its options for slider behaviour, graphics "
                                       "scaling, processing information and updates.";
        overlay.addProvider (bdSettingsButton, 0, BD_HelpOverlay::sideFor (bdSettingsButton.getBounds(), w, h));
    }

    /** Rebuilds helpAreas for the framework help overlay: the visible panel
        buttons, toolbar buttons and knobs, each with its side. */
    void genHelpAreas()
    {
        helpAreas.clear();
        auto& panel = product().mainComponent;
        const int w = getWidth(), h = getHeight();
        const auto add = [&] (juce::Rectangle<int> area, const juce::String& name)
        { helpAreas.push_back ({ area, name, BD_HelpOverlay::sideFor (area, w, h) }); };

        for (auto* b : panel.buttons)
            if (b != nullptr && b->isVisible())
                add (b->getHitBounds().translated (0, toolbarHeight), b->getName());
        for (auto* b : toolbarButtons)
            if (b != nullptr && b->isVisible())
                add (b->getHitBounds(), b->getName());
        for (auto* knob : panel.knobs)
            if (knob != nullptr && knob->isVisible())
                add (BD_HelpOverlay::knobArea (*knob, toolbarHeight), knobIdentifier (*knob));

        product().addExtraHelpAreas();
    }

    /** Appends every entry of helpAreas to the framework help overlay. */
    void addHelpAreasTo (DynamicHelpOverlay* overlay) const
    {
        for (const auto& entry : helpAreas)
            overlay->addHelpArea (entry.area, entry.name, entry.side, -1);
    }
    //==============================================================================

    //==============================================================================
    // Brand settings dialog.

    /** Opens the settings dialog, replacing one that is open: a frame of
        460 x 360 at the dialog scale, filled with the product's sections, in
        a modal window that follows the editor. Its close button clears the
        panel's dialogOpen and the settings button. */
    void showBdSettings()
    {
        if (settingsDialog != nullptr)
        {
            settingsDialog->exitModalState (0);
            settingsDialog.reset();
        }

        const float d = scale * dialogScaleFactor;
        brandLookAndFeel.setScale (scale);
        brandLookAndFeel.setSecondScaleFactor (dialogScaleFactor);

        auto overlay = std::make_unique<BD_SettingsOverlay> (uberParamManager);
        overlay->palette = &brandLookAndFeel;
        overlay->rescale (d);
        overlay->setSize ((int) (460.0f * d), (int) (360.0f * d));
        buildSettingsContent (*overlay);
        if (! overlay->sections.empty())
        {
            overlay->currentSection = 0;
            overlay->relayoutSection();
            overlay->repaint();
        }
        overlay->resized();

        product().mainComponent.dialogOpen = true;
        bdSettingsButton.setValue (1.0f);

        juce::Component::SafePointer<BD_EditorBase> safe (this);
        auto* content = overlay.release();
        settingsDialog = std::make_unique<BD_DialogWindow> ("Settings", content, this, d, [safe]
        {
            if (auto* editor = safe.getComponent())
            {
                editor->product().mainComponent.dialogOpen = false;
                editor->bdSettingsButton.setValue (0.0f);
            }
        });
        settingsDialog->setContentOwned (content, true);
    }

    /** Fills an empty settings frame with the product's sections, coloured
        from the current theme. */
    void buildSettingsContent (BD_SettingsOverlay& overlay)
    {
        auto& ed = product();
        BD_SettingsContent::build (overlay, &getProcessor(), this,
                                   BD_SettingsContent::makeDialogTheme (ed.assets.backgroundColour,
                                                                        ed.assets.primaryColour),
                                   scale * dialogScaleFactor);
    }

    /** An open settings dialog takes the editor's new scale in place. */
    void rescaleSettingsDialog()
    {
        if (settingsDialog == nullptr)
            return;
        if (auto* overlay = dynamic_cast<BD_SettingsOverlay*> (settingsDialog->getContentComponent()))
        {
            const float d = scale * dialogScaleFactor;
            overlay->setSize ((int) (460.0f * d), (int) (360.0f * d));
            overlay->rescale (d);
            settingsDialog->setDialogScale (d);
            settingsDialog->setContentComponentSize (overlay->getWidth(), overlay->getHeight());
        }
    }
    //==============================================================================

    //==============================================================================
    // Keyboard shortcuts: the overlay, its rows and the "Shortcuts..." dialog.

    /** Hands the overlay the configuration and the panel, reads the stored
        shortcuts and applies them (the product editor has added the rows). */
    void initShortcutOverlay()
    {
        shortcutOverlay.paramManager = uberParamManager;
        shortcutOverlay.onChange = [this] { applyShortcuts(); };
        shortcutOverlay.loadAll();
        applyShortcuts();
        product().mainComponent.onStepKey = [this] (int index) { flashKnobLabel (index); };
        keyRouting.setPanel (&product().mainComponent,
                             [this] { return product().mainComponent.keyHandler.enabled; });
    }

    /** Copies the overlay's keys and switches into the panel. */
    void applyShortcuts()
    {
        auto& panel = product().mainComponent;
        shortcutOverlay.applyTo (panel.keyHandler);
        panel.visualizeFocus = shortcutOverlay.visualizeFocus;
        panel.mouseFocus = shortcutOverlay.mouseFocus;
        panel.repaint();

        const bool shiftTaken = shortcutOverlay.isShiftTakenByShortcut();
        for (auto* slider : panel.knobSliders)
            slider->fineWheelDisabled = shiftTaken;
    }

    /** Shows the value label of the knobs bound to a parameter for a second. */
    void flashKnobLabel (int index)
    {
        for (auto* knob : product().mainComponent.knobs)
            if (knob->getParamIndex() == index)
                knob->flashLabel (1000);
    }

    /** Opens the "Shortcuts" dialog, replacing a window left from before. */
    void showShortcutDialog()
    {
        const float d = scale * dialogScaleFactor;
        brandLookAndFeel.setScale (scale);
        brandLookAndFeel.setSecondScaleFactor (dialogScaleFactor);
        shortcutOverlay.themeLookAndFeel = &brandLookAndFeel;
        shortcutOverlay.scale = d;
        shortcutOverlay.setSize ((int) (280.0f * d), (int) ((30.0f * (float) shortcutOverlay.rows.size() + 170.0f) * d));

        product().mainComponent.dialogOpen = true;
        shortcutDialog.reset();

        juce::Component::SafePointer<QuillonBraeLabsEditor> weak (this);
        shortcutDialog = std::make_unique<BD_DialogWindow> ("Shortcuts", &shortcutOverlay, this, d, [weak]
        {
            if (auto* editor = dynamic_cast<BD_EditorBase<T>*> (weak.getComponent()))
                editor->product().mainComponent.dialogOpen = false;
        });
    }
    //==============================================================================

    BD_Button deltaButton { {} };
    BD_Button themeButton { {} };
    BD_Button oversamplingButton { {} };
    BD_Button bdHelpButton { {} };
    BD_Button bdSettingsButton { {} };
    juce::Array<BD_Button*> toolbarButtons;
    BD_UI_State uiState;
    std::vector<HelpArea> helpAreas;
    juce::Colour toolbarColour { 0x00000000 };
    juce::Value themeValue;
    std::unique_ptr<BD_DialogWindow> shortcutDialog;
    std::unique_ptr<BD_DialogWindow> settingsDialog;
    BD_LookAndFeel brandLookAndFeel;
    BD_ShortcutOverlay shortcutOverlay;
    std::unique_ptr<BD_HelpOverlay> bdHelpOverlay;

    /** Where the editor's keys go: the panel, the host (BD_KeyRouting). */
    BD_KeyRouting keyRouting { *this, *this };

protected:
    /** The brand menus are drawn at the editor's scale: they open on a button
        of the editor, and JUCE enlarges them by the editor's transform, which
        carries the host's factor. The look-and-feel keeps that factor for the
        dialogs that take it as their palette. */
    void prepareMenuLookAndFeel()
    {
        brandLookAndFeel.setScale (scale);
        brandLookAndFeel.setSecondScaleFactor (dialogScaleFactor);
    }

private:
    T& product() { return static_cast<T&> (*this); }

    static juce::PopupMenu::Options menuOptionsFor (juce::Component& button)
    {
        return juce::PopupMenu::Options().withTargetComponent (&button).withTargetScreenArea (button.getScreenBounds());
    }

    /** A knob's name for the framework help: its parameter's internal name. */
    juce::String knobIdentifier (const BD_Slider& knob) const
    {
        if (auto* p = uberParamManager->getParamManager()[knob.getParamIndex()])
            return p->getInternalName();
        return knob.getName();
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_EditorBase)
};
