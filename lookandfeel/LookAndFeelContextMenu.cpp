/*
 * Draws popup menus, button text and tooltips, using a fixed colour table that the constructor
 * copies into the look-and-feel. Menu rows are measured by getIdealPopupMenuItemSize() and painted
 * by drawPopupMenuItem(), and tooltips are measured and painted through one layout helper, so a
 * change to one side of either pair needs a matching change to the other. Button faces, tick
 * boxes, combo boxes and labels have empty painters. Menu fonts and several insets follow `scale`,
 * while tooltip, label and button text does not.
 */
#include "LookAndFeelContextMenu.h"

#include "FontManager.h"
#include "PopupMenuPainting.h"
#include "TooltipPlacement.h"

// Ids of components that juce_gui_basics does not name (or names only in a
// template) are written as values.
const juce::uint32 LookAndFeelContextMenu::standardColours[98][2] = {
    { (juce::uint32) juce::TextButton::buttonColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextButton::buttonOnColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextButton::textColourOnId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextButton::textColourOffId, 0xFFFFFFFFU },
    { (juce::uint32) juce::ToggleButton::textColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextEditor::backgroundColourId, 0xFFE0E0E0U },
    { (juce::uint32) juce::TextEditor::textColourId, 0xFF000000U },
    { (juce::uint32) juce::TextEditor::highlightColourId, 0xFFAAAAAAU },
    { (juce::uint32) juce::TextEditor::highlightedTextColourId, 0xFF000000U },
    { (juce::uint32) juce::TextEditor::outlineColourId, 0x00000000U },
    { (juce::uint32) juce::TextEditor::focusedOutlineColourId, 0x00000000U },
    { (juce::uint32) juce::TextEditor::shadowColourId, 0x38000000U },
    { (juce::uint32) juce::CaretComponent::caretColourId, 0xFF000000U },
    { (juce::uint32) juce::Label::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::Label::textColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::Label::outlineColourId, 0x00000000U },
    { (juce::uint32) juce::Label::textWhenEditingColourId, 0xFF000000U },
    { (juce::uint32) juce::ScrollBar::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::ScrollBar::thumbColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TreeView::linesColourId, 0x4C000000U },
    { (juce::uint32) juce::TreeView::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::TreeView::dragAndDropIndicatorColourId, 0x80FF0000U },
    { (juce::uint32) juce::PopupMenu::backgroundColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::PopupMenu::textColourId, 0xFF000000U },
    { (juce::uint32) juce::PopupMenu::headerTextColourId, 0xFF000000U },
    { (juce::uint32) juce::PopupMenu::highlightedTextColourId, 0xFF000000U },
    { (juce::uint32) juce::PopupMenu::highlightedBackgroundColourId, 0xFFE0E0E0U },
    { (juce::uint32) juce::ComboBox::buttonColourId, 0xFFBBBBFFU },
    { (juce::uint32) juce::ComboBox::outlineColourId, 0xB2808080U },
    { (juce::uint32) juce::ComboBox::textColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::ComboBox::backgroundColourId, 0xFF000000U },
    { (juce::uint32) juce::ComboBox::arrowColourId, 0x99000000U },
    { (juce::uint32) juce::TextPropertyComponent::backgroundColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextPropertyComponent::textColourId, 0xFF000000U },
    { (juce::uint32) juce::TextPropertyComponent::outlineColourId, 0xB2808080U },
    { (juce::uint32) juce::ListBox::backgroundColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::ListBox::outlineColourId, 0xB2808080U },
    { (juce::uint32) juce::ListBox::textColourId, 0xFF000000U },
    { (juce::uint32) juce::Slider::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::Slider::thumbColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::Slider::trackColourId, 0x7FFFFFFFU },
    { (juce::uint32) juce::Slider::rotarySliderFillColourId, 0x7F0000FFU },
    { (juce::uint32) juce::Slider::rotarySliderOutlineColourId, 0x66000000U },
    { (juce::uint32) juce::Slider::textBoxTextColourId, 0xFF000000U },
    { (juce::uint32) juce::Slider::textBoxBackgroundColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::Slider::textBoxHighlightColourId, 0xFFAAAAAAU },
    { (juce::uint32) juce::Slider::textBoxOutlineColourId, 0xB2808080U },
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
    { (juce::uint32) juce::DirectoryContentsDisplayComponent::highlightColourId, 0xFFAAAAAAU },
    { (juce::uint32) juce::DirectoryContentsDisplayComponent::textColourId, 0xFF000000U },
    { (juce::uint32) 0x1000440, 0x66DDDDDDU }, // LassoComponent::lassoFillColourId
    { (juce::uint32) 0x1000441, 0x99111111U }, // LassoComponent::lassoOutlineColourId
    { (juce::uint32) 0x1005000, 0xFFFFFFFFU }, // MidiKeyboardComponent::whiteNoteColourId
    { (juce::uint32) 0x1005001, 0xFF000000U }, // MidiKeyboardComponent::blackNoteColourId
    { (juce::uint32) 0x1005002, 0x66000000U }, // MidiKeyboardComponent::keySeparatorLineColourId
    { (juce::uint32) 0x1005003, 0x80FFFF00U }, // MidiKeyboardComponent::mouseOverKeyOverlayColourId
    { (juce::uint32) 0x1005004, 0xFFB6B600U }, // MidiKeyboardComponent::keyDownOverlayColourId
    { (juce::uint32) 0x1005005, 0xFF000000U }, // MidiKeyboardComponent::textLabelColourId
    { (juce::uint32) 0x1005006, 0xFFD3D3D3U }, // MidiKeyboardComponent::upDownButtonBackgroundColourId
    { (juce::uint32) 0x1005007, 0xFF000000U }, // MidiKeyboardComponent::upDownButtonArrowColourId
    { (juce::uint32) 0x1004500, 0xFFFFFFFFU }, // CodeEditorComponent::backgroundColourId
    { (juce::uint32) 0x1004502, 0xFFAAAAAAU }, // CodeEditorComponent::highlightColourId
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

namespace LookAndFeelContextMenuHelpers
{
/** The tooltip text in the regular face at a fixed 14 px, centred, lines
    balanced and at most 200 px wide. */
juce::TextLayout layoutTooltipText (const juce::String& text, const juce::Colour& colour)
{
    // Both getTooltipBounds() and drawTooltip() come through here, so the text wraps in the window
    // exactly as it did when the window was sized. A font or width changed in only one of them
    // would clip the text or leave it off balance.
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.append (text, FontManager::getInstance()->getRegularFont (14.0f, false), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, 200.0f);
    return layout;
}
} // namespace LookAndFeelContextMenuHelpers

namespace
{
juce::Font regularFont (float height)
{
    return FontManager::getInstance()->getRegularFont (height, false);
}

// Black at alpha 0x55, which is 85 of 255 or one third, for the offset copy under button and
// toggle text.
const juce::Colour textShadow (0x55000000);
} // namespace

//==============================================================================
LookAndFeelContextMenu::LookAndFeelContextMenu()
{
    // Runs after the base class constructor, so these rows replace any colour set there, and ids
    // absent from the table keep their inherited value. Each row holds an id and a colour as
    // 0xAARRGGBB. The id is stored unsigned to share the array with the colours, hence the cast
    // back to int.
    for (auto& row : standardColours)
        setColour ((int) row[0], juce::Colour (row[1]));
}

LookAndFeelContextMenu::~LookAndFeelContextMenu() = default;

// Ignores the requested font: a bold, italic or differently named request resolved through this
// look-and-feel also gets the upright regular face. Code that wants another weight has to build
// its font from a typeface, as the section header does with getBoldFont().
juce::Typeface::Ptr LookAndFeelContextMenu::getTypefaceForFont (const juce::Font&)
{
    return FontManager::getInstance()->getRegularTypeFace (false);
}

// The menu font follows `scale` (21 pixels at 1.5), whereas the label and button fonts below stay
// at 14.
juce::Font LookAndFeelContextMenu::getPopupMenuFont()                   { return regularFont (14.0f * scale); }
juce::Font LookAndFeelContextMenu::getLabelFont (juce::Label&)          { return regularFont (14.0f); }
juce::Font LookAndFeelContextMenu::getTextButtonFont (juce::TextButton&) { return regularFont (14.0f); }

juce::Font LookAndFeelContextMenu::getComboBoxFont (juce::ComboBox& box)
{
    // Takes 85% of the box height up to a limit of 15: a box 16 high gives 13.6, and one 20 high
    // would give 17 and is held at 15.
    return regularFont (juce::jmin (0.85f * (float) box.getHeight(), 15.0f));
}

//==============================================================================
// Menus

void LookAndFeelContextMenu::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

// Paints one row from the outside in: the icon column is cut from the left, then the submenu arrow
// and a small gap from the right, and the text and shortcut share what remains in `rest`. The cuts
// must stay in that order, since each later step uses the rectangle left by the one before.
void LookAndFeelContextMenu::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                                bool hasSubMenu, const juce::String& text,
                                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                                const juce::Colour* textColour)
{
    // Separators leave before beginItem(), so they get neither the item set-up nor any text, icon
    // or arrow.
    if (isSeparator)
    {
        // Fixed colours and insets: an etched line that suits any theme.
        PopupMenuPainting::drawEtchedSeparator (g, area.reduced (4, 0), juce::Colour (0x20000000), juce::Colour (0x10FFFFFF));
        return;
    }

    // The contents sit one pixel inside the row on every side, but the font limit below is worked
    // out from the full row height.
    const auto inner = area.reduced (1);
    // No colour is set after this call, so the tick, arrow, text and shortcut are painted with
    // whatever colour it leaves in `g`. Code added below that changes the colour has to restore
    // it.
    PopupMenuPainting::beginItem (g, *this, inner, isActive, isHighlighted, textColour);

    auto font = getPopupMenuFont();
    // Limits the font so that the row is at least 1.3 times its height: a row of 26 allows 20, so
    // a 28-pixel font (scale 2) is cut to 20. getIdealPopupMenuItemSize() uses the same divisor,
    // which keeps the measured text width in step with the drawn one.
    const float maxFontHeight = (float) area.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    auto rest = inner;
    // The column is taken from every item, with or without an icon or tick, so that the texts of a
    // menu line up. Its width is 5/4 of the inner height: a row of 22 has an inner height of 20
    // and a column of 25.
    const auto iconColumn = rest.removeFromLeft (juce::jmin (inner.getWidth(), (5 * inner.getHeight()) / 4));
    // The inset is truncated to whole pixels: 5 at scale 1, which turns a column of 25 x 20 into a
    // box of 15 x 10, and 11 at scale 2.
    const auto iconBox = iconColumn.reduced ((int) (5.5f * scale)).toFloat();

    // An icon takes the place of the tick: an item that has both shows only the icon in this
    // column.
    if (icon != nullptr)
    {
        // A drawable paints its own colours: dim it with the rest of an inactive row.
        icon->drawWithin (g, iconBox, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          isActive ? 1.0f : 0.3f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        // The transform stretches the path to the box with its proportions kept, so the height of
        // 1 passed to getTickShape() has no effect on the final size.
        g.fillPath (tick, tick.getTransformToScaleToFit (iconBox, true));
    }

    if (hasSubMenu)
    {
        // Sized from the menu font before any capping, so it matches other menus.
        const float arrowH = 0.6f * getPopupMenuFont().getAscent();
        // Cuts a strip as wide as the whole-pixel part of arrowH and keeps its left edge as the
        // base of the triangle. The tip reaches only 0.6 of arrowH: an ascent of 15 gives arrowH
        // 9, a strip of 9 pixels and a tip 5.4 from its left edge.
        const auto x = (float) rest.removeFromRight (juce::jmin ((int) arrowH, rest.getWidth())).getX();
        // Integer division puts the centre on a whole pixel: an inner area at y 1 and 19 high
        // gives 1 + 9 = 10.
        const auto yc = (float) (inner.getY() + inner.getHeight() / 2);

        juce::Path arrow;
        arrow.addTriangle (x, yc - 0.5f * arrowH, x, yc + 0.5f * arrowH, x + 0.6f * arrowH, yc);
        g.fillPath (arrow);
    }

    // Keeps three pixels between the text and the arrow, or the row's edge when there is no
    // submenu.
    rest.removeFromRight (juce::jmin (3, rest.getWidth()));
    g.drawFittedText (text, rest, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // Works on a copy based on the limited font, so the shortcut shrinks with the row: item
        // text at 14 gives a shortcut at 10.5, also narrowed to 95%. It is aligned right in the
        // same rectangle that holds the item text on the left.
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, rest, juce::Justification::centredRight, true);
    }
}

