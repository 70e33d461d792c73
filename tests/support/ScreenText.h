#pragma once

#include "support/DesktopSession.h"

#include <algorithm>

/**
    Reads the words a user sees in a part of a screenshot: tesseract (OCR) on
    the area, turned into black ink on white and enlarged first. The display's rendering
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
    juce::StringArray words;
    juce::Array<juce::Rectangle<int>> wordBounds;

    /** Where the words of `phrase` stand in this line, one after another; empty when they do not. */
    juce::Rectangle<int> find (const juce::String& phrase) const
    {
        const auto wanted = juce::StringArray::fromTokens (phrase, " ", {});
        for (int first = 0; ! wanted.isEmpty() && first + wanted.size() <= words.size(); ++first)
        {
            auto area = wordBounds[first];
            bool matches = true;
            for (int i = 0; i < wanted.size() && matches; ++i)
            {
                matches = words[first + i] == wanted[i];
                area = area.getUnion (wordBounds[first + i]);
            }
            if (matches)
                return area;
        }
        return {};
    }
};

namespace detail
{
    /** The area as black ink on white paper: each pixel darkens with its
        distance in brightness from the background (the most common
        brightness), so greyed-out text reads as well as the rest whatever
        the colours. */
    inline juce::Image inked (const juce::Image& part)
    {
        const auto brightness = [&part] (int x, int y) { return part.getPixelAt (x, y).getPerceivedBrightness(); };
        int histogram[64] = {};
        for (int y = 0; y < part.getHeight(); ++y)
            for (int x = 0; x < part.getWidth(); ++x)
                ++histogram[juce::jlimit (0, 63, (int) (brightness (x, y) * 63.0f + 0.5f))];
        const auto mode = (float) (std::max_element (std::begin (histogram), std::end (histogram)) - std::begin (histogram));
        const float background = mode / 63.0f;

        juce::Image paper (juce::Image::RGB, part.getWidth(), part.getHeight(), false);
        for (int y = 0; y < part.getHeight(); ++y)
            for (int x = 0; x < part.getWidth(); ++x)
            {
                const float ink = juce::jlimit (0.0f, 1.0f, std::abs (brightness (x, y) - background) / 0.3f);
                paper.setPixelAt (x, y, juce::Colour::greyLevel (1.0f - ink));
            }
        return paper;
    }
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

/** How an area is prepared for reading. */
enum class Contrast
{
    /** Grey levels as shown, dark on light (a dark area is inverted): reads
        text on buttons and fields as well as on the background. */
    asShown,
    /** Everything that differs from the background as black ink: reads
        greyed-out text (disabled menu items) too, but loses text drawn on
        faces of another shade (buttons). */
    faintAsInk
};

/** What was read, with the signs OCR takes for one another in this
    typeface made one: i, l, I and 1; round and curly brackets; commas and
    full stops; V and the yen sign. Compare two texts in this form. */
inline juce::String loose (juce::String text)
{
    for (auto c : { "l", "I", "1" })
        text = text.replace (c, "i");
    return text.replace ("{", "(").replace ("}", ")").replace (",", ".").replace (juce::String::charToString (0xa5), "V");
}

/** The lines of text in `area` of `screen`, top to bottom, each with its box;
    empty lines dropped. `shave` pixels are cut off every edge first (borders
    of tooltips and menus read as stray marks). */
inline juce::Array<Line> readLines (const juce::Image& screen, juce::Rectangle<int> area, int shave = 2,
                                    Contrast contrast = Contrast::asShown)
{
    constexpr int enlarge = 3;
    area = area.reduced (shave).getIntersection (screen.getBounds());
    juce::Array<Line> lines;
    if (area.isEmpty())
        return lines;

    const auto clipped = screen.getClippedImage (area);
    const auto part = contrast == Contrast::faintAsInk ? detail::inked (clipped) : clipped.createCopy();
    juce::TemporaryFile in (".png"), out (".png");
    {
        juce::FileOutputStream stream (in.getFile());
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (part, stream))
            return lines;
    }
    juce::StringArray convert { "convert", in.getFile().getFullPathName(), "-resize", juce::String (enlarge * 100) + "%",
                                "-colorspace", "Gray" };
    if (contrast == Contrast::asShown && detail::isDark (part))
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
            lines.add ({ {}, box, {}, {} });
            key = cells[2] + "/" + cells[3] + "/" + cells[4];
        }
        else if (cells[0].getIntValue() == 5 && ! lines.isEmpty() && cells[2] + "/" + cells[3] + "/" + cells[4] == key
                 && cells[11].trim().isNotEmpty())
        {
            auto& line = lines.getReference (lines.size() - 1);
            line.text = (line.text + " " + cells[11].trim()).trim();
            line.words.add (cells[11].trim());
            line.wordBounds.add (box);
        }
    }
    lines.removeIf ([] (const Line& l) { return l.text.isEmpty(); });
    return lines;
}

/** Where `phrase` is written in `area` of `screen` (the first line holding
    it), in screen coordinates; empty when it is not there. */
inline juce::Rectangle<int> find (const juce::Image& screen, juce::Rectangle<int> area, const juce::String& phrase)
{
    for (auto& l : readLines (screen, area))
        if (auto where = l.find (phrase); ! where.isEmpty())
            return where;
    return {};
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
