// Renders the panel artwork into PNG review sheets, one per theme and scale.
//
// Usage: solvrin_artwork_preview [resources folder] [output folder]
//        (defaults: the source tree's resources/ and ./artwork-preview)
//        solvrin_artwork_preview --one <file.svg> <pixels> <out.png>
//        (one drawing as it is, large, for a close look)
//
// It reads the SVG files straight from the folder (no rebuild needed while
// drawing), recolours each layer the way the asset layers do (every bound
// colour literal replaced by its theme slot's colour, in binding order) and
// draws it with JUCE's own SVG parser: knobs at minimum, middle and maximum,
// normal and bypassed; buttons off, on and bypassed; the four M/S states;
// the toolbar glyphs; and the whole panel with every asset on its place.

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <map>

#ifndef SOLVRIN_RESOURCES_DIR
    #define SOLVRIN_RESOURCES_DIR "resources"
#endif

namespace
{
//==============================================================================
// The colours written in the artwork, and the theme slots that replace them.
namespace Lit
{
    // These three differ by one step in a channel, so they look alike but remain distinct strings
    // for the text replacement, and each can be bound to its own slot.
    constexpr juce::uint32 replace1 = 0xFFFF00FF, replace2 = 0xFFFF00FE, replace3 = 0xFFFE00FE;
    constexpr juce::uint32 red = 0xFFBE2F14, redDark = 0xFF731A08;
    constexpr juce::uint32 blue = 0xFF4887C6, blueDark = 0xFF1E3E5C;
    constexpr juce::uint32 purple = 0xFFA027C6, purpleDark = 0xFF54116A;
    constexpr juce::uint32 yellow = 0xFFB6811F, yellowDark = 0xFF6D4C0E;
} // namespace Lit

// One colour table, addressed by slot number from the layer bindings. Slot 35 fills the
// background, and slots 25 and 27 also colour the meter bars.
struct Theme
{
    juce::String name;
    // Values are 0xAARRGGBB. The position is the meaning, so inserting an entry shifts every later
    // binding.
    std::array<juce::uint32, 36> slots;
};

// Slot tables of four of the ten themes (enough to judge contrast: light,
// dark, black and coloured bound parts).
std::vector<Theme> makeThemes()
{
    constexpr juce::uint32 RED = 0xFFBE2F14, RED_D = 0xFF731A08, BLUE = 0xFF4887C6, BLUE_D = 0xFF1E3E5C,
                           GREEN = 0xFF5A951E, GREEN_D = 0xFF32540D, PURPLE = 0xFFA027C6, PURPLE_D = 0xFF54116A,
                           YELLOW = 0xFFB6811F, YELLOW_D = 0xFF6D4C0E, WHITE = 0xFFF3E2D4, WHITE_D = 0xFF6F6D6A,
                           LABEL = 0xFFBBBABB, BLACK = 0xFF000000, BG = 0xFF242423;
    constexpr juce::uint32 CU = 0xFFD84100, CU_D = 0xFF7C2300, PA = 0xFF008C79, PA_D = 0xFF00493C,
                           BR = 0xFFB27C00, BR_D = 0xFF564200;
    constexpr juce::uint32 NY = 0xFFF5EA5A, NY_D = 0xFF6F6A31, NB = 0xFF39B5E0, NB_D = 0xFF235566,
                           NP = 0xFFB61DE2, NP_D = 0xFF6D2083;

    // Each row must hold 36 entries in slot order. A shorter row still compiles and leaves its
    // last slots at 0, transparent black, which would start with the background in slot 35. The
    // zeros in Metal are slots 2, 9 and 14, which no binding in makeAssets uses.
    return {
        { "Classic", { RED, RED_D, RED, RED_D, LABEL, LABEL, LABEL, RED, RED, GREEN, GREEN_D, LABEL, GREEN, GREEN,
                       BLUE, BLUE_D, GREEN, YELLOW, RED, BLUE, BLUE, BLUE, BLUE_D, YELLOW, YELLOW_D, GREEN, GREEN_D,
                       RED, RED_D, BLUE, BLUE_D, PURPLE, PURPLE_D, YELLOW, YELLOW_D, BG } },
        { "Metal", { RED, RED_D, 0, BLACK, BLACK, BLACK, BLACK, BLACK, LABEL, 0, BLACK, BLACK, BLACK, LABEL, 0, BLACK,
                     BLACK, BLACK, BLACK, BLACK, LABEL, WHITE, WHITE_D, WHITE, WHITE_D, RED, WHITE_D, RED, WHITE_D,
                     RED, WHITE_D, RED, WHITE_D, WHITE, WHITE_D, BG } },
        { "Copper", { CU, CU_D, CU, CU_D, CU_D, CU_D, CU_D, CU, CU, PA, PA_D, PA_D, PA, PA, BR, BR_D, BR_D, BR_D, BR_D,
                      BR, BR, WHITE, WHITE_D, WHITE, WHITE_D, CU, WHITE_D, CU, WHITE_D, CU, WHITE_D, CU, WHITE_D, WHITE,
                      WHITE_D, BG } },
        { "Nordic", { WHITE, WHITE_D, NY, NY_D, NY_D, NY_D, NY_D, NY, NY, NB, NB_D, NB_D, NB, NB, NP, NP_D, NP_D, NP_D,
                      NP_D, NP, NP, WHITE, WHITE_D, WHITE, WHITE_D, WHITE, WHITE_D, LABEL, WHITE_D, WHITE, WHITE_D,
                      LABEL, WHITE_D, WHITE, WHITE_D, BG } },
    };
}

//==============================================================================
/** The same three text replacements the asset layers make for one colour. */
juce::String replaceColour (juce::String text, juce::Colour from, juce::Colour to)
{
    // Gives the lower-case "#rrggbb" form. The replacement is case-sensitive, so 0xFFBE2F14
    // matches "#be2f14" but not "#BE2F14".
    const auto six = [] (juce::Colour c) { return "#" + c.toDisplayString (false).toLowerCase(); };
    text = text.replace (six (from), six (to));
    // Handles the eight-digit form with alpha, in upper case and without a hash, such as FFBE2F14.
    text = text.replace (from.toDisplayString (true).toUpperCase(), to.toDisplayString (true).toUpperCase());
    const auto digits = from.toDisplayString (false).toLowerCase();
    // A colour whose channels each repeat one digit may also be written in short form: ff00ff
    // gives "#f0f". For ff00fe the last pair differs, so there is no short form to look for.
    if (digits[0] == digits[1] && digits[2] == digits[3] && digits[4] == digits[5])
        text = text.replace (juce::String ("#") + digits[0] + digits[2] + digits[4], six (to));
    return text;
}

// One SVG drawing within a stack, with its recolouring and its behaviour under rotation and
// bypass. The constructor is not explicit, so a file name in braces is enough for a fixed layer
// without bindings.
struct LayerDef
{
    LayerDef (juce::String f, bool r = false, std::vector<std::pair<juce::uint32, int>> b = {}, float bypass = 1.0f)
        : file (std::move (f)), rotate (r), bindings (std::move (b)), bypassAlpha (bypass)
    {
    }

