#include "InfoBanner.h"

#include "FontManager.h"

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
    const int width = getWidth() - (int) (40.5f * scale);
    drawText (g, text, 6, 3, width, getHeight() - (int) (6.5f * scale), false, juce::Justification::centredLeft,
              true, juce::Colours::black, fittedFontHeight (width));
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

    const int c = (int) (3.5f * scale), d = (int) (20.5f * scale);
    closeButton.setBounds (getWidth() - d - c, c, d, getHeight() - (int) (6.5f * scale));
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
