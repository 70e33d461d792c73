/*
 * Drives the settings dialog's frame without a window: the tests fill it with sections and rows,
 * lay it out at a chosen scale, and read back geometry, toggle states, stored values and painted
 * pixels. The navigation entries get their bounds while the overlay paints, so a test must render
 * before it aims a click or a hover at one. Mouse events go straight to the overlay's handlers and
 * take effect at once, while toggle clicks are posted and need the message loop pumped. The
 * overlay and the checks share one settings store.
 */
#include "BD_SettingsOverlay.h"
#include "SettingsRig.h"
#include "kit/ControlTestSupport.h"

using namespace SettingsRig;

namespace
{
class SettingsFrameTest : public SettingsTest
{
protected:
    SettingsFrameTest() { overlay.palette = &palette; }

    /** Lays the frame out at a dialog scale and size and paints it once, which
        places the navigation entries. */
    void layOut (float s, int w, int h)
    {
        overlay.rescale (s);
        overlay.setSize (w, h);
        render (overlay);
    }

    // Calls the handler directly with a point in overlay coordinates, so the selection can be
    // checked on the next line without pumping messages.
    void click (juce::Point<int> p) { overlay.mouseDown (ControlTests::mouseEvent (overlay, p.toFloat())); }

    // Declared before the overlay, which holds a bare pointer to it: members are destroyed in
    // reverse order, so the palette outlasts the overlay.
    BD_LookAndFeel palette;
    BD_SettingsOverlay overlay{&store()};
};
} // namespace

// The size is 460 x 360 times 1.25. At scale one the first entry starts at 8 and is 28 high, which
// gives 10 and 35 here, and the second entry starts at 10 + 35 = 45. The column's width of 120
// becomes 150.
TEST_F (SettingsFrameTest, AtScaleOneAndAQuarterTheColumnAndViewportSitWhereTheScaleSays)
{
    overlay.addSection ("Sliders");
    overlay.addSection ("Drawing");
    layOut (1.25f, 575, 450);

    EXPECT_EQ (overlay.viewport.getBounds(), juce::Rectangle<int> (166, 17, 394, 426));
    EXPECT_EQ (overlay.sections[0].navBounds, juce::Rectangle<int> (0, 10, 150, 35));
    EXPECT_EQ (overlay.sections[1].navBounds, juce::Rectangle<int> (0, 45, 150, 35));
}

TEST_F (SettingsFrameTest, WithoutSectionsTheContentIsAnEmptyStripAndAddersAddNothing)
{
    layOut (1.0f, 460, 360);
    // No section has index 0 yet, so the adders have to turn these calls down instead of indexing
    // into an empty list.
    overlay.addToggle (0, "Lost", true, "s", "k", nullptr);
    overlay.addCustomComponent (0, std::make_unique<juce::Component>(), 100, nullptr);
    overlay.relayoutSection();

    EXPECT_TRUE (overlay.sections.empty());
    EXPECT_EQ (overlay.content.getHeight(), 100);
    EXPECT_EQ (overlay.content.getNumChildComponents(), 0);
    // A refused toggle leaves no trace in the store, not even its default.
    EXPECT_EQ (config ("s", "k"), "<absent>");
}

TEST_F (SettingsFrameTest, ToggleStartsFromTheStoredValueAndAnEmptyOneKeepsTheDefault)
{
    struct Case
    {
        const char* stored; // nullptr: not stored at all
        bool defaultValue;
        bool expected;
    };
    // An empty or absent value falls back to the default, but unknown text does not: "maybe" reads
    // as off although its default is on.
    const Case cases[] = {
        {"yes", false, true},  {"1", false, true},     {"true", false, true}, {"0", true, false},
        {"no", true, false},   {"false", true, false}, {"", true, true},      {"", false, false},
        {nullptr, true, true}, {"maybe", true, false},
    };

    const int section = overlay.addSection ("Toggles");
    int n = 0;
    for (const auto& c : cases)
    {
        // A fresh key per case, key0 to key9, keeps one case's stored value from reaching the
        // next. The nullptr case leaves its key absent.
        const auto key = "key" + juce::String (n++);
        if (c.stored != nullptr)
            store().setConfigValue ("toggles", key, c.stored);
        overlay.addToggle (section, key, c.defaultValue, "toggles", key, nullptr);
        SCOPED_TRACE (key + " stored '" + juce::String (c.stored != nullptr ? c.stored : "<none>") + "'");
        EXPECT_EQ (overlay.sections[0].items.back().toggle->getToggleState(), c.expected);
    }
}