    juce::String file;
    // When set, the layer turns with the angle given to drawStack; other layers in the same stack
    // ignore that angle.
    bool rotate;
    std::vector<std::pair<juce::uint32, int>> bindings; // literal -> slot, in binding order
    // Opacity used when the stack is drawn bypassed: 1 leaves the layer as it is, 0 hides it and
    // 0.5 dims it. In normal state the layer is drawn at full opacity.
    float bypassAlpha;
};

using Stack = std::vector<LayerDef>;

// The shape of the data tells the drawing code what an asset is. One stack means a knob, several
// stacks with bounds mean a panel button with one stack per state, and empty bounds mean a toolbar
// glyph that is left off the panel.
struct AssetDef
{
    juce::String name;
    std::vector<Stack> stacks;
    juce::Rectangle<float> bounds; // design units (twice the pixel size)
};

// Layers are listed from bottom to top. The same ring file is drawn twice at the same angle, first
// in the dim colour and then in the lit one. Bypassing gives the lit copy opacity 0, so the dim
// ring beneath shows at the same position.
AssetDef knob (const juce::String& name, const juce::String& prefix, juce::Rectangle<float> bounds,
               std::vector<std::pair<juce::uint32, int>> face, int dimSlot, int litFill, int litOutline)
{
    Stack s { { prefix + "_0.svg", false, face, 1.0f },
              { prefix + "_ring_1.svg", true, { { Lit::replace1, dimSlot }, { Lit::replace2, dimSlot } }, 1.0f },
              { prefix + "_ring_1.svg", true, { { Lit::replace1, litFill }, { Lit::replace2, litOutline } }, 0.0f },
              { prefix + "_bg_2.svg", false, {}, 1.0f },
              { prefix + "_top_3.svg", true, {}, 1.0f } };
    return { name, { s }, bounds };
}

// Stack 0 is the off state and stack 1 the on state. The on stack keeps the off drawing beneath
// the lit one, so that hiding the lit layer in bypass reveals the off look instead of a hole.
AssetDef button (const juce::String& name, const juce::String& prefix, juce::Rectangle<float> bounds, int offSlot,
                 int onSlot)
{
    const LayerDef bg { prefix + "_bg_0.svg" }, out { prefix + "_out_1.svg" };
    // The off drawing is bound through the dark red literal and the on drawing through the red
    // one, whatever colour the button ends up with. In Classic, button_compensate turns them into
    // BLUE_D (slot 22) and BLUE (slot 21).
    const LayerDef off { prefix + "_off_2.svg", false, { { Lit::redDark, offSlot } }, 1.0f };
    const LayerDef on { prefix + "_on_3.svg", false, { { Lit::red, onSlot } }, 0.0f };
    return { name, { { bg, out, off }, { bg, off, on } }, bounds };
}

// Stack 0 is off, 1 lights both halves, 2 only the blue one and 3 only the purple one. In stacks 2
// and 3 the unlit half is bound through its dark literal to the dark slot, 32 or 30. As with the
// other buttons, the off layer lies beneath the lit layer for bypass.
AssetDef msButton (juce::Rectangle<float> bounds)
{
    const LayerDef bg { "button_ms_bg_0.svg" }, out { "button_ms_out_1.svg" };
    const LayerDef off { "button_ms_off_2.svg", false, { { Lit::blueDark, 30 }, { Lit::purpleDark, 32 } }, 1.0f };
    return { "button_ms",
             { { bg, out, off },
               { bg, off, { "button_ms_on_3.svg", false, { { Lit::blue, 29 }, { Lit::purple, 31 } }, 0.0f } },
               { bg, off, { "button_ms_m_on_3.svg", false, { { Lit::blue, 29 }, { Lit::purpleDark, 32 } }, 0.0f } },
               { bg, off, { "button_ms_s_on_3.svg", false, { { Lit::blueDark, 30 }, { Lit::purple, 31 } }, 0.0f } } },
             bounds };
}

// The off and on stacks hold a single layer each, with no off drawing beneath, so bypass dims the
// glyph to half opacity. The empty bounds keep it out of drawPanel and send it to the toolbar row
// of the sheet.
AssetDef toolbar (const juce::String& name, const juce::String& prefix)
{
    const std::vector<std::pair<juce::uint32, int>> b { { Lit::yellow, 33 }, { Lit::yellowDark, 34 } };
    return { name, { { { prefix + "_toolbar_off.svg", false, b, 0.5f } }, { { prefix + "_toolbar_on.svg", false, b, 0.5f } } }, {} };
}

// The order matters: drawPanel deals out its angles to the knobs and its states to the buttons by
// position in this list. The last three numbers of a knob are its dim, lit fill and lit outline
// slots; a button takes its off slot before its on slot.
std::vector<AssetDef> makeAssets()
{
    using R = juce::Rectangle<float>;
    return {
        knob ("knob_freq", "knob_big", R (88, 247, 200, 200), { { Lit::replace1, 4 }, { Lit::replace2, 5 }, { Lit::replace3, 6 } }, 3, 7, 8),
        knob ("knob_q", "knob_medium", R (409, 163, 158, 158), { { Lit::replace1, 11 } }, 10, 12, 13),
        knob ("knob_depth", "knob_big", R (664, 246, 200, 200), { { Lit::replace1, 16 }, { Lit::replace2, 17 }, { Lit::replace3, 18 } }, 15, 19, 20),
        button ("button_active", "button_rect_big", R (50, 35, 110, 110), 1, 0),
        button ("button_compensate", "button_round_med", R (532, 379, 72, 72), 22, 21),
        button ("button_focus_listen", "button_round_med", R (532, 429, 72, 72), 24, 23),
        button ("button_lr_linked", "button_round_med", R (664, 34, 72, 72), 26, 25),
        button ("button_lr_unlinked", "button_round_med", R (726, 34, 72, 72), 28, 27),
        msButton (R (788, 34, 72, 72)),
        toolbar ("button_delta", "delta"),
        toolbar ("button_theme", "theme"),
        toolbar ("button_oversampling", "oversampling"),
    };
}

//==============================================================================
class Renderer
{
public:
    explicit Renderer (juce::File folder) : dir (folder) {}

