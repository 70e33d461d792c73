/*
 * Paints a toolbar's controls for JUCE: gradient button faces, text over a dark copy, a combo box
 * with its drop-down list, labels and tooltips. The constructor loads the colour table, and the
 * paint methods then look colours up on the component or on this object. Button, toggle, combo box
 * and A/B painting all start with drawAwesomeButtonBackground; text follows in a font that the
 * caller has set on the context, since the text helper sets none. Layout and painting read `scale`
 * afresh on each call, so the size methods and their paint methods agree only while it stays
 * unchanged between them. Painting a combo box also writes a menu colour that later list painting
 * reads.
 */
#include "LookAndFeelToolbar.h"

#include "FontManager.h"
#include "PopupMenuPainting.h"
#include "TooltipPlacement.h"

// Ids of components that juce_gui_basics does not name (or names only in a
// template) are written as values. Label appears twice, as it did in the
// scheme this table was taken from.
const juce::uint32 LookAndFeelToolbar::standardColours[98][2] = {
    { (juce::uint32) juce::TextButton::buttonColourId, 0xFF666666U },
    { (juce::uint32) juce::TextButton::buttonOnColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextButton::textColourOnId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextButton::textColourOffId, 0xFFFFFFFFU },
    { (juce::uint32) juce::ToggleButton::textColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextEditor::backgroundColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextEditor::textColourId, 0xFF000000U },
    { (juce::uint32) juce::TextEditor::highlightColourId, 0xFF000000U },
    { (juce::uint32) juce::TextEditor::highlightedTextColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextEditor::outlineColourId, 0x00000000U },
    { (juce::uint32) juce::TextEditor::focusedOutlineColourId, 0xFF666666U },
    { (juce::uint32) juce::TextEditor::shadowColourId, 0x38000000U },
    { (juce::uint32) juce::CaretComponent::caretColourId, 0xFF000000U },
    { (juce::uint32) juce::Label::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::Label::textColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::Label::outlineColourId, 0x00000000U },
    { (juce::uint32) juce::ScrollBar::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::ScrollBar::thumbColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TreeView::linesColourId, 0x4C000000U },
    { (juce::uint32) juce::TreeView::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::TreeView::dragAndDropIndicatorColourId, 0x80FF0000U },
    { (juce::uint32) juce::PopupMenu::backgroundColourId, 0xFF323232U },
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
    { (juce::uint32) juce::Slider::thumbColourId, 0xFF666666U },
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
    { (juce::uint32) juce::Toolbar::separatorColourId, 0x20000000U },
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
    { (juce::uint32) 0x1005006, 0xFFD3D3D3U }, // MidiKeyboardComponent::upDownButtonBackgroundColourId
    { (juce::uint32) 0x1005007, 0xFF000000U }, // MidiKeyboardComponent::upDownButtonArrowColourId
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

namespace
{
// Fetches the regular face at the given height. Callers multiply by `scale` themselves, so a
// height passed without it stays fixed in pixels.
juce::Font regularFont (float height)
{
    return FontManager::getInstance()->getRegularFont (height, false);
}

/** A design size times the scale, truncated toward zero. */
int scaled (float design, float scale)
{
    // Many design values end in .5 so that truncation at fractional scales does not fall a whole
    // pixel short so easily: 5.5 gives 5 at scale 1, 8 at 1.5 (8.25) and 11 at 2, where a plain 5
    // would give 10.
    return (int) (design * scale);
}

/** The dark copy under toolbar text. */
const juce::Colour textShadow (0x55000000);
} // namespace

//==============================================================================
LookAndFeelToolbar::LookAndFeelToolbar()
{
    // Runs after the base class has set its own scheme, so these rows replace it and ids missing
    // from the table keep the inherited colour. A repeated id takes its last row. The array size
    // is fixed at 98: if a row is removed without lowering that number, the language fills the gap
    // with zeros and this loop sets colour id 0 to transparent black.
    for (auto& row : standardColours)
        setColour ((int) row[0], juce::Colour (row[1]));
}

LookAndFeelToolbar::~LookAndFeelToolbar() = default;

// The requested name and style are ignored, so a font resolved through this object gets the one
// regular face, even if bold was asked for. The section header avoids this by taking its bold font
// straight from FontManager.
juce::Typeface::Ptr LookAndFeelToolbar::getTypefaceForFont (const juce::Font&)
{
    return FontManager::getInstance()->getRegularTypeFace (false);
}

juce::Font LookAndFeelToolbar::getTextButtonFont (juce::TextButton&) { return regularFont (14.0f); }
juce::Font LookAndFeelToolbar::getComboBoxFont (juce::ComboBox&)    { return regularFont (14.0f * scale); }
// drawLabel paints with this font and not with the one stored in the label, so calling setFont on
// a label does not change its painted text.
juce::Font LookAndFeelToolbar::getLabelFont (juce::Label&)          { return regularFont (14.0f * scale); }
juce::Font LookAndFeelToolbar::getPopupMenuFont()                   { return regularFont (14.0f * scale); }

//==============================================================================
// Buttons

void LookAndFeelToolbar::drawAwesomeButtonBackground (juce::Graphics& g, float x, float y, float width, float height,
                                                      bool, bool down, bool enabled, juce::Colour base)
{
    // The colours form three top and bottom pairs: 0 and 1 for the outer layer, 2 and 3 for the
    // middle, 4 and 5 for the inner face. With the table's base 0xFF666666 (grey 102), the outer
    // layer runs from about 53 to 35, the middle from 102 to 71 and the inner from 65 to 37.
    juce::Colour c[] = { base.withMultipliedBrightness (0.52f), base.withMultipliedBrightness (0.34f), base,
                         base.withMultipliedBrightness (0.7f),  base.withMultipliedBrightness (0.64f),
                         base.withMultipliedBrightness (0.36f) };

    // Pressing comes before disabling and the two multiply: a face that is both pressed and
    // disabled has entries 1 to 5 at 0.7 * 0.5 = 0.35 of their normal brightness.
    if (down)
        for (auto& colour : c)
            colour = colour.withMultipliedBrightness (0.7f);

    if (! enabled)
    {
        // Entry 0 keeps its brightness and loses alpha instead, so what lies behind the button
        // shows through the upper part of the outer layer wherever the layers above leave it
        // uncovered.
        c[0] = c[0].withMultipliedAlpha (0.5f);

        for (int i = 1; i < 6; ++i)
            c[i] = c[i].withMultipliedBrightness (0.5f);
    }

    // The corner radius follows the scale, but the insets passed to the layers below are fixed
    // pixels, so the rims stay one pixel wide at any scale.
    const float h = height, radius = 3.0f * scale;
    // Paints one layer. dx and dy move its top left corner, while dw and dh are the total taken
    // off the size, so the right inset is dw - dx and the bottom inset is dh - dy.
    auto layer = [&] (juce::Colour top, float topY, juce::Colour bottom, float bottomY, float dx, float dy, float dw, float dh)
    {
        // The gradient is fixed in the context's coordinates; every caller paints at (0, 0).
        g.setGradientFill (juce::ColourGradient (top, 0.0f, topY, bottom, 0.0f, bottomY, false));
        // The clamp to zero keeps a button smaller than the insets from producing a negative size.
        g.fillRoundedRectangle (x + dx, y + dy, juce::jmax (0.0f, width - dw), juce::jmax (0.0f, height - dh), radius);
    };

    // Order matters, as each layer covers most of the one before. For a 100 by 20 button the outer
    // layer spans x 1 to 99 and y 1 to 20, the middle 1 to 97 and 1 to 19, the inner 2 to 98 and 2
    // to 19. What stays visible is a dark rim at the right and bottom from the outer layer and a
    // lighter one at the top and left from the middle.
    layer (c[0], 1.0f, c[1], h - 1.0f, 1.0f, 1.0f, 2.0f, 1.0f);
    layer (c[2], 1.0f, c[3], h - 3.0f, 1.0f, 1.0f, 4.0f, 2.0f);
    layer (c[4], 2.0f, c[5], h - 3.0f, 2.0f, 2.0f, 4.0f, 3.0f);
}

// The colour JUCE passes in is ignored in favour of the button's buttonColourId. JUCE picks that
// argument by toggle state, so a toggled text button keeps its normal face here and shows its
// state only through the text colour.
void LookAndFeelToolbar::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    drawAwesomeButtonBackground (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(),
                                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, button.isEnabled(),
                                 button.findColour (juce::TextButton::buttonColourId));
}

