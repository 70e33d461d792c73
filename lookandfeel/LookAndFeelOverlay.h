#pragma once

#include "ScalableLookAndFeel.h"

/** The light grey-and-white look-and-feel of overlays, dialog windows and alert
    boxes, and the editor's default look-and-feel.

    Every font it resolves is Open Sans Regular from the FontManager, so installed
    as the default it gives every component without a look-and-feel of its own,
    and every font without a typeface of its own, the embedded regular face.
    Sizes are design values times `scale` (see juce::ScalableLookAndFeel).

    Owned by value by the editor, each overlay, the info banner and each dialog
    window; built, used and destroyed on the message thread. The owner must
    detach it from every component (or uninstall it as the default) before it
    is destroyed. Painting allocates only JUCE's paths, fonts and layouts.
*/
class LookAndFeelOverlay : public juce::ScalableLookAndFeel
{
public:
    LookAndFeelOverlay();
    ~LookAndFeelOverlay() override;

    /** Installs `lookAndFeel` (may be null) as JUCE's default look-and-feel and
        empties JUCE's typeface cache, which would otherwise keep handing out the
        faces that the previous default chose for name-only fonts. */
    static void installAsDefault (juce::LookAndFeel* lookAndFeel);

    //==============================================================================
    // Fonts, shadow and sound
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;
    void playAlertSound() override;

    //==============================================================================
    // Buttons, toggles and tick boxes
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    //==============================================================================
    // Alert boxes
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    //==============================================================================
    // Text editors
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    //==============================================================================
    // Popup menus and combo boxes
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    //==============================================================================
    // Labels, sliders and tooltips
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** The tooltip text in the regular face at 14 * scale, lines balanced and at
        most int (300.5 * scale) wide. */
    juce::TextLayout layoutTooltipText (const juce::String& text, const juce::Colour& colour);

    //==============================================================================
    // Document windows (dialog frames)
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h,
                                     int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY,
                                        int titleBarW, int titleBarH, juce::Button* minimiseButton,
                                        juce::Button* maximiseButton, juce::Button* closeButton,
                                        bool positionTitleBarButtonsOnLeft) override;

    //==============================================================================
    // Operations of our own, virtual so that subclasses restyle one element.

    /** The caption font of text buttons: regular, 14 * scale. */
    virtual juce::Font getTextButtonFont (juce::TextButton&);
    using juce::LookAndFeel_V4::getTextButtonFont;

    /** The rounded overlay button face, shared by buttons, combo boxes and tick boxes. */
    virtual void drawAwesomeButtonBackground (juce::Graphics&, float x, float y, float width, float height,
                                              bool mouseOver, bool buttonDown, bool enabled);

    /** An older item painter kept for subclasses; JUCE never calls it, menu items
        are painted by LookAndFeel_V4 with this class's menu font and colours. */
    virtual void drawPopupMenuItem (juce::Graphics&, int width, int height, bool isSeparator, bool isActive,
                                    bool isHighlighted, bool isTicked, bool hasSubMenu,
                                    const juce::String& text, const juce::String& shortcutKeyText,
                                    juce::Image* image, const juce::Colour* textColour);
    using juce::LookAndFeel_V4::drawPopupMenuItem;

protected:
    /** The colours the light-field variants (text editors, check boxes) set over
        this class's table: light grey fields with dark text, dark menus. */
    static const juce::uint32 lightFieldColours[22][2];

    /** Sets every (colour id, ARGB) pair of a table, in order. */
    template <size_t N>
    void applyColours (const juce::uint32 (&table)[N][2])
    {
        for (auto& row : table)
            setColour ((int) row[0], juce::Colour (row[1]));
    }

    /** Draws a text button's caption in `font`, centred with the vertical indent
        of the overlay buttons, over an opaque white copy one pixel lower. */
    void drawCaptionWithWhiteCopy (juce::Graphics&, juce::TextButton&, const juce::Font& font);

    /** The caption colour for the button's toggle state, at half alpha when the
        button is disabled. */
    static juce::Colour captionColour (juce::Button&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelOverlay)
};
