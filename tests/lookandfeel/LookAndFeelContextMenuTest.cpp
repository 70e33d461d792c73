// The context-menu look-and-feel: colour table, menu items, separators,
// headers, scroll arrows, tooltips, and the plain buttons it also paints.

#include "FontManager.h"
#include "LookAndFeelContextMenu.h"

#include "LookAndFeelChecks.h"

using namespace variants;

namespace
{
// Reference font for expected widths and ascents: the manager's regular face at a height that the
// caller has already scaled.
juce::Font menuFont (float height) { return FontManager::getInstance()->getRegularFont (height, false); }

/** The colour that Graphics::setOpacity gives an inactive row's drawing. */
juce::Colour inactive (juce::Colour c) { return c.withAlpha (0.3f); }
} // namespace

//==============================================================================
TEST (LookAndFeelContextMenu, AppliesItsNinetyEightColoursInOrderOverTheDarkScheme)
{
    // Transcribed from the menus' design.
    const std::pair<int, juce::uint32> table[] = {
        { juce::TextButton::buttonColourId, 0xffffffff }, { juce::TextButton::buttonOnColourId, 0xffffffff },
        { juce::TextButton::textColourOnId, 0xffffffff }, { juce::TextButton::textColourOffId, 0xffffffff },
        { juce::ToggleButton::textColourId, 0xffffffff },
        { juce::TextEditor::backgroundColourId, 0xffe0e0e0 }, { juce::TextEditor::textColourId, 0xff000000 },
        { juce::TextEditor::highlightColourId, 0xffaaaaaa }, { juce::TextEditor::highlightedTextColourId, 0xff000000 },
        { juce::TextEditor::outlineColourId, 0x00000000 }, { juce::TextEditor::focusedOutlineColourId, 0x00000000 },
        { juce::TextEditor::shadowColourId, 0x38000000 },
        { juce::CaretComponent::caretColourId, 0xff000000 },
        { juce::Label::backgroundColourId, 0x00000000 }, { juce::Label::textColourId, 0xffffffff },
        { juce::Label::outlineColourId, 0x00000000 }, { juce::Label::textWhenEditingColourId, 0xff000000 },
        { juce::ScrollBar::backgroundColourId, 0x00000000 }, { juce::ScrollBar::thumbColourId, 0xffffffff },
        { juce::TreeView::linesColourId, 0x4c000000 }, { juce::TreeView::backgroundColourId, 0x00000000 },
        { juce::TreeView::dragAndDropIndicatorColourId, 0x80ff0000 },
        { juce::PopupMenu::backgroundColourId, 0xffffffff }, { juce::PopupMenu::textColourId, 0xff000000 },
        { juce::PopupMenu::headerTextColourId, 0xff000000 }, { juce::PopupMenu::highlightedTextColourId, 0xff000000 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffe0e0e0 },
        { juce::ComboBox::buttonColourId, 0xffbbbbff }, { juce::ComboBox::outlineColourId, 0xb2808080 },
        { juce::ComboBox::textColourId, 0xffffffff }, { juce::ComboBox::backgroundColourId, 0xff000000 },
        { juce::ComboBox::arrowColourId, 0x99000000 },
        { juce::TextPropertyComponent::backgroundColourId, 0xffffffff },
        { juce::TextPropertyComponent::textColourId, 0xff000000 },
        { juce::TextPropertyComponent::outlineColourId, 0xb2808080 },
        { juce::ListBox::backgroundColourId, 0xffffffff }, { juce::ListBox::outlineColourId, 0xb2808080 },
        { juce::ListBox::textColourId, 0xff000000 },
        { juce::Slider::backgroundColourId, 0x00000000 }, { juce::Slider::thumbColourId, 0xffffffff },
        { juce::Slider::trackColourId, 0x7fffffff }, { juce::Slider::rotarySliderFillColourId, 0x7f0000ff },
        { juce::Slider::rotarySliderOutlineColourId, 0x66000000 }, { juce::Slider::textBoxTextColourId, 0xff000000 },
        { juce::Slider::textBoxBackgroundColourId, 0xffffffff }, { juce::Slider::textBoxHighlightColourId, 0xffaaaaaa },
        { juce::Slider::textBoxOutlineColourId, 0xb2808080 },
        { juce::ResizableWindow::backgroundColourId, 0xff777777 },
        { juce::AlertWindow::backgroundColourId, 0xffededed }, { juce::AlertWindow::textColourId, 0xff000000 },
        { juce::AlertWindow::outlineColourId, 0xff666666 },
        { juce::ProgressBar::backgroundColourId, 0xffeeeeee }, { juce::ProgressBar::foregroundColourId, 0xffaaaaee },
        { juce::TooltipWindow::backgroundColourId, 0xffffffff }, { juce::TooltipWindow::textColourId, 0xff000000 },
        { juce::TooltipWindow::outlineColourId, 0x4c000000 },
        { juce::TabbedComponent::backgroundColourId, 0x00000000 }, { juce::TabbedComponent::outlineColourId, 0xff777777 },
        { juce::TabbedButtonBar::tabOutlineColourId, 0x80000000 }, { juce::TabbedButtonBar::frontOutlineColourId, 0x90000000 },
        { juce::Toolbar::backgroundColourId, 0xfff6f8f9 }, { juce::Toolbar::separatorColourId, 0x4c000000 },
        { juce::Toolbar::buttonMouseOverBackgroundColourId, 0x4c0000ff },
        { juce::Toolbar::buttonMouseDownBackgroundColourId, 0x800000ff },
        { juce::Toolbar::labelTextColourId, 0xff000000 }, { juce::Toolbar::editingModeOutlineColourId, 0xffff0000 },
        { juce::DrawableButton::textColourId, 0xff000000 }, { juce::DrawableButton::textColourOnId, 0xff000000 },
        { juce::DrawableButton::backgroundColourId, 0x00000000 }, { juce::DrawableButton::backgroundOnColourId, 0xaabbbbff },
        { juce::HyperlinkButton::textColourId, 0xcc1111ee },
        { juce::GroupComponent::outlineColourId, 0x66000000 }, { juce::GroupComponent::textColourId, 0xff000000 },
        { juce::BubbleComponent::backgroundColourId, 0xeeeeeebb }, { juce::BubbleComponent::outlineColourId, 0x77000000 },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xffaaaaaa },
        { juce::DirectoryContentsDisplayComponent::textColourId, 0xff000000 },
        { 0x1000440, 0x66dddddd }, { 0x1000441, 0x99111111 }, // lasso
        { 0x1005000, 0xffffffff }, { 0x1005001, 0xff000000 }, { 0x1005002, 0x66000000 }, { 0x1005003, 0x80ffff00 },
        { 0x1005004, 0xffb6b600 }, { 0x1005005, 0xff000000 }, { 0x1005006, 0xffd3d3d3 }, { 0x1005007, 0xff000000 },
        { 0x1004500, 0xffffffff }, { 0x1004502, 0xffaaaaaa }, { 0x1004503, 0xff000000 }, { 0x1004504, 0x44999999 },
        { 0x1004505, 0x44000000 }, // code editor
        { 0x1007000, 0xffe5e5e5 }, { 0x1007001, 0xffffffff }, // colour selector
        { 0x100AD00, 0x00000000 }, { 0x100AD01, 0xff000000 }, // key mapping editor
        { 0x1004100, 0xffffffff }, { 0x1000850, 0xff000000 },
    };
    // expectTableRows takes its length from this array and compares only that many rows, so a row
    // left out at the end would pass unnoticed. The fixed count catches that.
    ASSERT_EQ (std::size (table), 98u);

    // The table is compared first as raw data, where the order matters, and then through
    // findColour on a constructed object, which shows that the colours are really applied.
    checks::expectTableRows (LookAndFeelContextMenu::standardColours, table);

    LookAndFeelContextMenu lf;
    EXPECT_EQ (lf.scale, 1.0f);
    EXPECT_EQ (lf.keptAlive, nullptr);

    for (auto& [id, argb] : table)
        EXPECT_EQ (lf.findColour (id).getARGB(), argb) << std::hex << "id 0x" << id;

    // Two ids that the table leaves out, so they must keep whatever LookAndFeel_V4 has for them.
    checks::expectDarkSchemeFor (lf, { (int) juce::ToggleButton::tickColourId, (int) juce::ScrollBar::trackColourId });
}