void LookAndFeelToolbar::drawTextWithDarkCopy (juce::Graphics& g, juce::Button& button, const juce::String& text,
                                               juce::Colour shadow)
{
    // The vertical indent is 30% of the height, capped at 4 pixels. A 10 pixel button gets 3 and a
    // text box 4 high; a 20 pixel button would get 6, is held to 4, and has a box 12 high.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int width = button.getWidth() - 2;
    const int height = button.getHeight() - 2 * yIndent;

    // The dark copy must go first so that the real text lies over it. Its alpha is not reduced for
    // a disabled button; only the text colour below is halved.
    g.setColour (shadow);
    // At most two lines are used. A minimum scale of 0 makes JUCE apply its default squeeze limit;
    // it does not allow unlimited squeezing.
    g.drawFittedText (text, 2, yIndent + 1, width, height, juce::Justification::centred, 2, 0.0f);

    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (text, 1, yIndent, width, height, juce::Justification::centred, 2, 0.0f);
}

void LookAndFeelToolbar::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The font has to be on the context before the helper runs. getTextButtonFont is virtual, so a
    // subclass can supply another typeface, but the height it returns is replaced by 14 * scale.
    g.setFont (getTextButtonFont (button).withHeight (14.0f * scale));
    drawTextWithDarkCopy (g, button, button.getButtonText(), textShadow);
}

