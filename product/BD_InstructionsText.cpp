/*
 * Turns the marked-up text into runs of heading, body and bold type, then wraps and draws them;
 * the layout is rebuilt on every paint, so changed text, fonts or colour need only a repaint.
 */
#include "BD_InstructionsText.h"

juce::AttributedString BD_InstructionsText::buildAttributedString() const
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.setJustification (juce::Justification::topLeft);

    const auto lines = juce::StringArray::fromLines (text);
    for (int n = 0; n < lines.size(); ++n)
    {
        const auto& line = lines[n];
        if (line.startsWith ("### "))
        {
            // A heading skips the bold scan, so "**" inside it shows literally.
            s.append (line.substring (4), headingFont, colour);
        }
        else
        {
            int pos = 0;
            while (pos < line.length())
            {
                const int open = line.indexOf (pos, "**");
                const int close = open < 0 ? -1 : line.indexOf (open + 2, "**");
                if (open < 0 || close < 0)
                {
                    // No (complete) pair left: the rest, any lone marker included, is body text.
                    s.append (line.substring (pos), bodyFont, colour);
                    break;
                }
                if (open > pos)
                    s.append (line.substring (pos, open), bodyFont, colour);
                if (close > open + 2)
                    s.append (line.substring (open + 2, close), boldFont, colour);
                // Resumes after the closing pair: "a **b** c" has open 2 and close 5, so the scan
                // goes on at 7; "****" adds no run.
                pos = close + 2;
            }
        }
        // Line breaks go only between lines, which keeps empty lines without adding one at the
        // end.
        if (n < lines.size() - 1)
            s.append ("\n", bodyFont, colour);
    }
    return s;
}

void BD_InstructionsText::paint (juce::Graphics& g)
{
    if (text.isEmpty())
        return;

    juce::TextLayout layout;
    layout.createLayout (buildAttributedString(), (float)getWidth());
    layout.draw (g, getLocalBounds().toFloat());
}
