/*
 * Paints a product's alert boxes, buttons, text fields, menus, labels, sliders, tooltips and
 * window title bars in a light grey, softly shaded style. JUCE calls the methods, which read
 * colours from the component or from the table the constructor fills, and take fonts from
 * FontManager. Most sizes are multiplied by the shared scale field at the moment of use, so a new
 * scale takes effect with the next layout and paint. Measuring and painting methods come in pairs
 * that must agree: the menu item size with the item drawing, and the tooltip bounds with the
 * tooltip drawing.
 */
#include "LookAndFeelOverlay.h"

#include "FontManager.h"
#include "OutsideTextLabel.h"
#include "PopupMenuPainting.h"

#include <cmath>

namespace
{
/** (colour id, ARGB) pairs applied in order over the LookAndFeel_V4 dark scheme.
    Ids of components that live outside juce_gui_basics are written as values. */
const juce::uint32 standardColours[][2] = {
    { (juce::uint32) juce::TextButton::buttonColourId, 0xFF111111U },
    { (juce::uint32) juce::TextButton::buttonOnColourId, 0xFF111111U },
    { (juce::uint32) juce::TextButton::textColourOnId, 0xFF111111U },
    { (juce::uint32) juce::TextButton::textColourOffId, 0xFF111111U },
    { (juce::uint32) juce::ToggleButton::textColourId, 0xFF000000U },
    { (juce::uint32) juce::TextEditor::backgroundColourId, 0xFFF2F2F2U },
    { (juce::uint32) juce::TextEditor::textColourId, 0xFF101010U },
    { (juce::uint32) juce::TextEditor::highlightColourId, 0x20000000U },
    { (juce::uint32) juce::TextEditor::highlightedTextColourId, 0xFF000000U },
    { (juce::uint32) juce::TextEditor::outlineColourId, 0x00000000U },
    { (juce::uint32) juce::TextEditor::focusedOutlineColourId, 0x00000000U },
    { (juce::uint32) juce::TextEditor::shadowColourId, 0x30000000U },
    { (juce::uint32) juce::CaretComponent::caretColourId, 0xFF000000U },
    { (juce::uint32) juce::Label::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::Label::textColourId, 0xFF000000U },
    { (juce::uint32) juce::Label::outlineColourId, 0x00000000U },
    { (juce::uint32) juce::ScrollBar::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::ScrollBar::thumbColourId, 0xAA222222U },
    { (juce::uint32) juce::TreeView::linesColourId, 0x4C000000U },
    { (juce::uint32) juce::TreeView::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::TreeView::dragAndDropIndicatorColourId, 0x80FF0000U },
    { (juce::uint32) juce::PopupMenu::backgroundColourId, 0xFFF4F4F4U },
    { (juce::uint32) juce::PopupMenu::textColourId, 0xFF101010U },
    { (juce::uint32) juce::PopupMenu::headerTextColourId, 0xFF000000U },
    { (juce::uint32) juce::PopupMenu::highlightedTextColourId, 0xFF000000U },
    { (juce::uint32) juce::PopupMenu::highlightedBackgroundColourId, 0x30222222U },
    { (juce::uint32) juce::ComboBox::buttonColourId, 0xFFBBBBFFU },
    { (juce::uint32) juce::ComboBox::outlineColourId, 0x00000000U },
    { (juce::uint32) juce::ComboBox::textColourId, 0xFF101010U },
    { (juce::uint32) juce::ComboBox::backgroundColourId, 0xFFF0F0F0U },
    { (juce::uint32) juce::ComboBox::arrowColourId, 0x99000000U },
    { (juce::uint32) juce::TextPropertyComponent::backgroundColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextPropertyComponent::textColourId, 0xFF000000U },
    { (juce::uint32) juce::TextPropertyComponent::outlineColourId, 0x00000000U },
    { (juce::uint32) juce::ListBox::backgroundColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::ListBox::outlineColourId, 0x00000000U },
    { (juce::uint32) juce::ListBox::textColourId, 0xFF000000U },
    { (juce::uint32) juce::Slider::backgroundColourId, 0x00000000U },
    { (juce::uint32) juce::Slider::thumbColourId, 0x00000000U },
    { (juce::uint32) juce::Slider::trackColourId, 0x00FFFFFFU },
    { (juce::uint32) juce::Slider::rotarySliderFillColourId, 0x7F0000FFU },
    { (juce::uint32) juce::Slider::rotarySliderOutlineColourId, 0x00000000U },
    { (juce::uint32) juce::Slider::textBoxTextColourId, 0xFF000000U },
    { (juce::uint32) juce::Slider::textBoxBackgroundColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::Slider::textBoxHighlightColourId, 0x00000000U },
    { (juce::uint32) juce::Slider::textBoxOutlineColourId, 0x00000000U },
    { (juce::uint32) juce::ResizableWindow::backgroundColourId, 0xFF777777U },
    { (juce::uint32) juce::AlertWindow::backgroundColourId, 0xFFEDEDEDU },
    { (juce::uint32) juce::AlertWindow::textColourId, 0xFF111111U },
    { (juce::uint32) juce::AlertWindow::outlineColourId, 0xFFFFFFFFU },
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
    { (juce::uint32) juce::DirectoryContentsDisplayComponent::highlightColourId, 0xA0000000U },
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
    { (juce::uint32) 0x1004502, 0x20000000U }, // CodeEditorComponent::highlightColourId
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

// The factor multiplies the alpha already in the value instead of replacing it, so translucent
// shadows keep their relation to opaque faces: 0x33000000 (alpha 51) at 0.4 becomes alpha 20,
// while an opaque colour becomes alpha 102.
juce::Colour argb (juce::uint32 value, float alphaFactor = 1.0f)
{
    return juce::Colour (value).withMultipliedAlpha (alphaFactor);
}

// The height is taken as given, already in final pixels. Callers that follow the scale multiply
// before calling; the combo-box font and the slider text box pass a plain 14 on purpose.
juce::Font regularFont (float height)
{
    return FontManager::getInstance()->getRegularFont (height, false);
}

/** Round to the nearest integer, halves to the even neighbour. */
int roundHalfToEven (float value)
{
    // nearbyint follows the current floating-point rounding mode, which by default sends halves to
    // the even neighbour: 18.5 becomes 18 and 19.5 becomes 20. A cast alone would cut the fraction
    // off.
    return (int) std::nearbyint (value);
}
} // namespace

// A second set of pairs in the same form, which the constructor does not apply. Each id here also
// occurs in standardColours, so writing this set over that one replaces values and adds no new
// ids. Menu colours have to change as a group: the background goes from 0xFFF4F4F4 to 0xFF383838
// while the text goes from near black to white, and half of the change would leave text hard to
// read.
const juce::uint32 LookAndFeelOverlay::lightFieldColours[22][2] = {
    { (juce::uint32) juce::TextButton::buttonColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextButton::buttonOnColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::TextEditor::backgroundColourId, 0xFFE3E3E3U },
    { (juce::uint32) juce::TextEditor::textColourId, 0xFF111111U },
    { (juce::uint32) juce::TextEditor::highlightedTextColourId, 0xFF111111U },
    { (juce::uint32) juce::TextEditor::shadowColourId, 0x50000000U },
    { (juce::uint32) juce::CaretComponent::caretColourId, 0xFF111111U },
    { (juce::uint32) juce::Label::textColourId, 0xFF111111U },
    { (juce::uint32) juce::PopupMenu::backgroundColourId, 0xFF383838U },
    { (juce::uint32) juce::PopupMenu::textColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::PopupMenu::headerTextColourId, 0x66FFFFFFU },
    { (juce::uint32) juce::PopupMenu::highlightedTextColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::PopupMenu::highlightedBackgroundColourId, 0x99222222U },
    { (juce::uint32) juce::ComboBox::textColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::ComboBox::backgroundColourId, 0xFF000000U },
    { (juce::uint32) juce::Slider::thumbColourId, 0xFFFFFFFFU },
    { (juce::uint32) juce::Slider::trackColourId, 0x7FFFFFFFU },
    { (juce::uint32) juce::Slider::rotarySliderOutlineColourId, 0x66000000U },
    { (juce::uint32) juce::Slider::textBoxHighlightColourId, 0x20000000U },
    { (juce::uint32) juce::AlertWindow::textColourId, 0xFF000000U },
    { (juce::uint32) juce::AlertWindow::outlineColourId, 0xFF666666U },
    { (juce::uint32) juce::DirectoryContentsDisplayComponent::highlightColourId, 0x20000000U },
};

//==============================================================================
LookAndFeelOverlay::LookAndFeelOverlay()
{
    // The base class has already filled in its own scheme by now, so these pairs win over it, and
    // ids missing from the table keep the base class's value. Rows are applied from top to bottom;
    // if an id were listed twice, the lower row would hold.
    for (auto& row : standardColours)
        setColour ((int) row[0], juce::Colour (row[1]));
}

LookAndFeelOverlay::~LookAndFeelOverlay() = default;

void LookAndFeelOverlay::installAsDefault (juce::LookAndFeel* lookAndFeel)
{
    // JUCE does not take ownership of the default look-and-feel, so the caller keeps the object
    // alive while it is installed. Passing null returns to JUCE's built-in default. The switch
    // comes before the cache is cleared so that the next lookup of a typeface already asks the new
    // default.
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);

