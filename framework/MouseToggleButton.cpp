#include "MouseToggleButton.h"

#include "FontManager.h"

MouseToggleButton::MouseToggleButton() : juce::ToggleButton ("")
{
    mousePath = makeMousePath();
    setRepaintsOnMouseActivity (true);
}

juce::Path MouseToggleButton::makeMousePath()
{
    // Drawn as outlines of width 12 in a 254 x 475 box: every ring is an outer
    // shape with its inner shape reversed, so the non-zero rule leaves it hollow.
    juce::Path p;
    p.setUsingNonZeroWinding (true);

    auto ring = [&p] (const juce::Path& outer, const juce::Path& inner)
    {
        // The symmetric inner shape mirrored about its own centre is the same
        // outline running the other way round, which leaves the ring hollow.
        p.addPath (outer);
        const auto cx = inner.getBounds().getCentreX();
        p.addPath (inner, juce::AffineTransform::scale (-1.0f, 1.0f).translated (2.0f * cx, 0.0f));
    };

    // 1: the cable, a thin stroke from the top edge down to the body.
    {
        juce::Path cable;
        cable.startNewSubPath (121.0f, 0.0f);
        cable.lineTo (133.0f, 0.0f);
        cable.lineTo (133.0f, 92.0f);
        cable.lineTo (121.0f, 92.0f);
        cable.closeSubPath();
        p.addPath (cable);
    }

    // 2: the body, a rounded capsule.
    {
        juce::Path outer, inner;
        outer.addRoundedRectangle (0.0f, 90.0f, 254.0f, 385.0f, 127.0f);
        inner.addRoundedRectangle (12.0f, 102.0f, 230.0f, 361.0f, 115.0f);
        ring (outer, inner);
    }

    // 3: the line between the two buttons, above and below the wheel.
    {
        juce::Path line;
        line.addRectangle (121.0f, 100.0f, 12.0f, 40.0f);
        line.addRectangle (121.0f, 220.0f, 12.0f, 30.0f);
        p.addPath (line);
    }

    // 4: the lower edge of the buttons.
    {
        juce::Path edge;
        edge.addRectangle (6.0f, 250.0f, 242.0f, 12.0f);
        p.addPath (edge);
    }

    // 5: the scroll wheel.
    {
        juce::Path outer, inner;
        outer.addRoundedRectangle (106.0f, 140.0f, 42.0f, 80.0f, 21.0f);
        inner.addRoundedRectangle (116.0f, 150.0f, 22.0f, 60.0f, 11.0f);
        ring (outer, inner);
    }

    return p;
}

void MouseToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth(), h = getHeight();
    const int baseline = h / 3;
    g.setFont (FontManager::getInstance()->getRegularFont ((float) (h / 4), false));

    const bool on = getToggleState();
    const auto& leftWord = on ? "Continuous" : "Stepped";
    const auto& rightWord = on ? "Stepped" : "Continuous";
    const int leftEdge = (int) (0.3 * w), rightEdge = (int) (0.7 * w);

    auto words = [&] (int y)
    {
        g.drawSingleLineText (leftWord, leftEdge, y, juce::Justification::right);
        g.drawSingleLineText (rightWord, rightEdge, y, juce::Justification::left);
    };

    g.setColour (juce::Colours::white);
    words (baseline - 1);
    g.setColour (juce::Colour (0xff000000));
    words (baseline);

    g.setColour (juce::Colour (0xff202020));
    const juce::Rectangle<float> area ((float) std::floor (0.2 * w + 0.5), 0.0f, (float) std::floor (0.6 * w + 0.5),
                                       (float) h);
    g.fillPath (mousePath, mousePath.getTransformToScaleToFit (area, true));
}
