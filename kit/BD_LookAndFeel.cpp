/*
 * Gives JUCE widgets their brand look: sliders are painted from an asset, the other widgets from
 * paths, colours and fonts of the FontManager. For a slider, the value becomes a position, the
 * position becomes bounds, an opacity or an angle, and these are set on the asset just before it
 * paints. The asset therefore keeps the settings of the last slider drawn with it. Menu sizes are
 * computed apart from menu drawing, so the two have to use the same font and scale. Colours come
 * from one table that can be applied again at any time.
 */
#include "BD_LookAndFeel.h"

#include "FontManager.h"
#include "OutsideTextLabel.h"
#include "PopupMenuFocus.h"

#include <cmath>

// Ids of components outside juce_gui_basics are written as values, with the
// names they carry in JUCE 7.
const juce::uint32 BD_LookAndFeel::standardColours[98][2] = {
    {(juce::uint32) juce::TextButton::buttonColourId, 0xffffffffU},
    {(juce::uint32) juce::TextButton::buttonOnColourId, 0xffffffffU},
    {(juce::uint32) juce::TextButton::textColourOnId, 0xffffffffU},
    {(juce::uint32) juce::TextButton::textColourOffId, 0xffffffffU},
    {(juce::uint32) juce::ToggleButton::textColourId, 0xffffffffU},
    {(juce::uint32) juce::TextEditor::backgroundColourId, 0xffe0e0e0U},
    {(juce::uint32) juce::TextEditor::textColourId, 0xff000000U},
    {(juce::uint32) juce::TextEditor::highlightColourId, 0xffaaaaaaU},
    {(juce::uint32) juce::TextEditor::highlightedTextColourId, 0xff000000U},
    {(juce::uint32) juce::TextEditor::outlineColourId, 0x00000000U},
    {(juce::uint32) juce::TextEditor::focusedOutlineColourId, 0x00000000U},
    {(juce::uint32) juce::TextEditor::shadowColourId, 0x38000000U},
    {(juce::uint32) juce::CaretComponent::caretColourId, 0xff000000U},
    {(juce::uint32) juce::Label::backgroundColourId, 0x00000000U},
    {(juce::uint32) juce::Label::textColourId, 0xffd9d8d9U},
    {(juce::uint32) juce::Label::outlineColourId, 0xff111111U},
    {(juce::uint32) juce::Label::textWhenEditingColourId, 0xff000000U},
    {(juce::uint32) juce::ScrollBar::backgroundColourId, 0x00000000U},
    {(juce::uint32) juce::ScrollBar::thumbColourId, 0xffffffffU},
    {(juce::uint32) juce::TreeView::linesColourId, 0x4c000000U},
    {(juce::uint32) juce::TreeView::backgroundColourId, 0x00000000U},
    {(juce::uint32) juce::TreeView::dragAndDropIndicatorColourId, 0x80ff0000U},
    {(juce::uint32) juce::PopupMenu::backgroundColourId, 0xff151515U},
    {(juce::uint32) juce::PopupMenu::textColourId, 0xffffffffU},
    {(juce::uint32) juce::PopupMenu::headerTextColourId, 0x66ffffffU},
    {(juce::uint32) juce::PopupMenu::highlightedTextColourId, 0xffffffffU},
    {(juce::uint32) juce::PopupMenu::highlightedBackgroundColourId, 0xff323232U},
    {(juce::uint32) juce::ComboBox::buttonColourId, 0xffbbbbffU},
    {(juce::uint32) juce::ComboBox::outlineColourId, 0xb2808080U},
    {(juce::uint32) juce::ComboBox::textColourId, 0xffffffffU},
    {(juce::uint32) juce::ComboBox::backgroundColourId, 0xff000000U},
    {(juce::uint32) juce::ComboBox::arrowColourId, 0x99000000U},
    {(juce::uint32) juce::TextPropertyComponent::backgroundColourId, 0xffffffffU},
    {(juce::uint32) juce::TextPropertyComponent::textColourId, 0xff000000U},
    {(juce::uint32) juce::TextPropertyComponent::outlineColourId, 0xb2808080U},
    {(juce::uint32) juce::ListBox::backgroundColourId, 0xffffffffU},
    {(juce::uint32) juce::ListBox::outlineColourId, 0xb2808080U},
    {(juce::uint32) juce::ListBox::textColourId, 0xff000000U},
    {(juce::uint32) juce::Slider::backgroundColourId, 0x00000000U},
    {(juce::uint32) juce::Slider::thumbColourId, 0xffffffffU},
    {(juce::uint32) juce::Slider::trackColourId, 0x7fffffffU},
    {(juce::uint32) juce::Slider::rotarySliderFillColourId, 0x7f0000ffU},
    {(juce::uint32) juce::Slider::rotarySliderOutlineColourId, 0x66000000U},
    {(juce::uint32) juce::Slider::textBoxTextColourId, 0xff000000U},
    {(juce::uint32) juce::Slider::textBoxBackgroundColourId, 0xffffffffU},
    {(juce::uint32) juce::Slider::textBoxHighlightColourId, 0xffaaaaaaU},
    {(juce::uint32) juce::Slider::textBoxOutlineColourId, 0xb2808080U},
    {(juce::uint32) juce::ResizableWindow::backgroundColourId, 0xff777777U},
    {(juce::uint32) juce::AlertWindow::backgroundColourId, 0xffedededU},
    {(juce::uint32) juce::AlertWindow::textColourId, 0xff000000U},
    {(juce::uint32) juce::AlertWindow::outlineColourId, 0xff666666U},
    {(juce::uint32) juce::ProgressBar::backgroundColourId, 0xffeeeeeeU},
    {(juce::uint32) juce::ProgressBar::foregroundColourId, 0xffaaaaeeU},
    {(juce::uint32) juce::TooltipWindow::backgroundColourId, 0xffffffffU},
    {(juce::uint32) juce::TooltipWindow::textColourId, 0xff000000U},
    {(juce::uint32) juce::TooltipWindow::outlineColourId, 0x4c000000U},
    {(juce::uint32) juce::TabbedComponent::backgroundColourId, 0x00000000U},
    {(juce::uint32) juce::TabbedComponent::outlineColourId, 0xff777777U},
    {(juce::uint32) juce::TabbedButtonBar::tabOutlineColourId, 0x80000000U},
    {(juce::uint32) juce::TabbedButtonBar::frontOutlineColourId, 0x90000000U},
    {(juce::uint32) juce::Toolbar::backgroundColourId, 0xfff6f8f9U},
    {(juce::uint32) juce::Toolbar::separatorColourId, 0x4c000000U},
    {(juce::uint32) juce::Toolbar::buttonMouseOverBackgroundColourId, 0x4c0000ffU},
    {(juce::uint32) juce::Toolbar::buttonMouseDownBackgroundColourId, 0x800000ffU},
    {(juce::uint32) juce::Toolbar::labelTextColourId, 0xff000000U},
    {(juce::uint32) juce::Toolbar::editingModeOutlineColourId, 0xffff0000U},
    {(juce::uint32) juce::DrawableButton::textColourId, 0xff000000U},
    {(juce::uint32) juce::DrawableButton::textColourOnId, 0xff000000U},
    {(juce::uint32) juce::DrawableButton::backgroundColourId, 0x00000000U},
    {(juce::uint32) juce::DrawableButton::backgroundOnColourId, 0xaabbbbffU},
    {(juce::uint32) juce::HyperlinkButton::textColourId, 0xcc1111eeU},
    {(juce::uint32) juce::GroupComponent::outlineColourId, 0x66000000U},
    {(juce::uint32) juce::GroupComponent::textColourId, 0xff000000U},
    {(juce::uint32) juce::BubbleComponent::backgroundColourId, 0xeeeeeebbU},
    {(juce::uint32) juce::BubbleComponent::outlineColourId, 0x77000000U},
    {(juce::uint32) juce::DirectoryContentsDisplayComponent::highlightColourId, 0xffaaaaaaU},
    {(juce::uint32) juce::DirectoryContentsDisplayComponent::textColourId, 0xff000000U},
    {(juce::uint32) 0x1000440, 0x66ddddddU}, // LassoComponent::lassoFillColourId
    {(juce::uint32) 0x1000441, 0x99111111U}, // LassoComponent::lassoOutlineColourId
    {(juce::uint32) 0x1005000, 0xffffffffU}, // MidiKeyboardComponent::whiteNoteColourId
    {(juce::uint32) 0x1005001, 0xff000000U}, // MidiKeyboardComponent::blackNoteColourId
    {(juce::uint32) 0x1005002, 0x66000000U}, // MidiKeyboardComponent::keySeparatorLineColourId
    {(juce::uint32) 0x1005003, 0x80ffff00U}, // MidiKeyboardComponent::mouseOverKeyOverlayColourId
    {(juce::uint32) 0x1005004, 0xffb6b600U}, // MidiKeyboardComponent::keyDownOverlayColourId
    {(juce::uint32) 0x1005005, 0xff000000U}, // MidiKeyboardComponent::textLabelColourId
    {(juce::uint32) 0x1004000, 0xffd3d3d3U}, // MidiKeyboardComponent::upDownButtonBackgroundColourId
    {(juce::uint32) 0x1004001, 0xff000000U}, // MidiKeyboardComponent::upDownButtonArrowColourId
    {(juce::uint32) 0x1004500, 0xffffffffU}, // CodeEditorComponent::backgroundColourId
    {(juce::uint32) 0x1004502, 0xffaaaaaaU}, // CodeEditorComponent::highlightColourId
    {(juce::uint32) 0x1004503, 0xff000000U}, // CodeEditorComponent::defaultTextColourId
    {(juce::uint32) 0x1004504, 0x44999999U}, // CodeEditorComponent::lineNumberBackgroundId
    {(juce::uint32) 0x1004505, 0x44000000U}, // CodeEditorComponent::lineNumberTextId
    {(juce::uint32) 0x1007000, 0xffe5e5e5U}, // ColourSelector::backgroundColourId
    {(juce::uint32) 0x1007001, 0xffffffffU}, // ColourSelector::labelTextColourId
    {(juce::uint32) 0x100ad00, 0x00000000U}, // KeyMappingEditorComponent::backgroundColourId
    {(juce::uint32) 0x100ad01, 0xff000000U}, // KeyMappingEditorComponent::textColourId
    {(juce::uint32) 0x1004100, 0xffffffffU}, // FileSearchPathListComponent::backgroundColourId
    {(juce::uint32) 0x1000850, 0xff000000U}, // FileChooserDialogBox::titleTextColourId
};