    // Reads a file on first use and then serves it from the map, so edits made during a run are
    // not seen. The returned reference stays valid when more files are added, because std::map
    // does not move its entries.
    juce::String source (const juce::String& file)
    {
        auto it = texts.find (file);
        if (it == texts.end())
        {
            auto f = dir.getChildFile (file);
            // A missing file doesn't stop the run. Its empty text is cached, so the message
            // appears once per file, and drawLayer skips the layer because empty text doesn't
            // parse.
            if (! f.existsAsFile())
                std::cerr << "missing " << f.getFullPathName() << "\n";
            it = texts.emplace (file, f.loadFileAsString()).first;
        }
        return it->second;
    }

    /** Draws one layer, recoloured for the theme, turned by angle (degrees), into area. */
    void drawLayer (juce::Graphics& g, const LayerDef& layer, const Theme& theme, juce::Rectangle<float> area,
                    float angle, float alpha)
    {
        // Working on a copy keeps the cached text in its original colours, ready for the next
        // theme.
        auto text = source (layer.file);
        // Each replacement runs over the result of the one before. A slot colour equal to a later
        // literal in the same list would therefore be replaced a second time, so check this when
        // adding a theme colour or a binding.
        for (auto& [literal, slot] : layer.bindings)
            text = replaceColour (text, juce::Colour (literal), juce::Colour (theme.slots[(size_t) slot]));

        auto xml = juce::XmlDocument::parse (text);
        if (xml == nullptr)
            return;
        auto drawable = juce::Drawable::createFromSVG (*xml);
        if (drawable == nullptr)
            return;
        if (layer.rotate)
        {
            // The pivot is the middle of the size written in the SVG root, for example (100, 100)
            // for a 200 by 200 drawing. A missing attribute reads as 0 and moves the pivot to the
            // edge, so rotating artwork needs both width and height.
            const auto w = (float) xml->getDoubleAttribute ("width"), h = (float) xml->getDoubleAttribute ("height");
            drawable->setTransform (juce::AffineTransform::rotation (juce::degreesToRadians (angle), w * 0.5f, h * 0.5f));
        }
        // The centred placement scales the drawing to fit the area and keeps its proportions, so a
        // different aspect ratio leaves empty space instead of distorting it.
        drawable->drawWithin (g, area, juce::RectanglePlacement::centred, alpha);
    }

