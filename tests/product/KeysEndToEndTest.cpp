// The built Solvrin.vst3 in our VST3 host, its editors in desktop windows on a
// private display, driven with real input through xdotool: the keyboard
// shortcuts switched on in the Shortcuts dialog, W on the panel, Alt held, and
// a theme chosen in one editor showing in a second one.

#include "PluginHost.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <string>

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

/** A live parameter as the plug-in stores it in its state (attribute of the
    state element): hold and toggle keys change parameters without telling the
    host, so the host's own parameter view does not show them. */
juce::String stateValue (juce::AudioPluginInstance& plugin, const juce::String& internalName)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);

    // The host keeps the plug-in's component state base64-encoded in its own document.
    juce::String text;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
    {
        if (auto* component = xml->getChildByName ("IComponent"))
        {
            juce::MemoryBlock inner;
            inner.fromBase64Encoding (component->getAllSubText());
            // Binary headers around the XML text: look for it byte by byte.
            const std::string bytes (static_cast<const char*> (inner.getData()), inner.getSize());
            const auto start = bytes.find ("<Solvrin");
            if (start != std::string::npos)
                text = juce::String (bytes.substr (start, bytes.find ('>', start) - start));
        }
    }
    const auto element = text.fromFirstOccurrenceOf ("<Solvrin", false, false).upToFirstOccurrenceOf (">", false, false);
    return element.fromFirstOccurrenceOf (internalName + "=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
}

/** How many pixels of a region differ between two grabs. */
int changedPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++n;
    return n;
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

    // The mouse over the editor, W raises Depth by one and shows its value
    // below the knob (the label is hidden until then).
    const double before = a->param (Index::depth).getValue();
    const auto text = [&a] { return a->param (Index::depth).getText (a->param (Index::depth).getValue(), 20); };
    clickAt (panel);
    pump (1500);
    const auto shownBefore = text();
    const auto quiet = grabScreen ("before_w");
    xdo ("key w");
    ASSERT_TRUE (PluginHost::pumpUntil ([&] { return a->param (Index::depth).getValue() > before; }, 3000));
    pump (150);
    const auto flashed = grabScreen ("depth_label_flashed");
    EXPECT_EQ (text().getDoubleValue(), shownBefore.getDoubleValue() + 1.0) << shownBefore << " -> " << text();

    // The Depth knob's value label: centred under the knob in the panel's third column.
    const auto editor = a->screenBounds();
    const auto label = juce::Rectangle<int> (editor.getX() + 380, editor.getY() + 250, 90, 40);
    EXPECT_GT (changedPixels (quiet, flashed, label), 200);
    pump (2000); // the label fades out again
    EXPECT_LT (changedPixels (quiet, grabScreen ("depth_label_gone"), label), 50);

    // Alt held: Focus Listen on until released.
    EXPECT_EQ (stateValue (*a->plugin, "button_focus_listen_param"), "Off");
    xdo ("keydown alt");
    EXPECT_TRUE (PluginHost::pumpUntil ([&] { return stateValue (*a->plugin, "button_focus_listen_param") == "On"; }, 3000));
    pump (700); // the button cross-fades into its lit state
    grabScreen ("alt_held");
    xdo ("keyup alt");
    EXPECT_TRUE (PluginHost::pumpUntil ([&] { return stateValue (*a->plugin, "button_focus_listen_param") == "Off"; }, 3000));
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
    pump (300);
    grabScreen ("theme_menu_scale_1");
    xdo ("key Escape");
    pump (300);

    clickAt (themeButton);
    pump (300);
    // Header, then rows of 22 pixels: Forest is the ninth row.
    const auto menuTop = themeButton.y + 12;
    clickAt ({themeButton.x + 40, menuTop + 24 + 8 * 22 + 11});
    ASSERT_TRUE (PluginHost::pumpUntil ([] { return true; }, 10));
    pump (500);

    const auto forest = grabScreen ("two_editors_forest");
    EXPECT_GT (changedPixels (classic, forest, otherEditor), 2000) << "the second editor re-coloured";
}