TEST (LookAndFeelContextMenu, FontsScaleOnlyInTheMenu)
{
    LookAndFeelContextMenu lf;
    juce::Label label;
    juce::TextButton button;
    juce::ComboBox box;
    const auto regular = FontManager::getInstance()->getRegularTypeFace (false);

    struct BoxCase { int height; float font; };
    // The combo box font is 0.85 of the box height, capped at 15: heights 10 and 17 give 8.5 and
    // 14.45, while 30 would give 25.5 and is cut to 15. The scale plays no part, so the same
    // values hold in every round of the loop.
    const BoxCase boxes[] = { { 10, 8.5f }, { 17, 14.45f }, { 30, 15.0f } };

    for (float s : scales)
    {
        SCOPED_TRACE (s);
        lf.scale = s;
        EXPECT_EQ (lf.getPopupMenuFont().getHeight(), 14.0f * s);
        EXPECT_EQ (lf.getLabelFont (label).getHeight(), 14.0f);
        EXPECT_EQ (lf.getTextButtonFont (button).getHeight(), 14.0f);

        // Comparing typeface pointers shows that the fonts share the manager's regular face
        // instead of a look-alike found by name.
        for (auto& font : { lf.getPopupMenuFont(), lf.getLabelFont (label), lf.getTextButtonFont (button) })
            EXPECT_EQ (font.getTypefacePtr(), regular);

        for (auto& c : boxes)
        {
            box.setSize (100, c.height);
            EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), c.font) << c.height;
            EXPECT_EQ (lf.getComboBoxFont (box).getTypefacePtr(), regular);
        }
    }
}

