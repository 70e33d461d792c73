/*
 * Checks which help item the overlay finds under the mouse, when its tip comes and goes, and what
 * text the tip carries. The picking and polling tests share HelpRig, whose items get ids in the
 * order they are added: buttons from 0, areas from 10000, knobs from 20000, with -1 for none.
 * Mouse state is passed in by hand through HelpRig::at, and a poll acts on what the previous poll
 * left behind, so the order of polls within a test matters. Hint texts are checked first alone,
 * over a table of changed shortcut rows, then through findItemAt with a live shortcut editor.
 */
#include "BD_Button.h"
#include "BD_HelpOverlay.h"
#include "BD_ModifierKeyHandler.h"
#include "BD_ShortcutOverlay.h"
#include "BD_Slider.h"

#include <gtest/gtest.h>

namespace
{
using Row = BD_ShortcutOverlay::RowDef;
// At namespace scope, so the lambdas in the hint table can use it without a capture.
constexpr int shiftKey = BD_ModifierKeyHandler::shiftKeyCode;

/** The product's rows with their default keys, as the shortcut editor holds them. */
std::vector<Row> productRows()
{
    // The rows are returned as a copy of a local's member, so a test can change keys or switch
    // rows off without touching another caller's set.
    BD_ShortcutOverlay shortcuts;
    shortcuts.addProductRows();
    return shortcuts.rows;
}

// With id2 left out the provider stands for a single key; with both ids it stands for a pair such
// as "freq_down" and "freq_up".
BD_HelpProvider provider (const juce::String& id, const juce::String& id2 = {})
{
    BD_HelpProvider p;
    p.title = "Title";
    p.shortcutId = id;
    p.shortcutId2 = id2;
    return p;
}

// Searches the rows in order and returns the first slot with this id, or null if there is none.
// The pointer leads into the caller's vectors, so it is good only until rows or slots are added or
// removed. The lambdas in the hint table dereference it at once, so the ids they name must exist
// in the product rows.
BD_ShortcutOverlay::SlotDef* findSlot (std::vector<Row>& rows, const juce::String& id)
{
    for (auto& row : rows)
        for (auto& slot : row.slots)
            if (slot.id == id)
                return &slot;
    return nullptr;
}

/** An editor-sized parent with the overlay over it, a main-panel stand-in below
    a 28-pixel toolbar, two buttons, a knob and three areas:

      areas:   big (0,0 544x295), small (40,40 100x60), twin of small (40,40 100x60)
      toolbar: button "Theme" at (60,50 40x40), hit bounds (70,60 20x20), inside both small areas
      panel:   button "Active" at (300,10 40x40) in the panel, i.e. (310,48 20x20) hit in the editor
      knob:    area (200,150 80x80) */
struct HelpRig
{
    HelpRig()
    {
        editor.setSize (544, 295);
        editor.addAndMakeVisible (panel);
        // 28 + 267 = 295: the panel fills the editor exactly from below the toolbar to the bottom
        // edge.
        panel.setBounds (0, 28, 544, 267);

        themeButton.title = "Theme";
        themeButton.description = "Pick a theme.";
        themeButton.setBounds (60, 50, 40, 40);
        editor.addAndMakeVisible (themeButton);

        activeButton.title = "Active";
        activeButton.description = "Turns the band on and off.";
        activeButton.setBounds (300, 10, 40, 40);
        panel.addAndMakeVisible (activeButton);

        knob.addSlider (BD_Slider::rotary);
        // A knob counts as visible by this child, so it has to be on before a lookup can find the
        // knob. The knob itself is never added to the editor.
        knob.getChild (0)->setVisible (true);
        knob.title = "Frequency";
        knob.description = "Centre of the band.";

        // The overlay starts at the editor's origin, so a point means the same in both and the
        // tests can use editor coordinates throughout.
        overlay.setBounds (editor.getLocalBounds());
        editor.addAndMakeVisible (overlay);

        // The order of these calls fixes the ids: Active is 0, Theme is 1. Active's bounds are
        // relative to the panel, so it needs the 28 to reach editor coordinates; Theme sits
        // directly in the editor and needs 0.
        overlay.addProvider (activeButton, 28, 0);
        overlay.addProvider (themeButton, 0, 0);
        overlay.addSlider (knob, {200, 150, 80, 80}, 0);
        overlay.addArea ({0, 0, 544, 295}, "Everything", "All of it.", 0);
        overlay.addArea ({40, 40, 100, 60}, "Small", "A small area.", 0);
        // As large as the area before it, so size cannot decide between them: 10001 has to win
        // over 10002 by having been added first.
        overlay.addArea ({40, 40, 100, 60}, "Small twin", "Same size, later.", 0);
    }

