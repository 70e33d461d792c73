// The built Solvrin.vst3 in our VST3 host, its editors in desktop windows on a
// private display, driven with real input through xdotool: the keyboard
// shortcuts switched on in the Shortcuts dialog, W on the panel, Alt held, and
// a theme chosen in one editor showing in a second one.

#include "PluginHost.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
/** Host parameter indices as the host sees them (their VST3 ids). */
namespace Index
{
    constexpr int depth = 3, focus_listen = 5;
}

juce::String run (const juce::StringArray& args)
{
    juce::ChildProcess process;
    if (!process.start (args))
        return {};
    auto out = process.readAllProcessOutput();
    process.waitForProcessToFinish (10000);
    return out;
}

void xdo (const juce::String& args)
{
    run (juce::StringArray::fromTokens ("xdotool " + args, " ", "\""));
}

void pump (int ms)
{
    PluginHost::pumpMessages (ms);
}

/** The X window named exactly `name`, or 0. */
juce::String findWindow (const juce::String& name)
{
    return run ({"xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"}).trim().upToFirstOccurrenceOf ("\n", false, false);
}

juce::Rectangle<int> windowGeometry (const juce::String& window)
{
    const auto lines = juce::StringArray::fromLines (run ({"xdotool", "getwindowgeometry", "--shell", window}));
    auto valueOf = [&lines] (const char* key)
    {
        for (auto& l : lines)
            if (l.startsWith (juce::String (key) + "="))
                return l.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        return 0;
    };
    return {valueOf ("X"), valueOf ("Y"), valueOf ("WIDTH"), valueOf ("HEIGHT")};
}

juce::File screensDir()
{
    auto dir = juce::File (SOLVRIN_KEYS_SCREEN_DIR);
    dir.createDirectory();
    return dir;
}

/** The whole display as the user sees it. */
juce::Image grabScreen (const juce::String& name)
{
    auto file = screensDir().getChildFile (name + ".png");
    file.deleteFile();
    run ({"import", "-window", "root", file.getFullPathName()});
    return juce::ImageFileFormat::loadFrom (file);
}

/** One plug-in instance with its editor in a desktop window. */
struct Hosted
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::AudioProcessorEditor* editor = nullptr;

    juce::AudioProcessorParameter& param (int index) { return *plugin->getParameters()[index]; }
    juce::Rectangle<int> screenBounds() const { return editor->getScreenBounds(); }

    ~Hosted()
    {
        if (window != nullptr)
            window->clearContentComponent();
        if (plugin != nullptr && editor != nullptr)
            plugin->editorBeingDeleted (editor);
        delete editor;
        window.reset();
        plugin.reset();
    }
};
} // namespace

class KeysEndToEnd : public ::testing::Test
{
protected:
    void storeConfig (const juce::String& section, const juce::String& key, const juce::String& value)
    {
        auto file = home.file ("Solvrin.conf");
        auto xml = juce::parseXML (file);
        if (xml == nullptr)
            xml = std::make_unique<juce::XmlElement> ("QuillonBraeLabs");
        auto* s = xml->getChildByName (section);
        if (s == nullptr)
            s = xml->createNewChildElement (section);
        s->setAttribute (key, value);
        file.getParentDirectory().createDirectory();
        xml->writeTo (file);
    }

    juce::String storedConfig (const juce::String& section, const juce::String& key)
    {
        auto xml = juce::parseXML (home.file ("Solvrin.conf"));
        auto* s = xml != nullptr ? xml->getChildByName (section) : nullptr;
        return s != nullptr && s->hasAttribute (key) ? s->getStringAttribute (key) : juce::String ("<absent>");
    }

    std::unique_ptr<Hosted> open (int x, int y, const juce::String& title)
    {
        auto h = std::make_unique<Hosted>();
        juce::String error;
        h->plugin = PluginHost::load (PluginHost::defaultBundle(), 48000.0, 512, error);
        if (h->plugin == nullptr)
        {
            ADD_FAILURE() << error;
            return nullptr;
        }
        h->editor = h->plugin->createEditorIfNeeded();
        if (h->editor == nullptr)
        {
            ADD_FAILURE() << "no editor";
            return nullptr;
        }
        h->window = std::make_unique<juce::DocumentWindow> (title, juce::Colours::black, 0, true);
        h->window->setUsingNativeTitleBar (true);
        h->window->setContentNonOwned (h->editor, true);
        h->window->setTopLeftPosition (x, y);
        h->window->setVisible (true);
        pump (2000);
        return h;
    }

    /** A point of the editor in screen coordinates. */
    static juce::Point<int> at (Hosted& h, int x, int y) { return h.screenBounds().getPosition() + juce::Point<int> (x, y); }

    static void moveTo (juce::Point<int> p) { xdo ("mousemove --sync " + juce::String (p.x) + " " + juce::String (p.y)); }

    static void clickAt (juce::Point<int> p, int button = 1)
    {
        moveTo (p);
        pump (100);
        xdo ("click " + juce::String (button));
        pump (300);
    }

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
    pump (300);
    EXPECT_EQ (a->param (Index::depth).getText (a->param (Index::depth).getValue(), 20), depth0);

    // Right click on the panel, "Shortcuts..." is the first entry.
    clickAt (panel, 3);
    pump (300);
    clickAt (panel + juce::Point<int> (30, 10));
    ASSERT_TRUE (PluginHost::pumpUntil ([] { return findWindow ("Shortcuts").isNotEmpty(); }, 5000));
    const auto dialog = findWindow ("Shortcuts");
    const auto g = windowGeometry (dialog);
    grabScreen ("shortcuts_dialog_scale_1");

    // The content is the bottom 350 pixels; Enable's check box sits at (21, 29) in it.
    const auto content = g.withTrimmedTop (g.getHeight() - 350);
    clickAt (content.getPosition() + juce::Point<int> (21, 29));
    ASSERT_TRUE (PluginHost::pumpUntil ([this] { return storedConfig ("shortcuts", "enabled") == "1"; }, 3000));

    // The dialog is modal: close it (its title bar's close button is at the right end).
    clickAt ({g.getRight() - 13, g.getY() + 13});
    pump (500);

    // The mouse over the editor, W raises Depth by one.
    const double before = a->param (Index::depth).getValue();
    const auto text = [&a] { return a->param (Index::depth).getText (a->param (Index::depth).getValue(), 20); };
    clickAt (panel);
    const auto shownBefore = text();
    xdo ("key w");
    ASSERT_TRUE (PluginHost::pumpUntil ([&] { return a->param (Index::depth).getValue() > before; }, 3000));
    EXPECT_EQ (text().getDoubleValue(), shownBefore.getDoubleValue() + 1.0) << shownBefore << " -> " << text();
    grabScreen ("depth_label_flashed");

    // Alt held: Focus Listen on until released.
    auto& focus = a->param (Index::focus_listen);
    EXPECT_LT (focus.getValue(), 0.5f);
    xdo ("keydown alt");
    EXPECT_TRUE (PluginHost::pumpUntil ([&] { return focus.getValue() > 0.5f; }, 3000));
    xdo ("keyup alt");
    EXPECT_TRUE (PluginHost::pumpUntil ([&] { return focus.getValue() < 0.5f; }, 3000));
}