void LookAndFeelContextMenu::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                         const juce::String& sectionName)
{
    g.setFont (FontManager::getInstance()->getBoldFont (14.0f * scale, false));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // Insets are truncated separately. At scale 1 the text starts 4 in and the width loses 8,
    // leaving 4 on the right; at scale 2 these are 9, 17 and 8. The text sits on the bottom of the
    // upper 80% of the row, so in a row of 30 it ends at 24, with 6 free below.
    g.drawFittedText (sectionName, area.getX() + (int) (4.5f * scale), area.getY(),
                      area.getWidth() - (int) (8.5f * scale), (int) (0.8f * (float) area.getHeight()),
                      juce::Justification::bottomLeft, 1);
}

void LookAndFeelContextMenu::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    PopupMenuPainting::drawScrollArrow (g, width, height, isScrollUpArrow, findColour (juce::PopupMenu::backgroundColourId),
                                        findColour (juce::PopupMenu::textColourId));
}

// Must agree with drawPopupMenuItem(), which lays the row out in the size reported here. A
// standard height of zero or less means that none is imposed, and the size then comes from the
// font alone.
void LookAndFeelContextMenu::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                        int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        // A separator takes half the standard height, such as 12 for 24, or 10 when there is no
        // standard height.
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    // The same limit as in drawPopupMenuItem(): a standard height of 13 allows a font of 10.
    // Without the test for a positive height, a value of zero would shrink the font to nothing.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    idealHeight = juce::roundToInt (font.getHeight() * 1.5f);
    // Two row heights are added for everything beside the text. At font height 14 the row is 21
    // high and gets 42 extra: the inner border uses 2, the icon column (5 * 19) / 4 = 23 and the
    // right-hand gap 3, which leaves 14 for a submenu arrow.
    idealWidth = font.getStringWidth (text) + 2 * idealHeight;
}

