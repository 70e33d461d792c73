// The session, part two: the clipboard and the keys, the toolbar's menus, a
// knob dragged, the channel modes and the meters with sound.

#include "SessionFixture.h"

using namespace Session;

namespace
{
/** Host parameter indices beyond the fixture's. */
namespace More
{
    constexpr int q = 2, chMode = 6, quality = 8;
}

/** Toolbar buttons (editor coordinates at scale 1). */
const juce::Point<int> undoGlyph (15, 14), redoGlyph (40, 14), presetBox (170, 14), delta (428, 14),
    oversampling (453, 14), theme (478, 14);

/** A point on the panel clear of every control. */
const juce::Point<int> panelSpot (150, 200);

/** The ten colour themes, in the order the theme menu lists them. */
const juce::StringArray themeNames { "Classic", "Fire & Ice", "Clean", "Nordic", "Trevic", "Metal", "Retro",
                                     "Midnight", "Forest", "Copper" };


} // namespace

TEST_F (SessionEndToEnd, KeysAndSound)
{
    open();
    ASSERT_FALSE (HasFatalFailure());
    auto& plugin = *hosted->plugin;
    const auto state = [&plugin] (const char* name) { return stateValue (plugin, name); };
    const auto number = [&plugin] (const char* name) { return stateValue (plugin, name).getDoubleValue(); };
    const auto panel = hosted->at (panelSpot.x, panelSpot.y);

    //==========================================================================
    // Ctrl+C over the panel puts the state on the X clipboard.
    clickPanelForKeys();
    key ("ctrl+c");
    juce::String copied;
    ASSERT_TRUE (waitFor ([&] { return (copied = clipboardText()).startsWith ("<Solvrin"); }))
        << "the clipboard holds \"" << copied << "\"";
    EXPECT_FALSE (copied.trim().containsChar ('\n')) << copied;

    // The host moves three knobs; Ctrl+V brings all three back, and the
    // toolbar's undo glyph, clicked once, takes the whole paste back.
    struct Knob { int index; float before, moved; };
    std::vector<Knob> knobs { { Index::freq, 0, 0 }, { More::q, 0, 0 }, { Index::depth, 0, 0 } };
    for (auto& k : knobs)
    {
        k.before = param (k.index).getValue();
        k.moved = k.before > 0.5f ? 0.1f : 0.9f;
        param (k.index).setValueNotifyingHost (k.moved);
    }
    const auto allAt = [&] (float Knob::*which)
    {
        for (auto& k : knobs)
            if (std::abs (param (k.index).getValue() - k.*which) > 1.0e-3f)
                return false;
        return true;
    };
    const auto values = [&] { juce::String s; for (auto& k : knobs) s << param (k.index).getValue() << " "; return s; };
    ASSERT_TRUE (waitFor ([&] { return allAt (&Knob::moved); })) << values();
    clickPanelForKeys();
    key ("ctrl+v");
    EXPECT_TRUE (waitFor ([&] { return allAt (&Knob::before); })) << "pasted: " << values();
    shot ("20_pasted");

    clickAt (hosted->at (undoGlyph.x, undoGlyph.y));
    EXPECT_TRUE (waitFor ([&] { return allAt (&Knob::moved); })) << "one undo after the paste: " << values();
    shot ("20_paste_undone");
    clickAt (hosted->at (redoGlyph.x, redoGlyph.y));
    EXPECT_TRUE (waitFor ([&] { return allAt (&Knob::before); })) << "redo of the paste: " << values();

    //==========================================================================
    // The keyboard shortcuts, each default key with what it drives. Toggles
    // change the parameter the way a host does (the host is not told: read
    // the plug-in's state); steps are editor changes the host sees.
    enum Kind { toggle, up, down };
    struct Shortcut { const char* key; const char* parameter; Kind kind; };
    const Shortcut shortcuts[] = {
        { "w", "knob_depth_param", up },   { "q", "knob_depth_param", down },  { "x", "knob_freq_param", up },
        { "y", "knob_freq_param", down },  { "s", "knob_q_param", up },        { "a", "knob_q_param", down },
        { "e", "button_active_param", toggle }, { "d", "delta", toggle },      { "c", "button_compensate_param", toggle },
    };

    // Off until the user switches them on: every key leaves its parameter
    // alone, once the editor has handled them all.
    clickPanelForKeys();
    juce::StringArray untouched;
    for (auto& s : shortcuts)
        untouched.add (state (s.parameter));
    for (auto& s : shortcuts)
        key (s.key);
    ASSERT_TRUE (hosted->keysHandled());
    for (int i = 0; i < untouched.size(); ++i)
        EXPECT_EQ (state (shortcuts[i].parameter), untouched[i]) << shortcuts[i].key << " acted with the shortcuts off";
    // A held Alt is not a key event the editor answers: the panel's timer
    // reads the modifier keys, and with the shortcuts off it shows nothing
    // that would tell it has run. Alt is held for a few of its 30 Hz ticks.
    xdo ({ "keydown", "alt" });
    pump (500);
    EXPECT_EQ (state ("button_focus_listen_param"), "Off") << "Alt held with the shortcuts off";
    xdo ({ "keyup", "alt" });

    // Right click on the panel, "Shortcuts...", Enable on, Show Focus off.
    const auto openShortcuts = [&] (const juce::String& screenshot)
    {
        const auto menu = openMenu (panel, 3, screenshot + "_menu");
        EXPECT_EQ (menu[0], "Shortcuts...");
        pickFromMenu (1);
        const auto g = waitForDialog ("Shortcuts");
        shot (screenshot);
        return g;
    };
    // In the dialog's content (its bottom 350 pixels): the check boxes of the switch row.
    const juce::Point<int> enableBox (21, 29), showFocusBox (105, 29);
    const auto clickInDialog = [] (juce::Rectangle<int> g, juce::Point<int> p)
    { clickAt (g.withTrimmedTop (g.getHeight() - 350).getPosition() + p); };
    const auto closeDialog = [] (juce::Rectangle<int> g)
    {
        clickAt ({ g.getRight() - 13, g.getY() + 13 });
        EXPECT_TRUE (Await::noWindow ("Shortcuts"));
    };

    auto dialog = openShortcuts ("27_shortcuts");
    clickInDialog (dialog, enableBox);
    EXPECT_TRUE (waitFor ([&] { return home.storedConfig ("shortcuts", "enabled") == "1"; }))
        << "shortcuts enabled: " << home.storedConfig ("shortcuts", "enabled");
    clickInDialog (dialog, showFocusBox);
    EXPECT_TRUE (waitFor ([&] { return home.storedConfig ("shortcuts", "visualize_focus") == "0"; }))
        << "show focus: " << home.storedConfig ("shortcuts", "visualize_focus");
    shot ("28_shortcuts_enabled");
    closeDialog (dialog);

    // Each key over the panel does its job, once the panel has the keys back
    // from the closed dialog.
    clickPanelForKeys();
    for (auto& s : shortcuts)
    {
        const auto before = state (s.parameter);
        key (s.key);
        if (s.kind == toggle)
        {
            EXPECT_TRUE (waitFor ([&] { return state (s.parameter) != before; })) << s.key << ": " << before;
            key (s.key); // a second press toggles back
            EXPECT_TRUE (waitFor ([&] { return state (s.parameter) == before; })) << s.key << " again";
        }
        else
        {
            const double was = before.getDoubleValue();
            const auto moved = [&] { return s.kind == up ? number (s.parameter) > was : number (s.parameter) < was; };
            EXPECT_TRUE (waitFor (moved)) << s.key << ": " << before << " -> " << state (s.parameter);
        }
    }
    shot ("29_keys_pressed");

    // Alt held: Focus Listen on until it is released.
    xdo ({ "keydown", "alt" });
    EXPECT_TRUE (waitFor ([&] { return state ("button_focus_listen_param") == "On"; })) << "Alt held";
    shot ("30_alt_held");
    xdo ({ "keyup", "alt" });
    EXPECT_TRUE (waitFor ([&] { return state ("button_focus_listen_param") == "Off"; })) << "Alt released";

    // "Show Focus": a frame along the panel's edges while it has the keys (the
    // mouse over the editor). It was off so far; switched on, the frame shows.
    const auto edges = [this] (const juce::Image& a, const juce::Image& b)
    {
        auto p = hosted->screenBounds().withTrimmedTop (28);
        return changedPixels (a, b, p.removeFromLeft (2)) + changedPixels (a, b, p.removeFromRight (2))
             + changedPixels (a, b, p.removeFromBottom (2));
    };
    clickPanelForKeys();
    const auto noFrame = settledShot ("31_show_focus_off", hosted->screenBounds());
    dialog = openShortcuts ("32_shortcuts_again");
    clickInDialog (dialog, showFocusBox);
    EXPECT_TRUE (waitFor ([&] { return home.storedConfig ("shortcuts", "visualize_focus") == "1"; }))
        << "show focus: " << home.storedConfig ("shortcuts", "visualize_focus");
    closeDialog (dialog);
    // A click on the panel gives it the keys back.
    clickPanelForKeys();
    juce::Image framed;
    EXPECT_TRUE (waitFor ([&] { framed = shot ("33_show_focus_on"); return edges (noFrame, framed) > 600; }))
        << edges (noFrame, framed) << " edge pixels changed";
    // The mouse leaves the editor: the keys are off, so is the frame.
    moveTo (hosted->at (700, 400));
    juce::Image away;
    EXPECT_TRUE (waitFor ([&] { away = shot ("34_mouse_away"); return edges (noFrame, away) < 20; }))
        << edges (noFrame, away) << " edge pixels still changed";

    //==========================================================================
    // Freq dragged up with the mouse is one undo step. How far a drag moves the
    // knob depends on how fast its events arrive (velocity mode): its direction
    // is checked, not its distance.
    const auto freq = hosted->at (94, 28 + 174);
    const float freqStart = param (Index::freq).getValue();
    auto drag = moveWords (freq);
    drag.addArray ({ "mousedown", "1" });
    for (int dy = 4; dy <= 40; dy += 4)
    {
        drag.addArray ({ "sleep", "0.02" });
        drag.addArray (moveWords (freq - juce::Point<int> (0, dy)));
    }
    drag.addArray ({ "mouseup", "1" });
    ASSERT_TRUE (xdo (drag));
    EXPECT_TRUE (waitFor ([&] { return param (Index::freq).getValue() > freqStart; }))
        << "Freq did not go up: " << freqStart << " -> " << param (Index::freq).getValue();
    shot ("35_freq_dragged");
    clickAt (hosted->at (undoGlyph.x, undoGlyph.y));
    EXPECT_TRUE (waitFor ([&] { return std::abs (param (Index::freq).getValue() - freqStart) < 1.0e-4f; }))
        << "one undo after the drag: " << param (Index::freq).getValue() << " != " << freqStart;
    shot ("35_drag_undone");

    // The M/S button cycles mid/side (2), mid (3), side (4) and back.
    const auto chMode = [this] { return juce::roundToInt (param (More::chMode).getValue() * 4.0f); };
    for (int expected : { 2, 3, 4, 2 })
    {
        clickAt (hosted->at (412, 28 + 35));
        EXPECT_TRUE (waitFor ([&] { return chMode() == expected; })) << "channel mode " << chMode() << ", awaited " << expected;
    }
    shot ("36_mid_side");

    //==========================================================================
    // The theme menu lists the ten themes, the current one ticked; choosing
    // one re-colours a second editor that is open meanwhile.
    // (The toolbar's menus underline their header: read as a separator.)
    const auto expectedThemeMenu = [] (const juce::String& ticked)
    {
        juce::StringArray menu { "Color Themes", "---" };
        for (auto& name : themeNames)
            menu.add ((name == ticked ? "[x] " : "") + name);
        return menu.joinIntoString (" | ");
    };
    auto second = std::make_unique<HostedEditor> (juce::Point<int> (640, 420), "Solvrin B");
    ASSERT_TRUE (second->isOpen()) << second->error;
    ASSERT_FALSE (waitForPlacedWindow ("Solvrin B").isEmpty());
    ASSERT_FALSE (second->screenBounds().intersects (hosted->screenBounds()))
        << "the second editor at " << second->screenBounds().toString() << " covers the first at "
        << hosted->screenBounds().toString();
    const auto otherPanel = second->screenBounds().withTrimmedTop (28);
    const auto beforeTheme = settledShot ("37_two_editors", second->screenBounds());
    // Only the names are read, not the swatches beside them; OCR reads the
    // capital I of "Ice" as a small one, hence a comparison ignoring case.
    const auto readThemeMenu = [&] (const juce::String& screenshot)
    { return openMenu (hosted->at (theme.x, theme.y), 1, screenshot, nullptr, 110).joinIntoString (" | "); };
    auto themeMenu = readThemeMenu ("38_theme_menu");
    EXPECT_TRUE (themeMenu.equalsIgnoreCase (expectedThemeMenu ("Classic"))) << themeMenu;
    pickFromMenu (themeNames.indexOf ("Forest") + 1);
    EXPECT_TRUE (waitFor ([&] { return changedPixels (beforeTheme, shot ("39_forest"), otherPanel) > 2000; }))
        << "the second editor kept its colours";
    EXPECT_TRUE (Await::equals ("the stored theme", [this] { return home.storedConfig ("theme", "selected"); },
                                juce::String ("Forest")));
    themeMenu = readThemeMenu ("40_theme_menu_forest");
    EXPECT_TRUE (themeMenu.equalsIgnoreCase (expectedThemeMenu ("Forest"))) << themeMenu;
    pickFromMenu (themeNames.indexOf ("Classic") + 1);
    // Closing the second editor leaves this one answering the mouse (the menus below).
    second.reset();

    //==========================================================================
    // The oversampling menu: the three qualities, the current one ticked.
    // Choosing one changes the quality and the latency as the host sees them,
    // and a banner across the toolbar tells the new latency.
    const auto toolbar = hosted->screenBounds().withHeight (28);
    const auto expectedQualityMenu = [] (int ticked)
    {
        juce::StringArray menu { "Oversampling Quality", "---" };
        const char* names[] = { "Off", "Normal", "High" };
        for (int i = 0; i < 3; ++i)
            menu.add ((i == ticked ? "[x] " : "") + juce::String (names[i]));
        menu.addArray ({ "---", "Set as Default" });
        return menu.joinIntoString (" | ");
    };
    // A banner covers the toolbar for two seconds: wait for it to go before
    // clicking there. It is light where the toolbar is dark (the gap between
    // the A/B buttons and the delta glyph).
    const auto gap = hosted->at (360, 6);
    const auto waitForNoBanner = [&]
    {
        return waitFor ([&] { return grabScreen (screens(), "banner").getPixelAt (gap.x, gap.y).getPerceivedBrightness() < 0.3f; });
    };
    struct Quality { int item; const char* screenshot; };
    int current = 0, lastLatency = plugin.getLatencySamples();
    for (auto q : { Quality { 2, "41_normal" }, Quality { 3, "42_high" }, Quality { 1, "43_off" } })
    {
        EXPECT_TRUE (waitForNoBanner());
        EXPECT_EQ (openMenu (hosted->at (oversampling.x, oversampling.y), 1, juce::String (q.screenshot) + "_menu").joinIntoString (" | "),
                   expectedQualityMenu (current));
        pickFromMenu (q.item);
        current = q.item - 1;
        EXPECT_TRUE (waitFor ([&] { return juce::roundToInt (param (More::quality).getValue() * 2.0f) == current; }))
            << q.screenshot << ": " << param (More::quality).getValue();
        EXPECT_TRUE (waitFor ([&] { return plugin.getLatencySamples() != lastLatency; }))
            << q.screenshot << ": the host still reports " << lastLatency << " samples";
        lastLatency = plugin.getLatencySamples();
        const auto expected = lastLatency != 0 ? "Plugin latency changed to " + juce::String (lastLatency) + " samples."
                                               : juce::String ("Latency compensation removed (zero latency).");
        // The banner stays for two seconds, less than a reading (OCR) takes on
        // a busy machine: the toolbar is looked at with quick pictures, and
        // the first one that shows the banner is read.
        juce::Image withBanner;
        EXPECT_TRUE (waitFor ([&]
                              {
                                  withBanner = grabArea (toolbar);
                                  const auto at = gap - toolbar.getPosition();
                                  return withBanner.isValid() && withBanner.getPixelAt (at.x, at.y).getPerceivedBrightness() >= 0.3f;
                              }))
            << q.screenshot << ": no banner across the toolbar";
        keepPicture (screens(), q.screenshot, withBanner);
        const auto banner = ScreenText::read (withBanner, withBanner.getBounds()).joinIntoString (" ");
        EXPECT_TRUE (banner.contains (expected)) << q.screenshot << ": read \"" << banner << "\", expected \"" << expected << "\"";
    }
    EXPECT_EQ (lastLatency, 0) << "oversampling off adds latency";

    // The Delta Mode menu (right click on the delta glyph): its one option,
    // ticked once chosen.
    for (auto ticked : { false, true })
    {
        EXPECT_TRUE (waitForNoBanner());
        EXPECT_EQ (openMenu (hosted->at (delta.x, delta.y), 3, ticked ? "45_delta_menu_ticked" : "44_delta_menu").joinIntoString (" | "),
                   juce::String ("Delta Mode | --- | ") + (ticked ? "[x] " : "") + "Include Compensate");
        pickFromMenu (1);
        EXPECT_TRUE (waitFor ([&] { return home.storedConfig ("delta", "include_compensate") == (ticked ? "0" : "1"); }))
            << home.storedConfig ("delta", "include_compensate");
    }

    //==========================================================================
    // The meters stay still on silence.
    moveTo (hosted->at (300, 20)); // the mouse off the knobs: their hover glow would count as change
    const auto meters = juce::Rectangle<int> (466, 54, 54, 216) + hosted->screenBounds().getPosition();
    // Wait for value labels and hover fades to settle, then the panel must
    // stay still while the plug-in processes a further half second of silence.
    const auto panelArea = hosted->screenBounds().withTrimmedTop (28);
    juce::Image silent1 = shot ("46_silence");
    EXPECT_TRUE (waitFor ([&] { auto next = shot ("46_silence"); const bool still = changedPixels (silent1, next, panelArea) < 20; silent1 = next; return still; }))
        << "the panel never came to rest";
    const auto blocks = audio->blocks.load();
    EXPECT_TRUE (Await::until ("48 blocks of silence processed", [&] { return audio->blocks >= blocks + 48; }));
    const auto silent2 = shot ("47_silence_later");
    EXPECT_LT (changedPixels (silent1, silent2, panelArea), 20) << "the meters moved on silence";

    // The factory preset "Vocals" (the preset box's list), then the demo
    // signal: the reduction meters move.
    juce::Rectangle<int> list;
    const auto presets = openMenu (hosted->at (presetBox.x, presetBox.y), 1, "48_presets", &list);
    const auto lines = ScreenText::readLines (shot ("48_presets"), list);
    const auto vocals = std::find_if (lines.begin(), lines.end(), [] (const ScreenText::Line& l) { return l.text == "Vocals"; });
    ASSERT_NE (vocals, lines.end()) << presets.joinIntoString (" | ");
    clickAt (vocals->bounds.getCentre());
    EXPECT_TRUE (waitFor ([&] { return number ("knob_depth_param") == 7.0; })) << "Depth " << state ("knob_depth_param");
    moveTo (hosted->at (300, 20));
    const auto quiet = settledShot ("49_vocals_silence", hosted->screenBounds());
    // The bursts come and go, and "Vocals" takes a dB or two off them: a bar of
    // a few pixels' height in each meter (the meters do not change at all on silence).
    audio->harsh = true;
    juce::Image loud;
    int changed = 0;
    EXPECT_TRUE (waitFor ([&] { loud = shot ("50_harsh"); return (changed = changedPixels (quiet, loud, meters)) > 50; }))
        << changed << " meter pixels changed with the harsh signal";
    // Silence again: the meters fall back to rest.
    audio->harsh = false;
    EXPECT_TRUE (waitFor ([&] { return (changed = changedPixels (quiet, shot ("51_silence_again"), meters)) < 5; }))
        << changed << " meter pixels still lit after the signal stopped";
}