//==============================================================================
// Item sizes and separators

TEST (LookAndFeelContextMenu, ItemHeightsFollowTheScaleWhileSeparatorsStayTenPixels)
{
    struct Case { float s; int item; };
    // The item height is the font height times 1.5, rounded: 14 * 1.25 * 1.5 = 26.25 gives 26, and
    // 31.5 at scale 1.5 gives 32.
    const Case cases[] = { { 1.0f, 21 }, { 1.25f, 26 }, { 1.5f, 32 }, { 2.0f, 42 } };
    const juce::String text ("Paste state");

    LookAndFeelContextMenu lf;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.s);
        lf.scale = c.s;

        // Both values mean that the menu has no standard item height, so the scaled font alone
        // decides. The width is the text plus one item height on either side, and a separator
        // ignores text and scale.
        for (int standard : { -1, 0 })
        {
            int w = 0, h = 0;
            lf.getIdealPopupMenuItemSize (text, false, standard, w, h);
            EXPECT_EQ (h, c.item);
            EXPECT_EQ (w, menuFont (14.0f * c.s).getStringWidth (text) + 2 * c.item);

            lf.getIdealPopupMenuItemSize (text, true, standard, w, h);
            EXPECT_EQ (w, 50);
            EXPECT_EQ (h, 10);
        }

        // A standard height caps the font (height / 1.3) but is never the item height itself.
        int w = 0, h = 0;
        // With a standard height a separator takes half of it, rounded down: 25 gives 12 at every
        // scale.
        lf.getIdealPopupMenuItemSize (text, true, 25, w, h);
        EXPECT_EQ (h, 12);
        lf.getIdealPopupMenuItemSize (text, false, 20, w, h);
        // The cap is 20 / 1.3 = 15.38. At scale 1 the font of 14 stays below it and the item comes
        // out at 21, higher than the standard; at scale 1.25 the font of 17.5 is cut to 15.38 and
        // the item is 23 high. The standard of 100 further down caps at 76.9, which none of these
        // fonts reaches.
        EXPECT_EQ (h, juce::roundToInt (juce::jmin (14.0f * c.s, 20.0f / 1.3f) * 1.5f));
        lf.getIdealPopupMenuItemSize (text, false, 100, w, h);
        EXPECT_EQ (h, c.item);
    }
}