    // Paints in vector order, so later layers cover earlier ones.
    void drawStack (juce::Graphics& g, const Stack& stack, const Theme& theme, juce::Rectangle<float> area,
                    float angle, bool bypassed)
    {
        for (auto& layer : stack)
            drawLayer (g, layer, theme, area, angle, bypassed ? layer.bypassAlpha : 1.0f);
    }

private:
    juce::File dir;
    // File name to SVG text as read from disk, before any recolouring; filled by source on demand.
    std::map<juce::String, juce::String> texts;
};

//==============================================================================
constexpr float panelW = 1088.0f, panelH = 534.0f;

// Converts design units, two per pixel at scale 1, without rounding. The frequency knob at (88,
// 247) with size 200 lands at (44, 123.5) with size 100; at scale 2 the numbers stay as they are.
juce::Rectangle<float> toPixels (juce::Rectangle<float> design, float scale)
{
    return { design.getX() * scale * 0.5f, design.getY() * scale * 0.5f, design.getWidth() * scale * 0.5f,
             design.getHeight() * scale * 0.5f };
}

// The text box reaches 10 pixels past the cell on both sides, so a caption may be somewhat wider
// than a small button.
void caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> under, float scale)
{
    g.setColour (juce::Colour (0xFF8A8A8A));
    g.setFont (9.0f * scale);
    g.drawText (text, juce::Rectangle<float> (under.getX() - 10, under.getBottom() + 2, under.getWidth() + 20, 11 * scale),
                juce::Justification::centredTop);
}