namespace
{
// drawLabel() looks for this character and draws it 1.7 times larger than the rest of the text.
constexpr juce::juce_wchar infinitySign = 0x221E;
}

BD_LookAndFeel::BD_LookAndFeel()
{
    // A value not above 0 marks that no scale has been given yet; the label outline then falls
    // back to a thickness of 1.
    scale = -1.0f;
    applyColourTable();
}

BD_LookAndFeel::~BD_LookAndFeel() = default;

// Each entry replaces the colour stored under its id in this look and feel. Ids that are not in
// the table keep what the base class gave them.
void BD_LookAndFeel::applyColourTable()
{
    for (auto& entry : standardColours)
        setColour ((int) entry[0], juce::Colour (entry[1]));
}

// Puts the table's colours back over later changes to the same ids. The scale, the asset and
// colours under other ids stay as they are.
void BD_LookAndFeel::init()
{
    fontSize = 16.0f;
    applyColourTable();
}

// Reaches the asset held at this moment. setAsset() does not pass the stored scale on, so an asset
// set later needs its own scale or another call here.
void BD_LookAndFeel::setScale (float newScale)
{
    scale = newScale;
    if (asset != nullptr)
        asset->setScale (newScale);
}

// A null asset is allowed: both slider methods then draw nothing.
void BD_LookAndFeel::setAsset (std::shared_ptr<BD_Asset> newAsset, int index)
{
    asset = std::move (newAsset);
    assetIndex = index;
}