TEST (LookAndFeelContextMenu, SeparatorRowsSitAtHalfTheHeightWithFixedInsets)
{
    // A middle grey lets both lines show: the translucent black one darkens it and the translucent
    // white one lightens it. On white the light line would be invisible.
    const juce::Colour grey (0xFF808080);
    LookAndFeelContextMenu lf;

    for (float s : scales)
        for (int height : { 10, 11, 21 })
        {
            SCOPED_TRACE (juce::String (height) + " high at " + juce::String (s));
            lf.scale = s;
            const int width = 120, top = 3;
            // Integer halves: heights 10 and 11 both put the dark line on row 3 + 5 - 1 = 7, and
            // 21 puts it on row 12. At heights 0 and 1 the same formula would give the row above
            // the top, the case that the last check of this test covers.
            const int dark = top + height / 2 - 1;

            auto image = renderOnWhite (width, 40, [&] (juce::Graphics& g)
                                        {
                                            // Every flag is set and both texts are given, to show
                                            // that the separator flag wins: the row must come out
                                            // as two lines and nothing else at the sampled pixels.
                                            g.fillAll (grey);
                                            lf.drawPopupMenuItem (g, { 0, top, width, height }, true, true, true, true, true,
                                                                  "ignored", "ignored", nullptr, nullptr);
                                        });

            // The lines cover columns 4 to 115 of 120, both included, so columns 3 and 116 must
            // still be grey.
            checks::expectEtchedSeparator (image, grey, juce::Colour (0x20000000), juce::Colour (0x10FFFFFF), dark, 4,
                                           width - 5);
        }

    // A 10-pixel separator: the dark line on row 4 below its top, the light one on row 5.
    auto rec = record (100, 20, [&] (juce::Graphics& g)
                       { lf.drawPopupMenuItem (g, { 0, 0, 100, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr); });
    auto fills = rec.opsOfKind (Kind::fillRect);
    ASSERT_EQ (fills.size(), 2u);
    // The inset of 4 on each side leaves 92 of the 100 pixels. The scale is still the last one
    // from the loop, and the insets do not grow with it.
    EXPECT_EQ (fills[0].bounds, juce::Rectangle<float> (4, 4, 92, 1));
    EXPECT_EQ (fills[1].bounds, juce::Rectangle<float> (4, 5, 92, 1));

    // A row too low for the lines never draws above itself.
    checks::expectLowSeparatorRowsStayInside (lf);
}

//==============================================================================
// Items

TEST (LookAndFeelContextMenu, HighlightTakesOverTheColoursAndInactiveRowsDrawAtThirtyPercent)
{
    // The custom flag decides whether the row gets a pointer to its own colour or null. A
    // highlighted row must ignore that colour and use the highlighted text colour instead.
    struct Case { const char* name; bool highlighted, active; bool custom; juce::Colour text; };
    const juce::Colour custom (0xFF2050C0);
    const Case cases[] = {
        { "plain", false, true, false, juce::Colour (0xFF000000) },
        { "own colour", false, true, true, custom },
        { "own colour, highlighted", true, true, true, juce::Colour (0xFF000000) },
        { "inactive", false, false, false, inactive (juce::Colour (0xFF000000)) },
        { "highlighted inactive", true, false, false, inactive (juce::Colour (0xFF000000)) },
    };

    LookAndFeelContextMenu lf;
    lf.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xFF000000)); // the table value, explicit

    for (float s : scales)
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (s));
            lf.scale = s;
            const juce::Rectangle<int> area (0, 0, 200, juce::roundToInt (21 * s));

            auto rec = record (200, 60, [&] (juce::Graphics& g)
                               {
                                   // The flags stand in JUCE's order: separator, active,
                                   // highlighted, ticked, sub-menu.
                                   lf.drawPopupMenuItem (g, area, false, c.active, c.highlighted, false, false, "Copy state", {},
                                                         nullptr, c.custom ? &custom : nullptr);
                               });
            auto fills = rec.opsOfKind (Kind::fillRect);
            // An inactive row still gets its highlight, and at full strength: the expected fill is
            // opaque in both highlighted cases, and only the text drops to 30 percent.
            ASSERT_EQ (fills.size(), c.highlighted ? 1u : 0u);

            if (c.highlighted)
            {
                EXPECT_EQ (fills[0].bounds, area.reduced (1).toFloat());
                EXPECT_EQ (fills[0].colour().getARGB(), 0xFFE0E0E0u);
            }

            auto texts = rec.opsOfKind (Kind::text);
            ASSERT_EQ (texts.size(), 1u);
            EXPECT_EQ (texts[0].colour(), c.text);
            EXPECT_EQ (texts[0].font.getHeight(), 14.0f * s);
            // The text starts after an icon column of five quarters of the inner height, in
            // integer arithmetic. A row 21 high has 19 inside, 5 * 19 / 4 = 23, and with the
            // one-pixel border the text starts at 24.
            EXPECT_NEAR (texts[0].start.x, (float) (1 + (5 * (area.getHeight() - 2)) / 4), 1.0e-3f);
        }
}

