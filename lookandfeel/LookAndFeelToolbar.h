#pragma once

#include "ScalableLookAndFeel.h"

/** The dark toolbar strip at the top of the editor: layered gradient button
    faces, button and label text with a dark copy one pixel right and down, the
    preset box with its dark drop-down list, and white tooltips beside the mouse.

    A face is three stacked rounded rectangles, each a vertical gradient derived
    from one base colour, the button's (or box's) TextButton::buttonColourId.
    Sizes are design values times `scale` (see juce::ScalableLookAndFeel); the
    popup list's frame, the one-pixel text offsets and the button text font's
    own height (14, scaled only when the text is drawn) are fixed pixels.

    Owned by the editor, which hands it to its tooltip window, its preset box and
    its copy buttons, and writes `scale` whenever it applies an interface scale.
    Base of the glyph and A/B look-and-feels, which change only how a button's
    text is drawn. Built, used and destroyed on the message thread; painting
    allocates only JUCE's paths, fonts and layouts. drawComboBox copies the box's
    menu colour into this look-and-feel, so the list the box opens shows it.
*/
class LookAndFeelToolbar : public juce::ScalableLookAndFeel
{
public:
    LookAndFeelToolbar();
    ~LookAndFeelToolbar() override;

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

    // Text editors
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    // The preset box's drop-down list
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

    // The preset box
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    // Labels and tooltips
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    //==============================================================================
    /** The regular face at a fixed 14 px; drawButtonText keeps only its typeface.
        JUCE never calls this one (its own takes a height too and is left alone). */
    virtual juce::Font getTextButtonFont (juce::TextButton&);
    using juce::LookAndFeel_V4::getTextButtonFont;

    /** The layered face on `base`: pressed faces are 0.7 as bright, disabled ones
        have a half-transparent top colour and half-bright others; hovering does
        not change it. The gradients stay in the context's coordinates whatever
        x and y are. */
    void drawAwesomeButtonBackground (juce::Graphics&, float x, float y, float width, float height,
                                      bool over, bool down, bool enabled, juce::Colour base);

    /** The tooltip text in the regular face at 13 * scale, centred, lines
        balanced and at most int (360.5 * scale) wide. */
    juce::TextLayout layoutTooltipText (const juce::String& text, const juce::Colour& colour);

    /** Holds nothing unless an owner wants an object kept alive exactly as long
        as this look-and-feel; released by the destructor. */
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> keptAlive;

protected:
    /** Draws `text` twice, fitted and centred in boxes (1, yIndent) and
        (2, yIndent + 1) of width - 2 by height - 2 yIndent in the context's
        font: first in `shadow`, then in the button's TextButton text colour for
        its toggle state, at half alpha when the button is disabled. */
    static void drawTextWithDarkCopy (juce::Graphics&, juce::Button&, const juce::String& text, juce::Colour shadow);

    /** The A/B state letters side by side over an unpressed face; the letter of
        the state in use (A when `aInUse`) is bright, the other half as bright. */
    void drawStateLetters (juce::Graphics&, juce::ToggleButton&, bool over, bool down, bool aInUse);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelToolbar)
};
