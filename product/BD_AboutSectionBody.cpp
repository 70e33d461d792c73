/*
 * Lays out and draws the about section: a logo, the product name, two link buttons and a marked-up
 * text with version, build date, plug-in format and credits. The constructor fills the children
 * and composes the text; setScale() then restyles, measures the text and sets the size, and
 * resized() places the children inside it. Fonts must be set before measuring, because
 * infoTextHeight() lays the text out with them.
 */
#include "BD_AboutSectionBody.h"

#include "BD_Fonts.h"
#include "BD_SettingsLinks.h"
#include "BD_SettingsStyling.h"
#include "QuillonBraeLabsEditor.h"

BD_AboutSectionBody::BD_AboutSectionBody (BD_SettingsLF* settingsLookAndFeel, const juce::String& productName,
                                          const void* logoSvg, size_t logoSize, const juce::String& websiteUrl,
                                          const juce::String& socialUrl, const juce::String& credits,
                                          juce::AudioProcessor::WrapperType type)
    : BD_SettingsSectionBody (settingsLookAndFeel), wrapperType (type)
{
    // Unscaled starting fonts; restyle() replaces them with the BD_Fonts faces at the current
    // scale.
    infoText.bodyFont = juce::Font (13.0f);
    infoText.boldFont = juce::Font (13.0f, juce::Font::bold);
    infoText.headingFont = juce::Font (15.0f, juce::Font::bold);
    infoText.colour = juce::Colours::white;
    // Without usable image data the logo stays null and paint() draws nothing, though resized()
    // still keeps its space free.
    if (logoSvg != nullptr && logoSize > 0)
        logo = juce::Drawable::createFromImageData (logoSvg, logoSize);

    titleLabel.setText (productName, juce::dontSendNotification);
    titleLabel.setBorderSize ({});
    // A private-use code point, which shows as an icon only in a font that has a glyph there.
    websiteButton.setButtonText (juce::String::charToString ((juce::juce_wchar)0xF0AC));
    websiteButton.setTooltip ("Quillon Brae Labs website");
    socialButton.setButtonText (juce::String::charToString ((juce::juce_wchar)0xF09A));
    socialButton.setTooltip ("Quillon Brae Labs Facebook page");
    // The address is captured by value because the click comes long after the constructor's
    // reference has ended. An address that is not openable leaves the button visible but without
    // an action.
    if (BD_SettingsLinks::isOpenable (websiteUrl))
        websiteButton.onClick = [websiteUrl] { BD_SettingsLinks::open (websiteUrl); };
    if (BD_SettingsLinks::isOpenable (socialUrl))
        socialButton.onClick = [socialUrl] { BD_SettingsLinks::open (socialUrl); };

    addStyled (titleLabel);
    addStyled (websiteButton);
    addStyled (socialButton);
    addStyled (infoText);
    setInfoText (credits);
}

// The leading space separates the name from "Format:", which has none, giving "Format: VST3".
// Other wrapper types add nothing after the colon.
juce::String BD_AboutSectionBody::formatName (juce::AudioProcessor::WrapperType type)
{
    switch (type)
    {
    case juce::AudioProcessor::wrapperType_VST:
        return " VST2";
    case juce::AudioProcessor::wrapperType_VST3:
        return " VST3";
    case juce::AudioProcessor::wrapperType_AudioUnit:
        return " AU";
    case juce::AudioProcessor::wrapperType_AAX:
        return " AAX";
    default:
        return {};
    }
}

void BD_AboutSectionBody::setInfoText (const juce::String& credits)
{
    const auto built = juce::Time::getCompilationDate().formatted ("%b %d %Y, %H:%M:%S");
    // Starting from a juce::String makes each + a string append; two bare literals cannot be
    // added.
    info = juce::String ("**Beta ") + "1" + "**\n\n" + "**" + "Version: " + QuillonBraeLabsEditor::PRODUCT_VERSION +
           "**\n" + "**" + "Build date: " + built + "**\n" + "**" + "Format:" + formatName (wrapperType) + "**";
    if (credits.isNotEmpty())
        info << "\n\n" << credits << "\n\n";
    // infoTextHeight() tests info but lays out infoText, so both must hold the same text. Nothing
    // is resized here: after a change of text, setScale() has to run again to fit the height.
    infoText.text = info;
    infoText.repaint();
}

