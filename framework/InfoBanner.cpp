#include "InfoBanner.h"

#include "FontManager.h"

#include <cmath>

InfoBanner::InfoBanner (juce::Colour c, const juce::String& t, const juce::String& a, bool closeable, int timeoutMs)
    : colour (c), action (a), text (t)
{
    closeButton.setButtonText (juce::String::charToString ((juce::juce_wchar) 0xF00D));
    closeButton.setLookAndFeel (&closeButtonLookAndFeel);

    if (closeable)
    {
        addAndMakeVisible (closeButton);
        closeButton.addListener (this);
    }

    setOpaque (true);

    if (timeoutMs != 0)
        startTimer (timeoutMs);
}

InfoBanner::~InfoBanner()
{
    stopTimer();
    closeButton.setLookAndFeel (nullptr);
}

void InfoBanner::paint (juce::Graphics& g)
{
    g.fillAll (colour.brighter (2.0f));
    const int width = textWidth (getWidth());

    if (fitsOnOneLine (getWidth()))
    {
        drawText (g, text, 6, 3, width, getHeight() - (int) (6.5f * scale), false, juce::Justification::centredLeft,
                  true, juce::Colours::black, fittedFontHeight (width));
        return;
    }

    // As drawText draws its one line: a white copy one pixel lower under it.
    const auto lines = wrapped (getWidth());
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    lines.draw (g, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (juce::Colours::black);
    lines.draw (g);
}

int InfoBanner::textWidth (int width) const
{
    return width - (int) (40.5f * scale);
}

bool InfoBanner::fitsOnOneLine (int width) const
{
    const float smallest = 15.5f * scale * 0.75f;
    return FontManager::getInstance()->getRegularFont (smallest, false).getStringWidthFloat (text)
           <= (float) textWidth (width);
}

juce::GlyphArrangement InfoBanner::wrapped (int width) const
{
    // At the usual height, broken between words (and within a word, a path
    // say, that is longer than a line), never cut short.
    const auto font = FontManager::getInstance()->getRegularFont (15.5f * scale, false);
    juce::GlyphArrangement lines;
    lines.addJustifiedText (font, text, 6.0f, 3.0f + font.getAscent(), (float) textWidth (width),
                            juce::Justification::left);
    return lines;
}

int InfoBanner::heightFor (int width, int oneLineHeight) const
{
    if (fitsOnOneLine (width))
        return oneLineHeight;

    const auto bottom = wrapped (width).getBoundingBox (0, -1, false).getBottom();
    return juce::jmax (oneLineHeight, (int) std::ceil (bottom) + (int) (6.5f * scale));
}

juce::Rectangle<float> InfoBanner::getTextBounds() const
{
    if (!fitsOnOneLine (getWidth()))
        return wrapped (getWidth()).getBoundingBox (0, -1, false);

    const auto height = fittedFontHeight (textWidth (getWidth()));
    const auto font = FontManager::getInstance()->getRegularFont (height, false);
    const auto box = juce::Rectangle<float> (6.0f, 3.0f, (float) textWidth (getWidth()),
                                             (float) (getHeight() - (int) (6.5f * scale)));
    return box.withSizeKeepingCentre (box.getWidth(), font.getHeight())
        .withWidth (juce::jmin (box.getWidth(), font.getStringWidthFloat (text)));
}

float InfoBanner::fittedFontHeight (int width) const
{
    // A report naming a file, its lock file and the reason is set smaller rather
    // than cut short; only what does not fit at three quarters of the usual size
    // ends in an ellipsis.
    const float usual = 15.5f * scale;
    const float needed = FontManager::getInstance()->getRegularFont (usual, false).getStringWidthFloat (text);
    if (needed <= (float) width)
        return usual;

    return juce::jmax (usual * 0.75f, usual * 0.99f * (float) width / needed);
}

void InfoBanner::resized()
{
    if (closeButton.getParentComponent() != this)
        return;

    // At the top right, as tall as in a strip of one line, whatever the strip's height.
    const int c = (int) (3.5f * scale), d = (int) (20.5f * scale);
    const int oneLine = juce::jmin (getHeight(), (int) (28.0f * scale));
    closeButton.setBounds (getWidth() - d - c, c, d, oneLine - (int) (6.5f * scale));
}

void InfoBanner::setScale (float s)
{
    if (s != scale)
    {
        scale = s;
        resized();
        repaint();
    }

    closeButtonLookAndFeel.scale = s;
    repaint();
}

void InfoBanner::timerCallback()
{
    stopTimer();
    sendChangeMessage();
}

void InfoBanner::buttonClicked (juce::Button* b)
{
    if (juce::Desktop::getInstance().getAnimator().isAnimating())
        return;

    if (b == &closeButton)
        timerCallback();
}

void InfoBanner::mouseUp (const juce::MouseEvent& e)
{
    if (e.getMouseDownX() >= getWidth() - deadZoneWidth)
        return;

    if (action.isNotEmpty())
        sendActionMessage (action);
    else
        timerCallback();
}