//==============================================================================
// Buttons

void LookAndFeelContextMenu::drawAwesomeButtonBackground (juce::Graphics&, float, float, float, float, bool, bool)
{
}

// Paints no face, so a text button shows just the text from drawButtonText() over whatever lies
// behind it, with no visible change on hover or press.
void LookAndFeelContextMenu::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void LookAndFeelContextMenu::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button);
    g.setFont (font);

    const int width = button.getWidth(), height = button.getHeight();
    // At most 4 pixels above and below, less on low buttons: a height of 10 gives 3, leaving 4 for
    // the text.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int corner = juce::jmin (width, height) / 2;
    const int fontHeight = juce::roundToInt (0.6f * font.getHeight());
    // A side joined to a neighbouring button gets a smaller indent. For an 80 x 24 button with the
    // 14-pixel font, corner is 12 and fontHeight 8: a free side gives min (8, 2 + 6) = 8 and a
    // joined one min (8, 2 + 3) = 5. The text is then 64 wide with both sides free and 70 with
    // both joined.
    const int leftIndent = juce::jmin (fontHeight, 2 + corner / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + corner / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = width - leftIndent - rightIndent;
    const int textHeight = height - 2 * yIndent;
    const auto text = button.getButtonText();

    // The dark copy keeps its alpha on a disabled button.
    g.setColour (textShadow);
    // The shadow goes first, one pixel right and down, so that the real text covers it. Both calls
    // use the same size and line limit, so the two copies are fitted alike.
    g.drawFittedText (text, leftIndent + 1, yIndent + 1, textWidth, textHeight, juce::Justification::centred, 2);

    // The colour table makes both states white, so toggling changes the text only where a button
    // has its own colours; findColour() on the button looks at those first.
    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (text, leftIndent, yIndent, textWidth, textHeight, juce::Justification::centred, 2);
}