    // JUCE 7 caches the typeface chosen for each font name and style, so without
    // this the previous default's choice would outlive it.
    juce::Typeface::clearTypefaceCache();
}

//==============================================================================
juce::Typeface::Ptr LookAndFeelOverlay::getTypefaceForFont (const juce::Font&)
{
    // The requested font is ignored: whatever its name, style or height, the answer is the regular
    // face. JUCE puts this question to the default look-and-feel, so once this object is installed
    // as default the choice also reaches text painted by other components.
    return FontManager::getInstance()->getRegularTypeFace (false);
}

std::unique_ptr<juce::DropShadower> LookAndFeelOverlay::createDropShadowerForComponent (juce::Component&)
{
    // The blur radius is a whole number of pixels with the fraction cut off: 1 at scale 1, 2 at
    // 1.5 (from 2.25) and 3 at 2. The shadow has no offset, so it spreads evenly on all sides. The
    // caller owns the returned shadower.
    return std::make_unique<juce::DropShadower> (juce::DropShadow (juce::Colours::black, (int) (1.5f * scale), {}));
}

// Left empty so that alerts open silently; the JUCE base class would play the system's alert
// sound.
void LookAndFeelOverlay::playAlertSound()
{
}

// The scale is read on each call, so a font fetched before a change of scale keeps its old height:
// 14 px at scale 1, 28 px at 2. Fetch it again instead of storing it.
juce::Font LookAndFeelOverlay::getAlertWindowMessageFont() { return regularFont (14.0f * scale); }
juce::Font LookAndFeelOverlay::getAlertWindowFont()        { return regularFont (14.0f * scale); }
// Both the measuring and the drawing of menu items start from this font. Changing it in one of
// those places and not in the other would make the text wider or narrower than the room reserved
// for it.
juce::Font LookAndFeelOverlay::getPopupMenuFont()          { return regularFont (14.0f * scale); }
juce::Font LookAndFeelOverlay::getLabelFont (juce::Label&) { return regularFont (14.0f * scale); }
// This form takes just the button, while JUCE's own method of the same name also takes a height.
// It is therefore drawButtonText that brings this font into use.
juce::Font LookAndFeelOverlay::getTextButtonFont (juce::TextButton&) { return regularFont (14.0f * scale); }