//==============================================================================
juce::Rectangle<float> BD_LookAndFeel::linearDrawingArea (float w, float h) const noexcept
{
    // The paddings are fractions of the full size, not of what the other side leaves. For a width
    // of 200 with 0.1 on the left and 0.2 on the right, x is 20 and the width is 180 - 40 = 140.
    // Paddings that add up to more than 1 give a width or height of 0 instead of a negative one.
    const float x = padLeft * w;
    const float y = padTop * h;
    return {x, y, juce::jmax (0.0f, juce::jmax (0.0f, w - x) - padRight * w),
            juce::jmax (0.0f, juce::jmax (0.0f, h - y) - padBottom * h)};
}

// Works from the slider's value, so a skew set on the slider has no effect on the drawing. With a
// range of 0 to 10, a value of 2.5 and a mapping from 0.1 to 0.9, the result is 0.25 * 0.8 + 0.1 =
// 0.3. A mapping whose start is above its end runs backwards.
float BD_LookAndFeel::mappedLinearPosition (const juce::Slider& slider) const noexcept
{
    const double range = slider.getMaximum() - slider.getMinimum();
    // An empty range has no position; the start of the mapping stands in for
    // the NaN that the division would give.
    const float p = range != 0.0 ? (float) ((slider.getValue() - slider.getMinimum()) / range) : 0.0f;
    return std::isfinite (p) ? p * (maxVal - minVal) + minVal : minVal;
}

