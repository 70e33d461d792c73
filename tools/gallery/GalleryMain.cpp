// Renders every element that the overlay look-and-feel and its variants paint
// into one PNG sheet per user-interface scale (1, 1.25, 1.5, 2), for looking at,
// and a second sheet per scale of the toolbar, glyph, A/B and context-menu
// look-and-feels, at scales 1 and 2 a sheet of the knob, display and
// product-style background painters, and sheets of a demo panel of the brand
// controls in every theme (controls_*.png).
//
// Usage: solvrin_gallery [output folder]   (default: ./gallery)
// Alert boxes are real JUCE alert windows and need an X display; without one
// the sheet leaves them out (run it through tests/support/with_xvfb.sh).

#include "DemoPanel.h"
#include "FontAwesomeIcons.h"
#include "FontManager.h"
#include "LfBubbleTextEditor.h"
#include "LfColourComboButton.h"
#include "LfTextEditor.h"
#include "LookAndFeelBigLabel.h"
#include "LookAndFeelContextMenu.h"
#include "LookAndFeelOverlay.h"
#include "LookAndFeelOverlayButton.h"
#include "LookAndFeelOverlayButtonDark.h"
#include "LookAndFeelOverlayCheckbox.h"
#include "LookAndFeelOverlayComboButton.h"
#include "LookAndFeelOverlaySymbol.h"
#include "LookAndFeelQBR.h"
#include "LookAndFeelToolbar.h"
#include "LookAndFeelToolbarAB.h"
#include "LookAndFeelToolbarBA.h"
#include "LookAndFeelToolbarSymbol.h"
#include "RotaryVUSlider.h"
#include "RotaryVUSlider2.h"
#include "MarlowickBackground.h"
#include "TamselBackground.h"
#include "ZolvanBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <optional>

namespace
{
/** Paints rows of captioned cells onto one image. */
class Sheet
{
public:
    // The canvas is a fixed 1100 by 3200 design units, for example 1375 by 4000 pixels at scale
    // 1.25. All sections of a sheet have to fit into that height, because drawing beyond the image
    // is clipped; finish() later cuts away what was not needed.
    Sheet (float s) : scale (s), image (juce::Image::ARGB, (int) (1100 * s), (int) (3200 * s), true), g (image)
    {
        g.fillAll (juce::Colour (0xFFEDEDED));
    }

    void heading (const juce::String& text)
    {
        // Closing the current row first moves y below its tallest cell, so the heading cannot land
        // on top of it.
        newRow();
        y += 10 * scale;
        g.setColour (juce::Colour (0xFF333333));
        g.setFont (FontManager::getInstance()->getBoldFont (16.0f * scale, false));
        g.drawText (text, juce::Rectangle<float> (10 * scale, y, 1000 * scale, 22 * scale), juce::Justification::centredLeft);
        // The text box is 22 units high, so advancing by 26 leaves a gap of 4 before the first
        // cell.
        y += 26 * scale;
        x = 10 * scale;
        rowHeight = 0;
    }

    /** Reserves a cell of w by h (pixels) with a small caption under it and returns its origin. */
    juce::Point<int> cell (int w, int h, const juce::String& caption)
    {
        // At scale 1 a cell has to end by x = 1090 to stay in this row. A cell wider than the
        // sheet still goes at the start of a row, and wrapping an empty row does not move y,
        // because rowHeight is then 0.
        if (x + (float) w > (float) image.getWidth() - 10)
            newRow();

        // The origin is cut to whole pixels so that controls are painted on the pixel grid, while
        // x and y keep their fractions for the following cells.
        juce::Point<int> origin ((int) x, (int) y);
        g.setColour (juce::Colour (0xFF777777));
        g.setFont (FontManager::getInstance()->getRegularFont (10.0f * scale, false));
        // The caption gets at least 70 units of width, so that the name of a tiny cell stays
        // readable.
        g.drawText (caption, juce::Rectangle<float> (x, y + (float) h + 2, juce::jmax ((float) w, 70 * scale), 12 * scale),
                    juce::Justification::topLeft);
        // The step uses the same minimum width as the caption, plus a gap of 14. At scale 1 a cell
        // 20 wide advances x by 84 and one 100 wide by 114, so neighbouring captions do not
        // overlap.
        x += (float) juce::jmax (w, (int) (70 * scale)) + 14 * scale;
        // The row is as high as its tallest cell, with 16 units added for the caption and some
        // space under it.
        rowHeight = juce::jmax (rowHeight, (float) h + 16 * scale);
        return origin;
    }

    // Ends a row by moving down past its tallest cell and back to the left margin. Since rowHeight
    // is cleared, a second call in a row changes nothing, so callers may use it freely before a
    // heading.
    void newRow()
    {
        y += rowHeight;
        x = 10 * scale;
        rowHeight = 0;
    }

    /** A white panel behind a cell, for elements made to sit on white overlay panels. */
    void whitePanel (juce::Point<int> at, int w, int h)
    {
        // The fill reaches 4 units beyond the cell on every side. It has to be drawn after cell()
        // has given the position and before the element itself, which it would otherwise cover.
        const auto margin = (int) (4 * scale);
        g.setColour (juce::Colours::white);
        g.fillRect (at.x - margin, at.y - margin, w + 2 * margin, h + 2 * margin);
    }

    /** A dark panel behind a cell, for elements made to sit on the toolbar strip. */
    void darkPanel (juce::Point<int> at, int w, int h)
    {
        // Only a pixel below: the cell's caption starts two pixels under it.
        const auto margin = (int) (4 * scale);
        g.setColour (juce::Colour (0xFF262626));
        // The height is one margin above the cell, the cell, and one pixel below. At scale 1 a
        // cell 24 high gets a fill of 29 rows, starting 4 above it.
        g.fillRect (at.x - margin, at.y - margin, w + 2 * margin, h + margin + 1);
    }

    // Paints the component through its own paint code into an image and copies that image
    // unscaled. The component therefore needs its final pixel size and its look-and-feel before
    // the call, but it does not have to be on the desktop.
    void drawComponent (juce::Component& c, juce::Point<int> at)
    {
        g.drawImageAt (c.createComponentSnapshot (c.getLocalBounds()), at.x, at.y);
    }

    juce::Image finish()
    {
        // The last row is still open at this point; closing it makes y include that row's height,
        // so the crop below does not cut it off.
        newRow();
        // Keeps 10 units under the last row and never asks for more than the image's own height.
        return image.getClippedImage ({ 0, 0, image.getWidth(), juce::jmin (image.getHeight(), (int) (y + 10 * scale)) });
    }

    float scale;
    // Declared before g, because g is constructed on this image and members are initialised in
    // order of declaration.
    juce::Image image;
    juce::Graphics g;
    // The layout position in pixels: x and y are the top left corner of the next cell, and
    // rowHeight is the height so far of the current row, captions included.
    float x = 0, y = 0, rowHeight = 0;
};

// Converts a design length to pixels by cutting off the fraction. A design length of 22.5 gives
// 22, 28, 33 and 45 pixels at the scales 1, 1.25, 1.5 and 2.
int sz (float design, float s) { return (int) (design * s); }

// Calls the draw methods of the look-and-feel directly, because hover and pressed are arguments
// there; a button that is never shown cannot get them from the mouse.
void renderButtons (Sheet& sheet, LookAndFeelOverlay& lf, float s)
{
    sheet.heading ("Text buttons");

    struct State { const char* name; bool over, down, enabled, toggled; };
    const State states[] = { { "normal", false, false, true, false }, { "hover", true, false, true, false },
                             { "down", false, true, true, false }, { "hover+down", true, true, true, false },
                             { "disabled", false, false, false, false }, { "toggled on", false, false, true, true } };

    for (auto& st : states)
    {
        juce::TextButton button ("Delete");
        button.setLookAndFeel (&lf);
        button.setSize (sz (100.5f, s), sz (22.5f, s));
        button.setEnabled (st.enabled);
        button.setToggleState (st.toggled, juce::dontSendNotification);
        // The colour for the on state is set on every button, so it can only be told apart in the
        // cell whose toggle state is on.
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFB03000));

