#pragma once

#include "ScalableLookAndFeel.h"

/** The plug-in's popup menus: the editor's right-click menu and the preset
    box's menu. By itself a light menu (white background, black text, a light
    grey highlight bar, an etched two-line separator, an icon and tick column, a
    solid sub-menu triangle, bold section headers); the product editor writes a
    theme's five PopupMenu colours into it, while sizes and fonts stay.

    Item heights, the tick inset, the header insets and the menu font follow
    `scale` (see juce::ScalableLookAndFeel); the separator lines and their 4-px
    insets, the one-pixel item inset, the 3-px text margin, the button, label and
    combo-box fonts and the tooltip font are fixed pixels. It also paints
    buttons, labels, combo boxes and tooltips in a plain style of its own, which
    no component of this product uses.

    Owned by value by the editor and by the preset box, which hand it to a menu
    before showing it and write `scale`. Message thread only; painting allocates
    only JUCE's paths, fonts and layouts.
*/
class LookAndFeelContextMenu : public juce::ScalableLookAndFeel
{
public:
    LookAndFeelContextMenu();
    ~LookAndFeelContextMenu() override;

    /** The (colour id, ARGB) pairs that the constructor applies in order over the
        LookAndFeel_V4 dark scheme. */
    static const juce::uint32 standardColours[98][2];

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    // Buttons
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

    // Menus
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // Combo boxes, labels and tooltips
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    //==============================================================================
    /** The regular face at a fixed 14 px. JUCE never calls this one (its own
        takes a height too and is left alone). */
    virtual juce::Font getTextButtonFont (juce::TextButton&);
    using juce::LookAndFeel_V4::getTextButtonFont;

    /** Draws nothing: buttons painted here have no face. */
    void drawAwesomeButtonBackground (juce::Graphics&, float x, float y, float width, float height, bool, bool);

    /** Holds nothing unless an owner wants an object kept alive exactly as long
        as this look-and-feel; released by the destructor. */
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> keptAlive;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelContextMenu)
};