juce::Rectangle<float> BD_LookAndFeel::linearAssetRectangle (int mode, juce::Rectangle<float> area, float aw, float p,
                                                             float& opacity)
{
    // The move modes shift a piece of width aw, the grow modes change the size with one edge or
    // the centre fixed, and the fade modes keep the whole area and report an opacity. The -1 set
    // below tells the caller that the mode has no opacity.
    const float X = area.getX(), Y = area.getY(), W = area.getWidth(), H = area.getHeight();
    opacity = -1.0f;

    switch (mode)
    {
        // The travel is the width less the asset's own width, so the asset ends flush with the
        // area at position 1. For X 10, W 200 and aw 20, position 0.5 gives x = 10 + 180 * 0.5 =
        // 100.
        case moveRight: return {X + (W - aw) * p, Y, aw, H};
        case moveLeft: return {X + (W - aw) * (1.0f - p), Y, aw, H};
        case growDown: return {X, Y, W, juce::jmax (0.0f, H - (1.0f - p) * H)};
        // Growing up has to move the top and shrink the height together to keep the bottom fixed:
        // with Y 0 and H 100, position 0.3 gives top 70 and height 30.
        case growUp: return {X, Y + (1.0f - p) * H, W, juce::jmax (0.0f, (Y + H) - (Y + (1.0f - p) * H))};
        case growRight: return {X, Y, juce::jmax (0.0f, W - (1.0f - p) * W), H};
        case growLeft: return {X + (1.0f - p) * W, Y, juce::jmax (0.0f, (X + W) - (X + (1.0f - p) * W)), H};
        case growHorizontally:
        {
            // This is the margin on each side: a width of 200 at position 0.5 gives 50, which
            // leaves the middle 100. It is taken off once by moving the left edge and once more
            // from the width.
            const float d = (float) ((1.0 - (double) p) * 0.5 * (double) W);
            return {X + d, Y, juce::jmax (0.0f, juce::jmax (0.0f, (X + W) - (X + d)) - d), H};
        }
        case growVertically:
        {
            const float d = (float) ((1.0 - (double) p) * 0.5 * (double) H);
            return {X, Y + d, W, juce::jmax (0.0f, juce::jmax (0.0f, (Y + H) - (Y + d)) - d)};
        }
        case fadeIn: opacity = p; break;
        case fadeOut: opacity = 1.0f - p; break;
        // Full opacity is reached at the middle and kept from there: 0.25 gives 0.5, and 0.5 or
        // more gives 1. The second-half fade mirrors this, so 0.75 gives 0.5 and 1 gives 0.
        case fadeInFirstHalf: opacity = p < 0.5f ? 2.0f * p : 1.0f; break;
        case fadeOutSecondHalf: opacity = p < 0.5f ? 1.0f : 2.0f * (1.0f - p); break;
        default: break;
    }
    return area;
}

void BD_LookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                       juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (asset == nullptr)
        return;

    // JUCE's own position, slider positions and style are ignored; the area starts at the
    // component's origin, and the direction mode decides what moves.
    const auto area = linearDrawingArea ((float) width, (float) height);
    const float p = mappedLinearPosition (slider);
    asset->setRectanglePlacement (juce::RectanglePlacement (juce::RectanglePlacement::centred));

    // In the move and grow modes this stays -1 and the asset's alpha is left alone, so it keeps
    // the alpha it had before.
    float opacity = -1.0f;
    const auto r = linearAssetRectangle (direction, area, asset->getWidth (0), p, opacity);
    // Set inside our own painting: a repaint notice here would paint for ever.
    if (opacity >= 0.0f || (direction >= fadeIn && direction <= fadeOutSecondHalf))
        asset->setAlphaSilently (opacity);

    // The bounds differ with each value, so they have to be in place before the asset paints.
    asset->setModifiedBounds (r, false);
    asset->paint (g);
}