juce::Font LookAndFeelOverlay::getAlertWindowTitleFont()
{
    // LookAndFeel_V4 fixes the title at 18 px; derive it from the message font
    // instead, 1.1 times as high and bold.
    auto messageFont = getAlertWindowMessageFont();
    // The message font already carries the scale, so it must not be multiplied in again here: 14
    // px gives 15.4 px at scale 1, and 28 px gives 30.8 px at scale 2.
    return messageFont.withHeight (messageFont.getHeight() * 1.1f).boldened();
}

//==============================================================================
// Buttons, toggles and tick boxes
//
// Disabled faces are dimmed by multiplying their colours' alpha: JUCE's
// Graphics::setOpacity only affects the fill that is already set, so an opacity
// set before the colours would be lost, and one set after them would leak into
// whatever the caller draws next.

void LookAndFeelOverlay::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // A button whose face colour has alpha 0 gets no face at all, though its caption is still
    // drawn. That is the whole use made of the colour: its hue has no effect, as the face is
    // painted in fixed greys. The false argument keeps the lookup to the button and its
    // look-and-feel, leaving out colours set on parent components.
    if (button.findColour (juce::TextButton::buttonColourId, false).isTransparent())
        return;

    drawAwesomeButtonBackground (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(),
                                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, button.isEnabled());
}

// Builds the face from the bottom up: a translucent dark edge, a white rim one pixel further in,
// then a vertical grey gradient two pixels in. Each layer covers the middle of the one before, so
// the order matters. The pixel insets stay fixed and the corner radii follow the scale. Push
// buttons and combo boxes both come here.
void LookAndFeelOverlay::drawAwesomeButtonBackground (juce::Graphics& g, float x, float y, float width, float height,
                                                      bool mouseOver, bool buttonDown, bool enabled)
{
    // Applied to each layer separately. A disabled face therefore lets the background and also its
    // own lower layers show through.
    const float alpha = enabled ? 1.0f : 0.4f;
    const float s = scale;
    // Keeps a very small button from passing negative sizes to the fills. A button 3 px wide would
    // ask for a face of -1 px and gets one of 0 px, which paints nothing.
    auto positive = [] (float v) { return juce::jmax (0.0f, v); };

    g.setColour (argb (0x33000000, alpha));
    g.fillRoundedRectangle (x, y, positive (width), positive (height), 3.0f * s);

    // The same translucent black again, shifted by half a pixel, so that the two layers add up to
    // a darker edge reaching slightly past the right and bottom. Leaving it out while the button
    // is held makes the face look pushed in.
    if (! buttonDown)
        g.fillRoundedRectangle (x + 0.5f, y + 0.5f, positive (width), positive (height), 4.0f * s);

    g.setColour (argb (0xFFFFFFFF, alpha));
    g.fillRoundedRectangle (x + 1.0f, y + 1.0f, positive (width - 2.0f), positive (height - 2.0f), 3.0f * s);

    juce::uint32 top = 0xFFEAEAEA, bottom = 0xFFDDDDDD;

    // Pressed is tested before hovered because a button under a mouse click is normally both; the
    // darker pair has to win for the press to show.
    if (buttonDown)     { top = 0xFFE7E7E7; bottom = 0xFFD9D9D9; }
    else if (mouseOver) { top = 0xFFF9F9F9; bottom = 0xFFEBEBEB; }

    // The gradient is fixed in the context's coordinates, whatever x and y are.
    g.setFillType (juce::ColourGradient (argb (top, alpha), 0.0f, 2.0f,
                                         argb (bottom, alpha), 0.0f, height - 4.0f, false));
    // With y 0 and a height of 30, the face covers y 2 to 28 and the gradient runs from 2 to 26,
    // so the last two pixels have the plain bottom colour.
    g.fillRoundedRectangle (x + 2.0f, y + 2.0f, positive (width - 4.0f), positive (height - 4.0f), 3.0f * s);
}

void LookAndFeelOverlay::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The hover and pressed flags are ignored: the caption neither moves nor changes colour with
    // the mouse, and the face alone shows the press.
    drawCaptionWithWhiteCopy (g, button, getTextButtonFont (button));
}

// Draws the text twice, first in white and then, one pixel higher, in the caption colour, which
// leaves a light edge under the letters as if they were engraved. Reversing the two passes would
// put the white copy on top of the caption.
void LookAndFeelOverlay::drawCaptionWithWhiteCopy (juce::Graphics& g, juce::TextButton& button, const juce::Font& font)
{
    g.setFont (font);

    // The vertical margin is 30 percent of the height but at most 4 px: 3 px for a button 10 px
    // high, 4 px from about 13 px up. dy is 1 at scale 1 and 3 at 2, so the caption itself sits
    // exactly at the margin at scale 1 and 2 px below it at scale 2.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int dy = (int) (1.5f * scale);
    const int textWidth = button.getWidth() - 2;
    const int textHeight = button.getHeight() - 2 * yIndent;
    const auto text = button.getButtonText();

    g.setColour (juce::Colours::white);
    g.drawFittedText (text, 1, yIndent + dy, textWidth, textHeight, juce::Justification::centred, 2);

    g.setColour (captionColour (button));
    g.drawFittedText (text, 1, yIndent + dy - 1, textWidth, textHeight, juce::Justification::centred, 2);
}