        auto at = sheet.cell (button.getWidth(), button.getHeight(), st.name);
        // Restores origin and clip region at the end of each pass. Without it the offsets would
        // add up, since setOrigin() is relative to the current origin.
        juce::Graphics::ScopedSaveState save (sheet.g);
        sheet.g.setOrigin (at);
        // Limits the painting to the button's area, as JUCE would do for a real component, so
        // nothing spills onto the caption or the next cell.
        sheet.g.reduceClipRegion (button.getLocalBounds());
        lf.drawButtonBackground (sheet.g, button, {}, st.over, st.down);
        lf.drawButtonText (sheet.g, button, st.over, st.down);
        // Detaches the look-and-feel before the button goes, as JUCE expects no component to refer
        // to a look-and-feel that may be deleted.
        button.setLookAndFeel (nullptr);
    }

    {
        juce::TextButton button ("No face");
        // A transparent button colour shows how the look treats a button without a face. This
        // button has no look-and-feel of its own and so falls back on the default one, which
        // main() keeps at the same scale.
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button.setSize (sz (100.5f, s), sz (22.5f, s));
        auto at = sheet.cell (button.getWidth(), button.getHeight(), "transparent colour");
        juce::Graphics::ScopedSaveState save (sheet.g);
        sheet.g.setOrigin (at);
        sheet.g.reduceClipRegion (button.getLocalBounds());
        lf.drawButtonBackground (sheet.g, button, {}, false, false);
        lf.drawButtonText (sheet.g, button, false, false);
    }

    sheet.heading ("Toggle buttons and tick boxes");

    // Two toggle states, two enabled states and two pressed states give eight cells; the hover
    // argument stays false in all of them.
    for (bool on : { false, true })
        for (bool enabled : { true, false })
            for (bool down : { false, true })
            {
                juce::ToggleButton toggle ("Check for updates");
                toggle.setSize (sz (160.5f, s), sz (22.5f, s));
                toggle.setToggleState (on, juce::dontSendNotification);
                toggle.setEnabled (enabled);
                auto at = sheet.cell (toggle.getWidth(), toggle.getHeight(),
                                      juce::String (on ? "on" : "off") + (enabled ? "" : " disabled") + (down ? " down" : ""));
                juce::Graphics::ScopedSaveState save (sheet.g);
                sheet.g.setOrigin (at);
                sheet.g.reduceClipRegion (toggle.getLocalBounds());
                lf.drawToggleButton (sheet.g, toggle, false, down);
            }

    sheet.newRow();
    // drawTickBox() takes a component as an argument although the box is drawn on its own, so one
    // plain toggle serves all four cells.
    juce::ToggleButton dummy;

    for (bool ticked : { false, true })
        for (bool highlighted : { false, true })
        {
            const float w = 15.0f * s;
            // The cell is larger than the box, which is drawn 2 pixels down and without a clip
            // region, so strokes at its edge have room. At scale 2 a box of 30 sits in a cell of
            // 38 by 42.
            auto at = sheet.cell ((int) (w + 4 * s), (int) (w + 6 * s),
                                  juce::String (ticked ? "ticked" : "empty") + (highlighted ? " hl" : ""));
            juce::Graphics::ScopedSaveState save (sheet.g);
            sheet.g.setOrigin (at);
            lf.drawTickBox (sheet.g, dummy, 0, 2, w, w, ticked, true, highlighted, false);
        }
}

void renderAlert (Sheet& sheet, LookAndFeelOverlay& lf, float s)
{
    sheet.heading ("Alert boxes");

    // An alert window needs a display, so without one a placeholder cell is drawn and the rest of
    // the sheet still gets rendered.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        sheet.cell (sz (300, s), sz (20, s), "(no display: alert boxes need one)");
        return;
    }

    struct Case { const char* title; const char* message; int buttons; };
    const Case cases[] = {
        { "Delete local data", "Every user preset and setting of all plug-ins of this maker will be deleted.", 2 },
        { "Export", "The local data was exported.", 1 },
    };

    for (auto& c : cases)
    {
        // The look-and-feel hands back a raw pointer that the caller must delete, hence the
        // unique_ptr. Both button texts are passed each time; the button count tells how many are
        // wanted.
        std::unique_ptr<juce::AlertWindow> alert (lf.createAlertWindow (c.title, c.message, c.buttons == 2 ? "Delete" : "OK",
                                                                        "Cancel", {}, juce::MessageBoxIconType::WarningIcon,
                                                                        c.buttons, nullptr));
        alert->setLookAndFeel (&lf);
        // The alert picks its own size from its text and buttons, so the image is made first and
        // the cell is reserved from the image's size.
        auto image = alert->createComponentSnapshot (alert->getLocalBounds());
        auto at = sheet.cell (image.getWidth(), image.getHeight(), juce::String (c.buttons) + " button(s)");
        sheet.g.drawImageAt (image, at.x, at.y);
        alert->setLookAndFeel (nullptr);
    }
}

void renderDialogTitle (Sheet& sheet, LookAndFeelOverlay& lf, float s)
{
    sheet.heading ("Dialog title bars");

    // The two heights show both kinds of title bar, and the same number picks the window's title
    // in the loop.
    for (float barDesign : { 30.5f, 26.0f })
    {
        // The last argument keeps the window off the desktop, so this section can be painted
        // without a display, unlike the alert boxes.
        juce::DocumentWindow window (barDesign > 30 ? "Save preset" : "Settings", juce::Colour (0xFFEDEDED),
                                     juce::DocumentWindow::allButtons, false);
        window.setLookAndFeel (&lf);
        // Only a title bar drawn by JUCE goes through the look-and-feel; a native one would not
        // show up in the snapshot.
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (sz (barDesign, s));
        window.setTitleBarTextCentred (true);
        window.setSize (sz (360.5f, s), sz (90.5f, s));
        // The caption gives the height after rounding down, so the 30.5 bar reads 38 px at scale
        // 1.25.
        auto at = sheet.cell (window.getWidth(), window.getHeight(),
                              juce::String ("title bar ") + juce::String (sz (barDesign, s)) + " px");
        sheet.drawComponent (window, at);
        window.setLookAndFeel (nullptr);
    }
}

void renderMenus (Sheet& sheet, LookAndFeelOverlay& lf, float s)
{
    sheet.heading ("Popup menus and combo boxes");

    struct Item { const char* text; bool separator, header, active, highlighted, ticked, subMenu; const char* shortcut; };
    const Item items[] = {
        { "Factory", false, true, true, false, false, false, "" },
        { "Default", false, false, true, false, true, false, "" },
        { "Gentle de-ess", false, false, true, true, false, false, "" },
        { "Unavailable", false, false, false, false, false, false, "" },
        { "", true, false, true, false, false, false, "" },
        { "Copy", false, false, true, false, false, false, "Ctrl+C" },
        { "More", false, false, true, false, false, true, "" },
    };

    // The menu is laid out in two passes: this one measures the items to find the total size, and
    // the one below paints them with the stored heights. The cell has to be reserved in between,
    // once the size is known.
    int width = 0, height = 0;
    std::vector<int> heights;

    for (auto& item : items)
    {
        int w = 0, h = 0;
        // A standard height of -1 means that none is set, which leaves the row height to the
        // look-and-feel.
        lf.getIdealPopupMenuItemSize (item.text, item.separator, -1, w, h);
        heights.push_back (h);
        // The widest item decides the width, with 40 units added to its ideal width.
        width = juce::jmax (width, w + sz (40, s));
        height += h;
    }

    auto at = sheet.cell (width, height, "menu");
    {
        juce::Graphics::ScopedSaveState save (sheet.g);
        sheet.g.setOrigin (at);
        sheet.g.reduceClipRegion (0, 0, width, height);
        lf.drawPopupMenuBackground (sheet.g, width, height);
        int y = 0;

        for (size_t i = 0; i < std::size (items); ++i)
        {
            auto& item = items[i];
            const juce::Rectangle<int> area (0, y, width, heights[i]);

            if (item.header)
                lf.drawPopupMenuSectionHeader (sheet.g, area, item.text);
            else
            {
                // Each item gets its own saved state, so that a font, colour or clip region set
                // for one row cannot leak into the next.
                juce::Graphics::ScopedSaveState itemSave (sheet.g);
                // Naming the base class switches off virtual dispatch, so the row code of
                // LookAndFeel_V4 itself runs here. menuCell() makes the ordinary virtual call
                // instead.
                lf.juce::LookAndFeel_V4::drawPopupMenuItem (sheet.g, area, item.separator, item.active, item.highlighted,
                                                            item.ticked, item.subMenu, item.text, item.shortcut,
                                                            nullptr, nullptr);
            }

            // Uses the height from the measuring pass, headers and separators included, so the
            // rows fill the background exactly.
            y += heights[i];
        }
    }

    for (bool up : { true, false })
    {
        const int w = sz (120.5f, s), h = sz (20.5f, s);
        auto arrowAt = sheet.cell (w, h, up ? "scroll up" : "scroll down");
        juce::Graphics::ScopedSaveState save (sheet.g);
        sheet.g.setOrigin (arrowAt);
        sheet.g.reduceClipRegion (0, 0, w, h);
        // The arrow is drawn over a menu background of its own, because the arrow strip sits
        // inside a menu in real use.
        lf.drawPopupMenuBackground (sheet.g, w, h);
        lf.drawPopupMenuUpDownArrow (sheet.g, w, h, up);
    }

    sheet.newRow();

    // State 0 is the plain box, 1 the pressed one and 2 the disabled one; names[] below follows
    // the same order.
    for (int state = 0; state < 3; ++state)
    {
        juce::ComboBox box;
        box.setLookAndFeel (&lf);
        box.addItem ("Linked", 1);
        box.addItem ("Mid/Side", 2);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setSize (sz (140.5f, s), sz (30.5f, s));
        box.setEnabled (state != 2);
        const char* names[] = { "combo", "combo pressed", "combo disabled" };
        auto comboAt = sheet.cell (box.getWidth(), box.getHeight(), names[state]);

        // A snapshot cannot show the pressed state, as only the mouse sets it. The box is
        // therefore put together by hand: the frame with the pressed argument set, then the label
        // on top of it.
        if (state == 1)
        {
            // The text label is the first child that a JUCE combo box creates. Its right edge
            // marks where the arrow area begins, which is what the call below passes on.
            auto* label = box.getChildComponent (0);
            juce::Graphics::ScopedSaveState save (sheet.g);
            sheet.g.setOrigin (comboAt);
            sheet.g.reduceClipRegion (box.getLocalBounds());
            lf.drawComboBox (sheet.g, box.getWidth(), box.getHeight(), true, label->getRight(), 0,
                             box.getWidth() - label->getRight(), box.getHeight(), box);
            // The origin is already at the box, so adding the label's position moves it to the
            // label inside the box.
            sheet.g.setOrigin (label->getPosition());
            label->paintEntireComponent (sheet.g, false);
        }
        else
        {
            sheet.drawComponent (box, comboAt);
        }

        box.setLookAndFeel (nullptr);
    }
}

