/*
 * Paints button, toggle and label captions as bold text over a white copy. The constructor loads
 * the colour table into the look-and-feel, and the drawing methods then run when JUCE paints a
 * component that uses it. Each of them picks its font at the current scale and paints the white
 * copy first, because the coloured text has to cover it. Labels read the table's colours through
 * findColour, while button and toggle captions use fixed colours, so editing the table leaves
 * those captions unchanged.
 */
#include "LookAndFeelOverlayButton.h"

#include "FontManager.h"

// Ids of components that juce_gui_basics does not name (or names only in a
// template) are written as values.
const juce::uint32 LookAndFeelOverlayButton::standardColours[98][2] = {
    { (juce::uint32) juce::TextButton::buttonColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextButton::buttonOnColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextButton::textColourOnId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextButton::textColourOffId, 0xFFFFFFFFU },
    { (juce::uint32) juce::ToggleButton::textColourId, 0xFF000000U },
    { (juce::uint32) juce::TextEditor::backgroundColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextEditor::textColourId, 0xFF000000U },
    { (juce::uint32) juce::TextEditor::highlightColourId, 0xFF000000U },
    { (juce::uint32) juce::TextEditor::highlightedTextColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextEditor::outlineColourId, 0x00000000U },
    { (juce::uint32) juce::TextEditor::focusedOutlineColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextEditor::shadowColourId, 0x38000000U },
    { (juce::uint32) juce::CaretComponent::caretColourId, 0xFF000000U },
    { (juce::uint32) juce::Label::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::Label::textColourId, 0xFF000000U },
    { (juce::uint32) juce::Label::outlineColourId, 0x00000000U },
    { (juce::uint32) juce::ScrollBar::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::ScrollBar::thumbColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TreeView::linesColourId, 0x4C000000U },
    { (juce::uint32) juce::TreeView::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::TreeView::dragAndDropIndicatorColourId, 0x80FF0000U },
    { (juce::uint32) juce::PopupMenu::backgroundColourId, 0xFF383838U },
    { (juce::uint32) juce::PopupMenu::textColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::PopupMenu::headerTextColourId, 0x66FFFFFFU },
    { (juce::uint32) juce::PopupMenu::highlightedTextColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::PopupMenu::highlightedBackgroundColourId, 0x99222222U },
    { (juce::uint32) juce::ComboBox::buttonColourId, 0xFFBBBBFFU },
    { (juce::uint32) juce::ComboBox::outlineColourId, 0x99808080U },
    { (juce::uint32) juce::ComboBox::textColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::ComboBox::backgroundColourId, 0xFF000000U },
    { (juce::uint32) juce::ComboBox::arrowColourId, 0x99000000U },
    { (juce::uint32) juce::TextPropertyComponent::backgroundColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextPropertyComponent::textColourId, 0xFF000000U },
    { (juce::uint32) juce::TextPropertyComponent::outlineColourId, 0x99808080U },
    { (juce::uint32) juce::ListBox::backgroundColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::ListBox::outlineColourId, 0x99808080U },
    { (juce::uint32) juce::ListBox::textColourId, 0xFF000000U },
    { (juce::uint32) juce::Slider::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::Slider::thumbColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::Slider::trackColourId, 0x7FFFFFFFU },
    { (juce::uint32) juce::Slider::rotarySliderFillColourId, 0x7F0000FFU },
    { (juce::uint32) juce::Slider::rotarySliderOutlineColourId, 0x66000000U },
    { (juce::uint32) juce::Slider::textBoxTextColourId, 0xFF000000U },
    { (juce::uint32) juce::Slider::textBoxBackgroundColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::Slider::textBoxHighlightColourId, 0xFF000000U },
    { (juce::uint32) juce::Slider::textBoxOutlineColourId, 0x99808080U },
    { (juce::uint32) juce::ResizableWindow::backgroundColourId, 0xFF777777U },
    { (juce::uint32) juce::AlertWindow::backgroundColourId, 0xFFEDEDEDU },
    { (juce::uint32) juce::AlertWindow::textColourId, 0xFF000000U },
    { (juce::uint32) juce::AlertWindow::outlineColourId, 0xFF666666U },
    { (juce::uint32) juce::ProgressBar::backgroundColourId, 0xFFEEEEEEU },
    { (juce::uint32) juce::ProgressBar::foregroundColourId, 0xFFAAAAEEU },
    { (juce::uint32) juce::TooltipWindow::backgroundColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TooltipWindow::textColourId, 0xFF000000U },
    { (juce::uint32) juce::TooltipWindow::outlineColourId, 0x4C000000U },
    { (juce::uint32) juce::TabbedComponent::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::TabbedComponent::outlineColourId, 0xFF777777U },
    { (juce::uint32) juce::TabbedButtonBar::tabOutlineColourId, 0x80000000U },
    { (juce::uint32) juce::TabbedButtonBar::frontOutlineColourId, 0x90000000U },
    { (juce::uint32) juce::Toolbar::backgroundColourId, 0xFFF6F8F9U },
    { (juce::uint32) juce::Toolbar::separatorColourId, 0x4C000000U },
    { (juce::uint32) juce::Toolbar::buttonMouseOverBackgroundColourId, 0x4C0000FFU },
    { (juce::uint32) juce::Toolbar::buttonMouseDownBackgroundColourId, 0x800000FFU },
    { (juce::uint32) juce::Toolbar::labelTextColourId, 0xFF000000U },
    { (juce::uint32) juce::Toolbar::editingModeOutlineColourId, 0xFFFF0000U },
    { (juce::uint32) juce::DrawableButton::textColourId, 0xFF000000U },
    { (juce::uint32) juce::DrawableButton::textColourOnId, 0xFF000000U },
    { (juce::uint32) juce::DrawableButton::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::DrawableButton::backgroundOnColourId, 0xAABBBBFFU },
    { (juce::uint32) juce::HyperlinkButton::textColourId, 0xCC1111EEU },
    { (juce::uint32) juce::GroupComponent::outlineColourId, 0x66000000U },
    { (juce::uint32) juce::GroupComponent::textColourId, 0xFF000000U },
    { (juce::uint32) juce::BubbleComponent::backgroundColourId, 0xEEEEEEBBU },
    { (juce::uint32) juce::BubbleComponent::outlineColourId, 0x77000000U },
    { (juce::uint32) juce::DirectoryContentsDisplayComponent::highlightColourId, 0xFF000000U },
    { (juce::uint32) juce::DirectoryContentsDisplayComponent::textColourId, 0xFF000000U },
    { (juce::uint32) juce::Label::textWhenEditingColourId, 0xFF000000U },
    { (juce::uint32) 0x1000440, 0x66DDDDDDU }, // LassoComponent::lassoFillColourId
    { (juce::uint32) 0x1000441, 0x99111111U }, // LassoComponent::lassoOutlineColourId
    { (juce::uint32) 0x1005000, 0xFFFFFFFFU }, // MidiKeyboardComponent::whiteNoteColourId
    { (juce::uint32) 0x1005001, 0xFF000000U }, // MidiKeyboardComponent::blackNoteColourId
    { (juce::uint32) 0x1005002, 0x66000000U }, // MidiKeyboardComponent::keySeparatorLineColourId
    { (juce::uint32) 0x1005003, 0x80FFFF00U }, // MidiKeyboardComponent::mouseOverKeyOverlayColourId
    { (juce::uint32) 0x1005004, 0xFFB6B600U }, // MidiKeyboardComponent::keyDownOverlayColourId
    { (juce::uint32) 0x1005005, 0xFF000000U }, // MidiKeyboardComponent::textLabelColourId
    { (juce::uint32) 0x1005006, 0xFFD3D3D3U }, // MidiKeyboardComponent::shadowColourId
    { (juce::uint32) 0x1005007, 0xFF000000U }, // no JUCE name
    { (juce::uint32) 0x1004500, 0xFFFFFFFFU }, // CodeEditorComponent::backgroundColourId
    { (juce::uint32) 0x1004502, 0xFF000000U }, // CodeEditorComponent::highlightColourId
    { (juce::uint32) 0x1004503, 0xFF000000U }, // CodeEditorComponent::defaultTextColourId
    { (juce::uint32) 0x1004504, 0x44999999U }, // CodeEditorComponent::lineNumberBackgroundId
    { (juce::uint32) 0x1004505, 0x44000000U }, // CodeEditorComponent::lineNumberTextId
    { (juce::uint32) 0x1007000, 0xFFE5E5E5U }, // ColourSelector::backgroundColourId
    { (juce::uint32) 0x1007001, 0xFFFFFFFFU }, // ColourSelector::labelTextColourId
    { (juce::uint32) 0x100AD00, 0x00000000U }, // KeyMappingEditorComponent::backgroundColourId
    { (juce::uint32) 0x100AD01, 0xFF000000U }, // KeyMappingEditorComponent::textColourId
    { (juce::uint32) 0x1004100, 0xFFFFFFFFU }, // FileSearchPathListComponent::backgroundColourId
    { (juce::uint32) 0x1000850, 0xFF000000U }, // FileChooserDialogBox::titleTextColourId
};