void LookAndFeelToolbar::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // A toggle that is on shows the pressed face.
    drawAwesomeButtonBackground (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(),
                                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown || button.getToggleState(),
                                 button.isEnabled(), button.findColour (juce::TextButton::buttonColourId));

    // Only the height is set here: the typeface remains whatever the context already holds, unlike
    // in drawButtonText.
    g.setFont (g.getCurrentFont().withHeight (14.0f * scale));
    drawTextWithDarkCopy (g, button, button.getButtonText(), textShadow);
}

// `over` and `down` go to the face alone and `aInUse` to the letters alone, so the caller decides
// which state counts as A; the button's toggle state is not read here.
void LookAndFeelToolbar::drawStateLetters (juce::Graphics& g, juce::ToggleButton& button, bool over, bool down,
                                           bool aInUse)
{
    const int width = button.getWidth(), height = button.getHeight();

    // Only the mouse presses this face: the toggle state is shown by the letters.
    drawAwesomeButtonBackground (g, 0.0f, 0.0f, (float) width, (float) height, over, down, button.isEnabled(),
                                 button.findColour (juce::TextButton::buttonColourId));

    g.setFont (g.getCurrentFont().withHeight (14.0f * scale));

    // Same indent rule as drawTextWithDarkCopy, repeated here because each letter needs its own
    // offset and colour.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    // Half the distance between the letter centres: 5 pixels at scale 1, so A and B sit 10 apart
    // around the middle of the button.
    const int d = scaled (5.5f, scale);
    const int boxWidth = width - 2, boxHeight = height - 2 * yIndent;
    // Disabling and being the unused state multiply: the letter in use has alpha 1 or, when
    // disabled, 0.5, and the other has 0.5 or 0.25.
    const float e = button.isEnabled() ? 1.0f : 0.5f;
    const auto bright = juce::Colours::white.withMultipliedAlpha (e);
    const auto dim = juce::Colours::white.withAlpha (0.5f).withMultipliedAlpha (e);

    // Shifts the whole centred text box by the offset instead of narrowing it, so each letter is
    // centred on its own point. The dark copy keeps its alpha when the button is disabled.
    auto letter = [&] (const char* text, int centreOffset, juce::Colour colour)
    {
        g.setColour (textShadow);
        g.drawFittedText (text, 2 + centreOffset, yIndent + 1, boxWidth, boxHeight, juce::Justification::centred, 2, 0.0f);
        g.setColour (colour);
        g.drawFittedText (text, 1 + centreOffset, yIndent, boxWidth, boxHeight, juce::Justification::centred, 2, 0.0f);
    };

    letter ("A", -d, aInUse ? bright : dim);
    letter ("B", d, aInUse ? dim : bright);
}

