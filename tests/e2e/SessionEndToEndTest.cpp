// The session, part one: the editor's scales, its toolbar, the global
// context menu and the preset menu with its dialogs.

#include "SessionFixture.h"

using namespace Session;

namespace
{
/** The controls of the toolbar as the eye separates them: runs of columns
    with something drawn across the toolbar's middle, divided by columns of
    bare background. */
juce::Array<juce::Range<int>> toolbarControls (const juce::Image& screen, juce::Rectangle<int> editor, float scale)
{
    const int top = editor.getY() + juce::roundToInt (6 * scale), bottom = editor.getY() + juce::roundToInt (22 * scale);
    const auto background = screen.getPixelAt (editor.getX() + 1, editor.getY() + 1).getPerceivedBrightness();
    juce::Array<juce::Range<int>> controls;
    int start = -1;
    for (int x = editor.getX(); x <= editor.getRight(); ++x)
    {
        bool drawn = false;
        for (int y = top; y < bottom && ! drawn && x < editor.getRight(); ++y)
            drawn = std::abs (screen.getPixelAt (x, y).getPerceivedBrightness() - background) > 0.02f;
        if (drawn && start < 0)
            start = x;
        else if (! drawn && start >= 0)
        {
            controls.add ({ start - editor.getX(), x - editor.getX() });
            start = -1;
        }
    }
    return controls;
}

juce::String describe (const juce::Array<juce::Range<int>>& ranges)
{
    juce::StringArray parts;
    for (auto r : ranges)
        parts.add (juce::String (r.getStart()) + "-" + juce::String (r.getEnd()));
    return parts.joinIntoString (" ");
}
} // namespace