void BD_LookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPos, float, float,
                                       juce::Slider&)
{
    if (asset == nullptr)
        return;

    // The same rule as in BD_Geometry: a scale not above 0 counts as 1, and design units are twice
    // the pixels. A core of 200 x 200 fills 100 x 100 pixels at scale 1.
    const float assetScale = asset->getScale() > 0.0f ? asset->getScale() : 1.0f;
    const auto core = asset->getCoreBounds();
    asset->setModifiedBounds ({0.0f, 0.0f, core.getWidth() * assetScale * 0.5f, core.getHeight() * assetScale * 0.5f},
                              true);
    // JUCE gives the position as a proportion from 0 to 1. It is spread over this class's own
    // angles instead of the ones JUCE passes in: from -2 to 2, a position of 0.25 gives -1.
    asset->setAngle (rotaryStart + (rotaryEnd - rotaryStart) * sliderPos);
    asset->paint (g);
}

//==============================================================================
juce::Label* BD_LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // Handed over as a plain pointer because the slider takes ownership of the label it asks for.
    auto* label = new OutsideTextLabel();
    label->setFont (FontManager::getInstance()->getSemiBoldFont (fontSize * getScaleOrOne(), false));
    label->setJustificationType (juce::Justification::centred);
    // The colours are copied from the slider here, so a later change on the slider needs a new
    // text box to show. The label has one text colour at rest and another while its editor is
    // open, hence the two different sources for text.
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Label::textColourId));
    label->setColour (juce::Label::backgroundColourId, slider.findColour (juce::Slider::textBoxBackgroundColourId));
    label->setColour (juce::Label::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::TextEditor::backgroundColourId, slider.findColour (juce::Slider::textBoxBackgroundColourId));
    label->setColour (juce::TextEditor::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setSize (slider.getTextBoxWidth(), slider.getTextBoxHeight());
    return label;
}

void BD_LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const float s = getScaleOrOne();
    const auto local = label.getLocalBounds();

    // The background, like the outline at the end, is looked up in this look and feel, while the
    // text colour comes from the label itself.
    g.setColour (findColour (juce::Label::backgroundColourId));
    g.fillRoundedRectangle (local.toFloat(), 3.0f * s);

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));

    const auto text = label.getText();
    const auto fontA = FontManager::getInstance()->getSemiBoldFont (fontSize * s, false);
    // One text call cannot mix two font sizes, so a text with the infinity sign is measured and
    // drawn character by character. Other text takes the plain path below, which can also wrap and
    // squeeze.
    if (text.containsChar (infinitySign))
    {
        const auto fontB = FontManager::getInstance()->getSemiBoldFont (1.7f * fontSize * s, false);
        // Label::setFont() asks for a repaint when the font differs, so setting an equal font on
        // later paints does not cause another one.
        label.setFont (fontA);

        int total = 0;
        for (auto c : text)
            total += (c == infinitySign ? fontB : fontA).getStringWidth (juce::String::charToString (c));

        // Centres the whole run, whatever justification the label has: characters of 10 and 20
        // pixels in a label 100 wide start at 35. A run wider than the label gets a negative start
        // and sticks out equally on both sides.
        float x = (float) (label.getWidth() - total) * 0.5f;
        for (auto c : text)
        {
            const auto& font = c == infinitySign ? fontB : fontA;
            g.setFont (font);
            const auto one = juce::String::charToString (c);
            // Each character gets a box as wide as the label, with x as its left edge, so its own
            // box does not cut it off.
            g.drawText (one, (int) x, 0, label.getWidth(), label.getHeight(), juce::Justification::centredLeft, false);
            x += (float) g.getCurrentFont().getStringWidth (one);
        }
    }
    else
    {
        g.setFont (fontA);
        label.setFont (fontA);
        // The line limit is the number of whole font heights that fit, but at least one: a label
        // 40 high with a font height of 16 allows two lines.
        g.drawFittedText (text, 0, 0, label.getWidth(), label.getHeight(), label.getJustificationType(),
                          juce::jmax (1, (int) ((float) label.getHeight() / fontA.getHeight())),
                          label.getMinimumHorizontalScale());
    }

    g.setColour (findColour (juce::Label::outlineColourId));
    // The thickness is the scale cut to a whole number, so 1.75 still gives one pixel and 2 gives
    // two.
    g.drawRect (local, scale > 0.0f ? (int) scale : 1);
}

//==============================================================================
juce::Typeface::Ptr BD_LookAndFeel::getTypefaceForFont (const juce::Font&)
{
    // The name and style of the requested font play no part. JUCE asks the default look and feel
    // for typefaces, so this takes effect when this object is the default one.
    return FontManager::getInstance()->getRegularTypeFace (false);
}