TEST (LookAndFeelContextMenu, TickFitsTheIconColumnInsetByTheScaledMargin)
{
    struct Case { float s; int inset; };
    // The insets are 5.5 times the scale with the fraction dropped: 6.875 gives 6 and 8.25 gives
    // 8.
    const Case cases[] = { { 1.0f, 5 }, { 1.25f, 6 }, { 1.5f, 8 }, { 2.0f, 11 } };

    LookAndFeelContextMenu lf;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.s);
        lf.scale = c.s;
        const int h = juce::roundToInt (21 * c.s) + 10; // room for the tick at every scale
        const juce::Rectangle<int> area (0, 10, 240, h);
        const auto inner = area.reduced (1);
        // At scale 1 the row is 31 high and 29 inside, so the column is 5 * 29 / 4 = 36 wide.
        // Taking 5 off each side leaves a box of 26 by 19 for the tick.
        const auto iconBox = juce::Rectangle<int> (inner.getX(), inner.getY(), (5 * inner.getHeight()) / 4, inner.getHeight())
                                 .reduced (c.inset).toFloat();

        auto rec = record (240, 80, [&] (juce::Graphics& g)
                           { lf.drawPopupMenuItem (g, area, false, true, false, true, false, "Linked", {}, nullptr, nullptr); });
        auto paths = rec.opsOfKind (Kind::fillPath);
        ASSERT_EQ (paths.size(), 1u);

        const auto tick = paths[0].bounds;
        EXPECT_TRUE (iconBox.expanded (0.01f).contains (tick)) << tick.toString() << " in " << iconBox.toString();
        EXPECT_NEAR (tick.getCentreX(), iconBox.getCentreX(), 0.01f);
        EXPECT_NEAR (tick.getCentreY(), iconBox.getCentreY(), 0.01f);
        // Together with the checks above this describes a fit that keeps proportions: the tick
        // lies inside the box, is centred, and touches the box in at least one direction.
        EXPECT_TRUE (std::abs (tick.getWidth() - iconBox.getWidth()) < 0.01f
                     || std::abs (tick.getHeight() - iconBox.getHeight()) < 0.01f);
        EXPECT_EQ (paths[0].colour().getARGB(), 0xFF000000u);
    }

    // An icon replaces the tick.
    juce::DrawableRectangle icon;
    icon.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 8, 8)));
    icon.setFill (juce::Colours::red);
    lf.scale = 1.0f;
    auto rec = record (240, 40, [&] (juce::Graphics& g)
                       { lf.drawPopupMenuItem (g, { 0, 0, 240, 21 }, false, true, false, true, false, "Linked", {}, &icon, nullptr); });

    // The row is ticked and has an icon. A tick would be a black path, so every filled path must
    // have the icon's red.
    for (auto& op : rec.opsOfKind (Kind::fillPath))
        EXPECT_EQ (op.colour(), juce::Colours::red);

    EXPECT_TRUE (rec.opsOfKind (Kind::beginLayer).empty()); // full strength on an active row

    // On an inactive row the icon fades with the rest of the row.
    auto dimmed = record (240, 40, [&] (juce::Graphics& g)
                          { lf.drawPopupMenuItem (g, { 0, 0, 240, 21 }, false, false, false, true, false, "Linked", {}, &icon, nullptr); });
    // The icon has colours of its own, so it is faded as a whole through a transparency layer and
    // not by changing the current colour.
    auto layers = dimmed.opsOfKind (Kind::beginLayer);
    ASSERT_EQ (layers.size(), 1u);
    EXPECT_FLOAT_EQ (layers[0].layerOpacity, 0.3f);
}

TEST (LookAndFeelContextMenu, ARowTooLowForTheFontShrinksTheTextButNotTheSubMenuArrow)
{
    LookAndFeelContextMenu lf;

    for (float s : scales)
        for (int height : { 12, 21, 40 })
        {
            SCOPED_TRACE (juce::String (height) + " high at " + juce::String (s));
            lf.scale = s;
            const juce::Rectangle<int> area (0, 0, 260, height);
            const auto inner = area.reduced (1);

            auto rec = record (260, 60, [&] (juce::Graphics& g)
                               {
                                   lf.drawPopupMenuItem (g, area, false, true, false, false, true, "Theme", "Ctrl+T",
                                                         nullptr, nullptr);
                               });

            // The cap uses the full row height, not the height inside the border: a row 12 high
            // gives 12 / 1.3 = 9.23 at every scale, while a row 40 high allows 30.77 and leaves
            // even the 28 of scale 2 alone.
            const float expectedFont = juce::jmin (14.0f * s, (float) height / 1.3f);
            // The arrow takes its size from the font before the cap, so it stays the same in a low
            // row where the text has shrunk. Its left edge is placed by the truncated size, which
            // keeps it on a whole pixel.
            const float arrowH = 0.6f * menuFont (14.0f * s).getAscent(); // from the uncapped font
            const int arrowX = inner.getRight() - (int) arrowH;

            auto texts = rec.opsOfKind (Kind::text);
            ASSERT_EQ (texts.size(), 2u) << rec.allText();
            EXPECT_FLOAT_EQ (texts[0].font.getHeight(), expectedFont);

            // The shortcut: three-quarters of the item font, squeezed to 0.95, ending 3 px before the arrow.
            EXPECT_FLOAT_EQ (texts[1].font.getHeight(), expectedFont * 0.75f);
            EXPECT_FLOAT_EQ (texts[1].font.getHorizontalScale(), 0.95f);
            // The text is right-aligned, so its end is checked: the start of the first glyph plus
            // the measured width. Half a pixel of tolerance absorbs glyph placement.
            EXPECT_NEAR (texts[1].start.x + texts[1].font.getStringWidthFloat ("Ctrl+T"), (float) (arrowX - 3), 0.5f);

            auto paths = rec.opsOfKind (Kind::fillPath);
            ASSERT_EQ (paths.size(), 1u);
            EXPECT_NEAR (paths[0].bounds.getX(), (float) arrowX, 1.0e-3f);
            EXPECT_NEAR (paths[0].bounds.getHeight(), arrowH, 1.0e-3f);
            // The arrow is only 0.6 as wide as it is high, so it stops short of the row's inner
            // right edge.
            EXPECT_NEAR (paths[0].bounds.getRight(), (float) arrowX + 0.6f * arrowH, 1.0e-3f);
            // The centre is an integer half: a row 21 high has 19 inside, so the arrow is centred
            // on 1 + 9 = 10 and not on 10.5.
            EXPECT_NEAR (paths[0].bounds.getCentreY(), (float) (inner.getY() + inner.getHeight() / 2), 1.0e-3f);
        }

    // Without a sub-menu the shortcut keeps only the 3-px margin.
    lf.scale = 1.0f;
    auto plain = record (260, 60, [&] (juce::Graphics& g)
                         { lf.drawPopupMenuItem (g, { 0, 0, 260, 21 }, false, true, false, false, false, "Copy", "Ctrl+C", nullptr, nullptr); });
    auto texts = plain.opsOfKind (Kind::text);
    ASSERT_EQ (texts.size(), 2u);
    // The inner area of a row 260 wide ends at 259, and with no arrow the text ends 3 pixels
    // before that.
    EXPECT_NEAR (texts[1].start.x + texts[1].font.getStringWidthFloat ("Ctrl+C"), 259.0f - 3.0f, 0.5f);
}