void LookAndFeelToolbar::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const int height = button.getHeight();
    // The measuring font is 0.6 of the height but at most 13, and does not depend on `scale`. A 20
    // pixel button measures at 12 and adds 20 + 8 to the text width; a 30 pixel one measures at 13
    // and adds 24 + 8. The height is left as it was.
    const juce::Font font (juce::jmin (0.6f * (float) height, 13.0f));

    button.setSize (font.getStringWidth (button.getButtonText()) + juce::jmin (height, 24) + 8, height);
}

// Paints nothing: drawToggleButton shows the on state with the pressed face, so no tick is needed
// there.
void LookAndFeelToolbar::drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float,
                                      bool, bool, bool, bool)
{
}

//==============================================================================
// Text editors

void LookAndFeelToolbar::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 2.0f);
}

void LookAndFeelToolbar::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor gets neither outline nor bevel, just the background fill.
    if (! editor.isEnabled())
        return;

    const auto shadow = editor.findColour (juce::TextEditor::shadowColourId);

    // Passing true also counts focus held by a child component. A read-only editor gets the plain
    // outline even when it has the focus, since it takes no typing.
    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
    {
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, width, height, 2);
        g.setOpacity (1.0f);
        const auto bevel = shadow.withMultipliedAlpha (0.75f);
        // Adding 2 to the height moves the bottom bevel down: of its four rows the outer two fall
        // below the editor, leaving a fainter shadow at the bottom than at the top. With the
        // table's shadow colour, the alpha of 56 drops to 42 here.
        juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 4, bevel, bevel, true, true);
    }
    else
    {
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
        g.drawRect (0, 0, width, height, 1);
        g.setOpacity (1.0f);
        // With a thickness of 3 and the same shift, just one bottom row stays inside the editor.
        juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 3, shadow, shadow, true, true);
    }
}

//==============================================================================
// The drop-down list

void LookAndFeelToolbar::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto w = (float) width, h = (float) height;

    // This colour is the one drawComboBox last copied from a box, or the table's value if no box
    // has been painted yet.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));

    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.drawRect (0.0f, 0.0f, w, h, 1.0f);

    // A faint light edge along the top and the left: the list looks etched.
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    // Both lines are centred on the menu's edge, so only half their thickness falls inside. They
    // must follow the dark frame, which would otherwise darken them.
    g.drawLine (0.0f, 0.0f, w, 0.0f, 1.0f);
    g.drawLine (0.0f, 1.0f, 0.0f, h - 1.0f, 1.0f);
}