    // Turns a miss into -1, the same value currentId has while no item is shown.
    int idAt (int x, int y) const
    {
        const auto match = overlay.findItemAt ({x, y});
        return match.has_value() ? match->id : -1;
    }

    // clicks is a running count and not a flag: the overlay compares it with the count from the
    // last poll, so passing the same number twice means no new click.
    BD_HelpOverlay::PollInput at (int x, int y, int clicks = 0, bool dragging = false) const
    {
        BD_HelpOverlay::PollInput input;
        input.windowFocused = true;
        input.clickCount = clicks;
        input.mouse = {x, y};
        input.dragging = dragging;
        return input;
    }

    // Members are destroyed from the bottom up, so the overlay goes before the controls it looks
    // up, and the controls go before their parents. Keep the overlay last, as it reads titles and
    // visibility from the live controls.
    juce::Component editor, panel;
    BD_Button themeButton{{}}, activeButton{{}};
    BD_Slider knob;
    BD_HelpOverlay overlay;
};

/** Records the tip's visibility changes. */
struct VisibilityLog : juce::ComponentListener
{
    // The destructor calls back into the component, so the log must not outlive it. Declared after
    // the rig in a test, it is destroyed first.
    explicit VisibilityLog (juce::Component& c) : component (c) { component.addComponentListener (this); }
    ~VisibilityLog() override { component.removeComponentListener (this); }
    void componentVisibilityChanged (juce::Component& c) override { changes.push_back (c.isVisible()); }

    juce::Component& component;
    // One entry per change, true for shown: {false, true} is a hide followed by a show.
    std::vector<bool> changes;
};
} // namespace

//==============================================================================
TEST (BD_HelpOverlay, SideRuleUsesQuartersAndHalvesOfTheEditor)
{
    // 544 x 295: quarters at 136 and 408, half height 147.
    const std::pair<juce::Rectangle<int>, int> cases[] = {
        {{0, 0, 100, 40}, 3},    // centre x 50: right of it
        {{110, 0, 51, 40}, 3},   // centre x 135
        {{111, 0, 51, 40}, 0},   // centre x 136 is no longer the left quarter; top half: below
        {{388, 0, 40, 40}, 0},   // centre x 408 is not past three quarters
        {{389, 0, 40, 40}, 1},   // centre x 409: left of it
        {{450, 200, 40, 40}, 1}, // right quarter wins over the bottom half
        {{250, 126, 40, 40}, 0}, // centre y 146: below
        {{250, 127, 40, 40}, 2}, // centre y 147: above
    };
    // The codes are 0 below, 1 left, 2 above and 3 right. The quarters are tested before the
    // halves and their limits are strict: {388, 0, 40, 40} has its centre at 388 + 20 = 408, which
    // is not greater than 408, so the vertical half decides and gives 0.
    for (const auto& [bounds, side] : cases)
        EXPECT_EQ (BD_HelpOverlay::sideFor (bounds, 544, 295), side) << bounds.toString();
}