/** The panel as the editor shows it: background, assets on their rectangles, meters, labels, frame. */
void drawPanel (juce::Graphics& g, Renderer& r, const Theme& theme, const std::vector<AssetDef>& assets,
                juce::Point<float> origin, float scale)
{
    const auto area = juce::Rectangle<float> (panelW, panelH) * (scale * 0.5f) + origin;
    g.setColour (juce::Colour (theme.slots[35]));
    g.fillRect (area);
    r.drawLayer (g, { "layer_1_bg.svg" }, theme, area, 0, 1);

    // Taken in asset order by the counters below: frequency 40, Q -60, depth 110. The states light
    // button_active, button_focus_listen and button_lr_linked, and show the M/S button in stack 3.
    // Neither index is checked, so a new panel asset needs its own entry here.
    const float angles[] = { 40.0f, -60.0f, 110.0f };
    const int states[] = { 1, 0, 1, 1, 0, 3 };
    int k = 0, b = 0;
    for (auto& a : assets)
    {
        if (a.bounds.isEmpty())
            continue;
        auto px = toPixels (a.bounds, scale) + origin;
        if (a.stacks.size() == 1)
            r.drawStack (g, a.stacks[0], theme, px, angles[k++], false);
        else
            r.drawStack (g, a.stacks[(size_t) states[b++]], theme, px, 0, false);
    }

    // Meter bars (slots 25 and 27 in the linked modes) and value labels, as the code paints them.
    const juce::Rectangle<float> meters[] = { { 942, 54, 20, 425 }, { 1011, 54, 20, 425 } };
    const float levels[] = { 6.5f, 9.0f };
    for (int i = 0; i < 2; ++i)
    {
        auto m = toPixels (meters[i], scale) + origin;
        // The height covers a 20 dB range, and withHeight keeps the top edge, so the bar grows
        // downwards. At scale 1 the meter is 212.5 pixels high, and 6.5 dB fills 0.325 of it,
        // about 69 pixels.
        auto bar = m.withHeight (m.getHeight() * levels[i] / 20.0f);
        g.setColour (juce::Colour (theme.slots[i == 0 ? 25 : 27]));
        g.fillRect (bar);
    }
    const std::pair<juce::Rectangle<float>, const char*> labels[] = {
        { { 134, 463, 108, 28 }, "2.48 kHz" }, { { 450, 337, 76, 28 }, "1.20" }, { { 726, 462, 76, 28 }, "6.0 dB" }
    };
    g.setFont (juce::Font (6.8f * scale));
    for (auto& [rect, text] : labels)
    {
        g.setColour (juce::Colour (0xFFBBBABB));
        g.drawText (text, toPixels (rect, scale) + origin, juce::Justification::centred);
    }
    // Drawn last so that the frame lies over the artwork at the edge. Its thickness is 2 pixels at
    // both scales.
    g.setColour (juce::Colour (0xFF3A3A39));
    g.drawRect (area, 2.0f);
}