void renderFields (Sheet& sheet, LookAndFeelOverlay& lf, float s)
{
    sheet.heading ("Labels, text fields, sliders, tooltips");

    for (bool enabled : { true, false })
    {
        juce::Label label ("label", "Preset name");
        label.setLookAndFeel (&lf);
        label.setEnabled (enabled);
        label.setSize (sz (120.5f, s), sz (22.5f, s));
        auto at = sheet.cell (label.getWidth(), label.getHeight(), enabled ? "label" : "label disabled");
        sheet.drawComponent (label, at);
        label.setLookAndFeel (nullptr);
    }

    for (bool enabled : { true, false })
    {
        juce::TextEditor editor;
        editor.setLookAndFeel (&lf);
        // The font is set before the text, because a JUCE text editor applies it to text inserted
        // afterwards.
        editor.setFont (FontManager::getInstance()->getRegularFont (14.0f * s, false));
        editor.setText ("My preset");
        editor.setEnabled (enabled);
        editor.setSize (sz (160.5f, s), sz (24.5f, s));
        auto at = sheet.cell (editor.getWidth(), editor.getHeight(), enabled ? "text field" : "text field disabled");
        sheet.drawComponent (editor, at);
        editor.setLookAndFeel (nullptr);
    }

    sheet.newRow();

    // The same value of 42 in a range of 0 to 100 is shown in both styles, so the two ways of
    // drawing it can be compared.
    for (auto style : { juce::Slider::LinearHorizontal, juce::Slider::LinearBar })
    {
        juce::Slider slider (style, juce::Slider::TextBoxRight);
        slider.setLookAndFeel (&lf);
        slider.setRange (0.0, 100.0, 1.0);
        slider.setValue (42.0);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 20);
        slider.setSize (sz (200.5f, s), sz (24.5f, s));
        auto at = sheet.cell (slider.getWidth(), slider.getHeight(),
                              style == juce::Slider::LinearBar ? "slider (bar)" : "slider (linear)");
        sheet.drawComponent (slider, at);
        slider.setLookAndFeel (nullptr);
    }

    const juce::String tip ("Depth sets both the target distance and the maximum reduction; "
                            "higher values pull harsh edges further down.");
    // The parent area of 4000 by 4000 is large enough that it does not limit the tooltip at any of
    // the scales.
    auto bounds = lf.getTooltipBounds (tip, {}, { 0, 0, 4000, 4000 });
    auto at = sheet.cell (bounds.getWidth(), bounds.getHeight(), "tooltip");
    juce::Graphics::ScopedSaveState save (sheet.g);
    sheet.g.setOrigin (at);
    // The bounds are placed relative to the mouse position, but only their size matters here, so
    // the clip region is moved to the cell's origin.
    sheet.g.reduceClipRegion (bounds.withZeroOrigin());
    lf.drawTooltip (sheet.g, tip, bounds.getWidth(), bounds.getHeight());
}

void renderIcons (Sheet& sheet, float s)
{
    sheet.heading ("Icon glyphs");

    const std::pair<int, const char*> icons[] = { { 0xF00C, "F00C check" }, { 0xF060, "F060 left" }, { 0xF061, "F061 right" },
                                                  { 0xF062, "F062 up" }, { 0xF063, "F063 down" }, { 0xF0D7, "F0D7 caret dn" },
                                                  { 0xF0D8, "F0D8 caret up" }, { 0xF013, "F013 cog" }, { 0xF128, "F128 help" } };

    for (auto& [code, name] : icons)
    {
        // The box is cut to whole pixels once and then used for the cell, the white fill and the
        // icon area, so all three agree.
        const int box = sz (30.5f, s);
        auto at = sheet.cell (box, box, name);
        sheet.g.setColour (juce::Colours::white);
        sheet.g.fillRect (at.x, at.y, box, box);
        sheet.g.setColour (juce::Colour (0xFF222222));
        // The icon is drawn in sheet coordinates, so no origin is set and no state has to be
        // restored.
        FontAwesomeIcons::drawIcon (sheet.g, code, 14.0f * s, juce::Rectangle<int> (at.x, at.y, box, box).toFloat());
    }
}
//==============================================================================
// The variants

struct ButtonLook
{
    const char* name;
    bool over, down, enabled, toggled;
};

// Other functions pick entries by index: 0 for normal, 2 for down and 3 for disabled, and
// renderComboButtons() takes the first four. A new look should therefore be added at the end.
// Unlike the list in renderButtons(), down here also counts as hovered.
const ButtonLook buttonLooks[] = { { "normal", false, false, true, false }, { "hover", true, false, true, false },
                                   { "down", true, true, true, false },     { "disabled", false, false, false, false },
                                   { "toggled on", false, false, true, true } };

/** Paints a text button through `lf` in the given look, in a new cell (or in one reserved before). */
void textButtonCell (Sheet& sheet, juce::LookAndFeel& lf, juce::TextButton& button, const ButtonLook& look,
                     const juce::String& caption,
                     std::optional<juce::Point<int>> reserved = {})
{
    // The look-and-feel and the states are set before painting, because the draw methods may ask
    // the button for its colours and its state as well as reading their arguments.
    button.setLookAndFeel (&lf);
    button.setEnabled (look.enabled);
    button.setToggleState (look.toggled, juce::dontSendNotification);

    // A caller that needs a panel behind the button reserves the cell first, paints the panel and
    // passes the position in. No second cell is then made and the caption, already drawn with the
    // first one, is not used.
    auto at = reserved ? *reserved : sheet.cell (button.getWidth(), button.getHeight(), caption);
    {
        // The inner scope puts the sheet's origin and clip region back before the button is
        // detached.
        juce::Graphics::ScopedSaveState save (sheet.g);
        sheet.g.setOrigin (at);
        sheet.g.reduceClipRegion (button.getLocalBounds());
        lf.drawButtonBackground (sheet.g, button, {}, look.over, look.down);
        lf.drawButtonText (sheet.g, button, look.over, look.down);
    }
    button.setLookAndFeel (nullptr);
}

/** Paints a toggle button through `lf` in the given look, in a new cell (or in one reserved before). */
void toggleButtonCell (Sheet& sheet, juce::LookAndFeel& lf, juce::ToggleButton& button, const ButtonLook& look,
                       const juce::String& caption,
                       std::optional<juce::Point<int>> reserved = {})
{
    button.setLookAndFeel (&lf);
    button.setEnabled (look.enabled);
    button.setToggleState (look.toggled, juce::dontSendNotification);

    // Works as in textButtonCell(): a reserved position skips both the new cell and the caption.
    auto at = reserved ? *reserved : sheet.cell (button.getWidth(), button.getHeight(), caption);
    {
        juce::Graphics::ScopedSaveState save (sheet.g);
        sheet.g.setOrigin (at);
        sheet.g.reduceClipRegion (button.getLocalBounds());
        // A toggle is painted by a single call that covers face, mark and text, where a text
        // button needs two.
        lf.drawToggleButton (sheet.g, button, look.over, look.down);
    }
    button.setLookAndFeel (nullptr);
}

/** Paints a component with `lf` installed, in a new cell. */
void componentCell (Sheet& sheet, juce::LookAndFeel& lf, juce::Component& component, const juce::String& caption)
{
    // The component paints itself here, so only states it really holds, such as enabled or its
    // text, can be shown; hover and pressed need the button helpers above.
    component.setLookAndFeel (&lf);
    auto at = sheet.cell (component.getWidth(), component.getHeight(), caption);
    sheet.drawComponent (component, at);
    component.setLookAndFeel (nullptr);
}

