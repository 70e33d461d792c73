// The toolbar menus under a host scale factor, on a private display: the editor
// sits in a window of the host's, scaled by the host's factor as the plug-in
// wrapper scales it, and its menus open as real windows whose size and
// picture are read back from the X server. Screenshots land in
// SOLVRIN_PRODUCT_SCREEN_DIR (menus_<theme>_factor<f>_<menu>.png).

#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "processor/ProcessorRig.h"

#include <gtest/gtest.h>
#include "support/Await.h"
#include "support/ScreenFile.h"

namespace
{
using namespace DesktopSession;

/** The host's window around the editor: the editor is its child, enlarged
    by the host's factor through the editor's own transform. */
struct HostWindow : juce::Component
{
    HostWindow (SolvrinEditor& editorToHold, float factor) : editor (editorToHold)
    {
        addAndMakeVisible (editor);
        editor.setScaleFactor (factor);
        const auto shown = editor.getBoundsInParent();
        setSize (shown.getRight(), shown.getBottom());
        setTopLeftPosition (40, 40);
        addToDesktop (0);
        setVisible (true);
        toFront (true);
    }

    /** A process without the keyboard focus closes its menus at once. */
    bool hasTheFocus()
    {
        auto* peer = getPeer();
        return peer != nullptr && peer->isFocused() && juce::Process::isForegroundProcess();
    }

    ~HostWindow() override { removeChildComponent (&editor); }

    SolvrinEditor& editor;
};

/** JUCE's window of the open menu (its component is named "menu"). */
juce::Component* menuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isShowing())
            return c;
    return nullptr;
}

/** How many pixel rows of `area` hold text: rows with a pixel much brighter
    than the area's top-left pixel (the menu's fill there). */
int inkRows (const juce::Image& screen, juce::Rectangle<int> area)
{
    const float fill = screen.getPixelAt (area.getX(), area.getY()).getBrightness();
    int first = -1, last = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (screen.getPixelAt (x, y).getBrightness() > fill + 0.35f)
            {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

struct OpenedMenu
{
    juce::Rectangle<int> onScreen; // the X window, in pixels
    std::vector<int> itemHeights;  // the rows, in the menu's own units
    std::vector<int> textRows;     // pixel rows of text per menu row
};
} // namespace

class MenuScaleDisplay : public ::testing::Test
{
protected:
    /** Opens a toolbar menu of an editor at scale 1 in a host window with the
        given factor, reads it off the screen, saves its picture and closes it. */
    OpenedMenu openMenu (float factor, const juce::String& theme, bool themeMenu)
    {
        processor->getUberParamManager().setConfigValue ("theme", "selected", theme);
        auto editor = std::make_unique<SolvrinEditor> (processor.get());
        editor->setScale (1.0f);
        HostWindow host (*editor, factor);
        moveTo ({5, 5}); // the mouse off the menu: no row highlighted
        EXPECT_TRUE (waitFor ([&] { return host.hasTheFocus(); })) << "the host window never took the keyboard focus";
        editor->grabKeyboardFocus();

        editor->buttonClicked (themeMenu ? &editor->themeButton : &editor->oversamplingButton);
        OpenedMenu menu;
        EXPECT_TRUE (Await::menu (&menu.onScreen));
        auto* window = menuWindow();
        EXPECT_NE (window, nullptr) << "no menu component on the desktop";
        if (window == nullptr || menu.onScreen.isEmpty())
            return menu;

        // Where an area of the menu (in its own units) shows on the screen.
        auto pixels = [&] (juce::Rectangle<int> area) { return (area * factor) + menu.onScreen.getPosition(); };

        // The picture counts once the menu has painted its last row.
        const juce::File folder (SOLVRIN_PRODUCT_SCREEN_DIR);
        const auto name = "menus_" + theme + "_factor" + juce::String ((int) factor)
                          + (themeMenu ? "_theme" : "_oversampling");
        juce::Image screen;
        const auto* last = window->getChildren().getLast();
        EXPECT_TRUE (waitFor ([&]
        {
            screen = grabScreen (folder, name);
            return screen.isValid() && inkRows (screen, pixels (last->getBounds())) > 0;
        })) << "the menu's last row was never painted";

        // Kept for a look: the editor and its menu.
        auto file = screenFile (folder, name, ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (screen.getClippedImage (menu.onScreen.getUnion (host.getScreenBounds())),
                                                   out);

        for (auto* item : window->getChildren())
        {
            menu.itemHeights.push_back (item->getHeight());
            // x 25 to 120 of a theme row: its name, right of the tick and left of the swatches.
            menu.textRows.push_back (inkRows (screen, pixels ({item->getX() + 25, item->getY(), 95, item->getHeight() - 1})));
        }

        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (Await::noMenu());
        return menu;
    }

    TempDataFolder home;
    std::unique_ptr<SolvrinProcessor> processor = std::make_unique<SolvrinProcessor>();
};

//==============================================================================
// JUCE enlarges a menu by its target's transform, which carries the host's
// factor: under a factor of 2 a menu is twice as large on the screen as under 1,
// not four times.
TEST_F (MenuScaleDisplay, MenusAreScaledOnceByTheHostFactor)
{
    struct Case
    {
        bool themeMenu;
        int height; // at factor 1: header 33 (22 x 1.5), rows 22, separator 10, border 2 above and below
    };
    for (auto c : {Case {false, 33 + 4 * 22 + 10 + 4}, Case {true, 33 + 10 * 22 + 4}})
    {
        SCOPED_TRACE (c.themeMenu ? "theme menu" : "oversampling menu");
        const auto one = openMenu (1.0f, "Classic", c.themeMenu);
        const auto two = openMenu (2.0f, "Classic", c.themeMenu);

        SCOPED_TRACE ("on screen at factor 1: " + one.onScreen.toString() + "; at 2: " + two.onScreen.toString());
        EXPECT_EQ (one.onScreen.getHeight(), c.height);
        EXPECT_NEAR (two.onScreen.getHeight(), 2 * c.height, 2);
        EXPECT_NEAR (two.onScreen.getWidth(), 2 * one.onScreen.getWidth(), 2);
        EXPECT_EQ (two.itemHeights, one.itemHeights) << "rows in the menu's own units";
    }
}

// The "Color Themes" header keeps its proportion to the theme rows under any
// host factor, in its height and in the height of its text on the screen.
TEST_F (MenuScaleDisplay, TheThemeMenuHeaderKeepsItsProportionToTheRows)
{
    for (auto theme : {"Classic", "Nordic"})
    {
        SCOPED_TRACE (theme);
        for (float factor : {1.0f, 2.0f})
        {
            SCOPED_TRACE (factor);
            const auto menu = openMenu (factor, theme, true);
            ASSERT_EQ (menu.itemHeights.size(), 11);
            EXPECT_EQ (menu.itemHeights[0] * 2, menu.itemHeights[1] * 3) << "header 1.5 rows high";

            // "Color Themes" and "Classic": capitals and ascenders, no descenders.
            const int header = menu.textRows[0], row = menu.textRows[1];
            EXPECT_GT (row, 6 * (int) factor);
            EXPECT_NEAR (header, row, 2 * factor) << "header text " << header << " rows, theme name " << row;
        }
    }
}