juce::Image renderSheet (Renderer& r, const Theme& theme, const std::vector<AssetDef>& assets, float scale)
{
    const auto panelPx = juce::Rectangle<float> (panelW, panelH) * (scale * 0.5f);
    const float margin = 12.0f * scale;
    // At scale 1 the panel needs 544 + 24 = 568 pixels and the minimum is 500 + 24, so the panel
    // decides. This width also sets where the rows wrap.
    const int width = (int) std::ceil (juce::jmax (panelPx.getWidth() + 2 * margin, 1000.0f * scale * 0.5f + 2 * margin));
    // The image must be created before the rows are laid out, so 520 units are reserved for them.
    // At scale 1 this gives 811 pixels, of which the present assets use 808; another row needs a
    // larger reserve or the panel is cut off.
    const int height = (int) std::ceil (panelPx.getHeight() + 2 * margin + 520.0f * scale);
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (theme.slots[35]));

    g.setColour (juce::Colours::white);
    g.setFont (12.0f * scale);
    g.drawText (theme.name + "  (scale " + juce::String (scale, 0) + ")", juce::Rectangle<float> (margin, 2, 400 * scale, 14 * scale),
                juce::Justification::centredLeft);

    // Top left corner of the next cell and the height of the tallest cell in the current row,
    // shared by the two lambdas below.
    float x = margin, y = 22.0f * scale, rowHeight = 0;
    auto newRow = [&] {
        x = margin;
        // The 16 units below the tallest cell leave room for its caption, which ends about 13
        // units below.
        y += rowHeight + 16.0f * scale;
        rowHeight = 0;
    };
    // Reserves the next cell, wrapping first if it would cross the right margin. Only the size of
    // the design rectangle is used. At scale 1 a 36 pixel button still advances by 40 + 8 = 48,
    // which gives its caption some space.
    auto cellFor = [&] (juce::Rectangle<float> design) {
        auto px = juce::Rectangle<float> (design.getWidth(), design.getHeight()) * (scale * 0.5f);
        if (x + px.getWidth() > (float) width - margin)
            newRow();
        auto cell = px.withPosition (x, y);
        x += juce::jmax (px.getWidth(), 40.0f * scale) + 8.0f * scale;
        rowHeight = juce::jmax (rowHeight, px.getHeight());
        return cell;
    };

    // Knobs: min, mid, max, then bypassed at min and max.
    for (auto& a : assets)
    {
        if (a.stacks.size() != 1)
            continue;
        // The Q knob is shown over 135 degrees to either side, the other two over 150.
        const float range = a.name == "knob_q" ? 135.0f : 150.0f;
        // The last bypassed case stands at 0.4 of the range, which is 60 degrees for the big knobs
        // and 54 for Q, so it shows the dim ring away from its end position.
        const std::pair<float, bool> cases[] = { { -range, false }, { 0, false }, { range, false }, { -range, true }, { range * 0.4f, true } };
        for (auto& [angle, bypass] : cases)
        {
            auto cell = cellFor (a.bounds);
            r.drawStack (g, a.stacks[0], theme, cell, angle, bypass);
            caption (g, juce::String ((int) angle) + (bypass ? " byp" : ""), cell, scale);
        }
    }
    newRow();

    // Buttons: every stack, then the lit stack bypassed.
    for (auto& a : assets)
    {
        if (a.stacks.size() < 2 || a.bounds.isEmpty())
            continue;
        for (size_t s = 0; s < a.stacks.size(); ++s)
        {
            auto cell = cellFor (a.bounds);
            r.drawStack (g, a.stacks[s], theme, cell, 0, false);
            caption (g, a.name.fromFirstOccurrenceOf ("_", false, false) + " " + juce::String ((int) s), cell, scale);
        }
        auto cell = cellFor (a.bounds);
        // Stack 1 is the lit state of every button, including M/S, and bypassing it should look
        // like the off layer beneath.
        r.drawStack (g, a.stacks[1], theme, cell, 0, true);
        caption (g, "byp", cell, scale);
    }
    newRow();

    // Toolbar glyphs on a toolbar face: off, on, on bypassed.
    for (auto& a : assets)
    {
        if (! a.bounds.isEmpty())
            continue;
        for (int s = 0; s < 3; ++s)
        {
            // Toolbar assets have no bounds, so the cell size is set here, rounded to whole
            // pixels. x is advanced by hand and this row does not wrap: nine glyphs take 336
            // pixels at scale 1.
            auto cell = juce::Rectangle<float> (x, y, (float) juce::roundToInt (24 * scale), (float) juce::roundToInt (22 * scale));
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF4A4A4A), cell.getTopLeft(), juce::Colour (0xFF333333),
                                                     cell.getBottomLeft(), false));
            g.fillRoundedRectangle (cell.expanded (2 * scale), 3 * scale);
            // The steps 0, 1 and 2 select stacks 0, 1 and 1, with bypass on for the last.
            r.drawStack (g, a.stacks[(size_t) juce::jmin (s, 1)], theme, cell, 0, s == 2);
            x += 34 * scale;
        }
        x += 10 * scale;
    }
    // The glyph cells don't go through cellFor and leave rowHeight at 0, so newRow would not clear
    // them; this step does.
    y += 36.0f * scale;

    drawPanel (g, r, theme, assets, { margin, y }, scale);
    // Crops the unused part of the reserve below the panel, keeping one margin.
    return image.getClippedImage ({ 0, 0, width, (int) std::ceil (y + panelPx.getHeight() + margin) });
}
} // namespace