void BD_AboutSectionBody::restyle()
{
    const float s = getScale();
    bd_themeTextButton (websiteButton, theme);
    bd_themeTextButton (socialButton, theme);
    titleLabel.setColour (juce::Label::textColourId, theme.text);
    titleLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    titleLabel.setFont (BD_Fonts::getBold (20.0f * s));
    infoText.bodyFont = BD_Fonts::getRegular (13.0f * s);
    infoText.boldFont = BD_Fonts::getBold (13.0f * s);
    infoText.headingFont = BD_Fonts::getBold (15.0f * s);
    infoText.colour = theme.text;
    infoText.repaint();
}

// Measured as it is drawn (mark-up applied), so the rows never cut it off.
int BD_AboutSectionBody::infoTextHeight (int width) const
{
    if (width < 1 || info.isEmpty())
        return 0;
    juce::TextLayout layout;
    layout.createLayout (infoText.buildAttributedString(), (float)width);
    // Rounded up, so 100.2 becomes 101 and the last row keeps its fraction of a pixel.
    return (int)std::ceil (layout.getHeight());
}

void BD_AboutSectionBody::setScale (float s)
{
    bd_enableHoverOnButtons (*this);
    // Comes before the measurement below, which depends on the fonts. restyle() reads getScale()
    // and not s, so the two must agree.
    restyle();
    const int width = (int)(280.0f * s);
    // The 36 covers the 26 high top row and the 10 gap of resized(). At scale 1 a text 300 high
    // gives 36 + 8 + 300 + 8 = 352.
    int height = (int)(36.0f * s) + (int)(8.0f * s);
    if (width > 0 && info.isNotEmpty())
        height += infoTextHeight (width) + (int)(8.0f * s);
    setSize (width, height);
    // setSize() calls resized() only when the size changes, so this call covers new fonts or text
    // at an unchanged size.
    resized();
    repaint();
}

void BD_AboutSectionBody::paint (juce::Graphics& g)
{
    if (logo != nullptr)
    {
        const float side = 26.0f * getScale();
        logo->drawWithin (g, {0.0f, 0.0f, side, side}, juce::RectanglePlacement::centred, 1.0f);
    }
}

void BD_AboutSectionBody::resized()
{
    auto area = getLocalBounds();
    auto top = area.removeFromTop (scaled (26));
    // The fixed parts are cut off first and the title takes what is left: at scale 1 and width 280
    // that is 280 - 28 - 2 - 28 - 6 - 30 = 186.
    socialButton.setBounds (top.removeFromRight (scaled (28)));
    top.removeFromRight (2);
    websiteButton.setBounds (top.removeFromRight (scaled (28)));
    top.removeFromRight (scaled (6));
    top.removeFromLeft (scaled (26 + 4));
    titleLabel.setBounds (top);

    area.removeFromTop (scaled (10));
    // The text gets at least its measured height plus 8, even if that reaches below this
    // component's bottom edge.
    const int needed = area.getWidth() >= 1 && info.isNotEmpty() ? infoTextHeight (area.getWidth()) + 8 : 0;
    infoText.setBounds (area.withHeight (juce::jmax (area.getHeight(), needed)));
}

juce::String BD_AboutSectionBody::defaultCredits()
{
    // Adjacent literals join without a separator, so each line needs its own \n. The mark-up stays
    // in the string for infoText to apply.
    return "Designed and built by Quillon Brae Labs.\n"
           "\n"
           "### Credits\n"
           "Solvrin is built on the JUCE framework,\n"
           "used under the terms of its licence.\n"
           "\n"
           "**Fonts**\n"
           "Open Sans, designed by Steve Matteson,\n"
           "under the Apache License 2.0.\n"
           "Font Awesome by Dave Gandy,\n"
           "under the SIL Open Font License 1.1.\n"
           "\n"
           "**Libraries**\n"
           "Armadillo C++ linear algebra library,\n"
           "under the Apache License 2.0.\n"
           "FreeType, under the FreeType License.\n"
           "zlib, under the zlib License.\n"
           "libpng and libjpeg, under their own licences.\n"
           "\n"
           "**Trademarks**\n"
           "VST is a trademark of Steinberg Media\n"
           "Technologies GmbH, registered in Europe\n"
           "and other countries.\n"
           "Linux is a registered trademark of\n"
           "Linus Torvalds.\n"
           "All other names are the property\n"
           "of their respective owners.\n"
           "\n"
           "**Thanks**\n"
           "To everyone who tested early versions,\n"
           "sent bug reports, suggested features\n"
           "and shared their mixes with us.\n"
           "\n"
           "Copyright Quillon Brae Labs.\n"
           "All rights reserved.";
}
