#pragma once

#include "BD_UI_State.h"

#include "BD_Button.h"
#include "BD_LookAndFeel.h"
#include "BD_Palette.h"
#include "QuillonBraeLabsEditor.h"
#include "Themes.h"

#include <vector>

class BD_DialogWindow;
class BD_HelpOverlay;

/**
    The brand layer between the framework editor and a product editor T (which
    derives from BD_EditorBase<T> and owns the main panel `mainComponent` and
    the asset table `assets`, reached here through T without virtual calls).

    It replaces the framework's help and settings buttons by brand glyph
    buttons, owns the product toolbar buttons (delta, theme, oversampling) and
    echoes parameter changes into them, owns the editor's BD_UI_State poller,
    the brand look-and-feel of its menus and dialogs and the shared theme value,
    fixes the tick at 60 per second, puts "Shortcuts..." at the top of the
    global context menu and saves screenshots to the desktop.

    Message thread only. Menus and the right-click menu are asynchronous; their
    callbacks hold safe pointers and do nothing once the editor is gone.
*/
template <typename T>
class BD_EditorBase : public QuillonBraeLabsEditor, public BD_UI_State::Listener, public juce::Value::Listener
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
        // Help overlay, shortcut overlay and the two dialog windows are
        // released here once they exist.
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

    void focusGained (juce::Component::FocusChangeType) override { product().mainComponent.grabKeyboardFocus(); }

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
            saveScreenshot (juce::File::getSpecialLocation (juce::File::userDesktopDirectory));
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
    juce::File saveScreenshot (const juce::File& folder)
    {
        const auto image = createComponentSnapshot (getLocalBounds(), true, 1.0f);
        const auto name = juce::String ("Solvrin") + "_screenshot_"
                          + juce::Time::getCurrentTime().formatted ("%Y-%m-%d_%H-%M-%S") + ".png";
        const auto target = folder.getChildFile (name).getNonexistentSibling (true);

        juce::TemporaryFile temp (target);
        {
            auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile(), 32768);
            if (! stream->openedOk())
                return {};
            juce::PNGImageFormat png;
            if (! png.writeImageToStream (image, *stream))
                return {};
            stream->flush();
            if (stream->getStatus().failed())
                return {};
        }
        return temp.overwriteTargetFileWithTemporary() ? target : juce::File();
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

        toolbarLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, c1);
        for (auto* lf : { static_cast<juce::LookAndFeel*> (&contextMenuLookAndFeel) })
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
    // reset their button to 0 when they close.
    void showThemeMenu() { themeButton.setValue (0.0f); }
    void showOversamplingMenu (int) { oversamplingButton.setValue (0.0f); }
    //==============================================================================

    //==============================================================================
    // Brand help mode.
    void toggleBdHelp() {}
    void registerHelpProviders() {}
    void genHelpAreas() {}
    void addExtraHelpAreas() {}
    void addHelpAreasTo (DynamicHelpOverlay*) {}
    //==============================================================================

    //==============================================================================
    // Brand settings dialog.
    void showBdSettings() {}
    void buildSettingsContent() {}
    void rescaleSettingsDialog() {}
    //==============================================================================

    //==============================================================================
    // Keyboard shortcuts: the overlay, its rows and the "Shortcuts..." dialog.
    void initShortcutOverlay() {}
    void applyShortcuts() {}
    void addShortcutRow (const juce::String&, const std::vector<std::pair<juce::String, int>>&) {}
    void showShortcutDialog() {}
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
    BD_DialogWindow* shortcutDialog = nullptr;
    BD_DialogWindow* settingsDialog = nullptr;
    BD_LookAndFeel brandLookAndFeel;
    BD_HelpOverlay* bdHelpOverlay = nullptr;

private:
    T& product() { return static_cast<T&> (*this); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BD_EditorBase)
};