int main (int argc, char* argv[])
{
    // JUCE's GUI classes need this set up first. It must outlive the images and drawables below,
    // so it stays the first object in main.
    juce::ScopedJuceInitialiser_GUI juce;

    // --one <svg> <pixels> <out.png>: one file, unrecoloured, on the panel colour.
    if (argc == 5 && juce::String (argv[1]) == "--one")
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
        const int size = juce::String (argv[3]).getIntValue();
        auto xml = juce::XmlDocument::parse (file);
        // An unreadable file and a drawing that cannot be built both end as null here, and the
        // tool exits with 1.
        auto drawable = xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
        if (drawable == nullptr)
            return 1;
        // The given size is the width, and the height follows the SVG's own proportions: 300
        // pixels for a 200 by 100 drawing gives 300 by 150.
        const auto aspect = (float) xml->getDoubleAttribute ("height") / (float) xml->getDoubleAttribute ("width");
        juce::Image image (juce::Image::ARGB, size, juce::roundToInt ((float) size * aspect), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF242423));
        drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[4]);
        // FileOutputStream appends to an existing file, so without the delete an old PNG would
        // stay in front of the new data.
        outFile.deleteFile();
        juce::FileOutputStream stream (outFile);
        return juce::PNGImageFormat().writeImageToStream (image, stream) ? 0 : 1;
    }
    const juce::File resources (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                         : juce::File (SOLVRIN_RESOURCES_DIR));
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 2 ? argv[2] : "artwork-preview");
    out.createDirectory();

    // One renderer serves all themes and scales, so each SVG is read from disk once.
    Renderer renderer (resources);
    const auto assets = makeAssets();
    for (auto& theme : makeThemes())
    {
        for (float scale : { 1.0f, 2.0f })
        {
            auto image = renderSheet (renderer, theme, assets, scale);
            auto panel = juce::Image (juce::Image::ARGB, (int) (panelW * scale * 0.5f), (int) (panelH * scale * 0.5f), true);
            {
                // The inner scope ends the Graphics object before the image is encoded.
                juce::Graphics pg (panel);
                drawPanel (pg, renderer, theme, assets, {}, scale);
            }
            // The panel alone and the full sheet get separate names, for example
            // classic_panel_x1.png and classic_x1.png.
            auto panelFile = out.getChildFile (theme.name.toLowerCase() + "_panel_x" + juce::String ((int) scale) + ".png");
            panelFile.deleteFile();
            {
                juce::FileOutputStream ps (panelFile);
                juce::PNGImageFormat().writeImageToStream (panel, ps);
            }
            auto file = out.getChildFile (theme.name.toLowerCase() + "_x" + juce::String ((int) scale) + ".png");
            file.deleteFile();
            juce::FileOutputStream stream (file);
            juce::PNGImageFormat().writeImageToStream (image, stream);
            std::cout << file.getFullPathName() << "\n";
        }
    }
    return 0;
}