TEST (BD_HelpOverlay, ButtonsComeBeforeKnobsAndKnobsBeforeTheSmallestArea)
{
    HelpRig rig;
    // Now five items overlap at (75, 65): Theme's hit bounds, this knob and the three areas. At
    // (62, 52) the mouse is on the button but outside its hit bounds, so this second knob, 20001,
    // answers instead.
    rig.overlay.addSlider (rig.knob, {60, 50, 40, 40}, 0); // a knob under the theme button as well

    struct Case
    {
        const char* what;
        juce::Point<int> mouse;
        int id;
    };
    const Case cases[] = {
        {"toolbar button inside two areas and a knob", {75, 65}, 1},
        {"panel button, moved down by the toolbar", {315, 50}, 0},
        {"panel button's own coordinates are not the editor's", {315, 15}, 10000},
        {"button's padding, over the knob", {62, 52}, 20001},
        {"first knob", {240, 190}, 20000},
        {"knob's right edge is outside", {280, 190}, 10000},
        {"knob's left edge is inside", {200, 190}, 20000},
        {"smallest of three areas, the first of equal ones", {45, 45}, 10001},
        {"only the big area", {500, 280}, 10000},
    };
    for (const auto& c : cases)
        EXPECT_EQ (rig.idAt (c.mouse.x, c.mouse.y), c.id) << c.what;

    // x 600 is right of the 544 wide big area, so nothing matches and the result is an empty
    // optional.
    EXPECT_FALSE (rig.overlay.findItemAt ({600, 10}).has_value());
}

// Titles and visibility are read at each lookup and not when a control is added, so changes made
// after the rig is built count. Without Theme, (75, 65) falls through to the small area; without
// the knob, (240, 190) falls to the big one, since the small areas end at x 140.
TEST (BD_HelpOverlay, HiddenOrUntitledControlsAreSkipped)
{
    HelpRig rig;
    rig.themeButton.setVisible (false);
    EXPECT_EQ (rig.idAt (75, 65), 10001);
    rig.themeButton.setVisible (true);
    rig.themeButton.title.clear();
    EXPECT_EQ (rig.idAt (75, 65), 10001);

    rig.knob.getChild (0)->setVisible (false);
    EXPECT_EQ (rig.idAt (240, 190), 10000);
    rig.knob.getChild (0)->setVisible (true);
    rig.knob.title.clear();
    EXPECT_EQ (rig.idAt (240, 190), 10000);
}

TEST (BD_HelpOverlay, MatchCarriesTitleTextAndItsRectangle)
{
    HelpRig rig;
    const auto button = rig.overlay.findItemAt ({315, 50});
    ASSERT_TRUE (button.has_value());
    EXPECT_EQ (button->title, "Active");
    EXPECT_EQ (button->text, "Turns the band on and off.");
    // These are the hit bounds and not the button's 40x40: 10 pixels come off each side, leaving
    // 20x20.
    EXPECT_EQ (button->area, juce::Rectangle<int> (310, 48, 20, 20));

    const auto area = rig.overlay.findItemAt ({45, 45});
    ASSERT_TRUE (area.has_value());
    EXPECT_EQ (area->title, "Small");
    EXPECT_EQ (area->text, "A small area.");
}

//==============================================================================
TEST (BD_HelpOverlay, PollShowsTheTipBesideANewItem)
{
    HelpRig rig;
    rig.overlay.poll (rig.at (240, 190));
    EXPECT_EQ (rig.overlay.currentId, 20000);
    EXPECT_TRUE (rig.overlay.tip.isVisible());
    EXPECT_EQ (rig.overlay.tip.title, "Frequency");
    // The target is handed over in screen coordinates, because the tip fits itself to the displays
    // and not to the editor.
    EXPECT_EQ (rig.overlay.tip.target, rig.overlay.localAreaToGlobal (juce::Rectangle<int> (200, 150, 80, 80)));
    EXPECT_EQ (rig.overlay.tip.getBounds(), rig.overlay.tip.calcBounds());

    rig.overlay.poll (rig.at (600, 10));
    EXPECT_EQ (rig.overlay.currentId, -1);
    EXPECT_FALSE (rig.overlay.tip.isVisible());
}

