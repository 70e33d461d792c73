#pragma once

// Checks that the toolbar, context-menu and overlay look-and-feel tests make
// alike: the colour table a look-and-feel applies, and its separator rows.

#include "PixelTestSupport.h"
#include "VariantTestSupport.h"

#include <initializer_list>
#include <utility>

namespace checks
{
/** Expects the first N rows of a look-and-feel's colour table to be the pairs of
    `table`, in the same order. */
template <size_t N>
void expectTableRows (const juce::uint32 (*rows)[2], const std::pair<int, juce::uint32> (&table)[N])
{
    for (size_t i = 0; i < N; ++i)
    {
        EXPECT_EQ ((int) rows[i][0], table[i].first) << "row " << i;
        EXPECT_EQ (rows[i][1], table[i].second) << "row " << i;
    }
}

/** Expects each of `ids` to keep the LookAndFeel_V4 dark scheme in `lf`: the
    scheme's colour where it has one, else no colour at all. */
inline void expectDarkSchemeFor (const juce::LookAndFeel& lf, std::initializer_list<int> ids)
{
    juce::LookAndFeel_V4 v4;

    for (int id : ids)
    {
        if (v4.isColourSpecified (id))
            EXPECT_EQ (lf.findColour (id), v4.findColour (id)) << std::hex << id;
        else
            EXPECT_FALSE (lf.isColourSpecified (id)) << std::hex << id;
    }
}

/** Expects a separator drawn over `grey` in `image`: `darkLine` over grey on row
    `dark` and `lightLine` on the row below, at columns `left`, the image's middle
    and `right`, grey on the rows above and below them, and grey just outside
    `left` and `right` on the dark row. */
inline void expectEtchedSeparator (const juce::Image& image, juce::Colour grey, juce::Colour darkLine,
                                   juce::Colour lightLine, int dark, int left, int right)
{
    const auto darkColour = grey.overlaidWith (darkLine);
    const auto lightColour = grey.overlaidWith (lightLine);

    for (int x : { left, image.getWidth() / 2, right })
    {
        EXPECT_TRUE (pixels::near (image.getPixelAt (x, dark), darkColour)) << x;
        EXPECT_TRUE (pixels::near (image.getPixelAt (x, dark + 1), lightColour)) << x;
        EXPECT_EQ (image.getPixelAt (x, dark - 1), grey) << x;
        EXPECT_EQ (image.getPixelAt (x, dark + 2), grey) << x;
    }

    EXPECT_EQ (image.getPixelAt (left - 1, dark), grey);
    EXPECT_EQ (image.getPixelAt (right + 1, dark), grey);
}

/** Expects separator rows too low for their lines (0 and 1 px high, at y = 8)
    never to draw above their top. */
inline void expectLowSeparatorRowsStayInside (juce::PopupMenu::LookAndFeelMethods& lf)
{
    using namespace variants;

    for (int height : { 0, 1 })
    {
        auto low = record (100, 20, [&] (juce::Graphics& g)
                           { lf.drawPopupMenuItem (g, { 0, 8, 100, height }, true, true, false, false, false, {}, {}, nullptr, nullptr); });

        for (auto& op : low.opsOfKind (Kind::fillRect))
            EXPECT_GE (op.bounds.getY(), 8.0f) << height;
    }
}
} // namespace checks