//==============================================================================
LookAndFeelOverlayButton::LookAndFeelOverlayButton()
{
    // The rows are constants, so they are in place before any constructor runs. Both columns share
    // one unsigned type, hence the cast back to the int id that setColour takes. The second column
    // is ARGB with alpha in the top byte: 0x4C000000 is black at 76/255, about 30 %. A repeated id
    // would keep its last colour. Keep the declared 98 in step with the rows: missing ones would
    // be filled with zeros and set colour id 0.
    for (auto& row : standardColours)
        setColour ((int) row[0], juce::Colour (row[1]));
}

LookAndFeelOverlayButton::~LookAndFeelOverlayButton() = default;

// An overload beside JUCE's own method, not an override of it. drawButtonText asks for the same
// font itself instead of calling this, so a change of size has to be made in both places.
juce::Font LookAndFeelOverlayButton::getTextButtonFont (juce::TextButton&)
{
    return FontManager::getInstance()->getBoldFont (14.0f * scale, false);
}

//==============================================================================
void LookAndFeelOverlayButton::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void LookAndFeelOverlayButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The same in every state: neither the flags, the toggle state, the enabled
    // state nor the button's colours change the caption.
    g.setFont (FontManager::getInstance()->getBoldFont (14.0f * scale, false));

    // Space kept free above and below the text: 30 % of the height, capped at 4. A button 10 high
    // gets 3, which leaves 4 for the text; one 30 high would get 9, is held at 4 and keeps 22.
    const int inset = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int width = button.getWidth() - 2;
    const int height = button.getHeight() - 2 * inset;
    const auto text = button.getButtonText();

    // Both passes share one box size and differ only in y, so the copy breaks into the same lines
    // as the caption and shows as an even edge beneath it.
    g.setColour (juce::Colours::white);
    // Up to two lines. The final 0.0f does not mean squeezing without limit: it selects JUCE's
    // default limit for horizontal squashing, whereas the label code passes 1.0f to forbid it.
    g.drawFittedText (text, 1, inset + 1, width, height, juce::Justification::centred, 2, 0.0f);

    g.setColour (juce::Colour (0xFF111111));
    g.drawFittedText (text, 1, inset, width, height, juce::Justification::centred, 2, 0.0f);
}

