// The built Solvrin.vst3 in our VST3 host, its editors in desktop windows on a
// private display, driven with real input through xdotool: the keyboard
// shortcuts switched on in the Shortcuts dialog, W on the panel, Alt held, and
// a theme chosen in one editor showing in a second one.

#include "support/HostedEditor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
/** Host parameter indices as the host sees them (their VST3 ids). */
namespace Index
{
    constexpr int depth = 3, focus_listen = 5;
}

juce::File screensDir()
{
    return juce::File (SOLVRIN_KEYS_SCREEN_DIR);
}

/** The whole display as the user sees it. */
juce::Image grabScreen (const juce::String& name)
{
    return DesktopSession::grabScreen (screensDir(), name);
}

void xdo (const juce::String& args)
{
    DesktopSession::xdo (juce::StringArray::fromTokens (args, " ", "\""));
}

using Hosted = DesktopSession::HostedEditor;
} // namespace

class KeysEndToEnd : public ::testing::Test
{
protected:
    std::unique_ptr<Hosted> open (int x, int y, const juce::String& title)
    {
        auto h = std::make_unique<Hosted> (juce::Point<int> (x, y), title);
        if (! h->isOpen())
        {
            ADD_FAILURE() << h->error;
            return nullptr;
        }
        return h;
    }

    /** A point of the editor in screen coordinates. */
    static juce::Point<int> at (Hosted& h, int x, int y) { return h.at (x, y); }

    static void clickAt (juce::Point<int> p, int button = 1) { DesktopSession::clickAt (p, button); }

    TempHome home;
};

TEST_F (KeysEndToEnd, EnabledInTheShortcutsDialogWRaisesDepthAndAltHoldsFocusListen)
{
    auto a = open (40, 60, "Solvrin A");
    ASSERT_NE (a, nullptr);
    const auto depth0 = a->param (Index::depth).getText (a->param (Index::depth).getValue(), 20);

    // Keys are off by default: W over the panel does nothing.
    const auto panel = at (*a, 150, 200);
    clickAt (panel);
    xdo ("key w");
    DesktopSession::pump (300);
    EXPECT_EQ (a->param (Index::depth).getText (a->param (Index::depth).getValue(), 20), depth0);

    // Right click on the panel, "Shortcuts..." is the first entry.
    clickAt (panel, 3);
    ASSERT_FALSE (DesktopSession::waitForMenu().isEmpty()) << "no menu after a right click on the panel";
    clickAt (panel + juce::Point<int> (30, 10));
    ASSERT_TRUE (DesktopSession::waitForWindow ("Shortcuts").isNotEmpty());
    const auto dialog = DesktopSession::findWindow ("Shortcuts");
    const auto g = DesktopSession::windowGeometry (dialog);
    grabScreen ("shortcuts_dialog_scale_1");

    // The content is the bottom 350 pixels; Enable's check box sits at (21, 29) in it.
    const auto content = g.withTrimmedTop (g.getHeight() - 350);
    clickAt (content.getPosition() + juce::Point<int> (21, 29));
    ASSERT_TRUE (DesktopSession::pumpUntil ([this] { return home.storedConfig ("shortcuts", "enabled") == "1"; }, 3000));

    // Shift held alone on an armed slot (Active's, at (199, 71)) binds Shift.
    clickAt (content.getPosition() + juce::Point<int> (199, 71));
    xdo ("keydown shift");
    const bool shiftBound = DesktopSession::pumpUntil ([this] { return home.storedConfig ("shortcuts", "active") == "983041"; }, 3000);
    xdo ("keyup shift");
    EXPECT_TRUE (shiftBound) << home.storedConfig ("shortcuts", "active");
    DesktopSession::pump (200);
    grabScreen ("shortcuts_dialog_shift_bound");

    // The dialog is modal: close it (its title bar's close button is at the right end).
    clickAt ({g.getRight() - 13, g.getY() + 13});
    DesktopSession::pump (500);

    // The mouse over the editor, W raises Depth by one and shows its value
    // below the knob (the label is hidden until then).
    const double before = a->param (Index::depth).getValue();
    const auto text = [&a] { return a->param (Index::depth).getText (a->param (Index::depth).getValue(), 20); };
    clickAt (panel);
    DesktopSession::pump (1500);
    const auto shownBefore = text();
    const auto quiet = grabScreen ("before_w");
    // Just after the dialog closed, the window manager may still be handing
    // the keyboard back to the host's window: a W lost there is pressed again
    // after a click on the panel, as a user would.
    bool raised = false;
    for (int attempt = 0; attempt < 3 && ! raised; ++attempt)
    {
        if (attempt > 0)
            clickAt (panel);
        xdo ("key w");
        raised = DesktopSession::waitFor ([&] { return a->param (Index::depth).getValue() > before; }, 2000);
    }
    ASSERT_TRUE (raised);
    DesktopSession::pump (150);
    const auto flashed = grabScreen ("depth_label_flashed");
    EXPECT_EQ (text().getDoubleValue(), shownBefore.getDoubleValue() + 1.0) << shownBefore << " -> " << text();

    // The Depth knob's value label: centred under the knob in the panel's third column.
    const auto editor = a->screenBounds();
    const auto label = juce::Rectangle<int> (editor.getX() + 380, editor.getY() + 250, 90, 40);
    EXPECT_GT (DesktopSession::changedPixels (quiet, flashed, label), 200);
    DesktopSession::pump (2000); // the label fades out again
    EXPECT_LT (DesktopSession::changedPixels (quiet, grabScreen ("depth_label_gone"), label), 50);

    // Alt held: Focus Listen on until released.
    EXPECT_EQ (DesktopSession::stateValue (*a->plugin, "button_focus_listen_param"), "Off");
    xdo ("keydown alt");
    EXPECT_TRUE (DesktopSession::pumpUntil ([&] { return DesktopSession::stateValue (*a->plugin, "button_focus_listen_param") == "On"; }, 3000));
    DesktopSession::pump (700); // the button cross-fades into its lit state
    grabScreen ("alt_held");
    xdo ("keyup alt");
    EXPECT_TRUE (DesktopSession::pumpUntil ([&] { return DesktopSession::stateValue (*a->plugin, "button_focus_listen_param") == "Off"; }, 3000));
}

TEST_F (KeysEndToEnd, AThemeChosenInOneEditorRecoloursTheOther)
{
    auto a = open (20, 60, "Solvrin A");
    auto b = open (620, 60, "Solvrin B");
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    const auto classic = grabScreen ("two_editors_classic");
    const auto otherEditor = b->screenBounds().withTrimmedTop (28);

    // The theme button (fourth from the right at scale 1), then the ninth theme, "Forest".
    const auto themeButton = at (*a, 478, 14);
    clickAt (themeButton);
    ASSERT_FALSE (DesktopSession::waitForMenu().isEmpty()) << "no theme menu";
    grabScreen ("theme_menu_scale_1");
    xdo ("key Escape");
    DesktopSession::waitForNoMenu();

    clickAt (themeButton);
    ASSERT_FALSE (DesktopSession::waitForMenu().isEmpty()) << "no theme menu";
    // Header, then rows of 22 pixels: Forest is the ninth row.
    const auto menuTop = themeButton.y + 12;
    clickAt ({themeButton.x + 40, menuTop + 24 + 8 * 22 + 11});
    ASSERT_TRUE (DesktopSession::pumpUntil ([] { return true; }, 10));
    DesktopSession::pump (500);

    const auto forest = grabScreen ("two_editors_forest");
    EXPECT_GT (DesktopSession::changedPixels (classic, forest, otherEditor), 2000) << "the second editor re-coloured";
}