void renderOverlayButtons (Sheet& sheet, float s)
{
    sheet.heading ("Overlay-button and big-label look-and-feels");

    LookAndFeelOverlayButton lf;
    // The scale belongs to the look-and-feel object and not to the sheet, so every section has to
    // set it before the first cell. Otherwise the sizes would grow with s while fonts and strokes
    // would not.
    lf.scale = s;

    for (auto& look : buttonLooks)
    {
        juce::TextButton button ("Delete all");
        button.setSize (sz (100.5f, s), sz (24.5f, s));
        textButtonCell (sheet, lf, button, look, look.name);
    }

    sheet.newRow();
    // A separate list, because a toggle needs the combination of off and hover, and the names say
    // off and on instead of normal.
    const ButtonLook toggleLooks[] = { { "off", false, false, true, false }, { "off hover", true, false, true, false },
                                       { "on", false, false, true, true }, { "off disabled", false, false, false, false } };

    for (auto& look : toggleLooks)
    {
        juce::ToggleButton toggle ("General");
        toggle.setSize (sz (120.5f, s), sz (24.5f, s));
        toggleButtonCell (sheet, lf, toggle, look, look.name);
    }

    sheet.newRow();

    for (bool enabled : { true, false })
    {
        juce::Label label ("label", "Show tooltips");
        // JUCE labels have an inner border by default; removing it lets the text start at the edge
        // of the cell.
        label.setBorderSize ({});
        label.setEnabled (enabled);
        label.setSize (sz (160.5f, s), sz (24.5f, s));
        componentCell (sheet, lf, label, enabled ? "setting label" : "setting label disabled");
    }

    LookAndFeelBigLabel big;
    big.scale = s;
    juce::Label title ("title", "Solvrin");
    title.setBorderSize ({});
    title.setSize (sz (200.5f, s), sz (40.5f, s));
    componentCell (sheet, big, title, "big label");
}

void renderDarkButtons (Sheet& sheet, float s)
{
    sheet.heading ("Dark overlay buttons");

    LookAndFeelOverlayButtonDark lf;
    lf.scale = s;

    for (auto& look : buttonLooks)
    {
        juce::TextButton button ("Linked");
        button.setSize (sz (90.5f, s), sz (30.5f, s));
        textButtonCell (sheet, lf, button, look, look.name);
    }

    // No entry of buttonLooks is both toggled on and disabled, so this look is written out at the
    // call.
    juce::TextButton disabledOn ("Linked");
    disabledOn.setSize (sz (90.5f, s), sz (30.5f, s));
    textButtonCell (sheet, lf, disabledOn, { "", false, false, false, true }, "on disabled");
}

void renderSymbols (Sheet& sheet, float s)
{
    sheet.heading ("Symbol buttons");

    LookAndFeelOverlaySymbol lf;
    lf.scale = s;

    const std::pair<int, const char*> glyphs[] = { { 0xF1F8, "F1F8 bin" }, { 0xF07C, "F07C folder" },
                                                   { 0xF0AC, "F0AC globe" }, { 0xF09A, "F09A social" } };

    for (auto& [code, name] : glyphs)
    {
        // The character code becomes a string of one character and is set as the button's text,
        // which the look-and-feel then draws as a symbol.
        juce::TextButton button (juce::String::charToString ((juce::juce_wchar) code));
        button.setSize (sz (30.5f, s), sz (28.5f, s));
        textButtonCell (sheet, lf, button, buttonLooks[0], name);
    }

    // One symbol goes through all five looks, while the loop above shows every symbol in the
    // normal look only.
    for (auto& look : buttonLooks)
    {
        juce::TextButton button (juce::String::charToString ((juce::juce_wchar) 0xF1F8));
        button.setSize (sz (30.5f, s), sz (28.5f, s));
        textButtonCell (sheet, lf, button, look, juce::String ("bin ") + look.name);
    }

    sheet.newRow();
    const std::pair<int, const char*> toggles[] = { { 0xF00D, "F00D close (11)" }, { 0xF060, "F060 (10)" },
                                                    { 0xF061, "F061 (10)" },      { 0xF062, "F062 (10)" },
                                                    { 0xF063, "F063 (10)" },      { 0xF0D8, "F0D8 (10)" },
                                                    { 0xF0D7, "F0D7 (11)" } };

    // These symbols are toggle buttons and so take the drawToggleButton() path of the same
    // look-and-feel, not the one for text buttons used above.
    for (auto& [code, name] : toggles)
    {
        juce::ToggleButton toggle (juce::String::charToString ((juce::juce_wchar) code));
        toggle.setSize (sz (20.5f, s), sz (20.5f, s));
        toggleButtonCell (sheet, lf, toggle, buttonLooks[0], name);
    }

    juce::ToggleButton disabledClose (juce::String::charToString ((juce::juce_wchar) 0xF00D));
    disabledClose.setSize (sz (20.5f, s), sz (20.5f, s));
    // Entry 3 of buttonLooks is the disabled look.
    toggleButtonCell (sheet, lf, disabledClose, buttonLooks[3], "close disabled");
}

void renderTextEditorLooks (Sheet& sheet, float s)
{
    sheet.heading ("Text-editor look-and-feels");

    LfTextEditor textEditor;
    LfBubbleTextEditor bubble;
    textEditor.scale = bubble.scale = s;

    // Both objects are held through their common base class, so one loop serves both; comparing
    // the pointer with &textEditor tells them apart where they need different treatment.
    const std::pair<LookAndFeelOverlay*, const char*> looks[] = { { &textEditor, "code field" }, { &bubble, "bubble field" } };

    for (auto& [lf, name] : looks)
        for (bool enabled : { true, false })
        {
            juce::TextEditor editor;
            editor.setLookAndFeel (lf);
            editor.setMultiLine (true);
            // Only the code field is read-only; the bubble field stays editable.
            editor.setReadOnly (lf == &textEditor);
            editor.setFont (FontManager::getInstance()->getRegularFont (14.0f * s, false));
            // The text is longer than the field is wide, and the multi-line setting above lets it
            // wrap.
            editor.setText ("<Solvrin freq=\"5200\" q=\"1.4\" depth=\"6\"/>");
            editor.setEnabled (enabled);
            editor.setSize (sz (200.5f, s), sz (44.5f, s));
            auto at = sheet.cell (editor.getWidth(), editor.getHeight(), juce::String (name) + (enabled ? "" : " disabled"));

            if (lf == &textEditor) // the share-code field sits on a white panel
                sheet.whitePanel (at, editor.getWidth(), editor.getHeight());

            sheet.drawComponent (editor, at);
            editor.setLookAndFeel (nullptr);
        }

    sheet.newRow();

    for (auto& [lf, name] : looks)
        for (bool enabled : { true, false })
        {
            juce::Label label ("label", "Share code");
            label.setEnabled (enabled);
            label.setSize (sz (120.5f, s), sz (24.5f, s));
            componentCell (sheet, *lf, label, juce::String (lf == &textEditor ? "label" : "bubble label")
                                                  + (enabled ? "" : " disabled"));
        }

    // The field's right-click menu.
    const char* items[] = { "Cut", "Copy", "Paste", "Select All" };
    // The row height is rounded once and then multiplied, so the four rows fill the background
    // without a gap: 4 times 24 is 96 pixels at scale 1.
    const int itemHeight = sz (24.5f, s), width = sz (140.5f, s);
    auto at = sheet.cell (width, itemHeight * 4, "right-click menu");
    juce::Graphics::ScopedSaveState save (sheet.g);
    sheet.g.setOrigin (at);
    sheet.g.reduceClipRegion (0, 0, width, itemHeight * 4);
    textEditor.drawPopupMenuBackground (sheet.g, width, itemHeight * 4);

    for (int i = 0; i < 4; ++i)
    {
        juce::Graphics::ScopedSaveState itemSave (sheet.g);
        // As in renderMenus(), the base class version is called by name. Row 0 is shown inactive
        // and row 1 highlighted, so Cut appears greyed and Copy appears under the mouse.
        textEditor.juce::LookAndFeel_V4::drawPopupMenuItem (sheet.g, { 0, i * itemHeight, width, itemHeight }, false, i != 0,
                                                            i == 1, false, false, items[i], {}, nullptr, nullptr);
    }
}

void renderCheckboxes (Sheet& sheet, float s)
{
    sheet.heading ("Check boxes");

    LookAndFeelOverlayCheckbox lf;
    lf.scale = s;

    for (bool on : { false, true })
        for (bool enabled : { true, false })
            for (bool down : { false, true })
            {
                juce::ToggleButton toggle ("Check for updates");
                toggle.setSize (sz (160.5f, s), sz (24.5f, s));
                // The look is built in place in the field order of ButtonLook: no name, not
                // hovered, then pressed, enabled and toggled from the loops.
                toggleButtonCell (sheet, lf, toggle, { "", false, down, enabled, on },
                                  juce::String (on ? "on" : "off") + (enabled ? "" : " disabled") + (down ? " down" : ""));
            }
}

void renderComboButtons (Sheet& sheet, float s)
{
    sheet.heading ("Combo and colour buttons");

    LookAndFeelOverlayComboButton combo;
    combo.scale = s;

    // Stops after the first four looks, which leaves out the toggled one.
    for (int i = 0; i < 4; ++i)
    {
        juce::TextButton button ("Mid/Side");
        button.setSize (sz (120.5f, s), sz (28.5f, s));
        textButtonCell (sheet, combo, button, buttonLooks[i], juce::String ("combo ") + buttonLooks[i].name);
    }

    // Same size as the buttons above, so the text cannot fit and the cell shows how the look
    // handles that.
    juce::TextButton longButton ("A preset name far too long to fit");
    longButton.setSize (sz (120.5f, s), sz (28.5f, s));
    textButtonCell (sheet, combo, longButton, buttonLooks[0], "combo, long text");

    sheet.newRow();
    LfColourComboButton colour;
    colour.scale = s;
    const juce::uint32 swatches[] = { 0xFF111111, 0xFFD04020, 0xFF2080D0, 0xFF40A040 };

    for (int i = 0; i < 4; ++i)
    {
        juce::TextButton button ("colour");
        button.setSize (sz (60.5f, s), sz (28.5f, s));

        // The first button sets no colour of its own, so its cell shows the colour the
        // look-and-feel finds by itself.
        if (i > 0)
            button.setColour (juce::TextButton::textColourOnId, juce::Colour (swatches[i]));

        // The third button is drawn pressed and the others in the normal look.
        textButtonCell (sheet, colour, button, buttonLooks[i == 2 ? 2 : 0], i == 0 ? "colour (table)" : i == 2 ? "colour down" : "colour");
    }

    juce::TextButton tiny ("colour");
    // 12 units is narrow enough that, as the caption says, the swatch is left out while the button
    // itself is still drawn.
    tiny.setSize (sz (12.0f, s), sz (28.5f, s));
    textButtonCell (sheet, colour, tiny, buttonLooks[0], "12 s wide: no swatch");
}
//==============================================================================
// The toolbar and context-menu look-and-feels