juce::Colour LookAndFeelOverlay::captionColour (juce::Button& button)
{
    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId
                                                  : juce::TextButton::textColourOffId;
    // Disabled captions have their alpha halved, not replaced, so a caption colour that is already
    // translucent stays in proportion. The white copy beneath is not affected by this.
    return button.findColour (colourId, false).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
}

void LookAndFeelOverlay::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                           bool, bool shouldDrawButtonAsDown)
{
    // This is the size handed over, not the size seen: drawTickBox adds two scale units to each
    // side and moves the box down by one. At scale 1 the circle's area is 17 by 17 px, starting at
    // y 3. The highlighted flag is passed as true, so the box keeps its lighter shade until it is
    // pressed.
    const float tick = 15.0f * scale;

    // Nothing is dimmed for a disabled button: the tick box paints its own
    // opaque colours whatever its enabled flag says (an opacity set here first
    // would be dropped with the fill at its first colour change), and the
    // label keeps its full colour.
    drawTickBox (g, button, 0.0f, 2.0f, tick, tick, button.getToggleState(), button.isEnabled(),
                 true, shouldDrawButtonAsDown);

    g.setFont (FontManager::getInstance()->getRegularFont (14.0f * scale, false));

    // Each part is cut to whole pixels before adding, so the sums differ slightly from a plain
    // multiple: the text starts at 15 + 3 + 4 = 22 px at scale 1 and at 30 + 7 + 9 = 46 px at
    // scale 2. Either way it clears the tick box, which ends at 17 or 34 px.
    const int indent = (int) (15.0f * scale) + (int) (3.5f * scale);
    const int left = indent + (int) (4.5f * scale);
    const int width = button.getWidth() - indent;
    const auto text = button.getButtonText();

    // Here the white copy lies one pixel above the coloured text, the opposite of the button
    // captions, where it lies below.
    g.setColour (juce::Colours::white);
    g.drawFittedText (text, left, 0, width, button.getHeight(), juce::Justification::centredLeft, 10);

    g.setColour (button.findColour (juce::ToggleButton::textColourId, false));
    g.drawFittedText (text, left, 1, width, button.getHeight(), juce::Justification::centredLeft, 10);
}

void LookAndFeelOverlay::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const int height = button.getHeight();
    juce::Font font (juce::jmin (0.6f * (float) height, 13.0f), juce::Font::plain);
    // The share for the tick follows the button's height up to 24 px. For a height of 20 at scale
    // 1 this gives 20 px, and the gap added below is 8 px. Only the width changes; the height is
    // handed back as it was.
    const int tickWidth = (int) (((float) juce::jmin (height, 24) + 0.5f) * scale);

    button.setSize (font.getStringWidth (button.getButtonText()) + tickWidth + (int) (8.5f * scale), height);
}

// The box is round: the shadow, white disc, shaded face and dot are all ellipses, laid over each
// other in that order, with insets fixed in pixels. The component is not consulted, so its colours
// have no influence on the result.
void LookAndFeelOverlay::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                      bool ticked, bool,
                                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The enabled flag is deliberately unused: the box looks the same either
    // way (any opacity a caller set gives way to the colours set here).
    const float s = scale;
    auto positive = [] (float v) { return juce::jmax (0.0f, v); };

    // The box is moved down by s and grows by 2 s.
    const float bx = x, by = y + s, bw = w + 2.0f * s, bh = h + 2.0f * s;

    // Two translucent ellipses of different size overlap to give a soft edge. They reach 2 px and
    // 1 px below the white disc that follows, which makes most of the shadow appear underneath.
    g.setColour (juce::Colour (0x22000000));
    g.fillEllipse (bx + 1.5f, by + 2.0f, positive (bw - 2.0f), positive (bh - 2.0f));
    g.fillEllipse (bx + 2.5f, by + 3.0f, positive (bw - 4.0f), positive (bh - 4.0f));

    g.setColour (juce::Colour (0xFFFFFFFF));
    g.fillEllipse (bx + 2.0f, by + 2.0f, positive (bw - 4.0f), positive (bh - 4.0f));

    juce::uint32 top = 0xFFE7E7E7, bottom = 0xFFD9D9D9;

    // The lighter pair needs a highlight without a press. A pressed box therefore falls back to
    // the same shades as a box that is not highlighted.
    if (shouldDrawButtonAsHighlighted && ! shouldDrawButtonAsDown)
    {
        top = 0xFFF9F9F9;
        bottom = 0xFFEBEBEB;
    }

    // The gradient uses the height passed in, not the enlarged bh, and the context's coordinates,
    // not y. A height of 15 gives a ramp from y 2 to 11, with the plain end colours outside it.
    g.setFillType (juce::ColourGradient (juce::Colour (top), 0.0f, 2.0f,
                                         juce::Colour (bottom), 0.0f, h - 4.0f, false));
    g.fillEllipse (bx + 3.5f, by + 3.5f, positive (bw - 7.0f), positive (bh - 7.0f));

    if (ticked)
    {
        // The dot keeps a margin of six scale units on each side. With a box of 15 px at scale 1,
        // bw is 17 and the dot 5 px wide; doubling the box and the scale gives a dot of 10 px.
        // Where the margins use up the whole box, the dot shrinks to nothing.
        const float d = 6.0f * s;
        const float dotW = positive (bw - 2.0f * d), dotH = positive (bh - 2.0f * d);

        g.setColour (juce::Colour (0x22000000));
        g.fillEllipse (bx + d + 1.0f, by + d + 1.0f, dotW, dotH);
        g.setColour (juce::Colour (0xFF000000));
        g.fillEllipse (bx + d, by + d, dotW, dotH);
    }
}

//==============================================================================
// Alert boxes