void LookAndFeelToolbar::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                            bool hasSubMenu, const juce::String& text,
                                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                            const juce::Colour* textColour)
{
    if (isSeparator)
    {
        const int m = scaled (15.5f, scale);
        const juce::Rectangle<int> strip (area.getX() + m, area.getY(), juce::jmax (0, area.getWidth() - 2 * m),
                                          juce::jmax (0, area.getHeight()));
        PopupMenuPainting::drawEtchedSeparator (g, strip, juce::Colour (0x33000000), juce::Colour (0x22FFFFFF));
        return;
    }

    const auto r = area.reduced (1);
    // No colour is set after this call, so the tick, the arrow, the text and the shortcut are all
    // painted in the colour the context holds when it returns.
    PopupMenuPainting::beginItem (g, *this, r, isActive, isHighlighted, textColour);

    const auto font = regularFont (14.0f * scale);
    g.setFont (font);

    // The icon column is 5/4 of the row height and is reserved even without an icon or tick, which
    // keeps the texts of all rows aligned. A 20 pixel high rectangle gives 25; shrunk by 4 on each
    // side at scale 1, it leaves 17 by 12 for the picture.
    const int iconWidth = juce::jmin ((5 * r.getHeight()) / 4, r.getWidth());
    const auto iconArea = juce::Rectangle<int> (r.getX(), r.getY(), iconWidth, r.getHeight())
                              .reduced (scaled (4.5f, scale))
                              .toFloat();
    auto textArea = r.withTrimmedLeft (iconWidth);

    // An icon takes precedence: a ticked item that has one shows no tick. Large icons are shrunk
    // to fit, but small ones are not enlarged.
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        // The strip for the arrow is cut from the text area before any text is drawn, so neither
        // the text nor the shortcut can run under it. With an ascent of 10 the arrow is 6 high and
        // 3.6 wide in a strip 6 wide, which leaves a gap to its right.
        const float arrowH = 0.6f * getPopupMenuFont().getAscent();
        const int a = juce::jmin ((int) arrowH, textArea.getWidth());
        const auto x = (float) textArea.removeFromRight (a).getX();
        const auto cy = (float) (r.getY() + r.getHeight() / 2);

        juce::Path arrow;
        arrow.addTriangle (x, cy - 0.5f * arrowH, x, cy + 0.5f * arrowH, x + 0.6f * arrowH, cy);
        g.fillPath (arrow);
    }

    textArea.removeFromRight (juce::jmin (scaled (3.5f, scale), textArea.getWidth()));
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1, 0.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut shares the text's rectangle, aligned to the other end. The smaller font is
        // set only now, so that the item's text has already been drawn at 14 * scale.
        g.setFont (regularFont (11.0f * scale));
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

void LookAndFeelToolbar::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& sectionName)
{
    g.setFont (FontManager::getInstance()->getBoldFont (14.0f * scale, false));
    g.setColour (juce::Colour (0xFFDDDDDD));
    // The text sits at the bottom of the upper three quarters of the row: in a 20 pixel row its
    // box is 15 high, which leaves 5 pixels between the header and the items below.
    g.drawFittedText (sectionName, area.getX() + scaled (4.0f, scale), area.getY(),
                      area.getWidth() - scaled (8.0f, scale), (int) (0.75f * (float) area.getHeight()),
                      juce::Justification::bottomLeft, 1, 0.0f);
}

void LookAndFeelToolbar::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    PopupMenuPainting::drawScrollArrow (g, width, height, isScrollUpArrow, findColour (juce::PopupMenu::backgroundColourId),
                                        findColour (juce::PopupMenu::textColourId));
}

void LookAndFeelToolbar::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // Half the standard height, so 22 gives 11; when JUCE supplies no positive height, 10 is
        // used.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    // The standard item height plays no part: items follow the scaled font.
    const auto font = regularFont (14.0f * scale);
    // The extra width must cover what drawPopupMenuItem takes away. A font height of 14 gives a 21
    // pixel row and 42 extra pixels. At scale 1 the row's border takes 2, the icon column 23 and
    // the right margin 3, which leaves 14 for a submenu arrow and some slack.
    idealHeight = juce::roundToInt (font.getHeight() * 1.5f);
    idealWidth = font.getStringWidth (text) + 2 * idealHeight;
}

//==============================================================================
// The preset box

