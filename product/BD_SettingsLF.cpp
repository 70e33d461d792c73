/*
 * Draws the dialog's scroll thumbs, buttons, toggles and slider frames straight from `theme` and
 * `scale`. Both are read at each paint, so a change to either shows at the next repaint. Outlines
 * share inset() as their line thickness and as their distance from the component's edge, and
 * buttons and grouped toggles share drawBoxButton. The value label from createSliderTextBox is the
 * exception: it copies its font and colours when made and keeps them until the slider asks for a
 * new one.
 */
#include "BD_SettingsLF.h"

#include "BD_CenteredSliderLabel.h"
#include "BD_Fonts.h"
#include "FontAwesomeIcons.h"

namespace
{
/** The local bounds less the inset on every side, never negative in size. */
juce::Rectangle<float> insetBounds (const juce::Component& c, float i)
{
    // JUCE centres a stroke on the rectangle's edge, so the outline needs room or its outer half
    // would be clipped. At scale 1 a 100 x 30 component gives {1.5, 1.5, 97, 27}, and the 1.5 wide
    // line then runs from 0.75 to 2.25 inside the edge.
    auto r = c.getLocalBounds().toFloat();
    return {r.getX() + i, r.getY() + i, juce::jmax (0.0f, r.getWidth() - 2.0f * i),
            juce::jmax (0.0f, r.getHeight() - 2.0f * i)};
}

bool isIconText (const juce::String& text)
{
    // Only the first character is tested, and it must be U+F000 or higher. Such text is drawn in
    // the icon face by drawButtonText.
    return text.isNotEmpty() && (juce::uint32)text[0] > 0xEFFF;
}
} // namespace

//==============================================================================
void BD_SettingsLF::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                   bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    juce::Rectangle<float> thumb;
    // The thumb keeps a one pixel gap on each side, which does not follow the scale. A vertical
    // bar 8 wide with its thumb at 20 and 40 long gives a thumb 6 wide, from 21 to 59.
    if (vertical)
        thumb = {(float)x + 1.0f, (float)thumbStart + 1.0f, (float)juce::jmax (0, width - 2),
                 (float)juce::jmax (0, thumbSize - 2)};
    else
        thumb = {(float)thumbStart + 1.0f, (float)y + 1.0f, (float)juce::jmax (0, thumbSize - 2),
                 (float)juce::jmax (0, height - 2)};

    g.setColour (theme.accent.withAlpha (0.6f));
    g.fillRoundedRectangle (thumb, 2.0f * scale);
}

void BD_SettingsLF::drawBoxButton (juce::Graphics& g, juce::Component& c, bool on, bool lit) const
{
    const float i = inset();
    const auto r = insetBounds (c, i);
    const float corner = 3.0f * scale;

    // The fill depends on `on` alone and the outline on `lit`, so a hovered button that is off
    // gets the accent outline without a fill.
    if (on)
    {
        g.setColour (theme.accent.withAlpha (0.15f));
        g.fillRoundedRectangle (r, corner);
    }
    g.setColour (lit ? theme.accent : theme.dimText);
    g.drawRoundedRectangle (r, corner, i);
}

void BD_SettingsLF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                          bool highlighted, bool)
{
    const bool on = button.getToggleState();
    // A disabled button returns before hover and toggle state are looked at, so it shows neither
    // the accent nor the fill even when it is on.
    if (!button.isEnabled())
    {
        const float i = inset();
        g.setColour (theme.dimText.withAlpha (0.35f));
        g.drawRoundedRectangle (insetBounds (button, i), 3.0f * scale, i);
        return;
    }
    const bool lit = highlighted || on;
    drawBoxButton (g, button, on, lit);
}

juce::Font BD_SettingsLF::getTextButtonFont (juce::TextButton&, int)
{
    return BD_Fonts::getRegular (14.0f * scale);
}