TEST (LookAndFeelContextMenu, BackgroundHeaderAndScrollArrows)
{
    LookAndFeelContextMenu lf;
    // Three clearly different colours, so that a header drawn in the item colour, or a background
    // taken from another id, would be noticed.
    lf.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF203040));
    lf.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xFFF0B040));
    lf.setColour (juce::PopupMenu::textColourId, juce::Colour (0xFFE0E0E0));

    for (float s : scales)
    {
        SCOPED_TRACE (s);
        lf.scale = s;

        auto background = record (80, 50, [&] (juce::Graphics& g) { lf.drawPopupMenuBackground (g, 80, 50); });
        ASSERT_EQ (background.getOps().size(), 1u); // a fill, no frame
        EXPECT_EQ (background.getOps()[0].colour().getARGB(), 0xFF203040u);

        const juce::Rectangle<int> area (6, 10, 200, 40);
        auto header = record (260, 60, [&] (juce::Graphics& g) { lf.drawPopupMenuSectionHeader (g, area, "Presets"); });
        auto texts = header.opsOfKind (Kind::text);
        ASSERT_EQ (texts.size(), 1u);
        EXPECT_EQ (texts[0].colour().getARGB(), 0xFFF0B040u);
        EXPECT_EQ (texts[0].font.getTypefacePtr(), FontManager::getInstance()->getBoldTypeFace (false));
        EXPECT_EQ (texts[0].font.getHeight(), 14.0f * s);
        // The indent is 4.5 times the scale, truncated: 4, 5, 6 and 9 pixels from the left edge of
        // the area.
        EXPECT_FLOAT_EQ (texts[0].start.x, (float) (6 + trunc (4.5f, s)));
        // On the bottom of the upper 80 % of the row.
        EXPECT_NEAR (texts[0].start.y + texts[0].font.getDescent(), (float) (10 + (int) (0.8f * 40.0f)), 0.5f);

        for (bool up : { true, false })
        {
            // The white ground makes fading visible, since a transparent pixel stays white. The up
            // arrow's band is solid at row 8 and fades downwards, the down arrow's is solid at row
            // 12 and fades upwards. The same rows are sampled at every scale.
            auto image = renderOnWhite (100, 20, [&] (juce::Graphics& g) { lf.drawPopupMenuUpDownArrow (g, 100, 20, up); });
            const auto band = juce::Colour (0xFF203040);
            EXPECT_EQ (image.getPixelAt (5, up ? 8 : 12), band);
            EXPECT_GT (image.getPixelAt (5, up ? 18 : 1).getBrightness(), 0.8f); // faded toward the items
            const auto tip = image.getPixelAt (50, up ? 8 : 10);
            EXPECT_GT (tip.getBrightness(), band.getBrightness() + 0.2f);
        }
    }
}

//==============================================================================
// Tooltips