void BD_LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                           bool highlighted, bool down)
{
    const auto w = button.getWidth(), h = button.getHeight();
    // The shorter side decides: 100 x 30 gives 40 and 12, so the corner is 12.
    const float corner = (float) juce::jmin ((int) std::nearbyint (0.4f * (float) w), (int) std::nearbyint (0.4f * (float) h));

    juce::Path plate;
    // The inset of 2 leaves room for the outline, half of which lies outside the path.
    plate.addRoundedRectangle (2.0f, 2.0f, (float) w - 4.0f, (float) h - 4.0f, corner);

    auto c = backgroundColour.withMultipliedSaturation (0.3f);
    // A pressed look needs the highlight as well; a button that is down without it keeps the plain
    // colour. On a hover, bright colours get darker and dark ones brighter, so the change shows on
    // both.
    if (highlighted && down)
        c = c.brighter (0.4f);
    else if (highlighted)
        c = c.getBrightness() > 0.5f ? c.darker (0.1f) : c.brighter (0.1f);

    g.setColour (c);
    g.fillPath (plate);
    g.setColour (c.contrasting (1.0f).withAlpha (highlighted ? 0.6f : 0.4f));
    g.strokePath (plate, juce::PathStrokeType (highlighted ? 2.0f : 1.4f));
}

void BD_LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // The box is at most 20 pixels and leaves 4 pixels of the height free: a button 18 high gets a
    // box of 14 placed 2 from the top. The text start below is derived from the same size.
    const int t = juce::jmin (20, button.getHeight() - 4);
    drawTickBox (g, button, 4.0f, (float) (button.getHeight() - t) * 0.5f, (float) t, (float) t,
                 button.getToggleState(), button.isEnabled(), highlighted, down);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (juce::Font ("Arial", fontSize * getScaleOrOne(), juce::Font::bold));
    // Has to follow setColour(), which would replace the opacity again.
    if (!button.isEnabled())
        g.setOpacity (0.5f);

    g.drawFittedText (button.getButtonText(), t + 5, 4, button.getWidth() - (t + 5) - 2, button.getHeight() - 8,
                      juce::Justification::centredLeft, 10);
}

void BD_LookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                  bool ticked, bool enabled, bool, bool)
{
    // The shapes below are given on a 9 x 9 grid that is stretched to the requested area. At a
    // size of 18 a grid unit is 2 pixels, so the box is 12 x 12 and starts 4 below the top; the
    // tick reaches above it to the top edge.
    const auto grid = juce::AffineTransform::scale (w / 9.0f, h / 9.0f).translated (x, y);

    juce::Path box;
    box.addRoundedRectangle (0.0f, 2.0f, 6.0f, 6.0f, 1.0f);
    box.applyTransform (grid);
    g.setColour (enabled ? juce::Colours::darkgrey : juce::Colours::lightgrey.withAlpha (0.1f));
    g.fillPath (box);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (box, juce::PathStrokeType (0.9f), {});

    if (ticked)
    {
        juce::Path tick;
        tick.startNewSubPath (1.5f, 3.0f);
        tick.lineTo (3.0f, 6.0f);
        tick.lineTo (6.0f, 0.0f);
        g.setColour (enabled ? juce::Colours::white : juce::Colours::grey);
        // JUCE transforms the points before it widens the line, so the tick's thickness stays at
        // 2.5 pixels for every box size, just as the outline's stays at 0.9.
        g.strokePath (tick, juce::PathStrokeType (2.5f), grid);
    }
}

void BD_LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (!editor.isEnabled())
        return;
    // The colour table makes this outline fully transparent, so a line appears once the editor or
    // a later setColour() gives it a visible colour.
    g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