juce::AlertWindow* LookAndFeelOverlay::createAlertWindow (const juce::String& title, const juce::String& message,
                                                          const juce::String& button1, const juce::String& button2,
                                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                                          int numButtons, juce::Component* associatedComponent)
{
    // The window goes back to the caller as a raw pointer, and the caller has to delete it. It
    // must not be opaque, because drawAlertBox leaves the outer corners unpainted and the edge
    // translucent.
    auto* alert = new juce::AlertWindow (title, message, iconType, associatedComponent);
    alert->setOpaque (false);

    const juce::KeyPress escape (juce::KeyPress::escapeKey), enter (juce::KeyPress::returnKey);

    if (numButtons == 1)
    {
        // With a single button both Escape and Return press it, and the result is 0 whichever is
        // used.
        alert->addButton (button1, 0, escape, enter);
        return alert;
    }

    auto letterOf = [] (const juce::String& caption)
    {
        // Lower case makes the comparison of the two captions independent of their capitals, so
        // "Save" and "skip" both give the letter s.
        return juce::CharacterFunctions::toLowerCase (caption[0]);
    };

    const auto letter1 = letterOf (button1);
    const auto letter2 = letterOf (button2);

    // An empty caption gives no letter (an invalid key press is ignored).
    const juce::KeyPress key1 (letter1 != 0 ? (int) letter1 : 0);
    // The second button gives up its letter when the first one has the same: for "Save" and "Skip"
    // the s key belongs to "Save", and "Skip" is reached by its other key or the mouse.
    const juce::KeyPress key2 (letter2 != 0 && letter2 != letter1 ? (int) letter2 : 0);

    // The last button returns 0 and answers to Escape, so closing with that key counts as
    // cancelling; the earlier ones return 1 and 2. With two buttons Return picks the first,
    // whereas with three no button is given Return. Any count outside one to three leaves the
    // window without buttons.
    if (numButtons == 2)
    {
        alert->addButton (button1, 1, enter, key1);
        alert->addButton (button2, 0, escape, key2);
    }
    else if (numButtons == 3)
    {
        alert->addButton (button1, 1, key1);
        alert->addButton (button2, 2, key2);
        alert->addButton (button3, 0, escape);
    }

    return alert;
}

void LookAndFeelOverlay::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                       const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    const float s = scale;
    const auto w = (float) alert.getWidth();
    const auto h = (float) alert.getHeight();

    // The frame is built from the outside in: shadow, white rim, grey body, then header and
    // separator. The colours are constants here, so the AlertWindow ids in the colour table do not
    // change the frame.
    g.setColour (juce::Colour (0x22000000));
    g.fillRoundedRectangle (1.0f, 2.0f, w - 2.0f, h - 2.0f, 6.0f * s);

    g.setColour (juce::Colour (0xFFFFFFFF));
    g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f, 5.0f * s);

    g.setColour (juce::Colour (0xFFEEEEEE));
    g.fillRoundedRectangle (3.0f, 3.0f, w - 6.0f, h - 6.0f, 4.0f * s);

    // Header band.
    g.setFillType (juce::ColourGradient (juce::Colour (0xFFEEEEEE), 0.0f, 2.0f + (float) (int) (6.5f * s),
                                         juce::Colour (0xFFD1D1D1), 0.0f, 2.0f + (float) (int) (32.5f * s), false));
    // At scale 1 the band covers y 3 to 43, reaching below the separator at 34.5. The surplus
    // takes the lower rounded corners into the area that the next fill paints over.
    g.fillRoundedRectangle (3.0f, 3.0f, w - 6.0f, (float) (int) (40.5f * s), 4.0f * s);

    // Square off the band's rounded lower corners.
    g.setColour (juce::Colour (0xFFEEEEEE));
    // Uses the body's colour, so the join is invisible. At scale 1 it covers y 35 to 75, well past
    // the end of the band at 43, and at scale 2 it covers 68 to 148 against a band that ends at
    // 84.
    g.fillRect (juce::Rectangle<float> (3.5f, 2.0f + 33.0f * s, w - 6.0f, 40.0f * s));

    // Separator with its shadow rows.
    const float lineY = 2.5f + 32.0f * s;
    // The half pixel in lineY centres a one-pixel line on a pixel row at whole scales: 34.5 at
    // scale 1 and 66.5 at 2. The offsets are plain pixels, so the shadow rows stay directly below
    // each other at every scale.
    auto line = [&] (juce::uint32 colour, float yOffset)
    {
        g.setColour (juce::Colour (colour));
        g.drawLine (3.0f, lineY + yOffset, w - 3.5f, lineY + yOffset);
    };

    line (0x99000000, 0.0f);

    // The shadow fades over three rows at exactly scale 1 and over four at any other scale,
    // including scales below 1.
    if (s == 1.0f)
    {
        line (0x55000000, 1.0f);
        line (0x22000000, 2.0f);
        line (0x11000000, 3.0f);
    }
    else
    {
        line (0x55000000, 1.0f);
        line (0x22000000, 2.0f);
        line (0x15000000, 3.0f);
        line (0x10000000, 4.0f);
    }

    // The opaque white line comes last and covers the row at offset 0, leaving a bright edge with
    // the fading rows beneath it. Drawn earlier, it would be darkened by that row.
    g.setColour (juce::Colours::white);
    g.drawLine (2.5f, lineY, w - 2.5f, lineY);

    // Title and message; no icon.
    textLayout.draw (g, juce::Rectangle<int> (textArea.getX(), textArea.getY() + (int) (0.5f * s),
                                              textArea.getWidth(), textArea.getHeight()).toFloat());
}

int LookAndFeelOverlay::getAlertBoxWindowFlags()
{
    // No window style flags are requested, hence no system title bar or system shadow; the box
    // paints its own edge in drawAlertBox.
    return 0;
}