/** The grey that the editor gives every toolbar control. */
const juce::Colour toolbarGrey (0xFF4A4A4A);

juce::String glyphText (int code) { return juce::String::charToString ((juce::juce_wchar) code); }

void renderToolbarFaces (Sheet& sheet, float s)
{
    sheet.heading ("Toolbar faces (text buttons, copy toggles)");

    LookAndFeelToolbar lf;
    lf.scale = s;

    for (auto& look : buttonLooks)
    {
        juce::TextButton button ("Save");
        button.setColour (juce::TextButton::buttonColourId, toolbarGrey);
        button.setSize (sz (60.5f, s), sz (24.5f, s));
        // The order matters: the cell gives the position, the dark panel fills it, and only then
        // is the button painted on top. Passing the position on keeps textButtonCell() from
        // opening a second cell.
        auto at = sheet.cell (button.getWidth(), button.getHeight(), look.name);
        sheet.darkPanel (at, button.getWidth(), button.getHeight());
        textButtonCell (sheet, lf, button, look, look.name, at);
    }

    sheet.newRow();

    for (auto* text : { "A > B", "A < B" })
        for (auto& look : buttonLooks)
        {
            juce::ToggleButton toggle (text);
            // JUCE colour ids are plain numbers stored per component, so a toggle can carry the id
            // of a text button, and the look-and-feel can use one id for both kinds.
            toggle.setColour (juce::TextButton::buttonColourId, toolbarGrey);
            toggle.setSize (sz (44.5f, s), sz (24.5f, s));
            const auto caption = juce::String (text) + " " + look.name;
            auto at = sheet.cell (toggle.getWidth(), toggle.getHeight(), caption);
            sheet.darkPanel (at, toggle.getWidth(), toggle.getHeight());
            toggleButtonCell (sheet, lf, toggle, look, caption, at);
        }

    sheet.newRow();

    // The preset box: the closed box with its label, enabled and disabled.
    for (bool enabled : { true, false })
    {
        juce::ComboBox box;
        // The box and the labels below are painted through snapshots, so they need the
        // look-and-feel for as long as drawComponent() runs and are detached after it.
        box.setLookAndFeel (&lf);
        box.setColour (juce::TextButton::buttonColourId, toolbarGrey);
        box.addItem ("Gentle de-ess", 1);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setEnabled (enabled);
        box.setSize (sz (180.5f, s), sz (24.5f, s));
        auto at = sheet.cell (box.getWidth(), box.getHeight(), enabled ? "preset box" : "preset box disabled");
        sheet.darkPanel (at, box.getWidth(), box.getHeight());
        sheet.drawComponent (box, at);
        box.setLookAndFeel (nullptr);
    }

    for (bool enabled : { true, false })
    {
        juce::Label label ("label", "Preset:");
        label.setEnabled (enabled);
        label.setSize (sz (80.5f, s), sz (24.5f, s));
        auto at = sheet.cell (label.getWidth(), label.getHeight(), enabled ? "label" : "label disabled");
        sheet.darkPanel (at, label.getWidth(), label.getHeight());
        label.setLookAndFeel (&lf);
        sheet.drawComponent (label, at);
        label.setLookAndFeel (nullptr);
    }
}

void renderGlyphButtons (Sheet& sheet, float s)
{
    sheet.heading ("Glyph toggles and the A/B pair");

    LookAndFeelToolbarSymbol lf;
    lf.scale = s;

    const std::pair<int, const char*> glyphs[] = { { 0xF060, "undo" },      { 0xF061, "redo" }, { 0xF0D8, "previous" },
                                                   { 0xF0D7, "next" },      { 0xF013, "settings" },
                                                   { 0xF128, "help" },      { 0xF27E, "F27E" } };

    // Each symbol is shown once in the normal look; the row after this one shows a single symbol
    // in all the looks.
    for (auto& [code, name] : glyphs)
    {
        juce::ToggleButton toggle (glyphText (code));
        toggle.setColour (juce::TextButton::buttonColourId, toolbarGrey);
        toggle.setSize (sz (24.5f, s), sz (24.5f, s));
        auto at = sheet.cell (toggle.getWidth(), toggle.getHeight(), name);
        sheet.darkPanel (at, toggle.getWidth(), toggle.getHeight());
        toggleButtonCell (sheet, lf, toggle, buttonLooks[0], name, at);
    }

    sheet.newRow();

    for (auto& look : buttonLooks)
    {
        juce::ToggleButton toggle (glyphText (0xF128));
        toggle.setColour (juce::TextButton::buttonColourId, toolbarGrey);
        // The on colour is set for all five cells but is meant for the toggled one, so the others
        // show that it does not affect them.
        toggle.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFF9A00));
        toggle.setSize (sz (24.5f, s), sz (24.5f, s));
        const auto caption = juce::String ("help ") + look.name;
        auto at = sheet.cell (toggle.getWidth(), toggle.getHeight(), caption);
        sheet.darkPanel (at, toggle.getWidth(), toggle.getHeight());
        toggleButtonCell (sheet, lf, toggle, look, caption, at);
    }

    sheet.newRow();

    // Glyph text buttons: the glyph alone, lit by the mouse or the toggle state.
    for (auto& look : buttonLooks)
    {
        juce::TextButton button (glyphText (0xF013));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFFD040));
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button.setSize (sz (28.5f, s), sz (28.5f, s));
        const auto caption = juce::String ("glyph ") + look.name;
        auto at = sheet.cell (button.getWidth(), button.getHeight(), caption);
        sheet.darkPanel (at, button.getWidth(), button.getHeight());
        // This repeats the steps of textButtonCell() by hand, because only the text is to be
        // drawn: that helper would paint a button face first.
        button.setLookAndFeel (&lf);
        button.setEnabled (look.enabled);
        button.setToggleState (look.toggled, juce::dontSendNotification);
        // The saved state lasts until the end of the loop body, so the next call of cell() works
        // in sheet coordinates again.
        juce::Graphics::ScopedSaveState save (sheet.g);
        sheet.g.setOrigin (at);
        sheet.g.reduceClipRegion (button.getLocalBounds());
        lf.drawButtonText (sheet.g, button, look.over, look.down);
        button.setLookAndFeel (nullptr);
    }

    sheet.newRow();

    LookAndFeelToolbarAB ab;
    LookAndFeelToolbarBA ba;
    ab.scale = ba.scale = s;
    // The two looks are reached through their base class LookAndFeelToolbar, so the virtual call
    // in toggleButtonCell() picks the right one. Two looks and five states give ten cells.
    const std::pair<LookAndFeelToolbar*, const char*> pairs[] = { { &ab, "state A" }, { &ba, "state B" } };

    for (auto& [pairLf, name] : pairs)
        for (auto& look : buttonLooks)
        {
            juce::ToggleButton toggle ("AB");
            toggle.setColour (juce::TextButton::buttonColourId, toolbarGrey);
            toggle.setSize (sz (36.5f, s), sz (24.5f, s));
            const auto caption = juce::String (name) + " " + look.name;
            auto at = sheet.cell (toggle.getWidth(), toggle.getHeight(), caption);
            sheet.darkPanel (at, toggle.getWidth(), toggle.getHeight());
            toggleButtonCell (sheet, *pairLf, toggle, look, caption, at);
        }
}

/** One menu painted row by row through `lf`, as JUCE lays it out without a
    standard item height. */
