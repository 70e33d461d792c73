/*
 * Lays out and paints a dialog panel, with all content measures derived from the current scale. A
 * scale change triggers a new layout and a repaint, and painting puts the background over what the
 * base class drew.
 */
#include "WindowOverlay.h"

WindowOverlay::WindowOverlay (const juce::String& t) : title (t)
{
    // Inside the constructor this runs this class's own version, never a subclass's override.
    resized();
}

void WindowOverlay::resized()
{
    AbstractOverlay::resized();
    windowInset = {};
    margin = scaled (14.5f);
    contentX = margin;
    contentY = 0;
    // Each value is truncated separately: scale 1 gives 420 - 28 = 392, scale 2 gives 841 - 58 =
    // 783.
    contentWidth = scaled (420.5f) - 2 * margin;
}

void WindowOverlay::setScale (float s)
{
    if (s != scale)
    {
        // Stored before the layout, which reads it through scaled().
        scale = s;
        resized();
        repaint();
    }

    buttonLookAndFeel.scale = s;
    glyphLookAndFeel.scale = s;
}

void WindowOverlay::paint (juce::Graphics& g)
{
    AbstractOverlay::paint (g);
    drawWindowBackground (g, title);
}

void WindowOverlay::drawWindowBackground (juce::Graphics& g, const juce::String&)
{
    const auto w = (float) getWidth();

    g.setColour (juce::Colour (0xffeeeeee));
    // Starts 10 above the panel and is 10 taller, so the bottom edge still meets getHeight().
    g.fillRoundedRectangle (0.0f, -10.0f, w, (float) getHeight() + 10.0f, 0.0f);

    // The shadow under the title bar: finer at scale 1, one line longer at
    // every other scale (where the first pixel column is the frame's).
    if (scale == 1.0f)
    {
        const juce::uint32 shades[] = {0x99000000, 0x55000000, 0x22000000, 0x11000000};
        for (int i = 0; i < 4; ++i)
        {
            g.setColour (juce::Colour (shades[i]));
            g.drawLine (0.0f, (float) i + 0.5f, w - 0.5f, (float) i + 0.5f);
        }
    }
    else
    {
        const juce::uint32 shades[] = {0x99000000, 0x50000000, 0x20000000, 0x10000000, 0x09000000};
        for (int i = 0; i < 5; ++i)
        {
            g.setColour (juce::Colour (shades[i]));
            g.drawLine (1.0f, (float) i + 0.5f, w - 0.5f, (float) i + 0.5f);
        }
    }

    // Drawn last, to cover the darkest shadow row with near white.
    g.setColour (juce::Colour (0xeeffffff));
    g.drawLine (0.0f, 0.5f, w, 0.5f);
}

void WindowOverlay::mouseDown (const juce::MouseEvent& e)
{
    const auto x = e.getPosition().x, y = e.getPosition().y;
    // With a zero inset, a click within the panel sends nothing.
    if (x < windowInset.x || x > getWidth() - windowInset.x || y < windowInset.y || y > getHeight() - windowInset.y)
        sendChangeMessage();
}

void WindowOverlay::buttonClicked (juce::Button* b)
{
    AbstractOverlay::buttonClicked (b);
}
