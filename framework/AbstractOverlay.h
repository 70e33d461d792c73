#pragma once

#include "LookAndFeelBigLabel.h"
#include "LookAndFeelOverlay.h"
#include "LookAndFeelOverlayButton.h"
#include "LookAndFeelOverlaySymbol.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The base of the framework's overlays (banner, help, and through
    WindowOverlay every dialog panel). An overlay never calls its owner: it
    asks to be closed with a change message and reports commands as action
    strings ("<overlayName>_<verb>"); the owner listens to both.

    Carries the overlay's scale, its look-and-feels (each at scale 1 until a
    subclass hands its own scale to the ones it uses) and two text painters
    that draw a white copy one pixel lower under the text.

    Owned by whoever shows it (the editor, or a QBRDialog as its content).
    Message thread only.
*/
class AbstractOverlay : public juce::Component,
                        public juce::Button::Listener,
                        public juce::ChangeBroadcaster,
                        public juce::ActionBroadcaster
{
public:
    AbstractOverlay();
    ~AbstractOverlay() override;

    /** Takes a new scale, lays out and repaints; an unchanged value does nothing. */
    virtual void setScale (float s);

    /** One line in a box over a white copy one pixel lower (alpha 0.5); the
        font height is used as given (callers pass scaled heights). Without
        useColour the text is black at one third opacity. */
    virtual void drawText (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height, bool bold,
                           juce::Justification justification, bool useColour, juce::Colour colour, float fontHeight);

    /** Wrapped text in the regular font at 14 x scale over a white copy one
        pixel lower (alpha 0.6). */
    virtual void drawMultiLineText (juce::Graphics& g, const juce::String& text, int x, int y, int maxWidth,
                                    juce::Colour colour);

    void buttonClicked (juce::Button*) override {}
    void paint (juce::Graphics&) override {}
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override {}

    float getScale() const noexcept { return scale; }

    LookAndFeelOverlay panelLookAndFeel;
    LookAndFeelOverlayButton buttonLookAndFeel;
    LookAndFeelBigLabel titleLookAndFeel;
    LookAndFeelOverlaySymbol glyphLookAndFeel;

protected:
    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AbstractOverlay)
};