int LookAndFeelOverlay::getAlertWindowButtonHeight()
{
    // The product is cut to whole pixels: 22 at scale 1, 33 at 1.5 (from 33.75) and 45 at 2.
    return (int) (22.5f * scale);
}

//==============================================================================
// Text editors

void LookAndFeelOverlay::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // An enabled field is plain white, whatever background colour id is set. A disabled one is
    // filled with alpha 0, which leaves the parent visible behind the text.
    g.setColour (editor.isEnabled() ? juce::Colour (0xFFFFFFFF) : juce::Colour (0x00000000));
    g.fillRect (0, 0, width, height);
}

void LookAndFeelOverlay::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.isEnabled())
        return;

    // Passing true also counts focus held by a child of the editor. A read-only editor keeps the
    // ordinary outline even with focus, as nothing can be typed there. Both outline colours are
    // fully transparent in standardColours, so until one is set the bevel below is all that shows.
    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId, false));
    else
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId, false).withMultipliedAlpha (0.75f));

    g.drawRect (0.0f, 0.0f, (float) width, (float) height, 1.0f);

    const auto shadow = editor.findColour (juce::TextEditor::shadowColourId, false);
    // The bevel is made one pixel taller than the editor, so its strongest bottom row falls
    // outside and the field looks shaded mainly from the top and sides.
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 1, 2, shadow, shadow, true, true);
}

//==============================================================================
// Popup menus and combo boxes

void LookAndFeelOverlay::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    // Menu colours are read from this object's own table and not from a component, so one
    // setColour call here reaches each menu that uses this look-and-feel.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

void LookAndFeelOverlay::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    PopupMenuPainting::drawScrollArrow (g, width, height, isScrollUpArrow, findColour (juce::PopupMenu::backgroundColourId),
                                        findColour (juce::PopupMenu::textColourId));
}

void LookAndFeelOverlay::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& sectionName)
{
    g.setFont (FontManager::getInstance()->getBoldFont (14.0f * scale, false));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The text box is the top 80 percent of the row and the text sits at its bottom: in a 25 px
    // row it ends at 20, leaving 5 px before the first item. The side margins are fixed at 12 px
    // on the left and 4 px on the right. The final 0 lets JUCE apply its default limit for
    // squeezing long names.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1, 0.0f);
}

void LookAndFeelOverlay::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        // A separator takes half the height of a normal item, or 10 px at every scale if the menu
        // sets no standard height.
        idealWidth = (int) (50.5f * scale);
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    if (standardMenuItemHeight > 0)
    {
        // The factor 1.3 is the ratio of row height to font height. A standard height of 20 allows
        // 15.4 px, so a 14 px font stays; a height of 16 allows 12.3 px and the font shrinks.
        // drawPopupMenuItem applies the same limit, and the two must be changed together.
        const float limit = (float) standardMenuItemHeight / 1.3f;

        if (font.getHeight() > limit)
            font.setHeight (limit);

        idealHeight = standardMenuItemHeight;
    }
    else
    {
        idealHeight = roundHalfToEven (font.getHeight() * 1.3f);
    }

    // Two row heights are added to the text for the icon column and the right margin. For the 18
    // px row that a 14 px font gives (18.2 rounded), that is 36 px, while drawing takes up 22 px
    // on the left and 4 px on the right, which leaves a little room for a sub-menu arrow.
    idealWidth = font.getStringWidth (text) + idealHeight * 2;
}

void LookAndFeelOverlay::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // The hover flag is fixed at false, so a combo box changes its face when pressed but not when
    // the mouse passes over it.
    drawAwesomeButtonBackground (g, 0.0f, 0.0f, (float) width, (float) height, false, isButtonDown, box.isEnabled());

    const auto insetX = (float) (int) (4.5f * scale);
    const auto insetY = (float) (int) (10.5f * scale);
    const float left = (float) buttonX + insetX - (float) (int) (2.5f * scale);
    const float top = (float) buttonY + insetY;
    // Clamped because the insets can exceed the button: at scale 1 the arrow is 20 px lower than
    // the button, so a 30 px button gives a 10 px arrow and one of 20 px or less gives an empty
    // triangle. A negative height would turn the arrow upside down.
    const float arrowW = juce::jmax (0.0f, (float) buttonW - 2.0f * insetX);
    const float arrowH = juce::jmax (0.0f, (float) buttonH - 2.0f * insetY);

    juce::Path arrow;
    arrow.addTriangle (left, top, left + arrowW, top, left + arrowW * 0.5f, top + arrowH);

    g.setColour (juce::Colour (0xFFFFFFFF));
    // The white copy goes first and one scale unit lower, so that it shows as a light edge under
    // the grey arrow.
    g.fillPath (arrow, juce::AffineTransform::translation (0.0f, scale));

    g.setColour (juce::Colour (0xFF808080));
    g.fillPath (arrow);
}

juce::Font LookAndFeelOverlay::getComboBoxFont (juce::ComboBox&)
{
    // Deliberately not scaled: the box's text stays 14 px at every scale.
    return regularFont (14.0f);
}

juce::Label* LookAndFeelOverlay::createComboBoxTextBox (juce::ComboBox&)
{
    // The new label is handed over to the combo box, which owns it from then on.
    return new juce::Label (juce::String(), juce::String());
}

void LookAndFeelOverlay::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // At scale 1 the label starts at 8, 2 and is 24 px narrower and 4 px lower than the box, which
    // leaves 16 px on the right for the arrow.
    label.setBounds ((int) (8.5f * scale), (int) (2.5f * scale),
                     box.getWidth() - (int) (24.5f * scale), box.getHeight() - (int) (4.5f * scale));
    label.setFont (getComboBoxFont (box));
}