void BD_LookAndFeel::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                                        bool isMouseDown)
{
    const auto area = button.getTextArea().toFloat();
    float length = area.getWidth(), depth = area.getHeight();
    // On a vertical bar the text runs along the height. An area of 30 x 120 gives a length of 120
    // and a depth of 30, and so a font height of 18.
    if (button.getTabbedButtonBar().isVertical())
        std::swap (length, depth);

    juce::Font font (depth * 0.6f, juce::Font::plain);
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AffineTransform t;
    switch (button.getTabbedButtonBar().getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            // The text is laid out from (0, 0), so the turn comes first and the shift second. At
            // the left it starts in the bottom corner and reads upwards; at the right it starts in
            // the top corner and reads downwards.
            t = t.rotated (-juce::MathConstants<float>::halfPi).translated (area.getX(), area.getBottom());
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            t = t.rotated (juce::MathConstants<float>::halfPi).translated (area.getRight(), area.getY());
            break;
        default: t = t.translated (area.getX(), area.getY()); break;
    }

    // The front tab's colour id is tried first, then the general one. The colour table sets
    // neither, and without them the text takes a colour that contrasts with the tab.
    juce::Colour col;
    if (button.isFrontTab()
        && (button.isColourSpecified (juce::TabbedButtonBar::frontTextColourId)
            || isColourSpecified (juce::TabbedButtonBar::frontTextColourId)))
        col = findColour (juce::TabbedButtonBar::frontTextColourId);
    else if (button.isColourSpecified (juce::TabbedButtonBar::tabTextColourId)
             || isColourSpecified (juce::TabbedButtonBar::tabTextColourId))
        col = findColour (juce::TabbedButtonBar::tabTextColourId);
    else
        col = button.getTabBackgroundColour().contrasting (1.0f);

    // Disabled wins over hover and press: it gives 0.3 in either case.
    const float alpha = button.isEnabled() ? ((isMouseOver || isMouseDown) ? 1.0f : 0.8f) : 0.3f;
    g.setColour (col.withMultipliedAlpha (alpha));
    g.setFont (font);
    g.addTransform (t);
    // Allows one line for every 12 pixels of depth, but at least one, so a depth of 30 gives two.
    g.drawFittedText (button.getButtonText().trim(), 0, 0, (int) length, (int) depth, juce::Justification::centred,
                      juce::jmax (1, (int) depth / 12));
}

//==============================================================================
void BD_LookAndFeel::preparePopupMenuWindow (juce::Component& menuWindow)
{
    juce::LookAndFeel_V4::preparePopupMenuWindow (menuWindow);
    PopupMenuFocus::watch (menuWindow);
}

void BD_LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (menuBackgroundColour);
    g.fillRect (0, 0, width, height);
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.drawRect (0, 0, width, height, 1);
    // The light lines come after the dark frame so that they lie over it at the top and left. The
    // left one starts at 1, which keeps the corner from being lightened twice.
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawLine (0.0f, 0.0f, (float) width, 0.0f, 1.0f);
    g.drawLine (0.0f, 1.0f, 0.0f, (float) height - 1.0f, 1.0f);
}

