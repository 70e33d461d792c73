// The built Solvrin.vst3 in our VST3 host, its editors in desktop windows on a
// private display, driven with real input through xdotool: the keyboard
// shortcuts switched on in the Shortcuts dialog, W on the panel, Alt held, and
// a theme chosen in one editor showing in a second one.

#include "support/HostedEditor.h"
#include "support/ScreenArea.h"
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
    const auto editor = a->screenBounds();

    // Keys are off by default: W over the panel does nothing.
    const auto panel = at (*a, 150, 200);
    ASSERT_TRUE (a->clickKeysBackToTheHost (panel));
    xdo ("key w");
    ASSERT_TRUE (a->keysHandled());
    EXPECT_EQ (a->param (Index::depth).getText (a->param (Index::depth).getValue(), 20), depth0);

    DesktopSession::ShortcutsDialog shortcuts;
    ASSERT_TRUE (shortcuts.open (panel, screensDir(), "shortcuts_dialog_scale_1"));
    const auto& dialog = shortcuts.title;
    const auto& g = shortcuts.window;
    const auto& content = shortcuts.content;
    const auto& opened = shortcuts.opened;
    const auto slot = shortcuts.activeSlot;

    // Enable's check box sits at (21, 29) in the content.
    clickAt (content.getPosition() + juce::Point<int> (21, 29));
    ASSERT_TRUE (Await::equals ("the stored shortcuts switch", [this] { return home.storedConfig ("shortcuts", "enabled"); }, "1"));

    // Shift held alone on an armed slot (Active's) binds Shift: the click
    // arms it, and the keys go to the dialog.
    clickAt (slot.getCentre() + juce::Point<int> (-1, -1));
    ASSERT_TRUE (Await::keysIn (dialog, "the Shortcuts dialog"));
    xdo ("keydown shift");
    const auto shiftBound = Await::equals ("Active's stored key", [this] { return home.storedConfig ("shortcuts", "active"); },
                                           "983041");
    xdo ("keyup shift");
    EXPECT_TRUE (shiftBound);
    EXPECT_TRUE (Await::screen ("Active's slot showing the new key", screensDir(), "shortcuts_dialog_shift_bound",
                                [&] (const juce::Image& shot, juce::String& seen)
                                {
                                    const auto changed = DesktopSession::changedPixels (opened, shot, slot);
                                    seen = juce::String (changed) + " pixels of the slot changed";
                                    return changed > 20;
                                }));

    // The dialog is modal: close it (its title bar's close button is at the right end).
    clickAt ({g.getRight() - 13, g.getY() + 13});
    ASSERT_TRUE (Await::noWindow ("Shortcuts"));

    // The mouse over the editor, W raises Depth by one and shows its value
    // below the knob (the label is hidden until then).
    const double before = a->param (Index::depth).getValue();
    const auto text = [&a] { return a->param (Index::depth).getText (a->param (Index::depth).getValue(), 20); };
    ASSERT_TRUE (a->clickForKeys (panel));
    const auto shownBefore = text();
    const auto quiet = grabScreen ("before_w");
    xdo ("key w");
    ASSERT_TRUE (Await::until ("Depth raised by W", [&] { return a->param (Index::depth).getValue() > before; },
                               [&] { return "Depth at " + text(); }));
    EXPECT_EQ (text().getDoubleValue(), shownBefore.getDoubleValue() + 1.0) << shownBefore << " -> " << text();

    // The Depth knob's value label: centred under the knob in the panel's
    // third column; it shows for a second, then fades out. A picture of the
    // whole screen can take longer than that on a busy machine: the label's
    // place alone is watched, with quick reads of the screen.
    const auto label = juce::Rectangle<int> (editor.getX() + 380, editor.getY() + 250, 90, 40);
    const auto labelChanged = [&] (const juce::Image& shot, juce::String& seen)
    {
        const auto changed = DesktopSession::changedPixels (quiet, shot, label);
        seen = juce::String (changed) + " pixels of the label's place changed";
        return changed;
    };
    const auto quietLabel = quiet.getClippedImage (label);
    juce::Image flashed;
    int flashedPixels = 0;
    EXPECT_TRUE (Await::until ("the Depth label shown",
                               [&]
                               {
                                   flashed = ScreenArea::grab (label);
                                   flashedPixels = flashed.isValid()
                                                       ? DesktopSession::changedPixels (quietLabel, flashed, flashed.getBounds())
                                                       : 0;
                                   return flashedPixels > 200;
                               },
                               [&] { return juce::String (flashedPixels) + " pixels of the label's place changed"; }));
    DesktopSession::keepPicture (screensDir(), "depth_label_flashed", flashed);
    EXPECT_TRUE (Await::screen ("the Depth label gone again", screensDir(), "depth_label_gone",
                                [&] (const juce::Image& shot, juce::String& seen) { return labelChanged (shot, seen) < 50; }));

    // Alt held: Focus Listen on until released; its button lights up (a
    // cross-fade: the picture is taken once it has settled).
    EXPECT_EQ (DesktopSession::stateValue (*a->plugin, "button_focus_listen_param"), "Off");
    xdo ("keydown alt");
    EXPECT_TRUE (Await::equals ("Focus Listen", [&] { return DesktopSession::stateValue (*a->plugin, "button_focus_listen_param"); },
                                "On"));
    const auto button = juce::Rectangle<int> (editor.getX() + 266, editor.getY() + 242, 36, 36);
    juce::Image previous;
    EXPECT_TRUE (Await::screen ("the Focus Listen button lit and at rest", screensDir(), "alt_held",
                                [&] (const juce::Image& shot, juce::String& seen)
                                {
                                    const auto lit = DesktopSession::changedPixels (quiet, shot, button);
                                    const auto moving = previous.isValid() ? DesktopSession::changedPixels (previous, shot, button) : -1;
                                    previous = shot;
                                    seen = juce::String (lit) + " pixels of the button changed, " + juce::String (moving)
                                           + " since the picture before";
                                    return lit > 30 && moving == 0;
                                }));
    xdo ("keyup alt");
    EXPECT_TRUE (Await::equals ("Focus Listen", [&] { return DesktopSession::stateValue (*a->plugin, "button_focus_listen_param"); },
                                "Off"));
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
    juce::Rectangle<int> menu;
    ASSERT_TRUE (Await::menu (&menu));
    EXPECT_TRUE (Await::screen ("the theme menu painted", screensDir(), "theme_menu_scale_1",
                                [&] (const juce::Image& shot, juce::String& seen)
                                {
                                    const auto most = Await::brightest (shot, menu);
                                    seen = "its brightest pixel at " + juce::String (most, 2);
                                    return most > 0.75f;
                                }));
    ASSERT_TRUE (a->keysInEditor()); // the open menu answers the keys the editor gets
    xdo ("key Escape");
    ASSERT_TRUE (Await::noMenu());

    clickAt (themeButton);
    ASSERT_TRUE (Await::menu (&menu));
    // Header, then rows of 22 pixels: Forest is the ninth row.
    clickAt ({menu.getX() + 40, menu.getY() + 24 + 8 * 22 + 11});
    ASSERT_TRUE (Await::equals ("the stored theme", [this] { return home.storedConfig ("theme", "selected"); }, "Forest"));
    EXPECT_TRUE (Await::screen ("the second editor recoloured", screensDir(), "two_editors_forest",
                                [&] (const juce::Image& shot, juce::String& seen)
                                {
                                    const auto changed = DesktopSession::changedPixels (classic, shot, otherEditor);
                                    seen = juce::String (changed) + " of its pixels changed";
                                    return changed > 2000;
                                }));
}