// Replaces the whole painting of a toggle button, so the caption can start at x = 0. The pressed
// flag is ignored and the enabled state is not read: a disabled toggle looks like an enabled one.
void LookAndFeelOverlayButton::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                 bool shouldDrawButtonAsHighlighted, bool)
{
    // Text only: the navigation toggles show their state by the text colour.
    g.setFont (FontManager::getInstance()->getBoldFont (16.0f * scale, false));

    const auto text = button.getButtonText();
    const int width = button.getWidth(), height = button.getHeight();

    g.setColour (juce::Colours::white);
    g.drawFittedText (text, 0, 1, width, height, juce::Justification::centredLeft, 10, 0.0f);

    // On and hovered look alike: either one gives opaque black, and only a toggle that is off and
    // not hovered is grey. A toggle that is already on therefore shows no change under the mouse.
    const bool strong = button.getToggleState() || shouldDrawButtonAsHighlighted;
    g.setColour (juce::Colour (strong ? 0xFF000000 : 0xFF999999));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centredLeft, 10, 0.0f);
}

// Chooses the font and colour and leaves the painting to drawLabelWithWhiteCopy, which is static
// and so cannot read scale; the size has to arrive inside the font.
void LookAndFeelOverlayButton::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The factor multiplies the alpha the colour already has: the table's opaque black goes to
    // half, a colour that is itself at half goes to a quarter. The white copy stays opaque in a
    // disabled label.
    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    // With false as the second argument parent components are not searched: a colour set on the
    // label itself wins, then the look-and-feel's.
    drawLabelWithWhiteCopy (g, label, FontManager::getInstance()->getBoldFont (16.0f * scale, false),
                            label.findColour (juce::Label::textColourId, false).withMultipliedAlpha (alpha));
}

void LookAndFeelOverlayButton::drawLabelWithWhiteCopy (juce::Graphics& g, juce::Label& label, const juce::Font& font,
                                                       juce::Colour colour)
{
    // Comes before the early return, so that a label being edited still gets its background. With
    // the table's value, alpha 0, nothing visible is painted.
    g.fillAll (label.findColour (juce::Label::backgroundColourId, false));

    // While editing, the label's text editor shows the text; drawing it here as well would put a
    // second copy behind the editor.
    if (label.isBeingEdited())
        return;

    g.setFont (font);

    // Only the left and top borders move the text; the box keeps the label's
    // full width and height.
    const auto border = label.getBorderSize();
    // Borders of 5 left and 1 top give a 100 by 20 label the box (5, 1, 100, 20), so centred text
    // sits 5 pixels right of the label's middle and 1 below it.
    const int x = border.getLeft(), y = border.getTop();
    const int width = label.getWidth(), height = label.getHeight();
    const auto text = label.getText();
    const auto justification = label.getJustificationType();

    g.setColour (juce::Colours::white);
    // One line at a minimum scale of 1.0f: text that is too wide ends in an ellipsis, at the same
    // place in both passes because font and width are the same.
    g.drawFittedText (text, x, y + 1, width, height, justification, 1, 1.0f);

    g.setColour (colour);
    g.drawFittedText (text, x, y, width, height, justification, 1, 1.0f);
}