TEST_F (SettingsFrameTest, ClickingAToggleStoresItsStateThenCallsBack)
{
    const int section = overlay.addSection ("Toggles");
    std::vector<std::pair<juce::String, bool>> calls;
    // Filled from inside the callback, because reading the store at that moment is what shows the
    // order of storing and calling back.
    std::vector<juce::String> storedAtCall;
    overlay.addToggle (section, "Bound", false, "on_load", "flag",
                       [&] (bool on)
                       {
                           calls.push_back ({"bound", on});
                           storedAtCall.push_back (config ("on_load", "flag"));
                       });
    // With an empty key the toggle is tied to no stored value: its callback still runs, but
    // nothing is written.
    overlay.addToggle (section, "Unbound", false, "on_load", "", [&] (bool on) { calls.push_back ({"unbound", on}); });
    layOut (1.0f, 460, 360);

    auto& bound = *overlay.sections[0].items[0].toggle;
    auto& unbound = *overlay.sections[0].items[1].toggle;
    EXPECT_EQ (bound.getButtonText(), "Bound");
    EXPECT_TRUE (bound.isVisible());

    // triggerClick posts the click, so nothing has changed yet when these calls return. Two clicks
    // take the bound toggle on and off again, hence "1" and then "0" in the store.
    bound.triggerClick();
    bound.triggerClick();
    unbound.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return calls.size() >= 3; }));

    // The pump stops at three or more, so the exact count is checked separately to catch an extra
    // callback.
    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls[0], (std::pair<juce::String, bool>{"bound", true}));
    EXPECT_EQ (calls[1], (std::pair<juce::String, bool>{"bound", false}));
    EXPECT_EQ (calls[2], (std::pair<juce::String, bool>{"unbound", true}));
    // The value is in the store before the callback runs.
    EXPECT_EQ (storedAtCall, (std::vector<juce::String>{"1", "0"}));
    EXPECT_EQ (config ("on_load", "flag"), "0");
    EXPECT_EQ (config ("on_load", ""), "<absent>");
}

TEST_F (SettingsFrameTest, CustomRowsTakeTheirScaledDesignHeightOrTheirOwnAndFollowARescale)
{
    const int section = overlay.addSection ("Custom");
    overlay.rescale (1.5f);
    // 240 is a design height, scaled by 1.5 to 360. The second row below passes 0, which means
    // that the component's own height of 77 is used as it is.
    overlay.addCustomComponent (section, std::make_unique<juce::Component>(), 240, nullptr);
    auto own = std::make_unique<juce::Component>();
    own->setSize (10, 77);
    // Ownership moves to the overlay below. The raw pointer lets the callback resize the component
    // and is valid only while the overlay keeps it.
    auto* ownPtr = own.get();
    float rescaledTo = 0.0f;
    overlay.addCustomComponent (section, std::move (own), 0,
                                [&] (float t)
                                {
                                    rescaledTo = t;
                                    // 77 was measured at scale 1.5, so it is taken back to scale
                                    // one before the new scale is applied: 77 / 1.5 x 2 = 102.67,
                                    // cut to 102.
                                    ownPtr->setSize (10, (int)(77 / 1.5f * t));
                                });
    layOut (1.5f, 690, 540);

    // A reference, so the checks after the second rescale read the updated rows.
    const auto& items = overlay.sections[0].items;
    EXPECT_EQ (items[0].height, 360);
    EXPECT_EQ (items[1].height, 77);
    // Rows are laid out from int (8 x s) down, int (4 x s) apart, int (20 x s) in.
    EXPECT_EQ (items[0].bounds, juce::Rectangle<int> (30, 12, overlay.viewport.getWidth() - 16 - 60, 360));
    EXPECT_EQ (items[1].bounds.getY(), 12 + 360 + 6);
    // A gap of 6 follows the last row as well, and 18 more closes the content: 479 in all.
    EXPECT_EQ (overlay.content.getHeight(), 12 + 360 + 6 + 77 + 6 + 18);

    // At scale 2 the rows grow with their bodies instead of cutting them off.
    overlay.rescale (2.0f);
    EXPECT_EQ (rescaledTo, 2.0f);
    EXPECT_EQ (items[0].height, 480);
    EXPECT_EQ (items[1].height, 102);
    EXPECT_EQ (items[1].custom->getHeight(), 102);
}

TEST_F (SettingsFrameTest, InvisibleItemsAndSectionsTakeNoRoom)
{
    const int a = overlay.addSection ("A");
    const int b = overlay.addSection ("Hidden");
    overlay.addSection ("C");
    overlay.sections[(size_t)b].visible = false;
    overlay.addToggle (a, "one", false, "", "", nullptr);
    overlay.addToggle (a, "two", false, "", "", nullptr);
    overlay.sections[(size_t)a].items[0].visible = false;
    layOut (1.0f, 460, 360);

    EXPECT_TRUE (overlay.sections[0].items[0].bounds.isEmpty());
    EXPECT_EQ (overlay.sections[0].items[1].bounds.getY(), 8);
    EXPECT_TRUE (overlay.sections[1].navBounds.isEmpty());
    // A fills 8 to 36 and C follows directly, with no gap left for the hidden section.
    EXPECT_EQ (overlay.sections[2].navBounds.getY(), 8 + 28);

    // The hidden section cannot be chosen: a click where it would be picks C.
    click ({20, 8 + 28 + 5});
    // The selection is an index into the full list, hidden sections counted, so C is 2 although it
    // is the second entry in the column.
    EXPECT_EQ (overlay.currentSection, 2);
}