void LookAndFeelContextMenu::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // This class's drawTickBox() is empty, so a box appears only if a subclass overrides it. The
    // text offset below leaves room for that box, which spans 4 to 24 horizontally.
    drawTickBox (g, button, 4.0f, 4.0f, 20.0f, 20.0f, button.getToggleState(), button.isEnabled(),
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // A disabled toggle is drawn at half strength. Graphics::setOpacity would be
    // lost at the next setColour, so the alpha goes into the colours instead.
    const float alpha = button.isEnabled() ? 1.0f : 0.5f;
    const int width = button.getWidth(), height = button.getHeight();
    const auto text = button.getButtonText();

    // Changes only the height: the face and style stay those of the font already selected in `g`.
    g.setFont (g.getCurrentFont().withHeight (13.0f));

    g.setColour (textShadow.withMultipliedAlpha (alpha));
    // Text and shadow have equal widths, with the shadow shifted by one pixel. In a toggle 100
    // wide the text area runs from 26 to 98 and the shadow from 27 to 99, so both stay inside the
    // component.
    g.drawFittedText (text, 27, 1, width - 28, height, juce::Justification::centredLeft, 10);

    g.setColour (button.findColour (juce::ToggleButton::textColourId).withMultipliedAlpha (alpha));
    g.drawFittedText (text, 26, 0, width - 28, height, juce::Justification::centredLeft, 10);
}