void LookAndFeelOverlay::drawPopupMenuItem (juce::Graphics& g, int width, int height, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            juce::Image* image, const juce::Colour* textColour)
{
    const auto w = (float) width, h = (float) height;

    if (isSeparator)
    {
        // A dark line with a light one a pixel below it looks like a groove. The colours are
        // fixed, translucent black and white, so the groove works on light and dark menu
        // backgrounds without following the menu's colour ids.
        g.setColour (juce::Colour (0x55000000));
        g.drawLine (5.0f, h * 0.5f, w - 5.0f, h * 0.5f);
        g.setColour (juce::Colour (0x22FFFFFF));
        g.drawLine (5.0f, h * 0.5f + 1.0f, w - 5.0f, h * 0.5f + 1.0f);
        return;
    }

    // Has to run before the drawing that follows: no colour is set after it in this method, so the
    // text, tick and sub-menu arrow all use the one it leaves in the context. The highlight area
    // is one pixel smaller than the item on each side.
    PopupMenuPainting::beginItem (g, *this, juce::Rectangle<int> (1, 1, width - 2, height - 2), isActive, isHighlighted,
                                  textColour);

    auto font = getPopupMenuFont();

    // The same limit as in getIdealPopupMenuItemSize, so that text is drawn at the size at which
    // it was measured.
    if (font.getHeight() > h / 1.3f)
        font.setHeight (h / 1.3f);

    g.setFont (font);

    // The column for icons and ticks grows with the row: a row of 25 px gives 31 px in
    // whole-number arithmetic, and the text starts there even if the item has neither.
    const int leftBorder = (height * 5) / 4;

    // An icon takes the place of the tick, so a ticked item with an icon shows just the icon.
    // Large images are reduced to fit the column, while small ones keep their size and are
    // centred.
    if (image != nullptr)
    {
        g.drawImageWithin (*image, 2, 1, leftBorder - 4, height - 2,
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, false);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        const float ascent = font.getAscent();
        // The tick is fitted to the font's ascent and centred on the row, so it shrinks along with
        // the text in low rows. The true argument keeps its proportions.
        g.fillPath (tick, tick.getTransformToScaleToFit (juce::Rectangle<float> (2.0f, h * 0.5f - ascent * 0.5f,
                                                                                 (float) (leftBorder - 4), ascent),
                                                         true, juce::Justification::centred));
    }

    g.drawFittedText (text, leftBorder, 0, width - leftBorder - 4, height, juce::Justification::centredLeft, 1, 0.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        // A copy is changed, so the item's own font stays as it was. Three quarters of the height
        // and a slight squeeze set the shortcut apart from the text, and it is aligned right,
        // ending 8 px before the edge.
        auto shortcutFont = font;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, leftBorder, 0, width - leftBorder - 8, height,
                    juce::Justification::centredRight, true);
    }

    if (hasSubMenu)
    {
        // Asks for the menu font again instead of using the one reduced above, so the arrow's size
        // depends on the scale and not on the row's height. Its left edge does follow the row: 15
        // px from the right in a 25 px row.
        const float arrowH = 0.6f * getPopupMenuFont().getAscent();
        const float x = w - h * 0.6f;

        juce::Path arrow;
        arrow.addTriangle (x, h * 0.5f - arrowH * 0.5f, x, h * 0.5f + arrowH * 0.5f, x + arrowH * 0.6f, h * 0.5f);
        g.fillPath (arrow);
    }
}

//==============================================================================
// Labels, sliders and tooltips

void LookAndFeelOverlay::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId, false));

    // While the label is being edited its text editor shows the text; drawing it here too would
    // make both visible. The background above is filled in either case.
    if (label.isBeingEdited())
        return;

    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = getLabelFont (label);

    g.setColour (label.findColour (juce::Label::textColourId, false).withMultipliedAlpha (alpha));
    g.setFont (font);

    // Counts the whole lines that fit, with a minimum of one: 40 px at a 14 px font gives 2, and a
    // label lower than its font still draws one line. The 1.0 passed below forbids squeezing the
    // letters, so text that is too long is shortened instead.
    const int maxLines = juce::jmax (1, (int) ((float) label.getHeight() / font.getHeight()));

    g.drawFittedText (label.getText (false), 0, 0, label.getWidth(), label.getHeight(),
                      label.getJustificationType(), maxLines, 1.0f);
}

void LookAndFeelOverlay::drawLinearSlider (juce::Graphics& g, int, int, int width, int height,
                                           float, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Only a frame is drawn: value, range and slider style have no influence here. The colours are
    // looked up under the TextEditor ids, which lets a slider match the text fields, and
    // standardColours makes this outline transparent.
    g.setColour (slider.findColour (juce::TextEditor::focusedOutlineColourId, false));
    g.drawRect (0, 0, width, height, 2);

    const auto shadow = slider.findColour (juce::TextEditor::shadowColourId, false).withMultipliedAlpha (0.75f);
    // Two of the bevel's four rows at the bottom fall below the slider, so the shading is heavier
    // at the top, as with the text editor.
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 4, shadow, shadow, true, true);
}