TEST (BD_HelpOverlay, AClickHidesTheTipAndTheSameTickShowsItAgainOverTheSameItem)
{
    HelpRig rig;
    // Shows the tip and sets the count to 3 before the log is attached, so the log holds only what
    // the next click causes.
    rig.overlay.poll (rig.at (240, 190, 3));
    VisibilityLog log (rig.overlay.tip);

    rig.overlay.poll (rig.at (240, 190, 4));
    // Going from 3 to 4 is a click: the tip is hidden, and as the knob is still under the mouse,
    // the same poll shows it again. isVisible is true before and after, so only the log can prove
    // the hide.
    EXPECT_EQ (log.changes, (std::vector<bool>{false, true}));
    EXPECT_EQ (rig.overlay.lastClickCount, 4);
    EXPECT_EQ (rig.overlay.currentId, 20000);

    // The click counter stays: nothing changes on the next tick.
    rig.overlay.poll (rig.at (240, 190, 4));
    EXPECT_EQ (log.changes.size(), 2u);
}

TEST (BD_HelpOverlay, DraggingOntoAnotherItemShowsNoTipUntilTheDragEnds)
{
    HelpRig rig;
    rig.overlay.poll (rig.at (240, 190));
    ASSERT_TRUE (rig.overlay.tip.isVisible());

    rig.overlay.poll (rig.at (315, 50, 0, true));
    EXPECT_FALSE (rig.overlay.tip.isVisible());
    // The drag leaves -1 and not the button's id 0, so the first poll after the release meets a
    // new item and shows its tip.
    EXPECT_EQ (rig.overlay.currentId, -1);
    rig.overlay.poll (rig.at (316, 50, 0, true));
    EXPECT_FALSE (rig.overlay.tip.isVisible());

    rig.overlay.poll (rig.at (316, 50));
    EXPECT_TRUE (rig.overlay.tip.isVisible());
    EXPECT_EQ (rig.overlay.tip.title, "Active");
}

TEST (BD_HelpOverlay, LosingTheFocusOrTheOverlayHidesTheTip)
{
    HelpRig rig;
    rig.overlay.poll (rig.at (240, 190));
    // Only the focus flag differs from the poll before, so neither the mouse nor the click count
    // can be what hides the tip.
    auto unfocused = rig.at (240, 190);
    unfocused.windowFocused = false;
    rig.overlay.poll (unfocused);
    EXPECT_FALSE (rig.overlay.tip.isVisible());
    EXPECT_EQ (rig.overlay.currentId, -1);

    rig.overlay.poll (rig.at (240, 190));
    ASSERT_TRUE (rig.overlay.tip.isVisible());
    rig.overlay.setVisible (false);
    // The mouse is still on the knob, so this poll has to notice that the overlay itself is
    // hidden.
    rig.overlay.poll (rig.at (240, 190));
    EXPECT_FALSE (rig.overlay.tip.isVisible());
}

//==============================================================================
TEST (BD_HelpOverlay, ToolbarAreasJoinTheirControlsAndIgnoreEmptyOnes)
{
    BD_HelpOverlay overlay;
    // Seven rectangles make three areas, from the first two, the next three and the last two. The
    // middle one runs from 60 to 200 + 20 = 220, hence 160 wide. Counting the empty last rectangle
    // at the origin would stretch the third area to {0, 0, 340, 25}.
    overlay.addToolbarAreas ({3, 3, 24, 22}, {28, 3, 24, 22}, {60, 3, 20, 22}, {200, 3, 20, 22}, {82, 3, 116, 22},
                             {300, 3, 40, 22}, {});
    // Stops the test on a wrong count, since the loop below indexes three areas.
    ASSERT_EQ (overlay.areas.size(), 3u);
    const std::pair<const char*, juce::Rectangle<int>> expected[] = {
        {"Undo / Redo", {3, 3, 49, 22}}, {"Preset Management", {60, 3, 160, 22}}, {"A/B Compare", {300, 3, 40, 22}}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (overlay.areas[i].title, expected[i].first);
        EXPECT_EQ (overlay.areas[i].area, expected[i].second) << expected[i].first;
        EXPECT_EQ (overlay.areas[i].side, 0);
        EXPECT_TRUE (overlay.areas[i].text.isNotEmpty());
    }
}