void LookAndFeelContextMenu::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const int height = button.getHeight();
    // Smaller than 13 only on toggles lower than about 22 pixels: a height of 24 would give 14.4
    // and is held at 13, the height that drawToggleButton() uses.
    const juce::Font font (juce::jmin (0.6f * (float) height, 13.0f));

    // The addition covers the tick box column and margins, and the height is left alone. At height
    // 24 it is 24 + 8 = 32, and drawToggleButton() takes 28 of that, so the text has 4 pixels to
    // spare.
    button.setSize (font.getStringWidth (button.getButtonText()) + juce::jmin (height, 24) + 8, height);
}

// Paints nothing, so a toggle's state has no visible mark from this class; only its text is drawn.
void LookAndFeelContextMenu::drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float,
                                          bool, bool, bool, bool)
{
}

//==============================================================================
// Combo boxes, labels and tooltips

void LookAndFeelContextMenu::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
}

juce::Label* LookAndFeelContextMenu::createComboBoxTextBox (juce::ComboBox&)
{
    // JUCE's ComboBox takes ownership of the returned label and deletes it, so this must be a new
    // object on every call.
    return new juce::Label (juce::String(), juce::String());
}

void LookAndFeelContextMenu::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Fills the box except for a one-pixel border: a box of 100 x 24 gives a label of 98 x 22. No
    // space is kept for an arrow, since drawComboBox() draws none. The font depends on the box
    // height, so it is set again whenever the text is positioned.
    label.setBounds (1, 1, box.getWidth() - 2, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

// Labels painted through this look-and-feel show neither text nor background, and that includes a
// combo box's label unless it has a look-and-feel of its own.
void LookAndFeelContextMenu::drawLabel (juce::Graphics&, juce::Label&)
{
}

juce::Rectangle<int> LookAndFeelContextMenu::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                               juce::Rectangle<int> parentArea)
{
    // The layout is made only to be measured, so the colour passed here never reaches the screen.
    const auto layout = LookAndFeelContextMenuHelpers::layoutTooltipText (tipText, juce::Colours::black);
    // Adds 6 to each dimension, about 3 per side once drawTooltip() centres the text, and then
    // drops the fraction: a layout of 120.4 x 16.8 gives 126 x 22. The distance from the mouse
    // follows `scale` (10 at scale 1, 21 at scale 2), but the text and this padding do not.
    const juce::Point<int> size ((int) (layout.getWidth() + 6.0f), (int) (layout.getHeight() + 6.0f));

    // Placed as the toolbar's tooltips are, so both kinds open in the same spot.
    return TooltipPlacement::besideMouse (screenPos, (int) (10.5f * scale), size, parentArea);
}

void LookAndFeelContextMenu::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // The fill has to come before the outline, whose colour in the table is partly transparent and
    // blends with the background under it.
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    // Lays the text out again rather than keeping the layout from getTooltipBounds(), so the two
    // calls share no state. The layout's centred justification places it in the middle of the
    // window in both directions, which spreads the padding evenly.
    LookAndFeelContextMenuHelpers::layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<float> ((float) width, (float) height));
}