TEST (LookAndFeelContextMenu, TooltipIsTheBalancedLayoutPlusSixBesideTheMouse)
{
    // One tip that fits on a line and one that has to wrap, so that both shapes of layout are
    // measured.
    const juce::String tips[] = { "Copy", "Paste a state code copied from any instance of the plug-in, or from a message "
                                          "that someone sent you." };
    LookAndFeelContextMenu lf;
    const juce::Rectangle<int> screen (0, 0, 3000, 2000);

    for (float s : scales)
        for (auto& tip : tips)
        {
            SCOPED_TRACE (juce::String (s) + " " + tip.substring (0, 10));
            lf.scale = s;

            // Rebuilds the layout that the tooltip should use. The font height of 14 and the width
            // limit of 200 are left unscaled on purpose: the size of a tooltip does not follow the
            // scale.
            juce::AttributedString string;
            string.setJustification (juce::Justification::centred);
            string.append (tip, menuFont (14.0f), juce::Colours::black);
            juce::TextLayout layout;
            layout.createLayoutWithBalancedLineLengths (string, 200.0f);
            EXPECT_LE (layout.getWidth(), 200.0f);

            auto bounds = lf.getTooltipBounds (tip, { 700, 400 }, screen);
            EXPECT_EQ (bounds.getWidth(), (int) (layout.getWidth() + 6.0f));
            EXPECT_EQ (bounds.getHeight(), (int) (layout.getHeight() + 6.0f));
            // Only the distance from the pointer scales, and it is truncated: 10, 13, 15 and 21
            // pixels.
            EXPECT_EQ (bounds.getPosition(), juce::Point<int> (700 + trunc (10.5f, s), 400 + trunc (10.5f, s)));

            // Near the corner of the screen it moves inside, keeping its size and clear of the pointer.
            auto corner = lf.getTooltipBounds (tip, { 2995, 1995 }, screen);
            EXPECT_EQ (corner.getWidth(), bounds.getWidth());
            EXPECT_EQ (corner.getHeight(), bounds.getHeight());
            EXPECT_TRUE (screen.contains (corner));
            // Merely pushing the tooltip back inside the screen could slide it under the pointer,
            // so both conditions are needed.
            EXPECT_FALSE (corner.contains (juce::Point<int> (2995, 1995)));

            auto image = renderOnWhite (bounds.getWidth(), bounds.getHeight(), [&] (juce::Graphics& g)
                                        { lf.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight()); });
            // The outline is black at alpha 0x4c, about 0.3, which leaves white at a brightness of
            // about 0.7. That is below 0.8 here but above the 0.5 used for the ink below, so the
            // ink bounds hold the text and not the frame.
            EXPECT_LT (image.getPixelAt (0, bounds.getHeight() / 2).getBrightness(), 0.8f);
            EXPECT_EQ (image.getPixelAt (2, 2), juce::Colours::white);
            auto ink = darkPixelBounds (image, 0.5f);
            ASSERT_FALSE (ink.isEmpty());
            EXPECT_NEAR (ink.getCentreX(), bounds.getWidth() / 2, 2);

            if (tip.length() > 50)
            {
                // Guards the long case: if the tip fitted on one line, balancing would never be
                // exercised.
                EXPECT_GT (layout.getNumLines(), 1);
            }
        }
}

//==============================================================================
// Buttons, toggles, combo boxes and labels (no control of the product uses them)

TEST (LookAndFeelContextMenu, ButtonTextIsIndentedByItsCornersOverADarkCopy)
{
    struct Case { int width, height; bool left, right; int leftIndent, rightIndent; };
    // An indent is 2 plus half the corner, or a quarter of it on a connected side, and at most 8.
    // The corner is half the button's height here. In the last row the corner is 5, so the free
    // left side gets 2 + 5 / 2 = 4 and the connected right side 2 + 5 / 4 = 3.
    const Case cases[] = {
        { 120, 30, false, false, 8, 8 },  // min (roundToInt (8.4), 2 + 15 / 2 = 9)
        { 120, 30, true, false, 5, 8 },   // 2 + 15 / 4 = 5 on the connected side
        { 40, 10, false, true, 4, 3 },    // corner 5: 2 + 2 and 2 + 1
    };

    LookAndFeelContextMenu lf;

    for (float s : scales)
        for (auto& c : cases)
            for (bool enabled : { true, false })
            {
                SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + " at " + juce::String (s)
                              + (enabled ? "" : " disabled"));
                lf.scale = s; // plays no part
                juce::TextButton button ("Apply");
                button.setSize (c.width, c.height);
                button.setConnectedEdges ((c.left ? juce::Button::ConnectedOnLeft : 0)
                                          | (c.right ? juce::Button::ConnectedOnRight : 0));
                button.setEnabled (enabled);
                button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF30A0F0));

                // A background colour, hover and press are all passed in, and still nothing may be
                // drawn: these buttons consist of text alone.
                auto background = record (c.width, c.height, [&] (juce::Graphics& g)
                                          { lf.drawButtonBackground (g, button, juce::Colours::red, true, true); });
                EXPECT_TRUE (background.getOps().empty());

                auto rec = record (c.width, c.height, [&] (juce::Graphics& g) { lf.drawButtonText (g, button, false, false); });
                auto texts = rec.opsOfKind (Kind::text);
                ASSERT_EQ (texts.size(), 2u);
                // The vertical indent is 0.3 of the height, at most 4: a height of 30 would give 9
                // and is cut to 4, while 10 gives 3.
                const int yIndent = juce::jmin (4, juce::roundToInt (0.3f * (float) c.height));
                const float textWidth = (float) (c.width - c.leftIndent - c.rightIndent);

                // The dark copy comes first, so that the text lies over it, one pixel up and to
                // the left. It keeps its strength on a disabled button; only the text itself is
                // halved.
                EXPECT_EQ (texts[0].colour().getARGB(), 0x55000000u);
                EXPECT_EQ (texts[1].colour(), juce::Colour (0xFF30A0F0).withMultipliedAlpha (enabled ? 1.0f : 0.5f));
                EXPECT_NEAR (texts[1].start.x, centredStartX (texts[1].font, "Apply", (float) c.leftIndent, textWidth), 0.01f);
                EXPECT_NEAR (texts[0].start.x - texts[1].start.x, 1.0f, 1.0e-4f);
                EXPECT_NEAR (texts[0].start.y - texts[1].start.y, 1.0f, 1.0e-4f);
                EXPECT_NEAR (texts[1].start.y, centredBaseline (texts[1].font, (float) yIndent, (float) (c.height - 2 * yIndent)),
                             0.01f);
                EXPECT_EQ (texts[1].font.getTypefacePtr(), FontManager::getInstance()->getRegularTypeFace (false));
            }
}