void BD_LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                        bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                        const juce::String& text, const juce::String& shortcutKeyText,
                                        const juce::Drawable* icon, const juce::Colour* textColour)
{
    const float s = menuScale();

    if (isSeparator)
    {
        const int rh = juce::jmax (0, area.getHeight());
        juce::Rectangle<int> r (area.getX() + 5, area.getY(), juce::jmax (0, area.getWidth() - 10), rh);
        // Leaves the two lines in the middle: a row 10 high loses 4 from the top, so the dark line
        // is on row 4 and the light one on row 5. The limits keep the amount from going negative
        // in a row less than 2 high.
        r.removeFromTop (juce::jmax (0, juce::jmin (rh / 2 - 1, rh)));
        g.setColour (juce::Colour (0x22000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x10ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);
    // Reducing an area narrower or lower than 2 pixels would leave a negative size, which the
    // widths below build on.
    r.setSize (juce::jmax (0, r.getWidth()), juce::jmax (0, r.getHeight()));

    auto colour = textColour != nullptr ? *textColour : BD::TEXT_LABEL.colour();
    if (isHighlighted)
    {
        g.setColour (BD::WHITE_DARK.withAlpha (0.3f));
        g.fillRect (r);
        // A highlighted row drops the item's own text colour in favour of the common one.
        colour = BD::TEXT_LABEL;
    }

    // The tick, the submenu arrow and both texts are drawn with this colour, so the lower opacity
    // of an inactive item covers them all. The icon is given its own opacity of 1.
    g.setColour (colour);
    if (!isActive)
        g.setOpacity (0.3f);

    const auto font = FontManager::getInstance()->getRegularFont (14.0f * s, false);
    g.setFont (font);

    // The icon column is reserved even when the item has no icon or tick, so all texts start at
    // the same distance. A row 20 high after the reduction gives a column of 16, and at scale 1 an
    // icon area of 8 x 12.
    const int iw = juce::jmin ((int) (0.8f * (float) r.getHeight()), r.getWidth());
    int rw = r.getWidth() - iw;

    const int pad = (int) (4.0f * s);
    const juce::Rectangle<float> iconArea ((float) (r.getX() + pad), (float) (r.getY() + pad),
                                           (float) juce::jmax (0, iw - 2 * pad),
                                           (float) juce::jmax (0, r.getHeight() - 2 * pad));
    // The icon and the tick share one place, and the icon wins: a ticked item with an icon shows
    // no tick.
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement (292), 1.0f);
    }
    else if (isTicked)
    {
        // The inset is taken from the width on all four sides: an area of 8 x 12 leaves 5.6 x 9.6.
        // The tick is then fitted in with its proportions kept.
        const float f = 0.15f * iconArea.getWidth();
        const juce::Rectangle<float> tickArea (iconArea.getX() + f, iconArea.getY() + f,
                                               juce::jmax (0.0f, iconArea.getWidth() - 2.0f * f),
                                               juce::jmax (0.0f, iconArea.getHeight() - 2.0f * f));
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, true));
    }

    if (hasSubMenu)
    {
        // The arrow follows the font: an ascent of 10 gives a height of 6 and a width of 3.6. Its
        // column is taken off the remaining width, so the text ends before it.
        const float a = 0.6f * font.getAscent();
        const int aw = juce::jmin ((int) a, rw);
        const float left = (float) (r.getRight() - aw);
        rw -= aw;
        const float cy = (float) (r.getY() + r.getHeight() / 2);
        juce::Path arrow;
        arrow.addTriangle (left, cy - 0.5f * a, left, cy + 0.5f * a, left + 0.6f * a, cy);
        g.fillPath (arrow);
    }

    // Up to 3 pixels stay free at the right; a narrower rest gives a width of 0 and not a negative
    // one.
    const juce::Rectangle<int> textArea (r.getX() + iw, r.getY(), rw - juce::jmin (rw, 3), r.getHeight());
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // A copy is shrunk here. The shortcut shares the text's rectangle and is aligned to its
        // right end.
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

void BD_LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                 const juce::String& sectionName)
{
    const float s = menuScale();
    const int i = (int) (5.0f * s);
    // The inset applies to both sides, so an area 200 wide at scale 1 leaves 190 for the text and
    // for the line on its last row.
    const int w = juce::jmax (0, area.getWidth() - 2 * i);

    g.setFont (FontManager::getInstance()->getBoldFont (14.0f * s, false));
    g.setColour (BD::TEXT_LABEL);
    g.drawText (sectionName, area.getX() + i, area.getY(), w, area.getHeight(), juce::Justification::centredLeft, true);
    g.setColour (BD::FFT_LINES);
    g.fillRect (area.getX() + i, area.getY() + area.getHeight() - 1, w, 1);
}

void BD_LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                int& idealWidth, int& idealHeight)
{
    const float s = menuScale();
    if (isSeparator)
    {
        idealWidth = (int) (50.0f * s);
        // A given standard height is halved, so 24 gives 12; without one the height follows the
        // menu scale.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : (int) (10.0f * s);
        return;
    }

    idealHeight = (int) (22.0f * s);
    // The text is measured in the font that drawPopupMenuItem() draws with; a change to one
    // without the other would squeeze or cut the text. Two row heights are added for the icon
    // column, the arrow and the margins: at scale 1 a text 80 wide gives 80 + 44 = 124.
    idealWidth = FontManager::getInstance()->getRegularFont (14.0f * s, false).getStringWidth (text) + 2 * idealHeight;
}

juce::Font BD_LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    // A fixed height: unlike the menu fonts, it does not follow the menu scale.
    return FontManager::getInstance()->getRegularFont (14.0f, false);
}

void BD_LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 1, box.getWidth() - 2, box.getHeight() - 2);
    // Goes through the virtual getComboBoxFont(), so an override there changes the label too.
    label.setFont (getComboBoxFont (box));
}

std::unique_ptr<juce::DropShadower> BD_LookAndFeel::createDropShadowerForComponent (juce::Component*)
{
    // Null leaves the component without a drop shadow.
    return nullptr;
}

juce::Font BD_LookAndFeel::getPopupMenuFont (juce::PopupMenu&)
{
    // Has to stay equal to the font used for drawing and measuring menu items.
    return FontManager::getInstance()->getRegularFont (14.0f * menuScale(), false);
}