TEST (BD_HelpOverlay, KnobAreaIsItsDesignBoundsAtHalfItsScaleBelowTheToolbar)
{
    BD_Slider knob;
    knob.setCoreBounds ({88, 247, 200, 200});
    const std::pair<float, juce::Rectangle<int>> cases[] = {
        {1.0f, {44, 124 + 28, 100, 100}}, // 123.5 rounds up
        {1.5f, {66, 185 + 28, 150, 150}}, // 185.25
        {2.0f, {88, 247 + 28, 200, 200}},
        {-1.0f, {44, 124 + 28, 100, 100}}, // not set: half alone
    };
    for (const auto& [s, expected] : cases)
    {
        knob.scale = s;
        // The factor is half the scale: 1.5 gives 0.75, so 88 becomes 66 and 200 becomes 150. The
        // 28 is added after scaling and stays 28 at every scale.
        EXPECT_EQ (BD_HelpOverlay::knobArea (knob, 28), expected) << s;
    }
}

//==============================================================================
TEST (BD_HelpOverlay, ShortcutHintsNameTheAssignedKeys)
{
    struct Case
    {
        const char* what;
        juce::String id, id2;
        // Edits a case's own rows before the hint is built; empty where the default keys are
        // wanted.
        std::function<void (std::vector<Row>&)> change;
        bool shortcutsOn;
        // The whole expected text, including the two line breaks that set it off from the
        // description, or empty when nothing is to be appended.
        const char* hint;
    };
    // A single key is held if it is Alt or Shift or if the id starts with "focus_"; otherwise it
    // toggles. A pair keeps its hint with one key missing, shown as "-", and loses it when both
    // are missing. Rows are switched off by index, so 1 and 3 depend on the order in which
    // addProductRows adds them.
    const Case cases[] = {
        {"toggle", "active", {}, {}, true, "\n\nShortcut: Press **E** to toggle"},
        {"hold on Alt", "focus_listen", {}, {}, true, "\n\nShortcut: Hold **Alt** to temporarily activate"},
        {"hold on Shift",
         "delta",
         {},
         [] (auto& r) { findSlot (r, "delta")->keyCode = shiftKey; },
         true,
         "\n\nShortcut: Hold **Shift** to temporarily activate"},
        {"focus_ id with a plain key holds",
         "focus_listen",
         {},
         [] (auto& r) { findSlot (r, "focus_listen")->keyCode = 'f'; },
         true,
         "\n\nShortcut: Hold **F** to temporarily activate"},
        {"toggle on Space",
         "active",
         {},
         [] (auto& r) { findSlot (r, "active")->keyCode = ' '; },
         true,
         "\n\nShortcut: Press **Space** to toggle"},
        {"hold on Escape",
         "focus_listen",
         {},
         [] (auto& r) { findSlot (r, "focus_listen")->keyCode = 27; },
         true,
         "\n\nShortcut: Hold **Esc** to temporarily activate"},
        {"step pair on Tab and Return", "freq_down", "freq_up",
         [] (auto& r) { findSlot (r, "freq_down")->keyCode = '\t'; findSlot (r, "freq_up")->keyCode = '\r'; }, true,
         "\n\nShortcut: **Tab** / **Return** to adjust"},
        {"step pair", "freq_down", "freq_up", {}, true, "\n\nShortcut: **Y** / **X** to adjust"},
        {"step pair, second key cleared", "freq_down", "freq_up",
         [] (auto& r) { findSlot (r, "freq_up")->keyCode = 0; }, true, "\n\nShortcut: **Y** / **-** to adjust"},
        {"step pair, second id has no slot",
         "freq_down",
         "freq_sideways",
         {},
         true,
         "\n\nShortcut: **Y** / **-** to adjust"},
        {"step pair, first key cleared", "depth_down", "depth_up",
         [] (auto& r) { findSlot (r, "depth_down")->keyCode = 0; }, true, "\n\nShortcut: **-** / **W** to adjust"},
        {"step pair, no keys", "depth_down", "depth_up",
         [] (auto& r) { findSlot (r, "depth_down")->keyCode = findSlot (r, "depth_up")->keyCode = 0; }, true, ""},
        {"only the first id's row counts", "q_up", "freq_down", [] (auto& r) { r[3].enabled = false; }, true,
         "\n\nShortcut: **S** / **Y** to adjust"},
        {"row switched off", "delta", {}, [] (auto& r) { r[1].enabled = false; }, true, ""},
        {"toggle without a key", "active", {}, [] (auto& r) { findSlot (r, "active")->keyCode = 0; }, true, ""},
        {"unknown id", "bypass", {}, {}, true, ""},
        {"no id", {}, {}, {}, true, ""},
        {"shortcuts switched off", "active", {}, {}, false, ""},
        {"a key named *",
         "active",
         {},
         [] (auto& r) { findSlot (r, "active")->keyCode = '*'; },
         true,
         "\n\nShortcut: Press ***** to toggle"},
        {"first of two slots with the same id",
         "active",
         {},
         [] (auto& r)
         {
             Row again;
             again.slots.push_back ({"active", 'Z', 'Z'});
             r.push_back (again);
         },
         true,
         "\n\nShortcut: Press **E** to toggle"},
    };
    for (const auto& c : cases)
    {
        auto rows = productRows();
        // Calling an empty std::function throws, so cases without a change must skip it.
        if (c.change)
            c.change (rows);
        const auto p = provider (c.id, c.id2);
        EXPECT_EQ (BD_HelpOverlay::shortcutHint (&p, c.shortcutsOn, rows), juce::String (c.hint)) << c.what;
    }
    EXPECT_EQ (BD_HelpOverlay::shortcutHint (nullptr, true, productRows()), juce::String());
}