void menuCell (Sheet& sheet, juce::LookAndFeel& lf, const juce::String& caption, bool overDark)
{
    // The list covers a header, a ticked, a highlighted and an inactive item, one that is
    // highlighted but inactive, a separator, a shortcut and a submenu, so each case of the row
    // painter is seen once.
    struct Item { const char* text; bool separator, header, active, highlighted, ticked, subMenu; const char* shortcut; };
    const Item items[] = {
        { "Factory presets", false, true, true, false, false, false, "" },
        { "Default", false, false, true, false, false, false, "" },
        { "Gentle de-ess", false, false, true, false, true, false, "" },
        { "Vocal air", false, false, true, true, false, false, "" },
        { "Unavailable", false, false, false, false, false, false, "" },
        { "Highlighted inactive", false, false, false, true, false, false, "" },
        { "", true, false, true, false, false, false, "" },
        { "Copy state", false, false, true, false, false, false, "Ctrl+C" },
        { "Theme", false, false, true, false, false, true, "" },
    };

    // Measures everything first, as the cell can only be reserved once the width and the total
    // height are known.
    int width = 0, height = 0;
    std::vector<int> heights;

    for (auto& item : items)
    {
        int w = 0, h = 0;
        lf.getIdealPopupMenuItemSize (item.text, item.separator, -1, w, h);

        if (item.header) // JUCE adds half the height and a quarter of the width to a header
        {
            // A header measured at 24 high and 100 wide becomes 36 high and 125 wide.
            h += h / 2;
            w += w / 4;
        }

        heights.push_back (h);
        width = juce::jmax (width, w + (int) (30 * sheet.scale));
        height += h;
    }

    // A strip of 16 units for a scroll arrow is added at the top and at the bottom, so at scale 1
    // the menu grows by 32 pixels.
    const int arrowHeight = (int) (16 * sheet.scale);
    height += 2 * arrowHeight;

    auto at = sheet.cell (width, height, caption);

    // The panel has to come after cell() and before the origin is moved, because darkPanel() fills
    // in sheet coordinates.
    if (overDark)
        sheet.darkPanel (at, width, height);

    juce::Graphics::ScopedSaveState save (sheet.g);
    sheet.g.setOrigin (at);
    sheet.g.reduceClipRegion (0, 0, width, height);
    lf.drawPopupMenuBackground (sheet.g, width, height);

    {
        // The clip region for the upper arrow applies only in this block; if it stayed, the items
        // below would be cut away.
        juce::Graphics::ScopedSaveState arrowSave (sheet.g);
        sheet.g.reduceClipRegion (0, 0, width, arrowHeight);
        lf.drawPopupMenuUpDownArrow (sheet.g, width, arrowHeight, true);
    }

    // The items start under the upper arrow strip, and after the loop y is where the lower strip
    // begins.
    int y = arrowHeight;

    for (size_t i = 0; i < std::size (items); ++i)
    {
        auto& item = items[i];
        const juce::Rectangle<int> area (0, y, width, heights[i]);
        juce::Graphics::ScopedSaveState itemSave (sheet.g);

        if (item.header)
            lf.drawPopupMenuSectionHeader (sheet.g, area, item.text);
        else
            lf.drawPopupMenuItem (sheet.g, area, item.separator, item.active, item.highlighted, item.ticked,
                                  item.subMenu, item.text, item.shortcut, nullptr, nullptr);

        y += heights[i];
    }

    // The origin is at the menu's corner, so this moves it down to the lower strip, and the clip
    // region is then given relative to the new origin. No further saved state is needed, as this
    // is the last drawing before the outer one is restored.
    sheet.g.setOrigin ({ 0, y });
    sheet.g.reduceClipRegion (0, 0, width, arrowHeight);
    lf.drawPopupMenuUpDownArrow (sheet.g, width, arrowHeight, false);
}

void tooltipCell (Sheet& sheet, juce::LookAndFeel& lf, const juce::String& caption)
{
    const juce::String tip ("Depth sets both the target distance and the maximum reduction; "
                            "higher values pull harsh edges further down.");
    // Only the width and height of the result are used; the position plays no part because the
    // tooltip is drawn at the cell's origin.
    auto bounds = lf.getTooltipBounds (tip, {}, {});
    auto at = sheet.cell (bounds.getWidth(), bounds.getHeight(), caption);
    juce::Graphics::ScopedSaveState save (sheet.g);
    sheet.g.setOrigin (at);
    sheet.g.reduceClipRegion (bounds.withZeroOrigin());
    lf.drawTooltip (sheet.g, tip, bounds.getWidth(), bounds.getHeight());
}

void renderToolbarMenus (Sheet& sheet, float s)
{
    sheet.heading ("Menus: toolbar drop-down list, context menu (light and themed), tooltips");

    LookAndFeelToolbar toolbar;
    // Two objects of the same class: light keeps the colours it was constructed with, while themed
    // gets the five popup-menu colours below. The pair shows which parts of the menu follow those
    // colours.
    LookAndFeelContextMenu light, themed;
    // All three scales are set before the first menu, since menuCell() measures its items through
    // the look-and-feel as well as painting with it.
    toolbar.scale = light.scale = themed.scale = s;

    // A theme's colours, as the product editor writes them.
    themed.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF2B2F36));
    themed.setColour (juce::PopupMenu::textColourId, juce::Colour (0xFFE8E8E8));
    themed.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xFFF0B040));
    themed.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    themed.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF3D4654));

    // Only the toolbar menu gets a dark panel behind it; the two context menus are drawn straight
    // on the light sheet.
    menuCell (sheet, toolbar, "toolbar drop-down", true);
    menuCell (sheet, light, "context menu", false);
    menuCell (sheet, themed, "context menu, themed", false);

    sheet.newRow();
    tooltipCell (sheet, toolbar, "toolbar tooltip");
    tooltipCell (sheet, light, "context-menu tooltip");
}

void renderContextMenuControls (Sheet& sheet, float s)
{
    sheet.heading ("Context-menu look-and-feel: buttons (no face)");

    LookAndFeelContextMenu lf;
    lf.scale = s;

    for (auto& look : buttonLooks)
    {
        juce::TextButton button ("Apply");
        button.setSize (sz (70.5f, s), sz (24.5f, s));
        auto at = sheet.cell (button.getWidth(), button.getHeight(), look.name);
        // The dark panel stands behind buttons that have no face of their own, so their text is
        // seen against something other than the light sheet.
        sheet.darkPanel (at, button.getWidth(), button.getHeight());
        textButtonCell (sheet, lf, button, look, look.name, at);
    }

    for (bool enabled : { true, false })
    {
        juce::ToggleButton toggle ("Show tooltips");
        toggle.setSize (sz (130.5f, s), sz (24.5f, s));
        const juce::String caption (enabled ? "toggle" : "toggle disabled");
        auto at = sheet.cell (toggle.getWidth(), toggle.getHeight(), caption);
        sheet.darkPanel (at, toggle.getWidth(), toggle.getHeight());
        // Entries 0 and 3 of buttonLooks are the normal and the disabled look.
        toggleButtonCell (sheet, lf, toggle, enabled ? buttonLooks[0] : buttonLooks[3], caption, at);
    }
}

//==============================================================================
// Painters of knobs, displays and product-style backgrounds

/** A cell of w by h on a dark panel, with the graphics origin moved to it; the
    painter then draws in (0, 0, w, h) unless it is about the origin itself. */
template <typename Paint>
void painterCell (Sheet& sheet, int w, int h, const juce::String& caption, juce::Colour panel, Paint&& paint)
{
    auto at = sheet.cell (w, h, caption);
    const auto margin = (int) (4 * sheet.scale);
    sheet.g.setColour (panel);
    // Filled in sheet coordinates before the origin moves. As in darkPanel(), it reaches only one
    // pixel below the cell, so the caption stays visible.
    sheet.g.fillRect (at.x - margin, at.y - margin, w + 2 * margin, h + margin + 1);
    juce::Graphics::ScopedSaveState save (sheet.g);
    sheet.g.setOrigin (at);
    sheet.g.reduceClipRegion (0, 0, w, h);
    // The painter runs at once, inside the saved state, so callers may pass lambdas that capture
    // their local variables by reference.
    paint (sheet.g);
}

const juce::Colour knobPanel (0xFF2A2C30), displayPanel (0xFF34363A);

