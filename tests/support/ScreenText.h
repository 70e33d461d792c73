#pragma once

#include "support/DesktopSession.h"

/**
    Reads the words a user sees in a part of a screenshot: tesseract (OCR) on
    the area, enlarged and turned dark-on-light first. The display's rendering
    is deterministic, so the same picture always reads the same; a test
    compares what was read with the texts it expects, line by line.

    Header only, message thread only (it runs programs through DesktopSession::run).
*/
namespace ScreenText
{
struct Line
{
    juce::String text;
    juce::Rectangle<int> bounds; // in the coordinates of the image read from
};

namespace detail
{
    inline bool isDark (const juce::Image& image)
    {
        double sum = 0.0;
        int n = 0;
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2, ++n)
                sum += image.getPixelAt (x, y).getPerceivedBrightness();
        return n > 0 && sum / n < 0.5;
    }
} // namespace detail

/** The lines of text in `area` of `screen`, top to bottom, each with its box;
    empty lines dropped. `shave` pixels are cut off every edge first (borders
    of tooltips and menus read as stray marks). */
inline juce::Array<Line> readLines (const juce::Image& screen, juce::Rectangle<int> area, int shave = 2)
{
    constexpr int enlarge = 3;
    area = area.reduced (shave).getIntersection (screen.getBounds());
    juce::Array<Line> lines;
    if (area.isEmpty())
        return lines;

    const auto part = screen.getClippedImage (area).createCopy();
    juce::TemporaryFile in (".png"), out (".png");
    {
        juce::FileOutputStream stream (in.getFile());
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (part, stream))
            return lines;
    }
    juce::StringArray convert { "convert", in.getFile().getFullPathName(), "-resize", juce::String (enlarge * 100) + "%",
                                "-colorspace", "Gray" };
    if (detail::isDark (part))
        convert.add ("-negate");
    convert.add (out.getFile().getFullPathName());
    DesktopSession::run (convert);

    // TSV: level 4 rows are lines, level 5 rows their words.
    const auto tsv = juce::StringArray::fromLines (
        DesktopSession::run ({ "tesseract", out.getFile().getFullPathName(), "stdout", "--psm", "6", "tsv" }));
    juce::String key;
    for (int i = 1; i < tsv.size(); ++i)
    {
        const auto cells = juce::StringArray::fromTokens (tsv[i], "\t", {});
        if (cells.size() < 12)
            continue;
        const auto box = juce::Rectangle<int> (cells[6].getIntValue(), cells[7].getIntValue(), cells[8].getIntValue(),
                                               cells[9].getIntValue())
                             / enlarge
                         + area.getPosition();
        if (cells[0].getIntValue() == 4)
        {
            lines.add ({ {}, box });
            key = cells[2] + "/" + cells[3] + "/" + cells[4];
        }
        else if (cells[0].getIntValue() == 5 && ! lines.isEmpty() && cells[2] + "/" + cells[3] + "/" + cells[4] == key
                 && cells[11].trim().isNotEmpty())
        {
            auto& line = lines.getReference (lines.size() - 1);
            line.text = (line.text + " " + cells[11].trim()).trim();
        }
    }
    lines.removeIf ([] (const Line& l) { return l.text.isEmpty(); });
    return lines;
}

/** The texts of `readLines`, one per line. */
inline juce::StringArray read (const juce::Image& screen, juce::Rectangle<int> area, int shave = 2)
{
    juce::StringArray texts;
    for (auto& l : readLines (screen, area, shave))
        texts.add (l.text);
    return texts;
}
} // namespace ScreenText