juce::Label* LookAndFeelOverlay::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new OutsideTextLabel();
    // A bar slider has its text lying on the bar itself, so the label gets a clear background, and
    // the editor opened over it one of 70 percent opacity.
    const bool isBar = slider.getSliderStyle() == juce::Slider::LinearBar;

    // A fixed 14 px: the text box does not follow the scale.
    label->setFont (regularFont (14.0f));
    label->setJustificationType (juce::Justification::centred);

    // The colours are read from the slider once, at creation; a later change on the slider does
    // not reach this label until a new text box is created. The text at rest uses the Label id,
    // unlike the editing colour set below, which comes from the slider's text box id.
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Label::textColourId, false));
    label->setColour (juce::Label::backgroundColourId,
                      isBar ? juce::Colours::transparentBlack
                            : slider.findColour (juce::Slider::textBoxBackgroundColourId, false));
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId, false));
    // JUCE's Label passes colours set on itself to the text editor it opens, which is why
    // TextEditor ids are set on a label.
    label->setColour (juce::TextEditor::backgroundColourId,
                      slider.findColour (juce::Slider::textBoxBackgroundColourId, false).withAlpha (isBar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);

    label->setSize (50, 20);
    return label;
}

// Used for both measuring and painting, so the lines break at the same places in each. Text wraps
// at 300 px at scale 1 and 601 px at scale 2, and JUCE then evens out the line lengths, so the
// layout is often narrower than that limit.
juce::TextLayout LookAndFeelOverlay::layoutTooltipText (const juce::String& text, const juce::Colour& colour)
{
    const auto font = regularFont (14.0f * scale);
    const auto maxWidth = (float) (int) (300.5f * scale);

    juce::AttributedString string;
    string.setJustification (juce::Justification::left);
    string.append (text, font, colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, maxWidth);
    return layout;
}

juce::Rectangle<int> LookAndFeelOverlay::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    // Black stands in for the real colour, which has no effect on the measured size.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    const int w = (int) layout.getWidth();
    const int h = (int) layout.getHeight();

    // Beside the mouse, away from the nearer edges (as JUCE places its own
    // tooltips), then moved, never shrunk, to lie inside the parent area: the
    // box is exactly the size of its text. A box larger than the area keeps
    // its top-left corner in the area.
    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6;

    // The minimum is taken first and the maximum last, so the top-left corner wins if both edges
    // cannot be kept. In an area from 0 to 400 with the mouse at 150, a tip 300 px wide would
    // start at 174 and moves to 100; one of 500 px would get -100 and is put at 0.
    return { juce::jmax (parentArea.getX(), juce::jmin (x, parentArea.getRight() - w)),
             juce::jmax (parentArea.getY(), juce::jmin (y, parentArea.getBottom() - h)), w, h };
}

void LookAndFeelOverlay::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    // The layout is built anew from the text, since nothing is kept from getTooltipBounds. A
    // change to the font or the wrapping width therefore belongs in layoutTooltipText, where both
    // calls pick it up.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<float> ((float) width, (float) height));
}

//==============================================================================
// Document windows

void LookAndFeelOverlay::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                     int titleSpaceX, int, const juce::Image*, bool)
{
    const float s = scale;

    g.setFillType (juce::ColourGradient (juce::Colour (0xFFFFFFFF), 0.0f, (float) (int) (6.5f * s),
                                         juce::Colour (0xFFD1D1D1), 0.0f, (float) (int) (32.5f * s), false));
    // A corner size of 0 makes this a plain rectangle. It is twice as high as the bar, and the
    // part below the bar is cut off by the clip region JUCE sets for the title bar.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, 2.0f * (float) h, 0.0f);

    g.setColour (juce::Colour (0xFFEEEEEE));
    // Covers the bar from y 33.5 at scale 1, just after the gradient ends at 32. A bar higher than
    // that shows a flat strip below the shaded part.
    g.fillRoundedRectangle (0.5f, 33.0f * s + 0.5f, (float) w - 2.0f, 2.0f * (float) h, 0.0f);

    g.setFont (FontManager::getInstance()->getBoldFont (16.0f * s, false));

    const int textX = titleSpaceX + (int) (10.5f * s);
    const auto title = window.getName();

    // White goes first, one pixel lower, as with the button captions. Neither the window's icon
    // nor its active state is used, so the title looks the same when the window loses focus.
    g.setColour (juce::Colour (0xFFFFFFFF));
    g.drawText (title, textX, 1, w, h, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xFF111111));
    g.drawText (title, textX, 0, w, h, juce::Justification::centredLeft, true);
}

juce::Button* LookAndFeelOverlay::createDocumentWindowButton (int buttonType)
{
    // Returning null for the minimise and maximise buttons means the window gets none, even if it
    // asks for them.
    if (buttonType != juce::DocumentWindow::closeButton)
        return nullptr;

    const juce::Colour colour (0xFF050505);
    auto* button = new juce::ShapeButton ("close", colour, colour, colour);

    juce::Path cross;
    // The cross is drawn in a unit square, because its size does not matter here: setShape
    // stretches it to the button's bounds and, with its second true, keeps the proportions.
    cross.addLineSegment ({ 0.25f, 0.25f, 0.75f, 0.75f }, 0.1f);
    cross.addLineSegment ({ 0.75f, 0.25f, 0.25f, 0.75f }, 0.1f);
    button->setShape (cross, true, true, false);

    return button;
}

void LookAndFeelOverlay::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY,
                                                        int titleBarW, int titleBarH, juce::Button*, juce::Button*,
                                                        juce::Button* closeButton, bool)
{
    // A window can be created without a close button, and the other two buttons are not positioned
    // because createDocumentWindowButton makes none.
    if (closeButton == nullptr)
        return;

    const int buttonWidth = titleBarH - titleBarH / 8;
    const int buttonHeight = (int) (titleBarH / 2.6);

    // For a bar 32 px high at scale 1 the button is 28 by 12 px, its right edge 7 + 3 = 10 px from
    // the end of the bar and its top 11 px down, which places it roughly in the middle of the
    // height.
    closeButton->setBounds (titleBarX + titleBarW - buttonWidth - buttonWidth / 4 - (int) (3.5f * scale),
                            titleBarY + buttonHeight - 1, buttonWidth, buttonHeight);
}