void renderKnobs (Sheet& sheet, float s)
{
    // One slider serves the whole section and only carries the value and range that the painters
    // read; it is never shown itself.
    juce::Slider slider;
    slider.setRange (0.0, 1.0);

    using Painter = void (*) (juce::Graphics&, int, int, int, int, juce::Slider&, float);
    // The pointer type also picks the overload: drawQBRKnobB has a second form with a size limit,
    // and only the one without it matches Painter.
    struct Kind { const char* name; Painter paint; int design; };
    const Kind kinds[] = { { "knurled", &LookAndFeelQBR::drawQBRKnobB, 80 },
                           { "chicken head", &LookAndFeelQBR::drawQBRChickenKnob, 90 },
                           { "chicken head B", &LookAndFeelQBR::drawQBRChickenKnobB, 90 } };

    for (auto& kind : kinds)
    {
        sheet.heading (juce::String ("Knob painters: ") + kind.name + " at 0, 0.25, 0.5, 0.75, 1");
        // The side comes from each knob's own design size, so the knurled knob gets 80 pixels and
        // the other two 90 at scale 1.
        const int side = sz ((float) kind.design, s);

        for (double v : { 0.0, 0.25, 0.5, 0.75, 1.0 })
        {
            // The value is set before the cell is painted, since the painter takes the knob's
            // position from the slider.
            slider.setValue (v, juce::dontSendNotification);
            painterCell (sheet, side, side, juce::String (v, 2), knobPanel,
                         [&] (juce::Graphics& g) { kind.paint (g, 0, 0, side, side, slider, s); });
        }
    }

    sheet.heading ("Knurled knob: size classes (design widths 60, 70, 77, 88, 100), a size limit; the body alone");
    // The value stays at 0.3 for the cells that follow, so they differ only in size.
    slider.setValue (0.3, juce::dontSendNotification);

    for (int design : { 60, 70, 77, 88, 100 })
    {
        const int side = sz ((float) design, s);
        painterCell (sheet, side, side, "width " + juce::String (design), knobPanel,
                     [&] (juce::Graphics& g) { LookAndFeelQBR::drawQBRKnobB (g, 0, 0, side, side, slider, s); });
    }

    {
        const int side = sz (88, s);
        // The area is 88 units wide but the limit passed to the painter is 60, which shows a knob
        // held smaller than its cell.
        painterCell (sheet, side, side, "88, limit 60", knobPanel, [&] (juce::Graphics& g)
                     { LookAndFeelQBR::drawQBRKnobB (g, 0, 0, side, side, sz (60, s), slider, s); });
    }

    {
        const int side = sz (60, s);
        // The body takes a rectangle instead of a slider: 44 units starting at 8, which leaves a
        // border of 8 on all sides of the 60-unit cell.
        painterCell (sheet, side, side, "body alone", knobPanel, [&] (juce::Graphics& g)
                     { LookAndFeelQBR::drawQBRKnobBBase (g, juce::Rectangle<float> (8 * s, 8 * s, 44 * s, 44 * s), s); });
    }

    {
        // With equal start and end the value's share of the range would be a division by zero, so
        // this cell shows what the painter does then. It comes last because the slider's range is
        // not set back.
        slider.setRange (0.5, 0.5);
        const int side = sz (60, s);
        painterCell (sheet, side, side, "empty range", knobPanel,
                     [&] (juce::Graphics& g) { LookAndFeelQBR::drawQBRKnobB (g, 0, 0, side, side, slider, s); });
    }
}

/** Draws a rotary slider's knob with the knurled knob painter, at a scale. */
struct KnurledKnobLookAndFeel : juce::LookAndFeel_V4
{
    void drawRotarySlider (juce::Graphics& g, int x, int y, int w, int h, float, float, float,
                           juce::Slider& slider) override
    {
        // The slider position and the two angles that JUCE passes in are ignored; the painter gets
        // the slider itself and works from that.
        LookAndFeelQBR::drawQBRKnobB (g, x, y, w, h, slider, scale);
    }

    // Has to match the scale of the sheet; renderVUSliders() sets it before the first cell.
    float scale = 1.0f;
};

void renderVUSliders (Sheet& sheet, float s)
{
    sheet.heading ("Rotary VU sliders: one arc, two arcs, knob on top, the wide variant, too narrow, defaults");

    KnurledKnobLookAndFeel lf;
    lf.scale = s;
    const int side = sz (80, s);

    // Prepares a slider with common settings, lets the caller change them through setUp, and only
    // then sizes and paints it. Because setUp runs after the defaults, a case can override each of
    // them. It takes the base type, so the wide variant RotaryVUSlider2 goes through it too.
    const auto show = [&] (RotaryVUSlider& vu, int w, int h, const juce::String& caption, auto&& setUp)
    {
        vu.setLookAndFeel (&lf);
        vu.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        vu.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // The range comes before the value, so that 0.65 is not judged against the slider's
        // earlier range.
        vu.setRange (0.0, 1.0);
        vu.setValue (0.65, juce::dontSendNotification);
        vu.scale = s;
        setUp (vu);
        vu.setSize (w, h);
        // The snapshot is taken inside the painter, while the look-and-feel is still attached; it
        // is removed on the line after.
        painterCell (sheet, w, h, caption, knobPanel, [&] (juce::Graphics& g)
                     { g.drawImageAt (vu.createComponentSnapshot (vu.getLocalBounds()), 0, 0); });
        vu.setLookAndFeel (nullptr);
    };

    {
        RotaryVUSlider vu;
        show (vu, side, side, "0.1 to 0.65, marker", [] (RotaryVUSlider& v)
              {
                  v.showMarker = true;
                  // Marker, end of the arc and slider value are all 0.65, so the three should line
                  // up.
                  v.markerValue = 0.65f;
                  v.setVUValue (0.1f, 0.65f, true);
              });
    }
    {
        RotaryVUSlider vu;
        show (vu, side, side, "two arcs, thin", [] (RotaryVUSlider& v)
              {
                  v.vuThickness = 0.6f;
                  v.vuColour = juce::Colour (0xFFFF5A3C);
                  v.vu2Colour = juce::Colour (0xCC4CD964);
                  // The first arc runs from 0.55 to 0.9 and the second from 0 to 0.45, so a gap of
                  // 0.1 separates them.
                  v.setVUValue (0.55f, 0.9f, true);
                  v.setVUValue2 (0.0f, 0.45f, true);
              });
    }
    {
        RotaryVUSlider vu;
        show (vu, side, side, "knob on top, padded", [] (RotaryVUSlider& v)
              {
                  v.knobOnTop = true;
                  v.vuPadding = 2.0f;
                  v.vuThickness = 1.5f;
                  v.vuColour = juce::Colour (0xFFFFB020);
                  // The arc covers the full range, which makes it easy to see what a knob drawn on
                  // top of it hides.
                  v.setVUValue (0.0f, 1.0f, true);
              });
    }
    {
        RotaryVUSlider2 vu;
        show (vu, side, side, "wide, inset arc", [] (RotaryVUSlider& v)
              {
                  v.showMarker = true;
                  v.markerValue = 0.8f;
                  v.vu2Colour = juce::Colour (0xFF3CA0FF);
                  // Both arcs start at 0.2, with the second ending at 0.6 inside the first one's
                  // 0.8, so the cell shows how overlapping arcs are layered.
                  v.setVUValue (0.2f, 0.8f, true);
                  v.setVUValue2 (0.2f, 0.6f, true);
              });
    }
    {
        RotaryVUSlider2 vu;
        // The control is only 8 pixels wide at scale 1 and 16 at scale 2, a tenth of the other
        // cells, while both arcs are asked to cover the full range.
        show (vu, sz (8, s), sz (8, s), "too narrow", [] (RotaryVUSlider& v)
              {
                  v.vu2Colour = juce::Colour (0xFF3CA0FF);
                  v.setVUValue (0.0f, 1.0f, true);
                  v.setVUValue2 (0.0f, 1.0f, true);
              });
    }
    {
        RotaryVUSlider vu;
        // The empty set-up leaves just the common settings from show(), so the arcs and the marker
        // keep the class's own initial values.
        show (vu, side, side, "defaults", [] (RotaryVUSlider&) {});
    }
}

void renderDisplays (Sheet& sheet, float s)
{
    sheet.heading ("Display backgrounds: large (glare, no glare, disabled, narrow), bezel, Tamsel");

    const int w = sz (220, s), h = sz (90, s);
    // Each entry varies enabled, glare or width; the height is the same for all four, which makes
    // the cells comparable side by side.
    const struct { const char* name; bool enabled, glare; int width; } large[] = {
        { "large, glare", true, true, w }, { "large", true, false, w },
        { "large, disabled, glare", false, true, w }, { "narrow (80), glare", true, true, sz (80, s) } };

    for (auto& l : large)
        painterCell (sheet, l.width, h, l.name, displayPanel, [&] (juce::Graphics& g)
                     { LookAndFeelQBR::drawLargeDisplayBackground (g, 0, 0, l.width, h, l.enabled, s, l.glare); });

    sheet.newRow();
    // These rectangles are whole pixels in cell coordinates, so they start at 0, 0 and fill the
    // cell completely.
    const int dw = sz (160, s), dh = sz (40, s);
    painterCell (sheet, dw, dh, "display", displayPanel, [&] (juce::Graphics& g)
                 { LookAndFeelQBR::drawDisplayBackground (g, { 0, 0, dw, dh }, s); });
    painterCell (sheet, dw, dh, "Tamsel display", displayPanel, [&] (juce::Graphics& g)
                 { LookAndFeelQBR::drawTamselDisplayBackground (g, { 0, 0, dw, dh }, s); });
    // The same two painters again at 24 units instead of 40, with the width unchanged, so that
    // effects depending on the height can be compared.
    painterCell (sheet, dw, sz (24, s), "display, low", displayPanel, [&] (juce::Graphics& g)
                 { LookAndFeelQBR::drawDisplayBackground (g, { 0, 0, dw, sz (24, s) }, s); });
    painterCell (sheet, dw, sz (24, s), "Tamsel display, low", displayPanel, [&] (juce::Graphics& g)
                 { LookAndFeelQBR::drawTamselDisplayBackground (g, { 0, 0, dw, sz (24, s) }, s); });
}