TEST (BD_HelpOverlay, TipTextsEndWithTheShortcutEditorsHintWhileShortcutsAreOn)
{
    HelpRig rig;
    BD_ShortcutOverlay shortcuts;
    shortcuts.addProductRows();
    rig.knob.shortcutId = "freq_down";
    rig.knob.shortcutId2 = "freq_up";
    rig.activeButton.shortcutId = "active";
    rig.themeButton.shortcutId = {};

    // Dereferences the match unchecked, which holds because the big area covers every point asked
    // for here.
    const auto textAt = [&] (int x, int y) { return rig.overlay.findItemAt ({x, y})->text; };
    EXPECT_EQ (textAt (240, 190), "Centre of the band.") << "no shortcut editor";

    // The overlay keeps a pointer, so switching shortcuts on below takes effect without assigning
    // it again.
    rig.overlay.shortcuts = &shortcuts;
    EXPECT_EQ (textAt (240, 190), "Centre of the band.") << "shortcuts off";

    shortcuts.enabled = true;
    EXPECT_EQ (textAt (240, 190), "Centre of the band.\n\nShortcut: **Y** / **X** to adjust");
    EXPECT_EQ (textAt (315, 50), "Turns the band on and off.\n\nShortcut: Press **E** to toggle");
    EXPECT_EQ (textAt (75, 65), "Pick a theme.");
    EXPECT_EQ (textAt (45, 45), "A small area.");
}