void LookAndFeelToolbar::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox& box)
{
    // The face never looks pressed, as the button-down flag is ignored, and no arrow is drawn. The
    // menu colour written below belongs to this whole object, so if several boxes share it, the
    // one painted last decides the colour of the list.
    drawAwesomeButtonBackground (g, 0.0f, 0.0f, (float) width, (float) height, false, false, box.isEnabled(),
                                 box.findColour (juce::TextButton::buttonColourId));

    // The list this box opens is painted by this look-and-feel: give it the box's menu colour.
    setColour (juce::PopupMenu::backgroundColourId, box.findColour (juce::PopupMenu::backgroundColourId));
}

juce::Label* LookAndFeelToolbar::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box takes ownership of the returned label, so it must be a fresh heap object on
    // each call.
    return new juce::Label (juce::String(), juce::String());
}

void LookAndFeelToolbar::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // At scale 1 the label starts at 8 and is 16 narrower than the box, so a 120 pixel box has
    // text from 8 to 112. The one-pixel margins at the top and bottom do not scale.
    label.setBounds (scaled (8.5f, scale), 1, box.getWidth() - scaled (16.5f, scale), box.getHeight() - 2);
    // The label stores this font, so a later change of `scale` reaches the stored font only when
    // the box is laid out again.
    label.setFont (getComboBoxFont (box));
}

juce::PopupMenu::Options LookAndFeelToolbar::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // No item has id 0: the list opens at its top instead of scrolling to the current preset.
    return juce::LookAndFeel_V2::getOptionsForComboBoxPopupMenu (box, label).withItemThatMustBeVisible (0);
}

//==============================================================================
// Labels and tooltips

void LookAndFeelToolbar::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background is filled before the editing check, so it is still there behind the text
    // editor that replaces the text.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (label.isBeingEdited())
        return;

    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = getLabelFont (label);
    const auto text = label.getText();
    const auto bounds = label.getLocalBounds();
    const auto justification = label.getJustificationType();
    const float squeeze = label.getMinimumHorizontalScale();
    // As many whole lines as fit: a 40 pixel label with a 14 pixel font allows 2. A label lower
    // than one line still gets 1, because zero lines would leave no room for its text.
    const int lines = juce::jmax (1, (int) ((float) label.getHeight() / font.getHeight()));

    g.setFont (font);

    // The dark copy lies on the same spot: it only deepens the text's edges.
    g.setColour (textShadow.withMultipliedAlpha (alpha));
    // Unlike on buttons, the dark copy fades together with the text when the label is disabled.
    // Both passes must use the same bounds, line count and squeeze, or they would wrap differently
    // and no longer coincide.
    g.drawFittedText (text, bounds, justification, lines, squeeze);

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.drawFittedText (text, bounds, justification, lines, squeeze);
}

// Shared by getTooltipBounds and drawTooltip so that the text is measured and painted with the
// same font and line breaks. A change to the font or the width limit therefore belongs here, not
// in either caller.
juce::TextLayout LookAndFeelToolbar::layoutTooltipText (const juce::String& text, const juce::Colour& colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.append (text, regularFont (13.0f * scale), colour);

    juce::TextLayout layout;
    // The limit is 360 pixels at scale 1 and 540 at 1.5 (540.75 truncated).
    layout.createLayoutWithBalancedLineLengths (string, (float) scaled (360.5f, scale));
    return layout;
}

juce::Rectangle<int> LookAndFeelToolbar::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    // Black is arbitrary: this layout is only measured, and the colour has no effect on its size.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    // The padding is a total for both sides. At scale 1 a layout of 100.7 by 15.2 gives a window
    // of 116 by 23, and centring in drawTooltip spreads the slack around the text.
    const juce::Point<int> size ((int) layout.getWidth() + scaled (16.5f, scale),
                                 (int) layout.getHeight() + scaled (8.5f, scale));

    return TooltipPlacement::besideMouse (screenPos, scaled (10.5f, scale), size, parentArea);
}

void LookAndFeelToolbar::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    // The text is laid out again at the current scale and centred in the full window. It fits
    // because getTooltipBounds sized the window from the same layout, provided `scale` has not
    // changed since.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<float> ((float) width, (float) height));
}