void BD_SettingsLF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const bool lit = highlighted || button.getToggleState();
    if (!button.isEnabled())
        g.setColour (theme.dimText.withAlpha (0.4f));
    else
        g.setColour (lit ? theme.accent : theme.text);

    const auto text = button.getButtonText();
    // The icon is capped at 60 % of the button's height so that it fits low buttons: at scale 1 a
    // height of 20 gives 12, while a height of 30 gives the full 16.
    if (isIconText (text))
        g.setFont (juce::Font (FontAwesomeIcons::getTypeface())
                       .withHeight (juce::jmin (16.0f * scale, (float)button.getHeight() * 0.6f)));
    else
        g.setFont (BD_Fonts::getRegular (14.0f * scale));

    g.drawText (text, button.getLocalBounds(), juce::Justification::centred, false);
}

void BD_SettingsLF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& toggle, bool highlighted, bool)
{
    const bool on = toggle.getToggleState();
    const bool lit = highlighted || on;
    const float i = inset();
    const auto bounds = toggle.getLocalBounds();
    const float x = (float)bounds.getX(), y = (float)bounds.getY();
    const int h = bounds.getHeight();
    const auto textFont = BD_Fonts::getRegular (14.0f * scale);

    auto drawLabelFrom = [&] (int textX)
    {
        g.setColour (theme.text);
        g.setFont (textFont);
        g.drawText (toggle.getButtonText(),
                    juce::Rectangle<int> (textX, bounds.getY(), juce::jmax (0, bounds.getRight() - textX), h),
                    juce::Justification::centredLeft, false);
    };

    // Tested before the radio group, because a circle that also belongs to a group would otherwise
    // be drawn as a box button.
    if (toggle.getProperties()["bd_style"].toString() == "radio_circle")
    {
        const float d = 14.0f * scale;
        const juce::Rectangle<float> circle (x + i, y + (float)(h / 2) - d / 2.0f, d, d);
        g.setColour (lit ? theme.accent : theme.dimText);
        g.drawEllipse (circle, i);
        // The dot is half as wide as the circle: at scale 1, 14 less 3.5 on each side leaves 7.
        if (lit && on)
            g.fillEllipse (circle.reduced (d / 4.0f));
        // Both parts are truncated on their own: at scale 1.25 the text starts at 17 + 10 = 27,
        // not at 27.5.
        drawLabelFrom (bounds.getX() + (int)d + (int)(8.0f * scale));
        return;
    }

    if (toggle.getRadioGroupId() != 0)
    {
        drawBoxButton (g, toggle, on, lit);
        g.setColour (theme.text);
        g.setFont (textFont);
        g.drawText (toggle.getButtonText(), bounds, juce::Justification::centred, false);
        return;
    }

    const int b = (int)(14.0f * scale);
    const juce::Rectangle<float> box (x + i, y + (float)(h / 2) - (float)b / 2.0f, (float)b, (float)b);
    g.setColour (lit ? theme.accent : theme.dimText);
    g.drawRoundedRectangle (box, 2.0f * scale, i);
    if (lit && on)
        g.fillRoundedRectangle (box.reduced (2.0f * scale), scale);
    drawLabelFrom (bounds.getX() + b + (int)(8.0f * scale));
}

juce::Font BD_SettingsLF::getLabelFont (juce::Label& label)
{
    // The label's own font stands, so a size set by createSliderTextBox or bd_themeLabel is the
    // one drawn.
    return label.getFont();
}

void BD_SettingsLF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                      juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The slider positions are ignored and no track or thumb is drawn. The value is readable only
    // through the text box inside this outline.
    const float i = inset();
    g.setColour (theme.dimText);
    g.drawRoundedRectangle (insetBounds (slider, i), 3.0f * scale, i);
}

juce::Label* BD_SettingsLF::createSliderTextBox (juce::Slider&)
{
    // The slider that asked for the label takes ownership of it.
    auto* label = new BD_CenteredSliderLabel();
    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    label->setFont (BD_Fonts::getRegular (14.0f * scale));
    label->setColour (juce::Label::textColourId, theme.text);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::textWhenEditingColourId, theme.text);
    label->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineWhenEditingColourId, theme.accent);
    // The TextEditor colours are set on the label because juce::Label hands its explicit colours
    // on to the editor it opens for typing.
    label->setColour (juce::TextEditor::textColourId, theme.text);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::highlightColourId, theme.accent.withAlpha (0.3f));
    label->setColour (juce::TextEditor::highlightedTextColourId, theme.text);
    return label;
}