TEST_F (SessionEndToEnd, MenusAndPresets)
{
    open();
    ASSERT_FALSE (HasFatalFailure());
    auto& editor = *hosted->editor;

    // The window at 100 %, then the scales of the context menu: 125 %, 150 %,
    // 200 % and back. At each: the global menu in order, the current scale
    // ticked, and a toolbar of eleven controls (undo, redo, the preset box,
    // previous/next, the A/B toggle, "A > B", delta, oversampling, theme, help,
    // settings); a twelfth would be the framework's own help or settings
    // button showing through.
    ASSERT_EQ (editor.getWidth(), 544);
    ASSERT_EQ (editor.getHeight(), 295);
    // The toolbar as it paints itself: read until it shows its eleven controls.
    juce::Array<juce::Range<int>> controls;
    const auto elevenControls = [&] (const juce::String& screenshot, float scale)
    {
        return Await::until ("the toolbar's eleven controls", [&] {
            controls = toolbarControls (shot (screenshot), hosted->screenBounds(), scale);
            return controls.size() == 11;
        }, [&] { return describe (controls); });
    };
    EXPECT_TRUE (elevenControls ("01_scale_100", 1.0f));

    const auto expectedMenu = [] (int tickedScale, const juce::String& instance)
    {
        juce::StringArray menu { "Shortcuts...", "---", "User Interface Scale" };
        for (auto scale : { 100, 125, 150, 200 })
            menu.add ((scale == tickedScale ? "[x] " : "") + juce::String (scale) + "%");
        menu.addArray ({ "---", "Instance: " + instance, "---", "Copy State (Ctrl+C)", "Paste State (Ctrl+V)",
                         "Share State...", "---", "Save Screenshot to Desktop" });
        return menu.joinIntoString (" | ");
    };
    struct Scale { int item; float factor; int width, height; const char* name; };
    float current = 1.0f;
    for (auto s : { Scale { 3, 1.25f, 680, 369, "02_scale_125" }, Scale { 4, 1.5f, 816, 443, "03_scale_150" },
                    Scale { 5, 2.0f, 1088, 590, "04_scale_200" }, Scale { 2, 1.0f, 544, 295, "05_scale_100_again" } })
    {
        const auto lines = openGlobalMenu (current, juce::String (s.name) + "_menu");
        EXPECT_TRUE (reads (lines.joinIntoString (" | "), expectedMenu (juce::roundToInt (current * 100), "Solvrin (1)")));
        pickFromMenu (s.item);
        EXPECT_TRUE (waitFor ([&] { return editor.getWidth() == s.width && editor.getHeight() == s.height; }))
            << s.name << ": " << editor.getWidth() << "x" << editor.getHeight();
        current = s.factor;
        EXPECT_TRUE (elevenControls (s.name, current)) << s.name;
    }

    // "Save Screenshot to Desktop", the menu's last entry.
    openGlobalMenu (current, {});
    pickFromMenu (10);
    EXPECT_TRUE (waitFor ([&] { return desktop.getNumberOfChildFiles (juce::File::findFiles, "*.png") == 1; }))
        << "no screenshot in " << desktop.getFullPathName();

    // The preset box shows the current preset; next and previous step through the list.
    const auto presetBox = juce::Rectangle<int> (67, 4, 212, 20) + hosted->screenBounds().getPosition();
    const auto presetShown = [&presetBox] (const juce::String& screenshot)
    { return ScreenText::read (shot (screenshot), presetBox).joinIntoString (" "); };
    EXPECT_TRUE (soonReads ([&] { return presetShown ("06_preset_default"); }, "Default"));
    clickAt (hosted->at (293, 20));
    EXPECT_TRUE (soonReads ([&] { return presetShown ("07_preset_next"); }, "Masterbus"));
    clickAt (hosted->at (293, 8));
    EXPECT_TRUE (soonReads ([&] { return presetShown ("08_preset_previous"); }, "Default"));

    // The A/B toggle tells which state is live. A and B start linked (the
    // toggle greyed out); "A > B" copies A into B and unlinks them, after which
    // the toggle switches between the two.
    const auto ab = hosted->at (336, 14);
    const auto abArea = juce::Rectangle<int> (ab.x - 16, ab.y - 9, 32, 18);
    moveTo (ab);
    EXPECT_EQ (waitForTooltip ("09_tooltip_state_a"), "State A");
    const auto linked = settledShot ("09_linked", abArea);
    clickAt (hosted->at (374, 14));
    moveTo (hosted->at (300, 150));
    EXPECT_TRUE (waitFor ([&] { return changedPixels (linked, shot ("10_unlinked"), abArea) > 20; }))
        << "the A/B toggle did not come alive after A > B";
    const auto stateA = settledShot ("10_unlinked", abArea);
    clickAt (ab);
    moveTo (hosted->at (300, 150));
    EXPECT_TRUE (waitFor ([&] { return changedPixels (stateA, shot ("11_state_b"), abArea) > 20; })) << "the toggle still shows A";
    // JUCE shows no tip where the mouse was last pressed: the hand comes back
    // to rest on the toggle a little beside the spot it clicked.
    moveTo (ab + juce::Point<int> (3, 2));
    EXPECT_EQ (waitForTooltip ("11_tooltip_state_b"), "State B");
    clickAt (ab);
    moveTo (hosted->at (300, 150));
    EXPECT_TRUE (waitFor ([&] { return changedPixels (stateA, shot ("12_state_a_again"), abArea) < 5; })) << "the toggle still shows B";

    // The preset menu (right click on the preset box): what it offers, and
    // which entries are live, follows the state.
    const auto presetMenu = [&] (const juce::String& screenshot)
    { return openMenu (hosted->at (150, 14), 3, screenshot).joinIntoString (" | "); };
    const auto expectedPresetMenu = [] (bool reset, bool remove, bool revert)
    {
        const auto item = [] (bool enabled, const char* text) { return (enabled ? "" : "(disabled) ") + juce::String (text); };
        return juce::StringArray { item (reset, "Reset to Original State"), "---", "Save As New Global User Preset...",
                                   item (remove, "Overwrite/Rename Selected User Preset..."), item (remove, "Delete Selected User Preset"),
                                   "---", "Save As Default State", item (revert, "Revert Default State To Factory Setting"),
                                   "---", "Copy State (Ctrl+C)", "Paste State (Ctrl+V)", "Share State..." }
            .joinIntoString (" | ");
    };
    EXPECT_TRUE (reads (presetMenu ("13_preset_menu"), expectedPresetMenu (false, false, false)));
    closeMenu();

    // A change makes "Reset to Original State" live at the editor's next
    // tick, which nothing else on the screen shows: the menu is opened (each
    // time seen to open) and read until it offers the entry, then closed again
    // while it does not.
    const float depthInPreset = param (Index::depth).getValue();
    param (Index::depth).setValueNotifyingHost (0.5f);
    juce::String changedMenu;
    EXPECT_TRUE (waitFor ([&] {
        if (reads (changedMenu = presetMenu ("14_preset_menu_changed"), expectedPresetMenu (true, false, false)))
            return true;
        closeMenu();
        return false;
    })) << reads (changedMenu, expectedPresetMenu (true, false, false)).message();
    chooseFromMenu ("Reset to Original State");
    EXPECT_TRUE (waitFor ([&] { return param (Index::depth).getValue() == depthInPreset; }))
        << "Depth " << param (Index::depth).getValue() << ", the preset's " << depthInPreset;

    // "Save As New Global User Preset...": a name typed into its dialog, Return.
    presetMenu ("15_preset_menu");
    chooseFromMenu ("Save As New Global User Preset...");
    auto dialog = waitForDialog ("CREATE USER PRESET");
    ASSERT_FALSE (dialog.isEmpty()) << "no dialog CREATE USER PRESET";
    typeIntoField ("CREATE USER PRESET", "New preset name:", "Bright Vox", "16_create_user_preset_opened");
    shot ("16_create_user_preset");
    key ("Return");
    EXPECT_TRUE (Await::noWindow ("CREATE USER PRESET"));
    EXPECT_TRUE (soonReads ([&] { return presetShown ("17_preset_created"); }, "Bright Vox"));

    // The list: factory presets, a separator, the user preset (ticked: current),
    // once it is stored (the list shows what the file holds).
    EXPECT_TRUE (presetsStored ("Bright Vox"));
    EXPECT_TRUE (reads (openMenu (hosted->at (150, 14), 1, "18_preset_list").joinIntoString (" | "),
                        "Default | Masterbus | Vocals | Drums | Electric Guitar | Acoustic Guitar | --- | [x] Bright Vox"));
    closeMenu();

    // A user preset is current: it can be deleted. Rename it through "Overwrite/Rename".
    EXPECT_TRUE (reads (presetMenu ("19_preset_menu_user"), expectedPresetMenu (false, true, false)));
    chooseFromMenu ("Overwrite/Rename Selected User Preset...");
    dialog = waitForDialog ("OVERWRITE USER PRESET");
    ASSERT_FALSE (dialog.isEmpty()) << "no dialog OVERWRITE USER PRESET";
    typeIntoField ("OVERWRITE USER PRESET", "New preset name:", "Airy Vox", "20_overwrite_user_preset_opened");
    EXPECT_TRUE (clickText (dialog, "Overwrite preset", "20_overwrite_user_preset"));
    EXPECT_TRUE (Await::noWindow ("OVERWRITE USER PRESET"));
    EXPECT_TRUE (soonReads ([&] { return presetShown ("21_preset_renamed"); }, "Airy Vox"));

    // "Delete Selected User Preset" asks first; the preset leaves the list.
    presetMenu ("22_preset_menu");
    chooseFromMenu ("Delete Selected User Preset");
    dialog = waitForDialog ("DELETE USER PRESET");
    ASSERT_FALSE (dialog.isEmpty()) << "no dialog DELETE USER PRESET";
    EXPECT_TRUE (clickText (dialog, "Yes, Delete", "23_delete_user_preset"));
    EXPECT_TRUE (Await::noWindow ("DELETE USER PRESET"));
    EXPECT_TRUE (presetsStored (""));
    const auto listAfterDelete = openMenu (hosted->at (150, 14), 1, "24_preset_list_after_delete");
    EXPECT_TRUE (reads (listAfterDelete[listAfterDelete.size() - 1], "Acoustic Guitar"));
    closeMenu();

    // "Save As Default State" makes "Revert Default State To Factory Setting"
    // live, which asks before it reverts.
    presetMenu ("25_preset_menu");
    chooseFromMenu ("Save As Default State");
    dialog = waitForDialog ("OVERWRITE DEFAULT PRESET");
    ASSERT_FALSE (dialog.isEmpty()) << "no dialog OVERWRITE DEFAULT PRESET";
    EXPECT_TRUE (clickText (dialog, "Yes, overwrite", "26_overwrite_default_preset"));
    EXPECT_TRUE (Await::noWindow ("OVERWRITE DEFAULT PRESET"));
    EXPECT_TRUE (Await::until ("the default state stored", [this] { return defaultStateStored(); }));
    const auto withDefault = presetMenu ("27_preset_menu_default_saved");
    EXPECT_TRUE (ScreenText::loose (withDefault).contains (ScreenText::loose ("Save As Default State | Revert Default State To Factory Setting")))
        << withDefault;
    chooseFromMenu ("Revert Default State To Factory Setting");
    dialog = waitForDialog ("REVERT DEFAULT PRESET");
    ASSERT_FALSE (dialog.isEmpty()) << "no dialog REVERT DEFAULT PRESET";
    EXPECT_TRUE (clickText (dialog, "Cancel", "28_revert_default_preset"));
    EXPECT_TRUE (Await::noWindow ("REVERT DEFAULT PRESET"));

    // "Share State..." shows the share view.
    presetMenu ("29_preset_menu");
    chooseFromMenu ("Share State...");
    dialog = waitForDialog ("SHARE PRESET");
    EXPECT_FALSE (dialog.isEmpty()) << "no dialog SHARE PRESET";
    shot ("30_share_preset");
    clickAt ({ dialog.getRight() - 20, dialog.getY() + 15 }); // its close button
    EXPECT_TRUE (Await::noWindow ("SHARE PRESET"));

    // "Instance: Solvrin (1)" renames this instance; the menu shows the new name.
    openGlobalMenu (1.0f, "31_global_menu");
    chooseFromMenu ("Instance: Solvrin (1)");
    dialog = waitForDialog ("RENAME INSTANCE");
    ASSERT_FALSE (dialog.isEmpty()) << "no dialog RENAME INSTANCE";
    typeIntoField ("RENAME INSTANCE", "Instance name:", "Lead Vox", "32_rename_instance_opened");
    shot ("32_rename_instance");
    key ("Return");
    EXPECT_TRUE (Await::noWindow ("RENAME INSTANCE"));
    EXPECT_TRUE (reads (openGlobalMenu (1.0f, "33_global_menu_renamed").joinIntoString (" | "), expectedMenu (100, "Lead Vox")));
    closeMenu();
}