void renderProductBackgrounds (Sheet& sheet, float s)
{
    MarlowickBackground marlowick;
    ZolvanBackground zolvan;
    TamselBackground tamsel;
    marlowick.scale = zolvan.scale = tamsel.scale = s;

    // The sizes go through sz() and back to float, so the panel ends on a whole pixel and the
    // casts to int in the calls below lose nothing.
    const float pw = (float) sz (200, s), ph = (float) sz (110, s);
    const juce::Rectangle<float> panel (0, 0, pw, ph);
    const float corner = 6 * s;
    const juce::Colour backdrop (0xFF3A3D42);

    sheet.heading ("Product-style backgrounds: panels");
    painterCell (sheet, (int) pw, (int) ph, "Marlowick blue, gloss", backdrop,
                 [&] (juce::Graphics& g) { marlowick.drawBluePanel (g, panel, corner, true); });
    painterCell (sheet, (int) pw, (int) ph, "Marlowick blue", backdrop,
                 [&] (juce::Graphics& g) { marlowick.drawBluePanel (g, panel, corner, false); });
    painterCell (sheet, (int) pw, (int) ph, "Zolvan olive, gloss", backdrop,
                 [&] (juce::Graphics& g) { zolvan.drawPanel (g, panel, corner, true); });
    painterCell (sheet, (int) pw, (int) ph, "Zolvan olive", backdrop,
                 [&] (juce::Graphics& g) { zolvan.drawPanel (g, panel, corner, false); });
    sheet.newRow();

    // The coloured panel is painted from a base colour given by the caller, so three are tried.
    // The caption shows the colour in hex; passing false leaves out the alpha part.
    for (auto base : { juce::Colour (0xFF8A2B2B), juce::Colour (0xFF2B5A8A), juce::Colour (0xFFB08A30) })
        painterCell (sheet, (int) pw, (int) ph, "Tamsel " + base.toDisplayString (false), backdrop,
                     [&] (juce::Graphics& g) { tamsel.drawColouredPanel (g, panel, corner, base); });

    sheet.newRow();
    painterCell (sheet, (int) pw, (int) ph, "Marlowick grey", backdrop,
                 [&] (juce::Graphics& g) { marlowick.drawGreyPanel (g, panel, corner); });
    painterCell (sheet, (int) pw, (int) ph, "Tamsel grey", backdrop,
                 [&] (juce::Graphics& g) { tamsel.drawGreyPanel (g, panel, corner); });

    sheet.heading ("Product-style backgrounds: displays on their panels");
    // Inset by 20 units on each side: at scale 1 the 200 by 110 panel holds a display of 160 by 70
    // at 20, 20.
    const juce::Rectangle<float> display (sz (20, s), sz (20, s), pw - sz (40, s), ph - sz (40, s));
    painterCell (sheet, (int) pw, (int) ph, "Marlowick display", backdrop, [&] (juce::Graphics& g)
                 {
                     // The panel is painted first because it covers the whole cell and would hide
                     // a display drawn before it. The two cells after this one use the same order.
                     marlowick.drawBluePanel (g, panel, corner, true);
                     marlowick.drawMarlowickDisplay (g, display);
                 });
    painterCell (sheet, (int) pw, (int) ph, "Zolvan display", backdrop, [&] (juce::Graphics& g)
                 {
                     zolvan.drawPanel (g, panel, corner, true);
                     zolvan.drawMarlowickDisplay (g, display);
                 });
    painterCell (sheet, (int) pw, (int) ph, "Tamsel display", backdrop, [&] (juce::Graphics& g)
                 {
                     tamsel.drawGreyPanel (g, panel, corner);
                     tamsel.drawLargeDisplay (g, display);
                 });

    sheet.heading ("Product-style backgrounds: edges, edge shadows, turned edges");
    // A margin of 10 units on each side, so at scale 1 the strip is 180 by 90 and its edges can be
    // seen against the plain cell colour.
    const juce::Rectangle<float> strip (sz (10, s), sz (10, s), pw - sz (20, s), ph - sz (20, s));
    const float d = 6 * s;
    painterCell (sheet, (int) pw, (int) ph, "Marlowick edges", juce::Colour (0xFF264980), [&] (juce::Graphics& g)
                 { marlowick.drawEdges (g, strip, d, d, d, d); });
    painterCell (sheet, (int) pw, (int) ph, "Tamsel edges, factor 1.5", juce::Colour (0xFF8A2B2B),
                 [&] (juce::Graphics& g) { tamsel.drawEdges (g, strip, d, d, d, d, 1.5f); });
    painterCell (sheet, (int) pw, (int) ph, "edge shadows (Zolvan, Tamsel)", juce::Colour (0xFF42491C),
                 [&] (juce::Graphics& g)
                 {
                     // Two shadows, each 18 units wide at their strip's right edge, share one
                     // cell. At scale 1 the first strip ends at x = 190 and the second, narrowed
                     // to half the panel, at 10 + 100 = 110, so they do not overlap.
                     zolvan.drawRightEdgeShadow (g, strip, 3 * d);
                     tamsel.drawRightEdgeShadow (g, strip.withWidth (pw / 2), 3 * d);
                 });
    painterCell (sheet, (int) pw, (int) ph, "turned edges 0, 30, 90", juce::Colour (0xFF5A5F66),
                 [&] (juce::Graphics& g)
                 {
                     // The panel is split into thirds. Each shape starts 30 percent into its third
                     // and is 40 percent wide, which centres it, and the loop turns the three by
                     // 0, 30 and 90 degrees.
                     const float cw = pw / 3;
                     for (int i = 0; i < 3; ++i)
                         tamsel.drawRotatedEdge (g, { cw * (float) i + cw * 0.3f, ph * 0.2f, cw * 0.4f, ph * 0.6f },
                                                 (float) (i == 0 ? 0 : i == 1 ? 30 : 90));
                 });
}
} // namespace

/** Writes the sheet as a PNG file and prints its path; false (with a message) on failure. */
static bool writeSheet (Sheet& sheet, const juce::File& file)
{
    // The stream would otherwise append to a file from an earlier run, and the old image at its
    // start would be the one read back.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    // The sheet is cropped by finish() only when the file could be opened, because the second
    // operand is evaluated after the first has passed.
    if (! out.openedOk() || ! png.writeImageToStream (sheet.finish(), out))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    std::cout << file.getFullPathName() << "\n";
    return true;
}

int main (int argc, char** argv)
{
    // Sets up JUCE's message handling and shuts it down at the end of main(). It is declared first
    // so that it exists before any component and is destroyed after all of them.
    juce::ScopedJuceInitialiser_GUI juce;

    // A relative argument is taken from the working directory; getChildFile() also accepts an
    // absolute path and then uses it as it is.
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "gallery");
    // Creating a folder that already exists does no harm. If it cannot be created, the first sheet
    // that fails to open reports it.
    folder.createDirectory();

    // As in the editor: the overlay look-and-feel is the default.
    LookAndFeelOverlay defaultLf;
    // Components that are given no look-and-feel of their own, such as the faceless button in
    // renderButtons(), are painted with this one.
    LookAndFeelOverlay::installAsDefault (&defaultLf);

    // Each scale starts from new sheets and a new local look-and-feel, so nothing carries over
    // except defaultLf, whose scale is updated in step.
    for (float s : { 1.0f, 1.25f, 1.5f, 2.0f })
    {
        LookAndFeelOverlay lf;
        lf.scale = s;
        // Kept equal to the local one, or the controls that use the default look would be drawn at
        // the previous scale.
        defaultLf.scale = s;

        Sheet sheet (s);
        renderButtons (sheet, lf, s);
        renderAlert (sheet, lf, s);
        renderDialogTitle (sheet, lf, s);
        renderMenus (sheet, lf, s);
        renderFields (sheet, lf, s);
        renderIcons (sheet, s);
        renderOverlayButtons (sheet, s);
        renderDarkButtons (sheet, s);
        renderSymbols (sheet, s);
        renderTextEditorLooks (sheet, s);
        renderCheckboxes (sheet, s);
        renderComboButtons (sheet, s);

        // A second sheet instead of more sections on the first, so each has its own canvas of
        // limited height.
        Sheet toolbarSheet (s);
        renderToolbarFaces (toolbarSheet, s);
        renderGlyphButtons (toolbarSheet, s);
        renderToolbarMenus (toolbarSheet, s);
        renderContextMenuControls (toolbarSheet, s);

        // The dot in the number is replaced so that only the extension has one: 1.25 gives
        // 1_25.png.
        const auto suffix = juce::String (s).replaceCharacter ('.', '_') + ".png";

        // The sheets are written in turn, and the first failure ends the program with exit code 1;
        // files written before that stay in place.
        if (! writeSheet (sheet, folder.getChildFile ("overlay_scale_" + suffix))
            || ! writeSheet (toolbarSheet, folder.getChildFile ("toolbar_scale_" + suffix)))
            return 1;

        // Comparing floats for equality is fine here, because s takes exactly the values in the
        // loop's list and 1 and 2 are exact.
        if (s == 1.0f || s == 2.0f)
        {
            Sheet painterSheet (s);
            renderKnobs (painterSheet, s);
            renderVUSliders (painterSheet, s);
            renderDisplays (painterSheet, s);
            renderProductBackgrounds (painterSheet, s);

            if (! writeSheet (painterSheet, folder.getChildFile ("painters_scale_" + suffix)))
                return 1;
        }
    }

    // defaultLf is a local object, so it must stop being JUCE's default before main() ends. It is
    // removed after the last sheet that relies on it.
    LookAndFeelOverlay::installAsDefault (nullptr);

    if (! renderDemoPanels (folder))
        return 1;

    // The fonts are released last, because renderDemoPanels() still uses the font manager for the
    // theme names.
    FontManager::deleteInstance();
    return 0;
}