TEST_F (SettingsFrameTest, ClickingAnEntrySelectsItsSectionAndShowsOnlyItsItems)
{
    const int a = overlay.addSection ("A");
    const int b = overlay.addSection ("B");
    overlay.addToggle (a, "in A", false, "", "", nullptr);
    overlay.addToggle (b, "in B", false, "", "", nullptr);
    layOut (1.0f, 460, 360);

    auto* inA = overlay.sections[0].items[0].toggle.get();
    auto* inB = overlay.sections[1].items[0].toggle.get();
    EXPECT_TRUE (inA->isVisible());
    EXPECT_FALSE (inB->isVisible());

    click (overlay.sections[1].navBounds.getCentre());
    EXPECT_EQ (overlay.currentSection, 1);
    EXPECT_FALSE (inA->isVisible());
    EXPECT_TRUE (inB->isVisible());

    // A press below the entries or right of the column changes nothing.
    click ({20, 300});
    // This point is level with entry A, so it would select A if the horizontal position were
    // ignored.
    click ({300, 20});
    EXPECT_EQ (overlay.currentSection, 1);
}

TEST_F (SettingsFrameTest, HoverFollowsTheMouseAndLeavingClearsIt)
{
    overlay.addSection ("A");
    overlay.addSection ("B");
    layOut (1.0f, 460, 360);

    overlay.mouseMove (ControlTests::mouseEvent (overlay, overlay.sections[1].navBounds.getCentre().toFloat()));
    EXPECT_EQ (overlay.hoveredSection, 1);
    const auto hovered = render (overlay);
    EXPECT_EQ (hovered.getPixelAt (3, overlay.sections[1].navBounds.getY() + 2), palette.menuHighlightColour);

    overlay.mouseMove (ControlTests::mouseEvent (overlay, {300.0f, 20.0f}));
    EXPECT_EQ (overlay.hoveredSection, -1);
    // Hovers an entry again first: the move before has already cleared the hover, and the exit
    // would have nothing left to clear.
    overlay.mouseMove (ControlTests::mouseEvent (overlay, overlay.sections[0].navBounds.getCentre().toFloat()));
    overlay.mouseExit (ControlTests::mouseEvent (overlay, {-5.0f, -5.0f}));
    EXPECT_EQ (overlay.hoveredSection, -1);
}

TEST_F (SettingsFrameTest, SelectedTitleIsBlackOnABrightAccentAndWhiteOnADarkerOne)
{
    // A grey's perceived brightness is its level: 141/255 is above 0.55, 140/255 below.
    EXPECT_EQ (BD_SettingsOverlay::selectedTitleColour (juce::Colour::greyLevel (141.0f / 255.0f)),
               juce::Colours::black);
    EXPECT_EQ (BD_SettingsOverlay::selectedTitleColour (juce::Colour::greyLevel (140.0f / 255.0f)),
               juce::Colours::white);
    EXPECT_EQ (BD_SettingsOverlay::selectedTitleColour (juce::Colour (0xFFFFCC00)), juce::Colours::black);
    EXPECT_EQ (BD_SettingsOverlay::selectedTitleColour (BD::BLUE_DARK), juce::Colours::white);
}

TEST_F (SettingsFrameTest, WithoutAPaletteTheFramePaintsPlainGreyAndTheContentNothing)
{
    overlay.palette = nullptr;
    overlay.addSection ("A");
    layOut (1.0f, 460, 360);

    const auto image = render (overlay);
    // At this scale the first entry would cover (20, 20), so grey here also shows that no entry
    // was painted.
    EXPECT_EQ (image.getPixelAt (20, 20), juce::Colour (0xFF202020));
    // Placing the entries is part of the painting that needs the palette, so their bounds stay
    // empty.
    EXPECT_TRUE (overlay.sections[0].navBounds.isEmpty());
}

TEST_F (SettingsFrameTest, HeadingsAreDrawnInTheContentAndTheCurrentEntryInTheAccent)
{
    const int a = overlay.addSection ("A");
    BD_SettingsOverlay::Item heading;
    heading.kind = BD_SettingsOverlay::heading;
    heading.text = "AAX Compatibility";
    // The first row starts at 8, so this height puts the heading in rows 8 to 31, the ones scanned
    // below.
    heading.height = 24;
    overlay.sections[(size_t)a].items.push_back (std::move (heading));
    layOut (1.0f, 460, 360);

    const auto image = render (overlay);
    EXPECT_EQ (image.getPixelAt (3, 10), palette.menuAccentColour);
    // x = 120 is the right edge of the navigation column, and y = 200 is well below its single
    // entry.
    EXPECT_EQ (image.getPixelAt (120, 200), juce::Colour (BD::FFT_LINES));

    const auto contentImage = render (overlay.content);
    // Counts painted pixels instead of comparing glyphs, so the check does not depend on how the
    // font is rasterised.
    int lit = 0;
    for (int x = 0; x < contentImage.getWidth(); ++x)
        for (int y = 8; y < 32; ++y)
            lit += contentImage.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (lit, 30);
}