TEST (LookAndFeelContextMenu, ToggleTextBesideAnEmptyTickBoxAtHalfStrengthWhenDisabled)
{
    LookAndFeelContextMenu lf;

    for (bool enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        juce::ToggleButton toggle ("Show tooltips");
        toggle.setSize (200, 30);
        toggle.setEnabled (enabled);
        toggle.setToggleState (true, juce::dontSendNotification);

        auto rec = record (200, 30, [&] (juce::Graphics& g) { lf.drawToggleButton (g, toggle, true, false); });
        EXPECT_EQ (rec.getOps().size(), 2u); // no tick box, no face
        auto texts = rec.opsOfKind (Kind::text);
        ASSERT_EQ (texts.size(), 2u);

        const float a = enabled ? 1.0f : 0.5f;
        // Unlike on a text button, the dark copy fades together with the text when the toggle is
        // disabled.
        EXPECT_EQ (texts[0].colour(), juce::Colour (0x55000000).withMultipliedAlpha (a));
        EXPECT_EQ (texts[1].colour(), juce::Colours::white.withMultipliedAlpha (a));
        EXPECT_EQ (texts[1].font.getHeight(), 13.0f);
        // The text keeps its distance from the left edge although no tick box is drawn there, and
        // the dark copy lies one pixel further right.
        EXPECT_FLOAT_EQ (texts[1].start.x, 26.0f);
        EXPECT_FLOAT_EQ (texts[0].start.x, 27.0f);
        EXPECT_NEAR (texts[1].start.y, centredBaseline (texts[1].font, 0.0f, 30.0f), 0.01f);
    }

    juce::ToggleButton toggle ("Show tooltips");
    // Starts far too narrow, so the width checked below can come only from the call.
    toggle.setSize (5, 30);
    lf.changeToggleButtonWidthToFitText (toggle);
    // The text is measured with a plain juce::Font of height 13, not with the menu's face. To that
    // come 24 pixels for the tick box column and 8 of margin.
    EXPECT_EQ (toggle.getWidth(), juce::Font (13.0f).getStringWidth ("Show tooltips") + 24 + 8);
}

TEST (LookAndFeelContextMenu, ComboBoxAndLabelDrawNothingButPlaceTheirText)
{
    LookAndFeelContextMenu lf;
    juce::ComboBox box;
    // A combo box gets its text label from its look-and-feel, so this one is attached before the
    // label is fetched as the first child.
    box.setLookAndFeel (&lf);
    box.setSize (150, 24);

    auto face = record (150, 24, [&] (juce::Graphics& g) { lf.drawComboBox (g, 150, 24, true, 120, 0, 30, 24, box); });
    EXPECT_TRUE (face.getOps().empty());

    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_TRUE (label->getName().isEmpty());
    lf.positionComboBoxText (box, *label);
    // The label fills the box but for a one-pixel border, with no room set aside for an arrow, in
    // keeping with a face that draws nothing. The font is at its cap, as 0.85 * 24 = 20.4 exceeds
    // 15.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, 148, 22));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 15.0f);

    auto drawn = record (150, 24, [&] (juce::Graphics& g) { lf.drawLabel (g, *label); });
    EXPECT_TRUE (drawn.getOps().empty());
    box.setLookAndFeel (nullptr);
}
