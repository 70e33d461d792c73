// The built Solvrin.vst3 in our VST3 host, driven by xdotool: the keys the
// editor has no use for reach the host, whose own key handling writes down
// every key that reaches its window; the keys the panel does use stay with it.

#include "support/HostedEditor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace DesktopSession;

namespace
{
/** Host parameter index of Depth (its VST3 id). */
constexpr int depthIndex = 3;

/** The host's own key handling, as a DAW's: every key that reaches the host's
    window is written down, in JUCE's words ("spacebar", "ctrl + S"). A JUCE
    host's editor component takes every key for itself; the recorder listens
    ahead of it, and on the window for keys that reach no component. */
class HostKeyRecorder : private juce::KeyListener
{
public:
    explicit HostKeyRecorder (HostedEditor& h) : window (h.window.get()), editor (h.editor)
    {
        window->addKeyListener (this);
        editor->addKeyListener (this);
    }

    ~HostKeyRecorder() override
    {
        if (window != nullptr)
            window->removeKeyListener (this);
        if (editor != nullptr)
            editor->removeKeyListener (this);
    }

    /** Until `last` has reached the host; then what did, in order. */
    juce::String until (const juce::String& last)
    {
        EXPECT_TRUE (Await::until ("\"" + last + "\" at the host", [&] { return keys.contains (last); },
                                   [&] { return "the host has " + keys.joinIntoString (", "); }));
        return keys.joinIntoString (", ");
    }

    juce::StringArray keys;

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        keys.add (key.getTextDescription());
        return true;
    }

    juce::Component::SafePointer<juce::Component> window, editor;
};

juce::String depthText (HostedEditor& h)
{
    return h.param (depthIndex).getText (h.param (depthIndex).getValue(), 20);
}

/** Keys on (as the Shortcuts dialog's Enable stores it), before the plug-in loads. */
void enableShortcuts (const TempHome& home)
{
    home.storeConfig ("shortcuts", "enabled", "1");
}

} // namespace

//==============================================================================
TEST (HostKeysEndToEnd, KeysTheEditorDoesNotUseReachTheHostAfterAClickOnThePanel)
{
    struct Case
    {
        bool shortcuts;
        const char* keys;             // sent with xdotool, the last one a sentinel
        juce::StringArray atTheHost;  // what reaches the host, in order
        int depthSteps;               // W's steps of Depth
    };
    const Case cases[] = {
        // Keyboard control off: every key but the editor's own Ctrl+C.
        { false, "space Home F5 ctrl+s w ctrl+c F12", { "spacebar", "home", "F5", "ctrl + S", "W", "F12" }, 0 },
        // On: W steps Depth and an unbound letter is the panel's; the rest is the host's.
        { true, "w k space Home ctrl+s F12", { "spacebar", "home", "ctrl + S", "F12" }, 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.shortcuts ? "keyboard control on" : "keyboard control off");
        TempHome home;
        if (c.shortcuts)
            enableShortcuts (home);
        HostedEditor hosted ({ 40, 60 });
        ASSERT_TRUE (hosted.isOpen()) << hosted.error;
        HostKeyRecorder host (hosted);
        const auto depth = depthText (hosted).getDoubleValue();
        setClipboardText ("not copied");

        ASSERT_TRUE (hosted.clickForKeys (hosted.at (150, 200)));
        juce::StringArray words { "key" };
        words.addTokens (c.keys, " ", {});
        ASSERT_TRUE (xdo (words));
        EXPECT_EQ (host.until (c.atTheHost[c.atTheHost.size() - 1]), c.atTheHost.joinIntoString (", "));
        EXPECT_EQ (depthText (hosted).getDoubleValue(), depth + c.depthSteps);
        if (juce::String (c.keys).contains ("ctrl+c"))
        {
            EXPECT_TRUE (clipboardText().startsWith ("<Solvrin")) << "Ctrl+C did not copy the state";
        }
    }
}

TEST (HostKeysEndToEnd, TheKeysStayWithTheHostWhenItTakesThemWithNothingOpenInTheEditor)
{
    struct Case
    {
        bool shortcuts;
        const char* keys;
        int depthSteps;
    };
    // The X server still sends the keys to the editor's window under the
    // mouse: what the panel uses is its, the rest the host's.
    const Case cases[] = { { false, "w space F12", 0 }, { true, "w space F12", 1 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.shortcuts ? "keyboard control on" : "keyboard control off");
        TempHome home;
        if (c.shortcuts)
            enableShortcuts (home);
        HostedEditor hosted ({ 40, 60 });
        ASSERT_TRUE (hosted.isOpen()) << hosted.error;
        HostKeyRecorder host (hosted);
        const auto hostWindow = Await::windowId (*hosted.window);
        const auto depth = depthText (hosted).getDoubleValue();

        // The mouse rests on the panel it clicked; then the host focuses its own window.
        ASSERT_TRUE (hosted.clickForKeys (hosted.at (150, 200)));
        ASSERT_TRUE (xdo ({ "windowfocus", hostWindow }));
        EXPECT_TRUE (Await::keysWhere ("the host's own window " + hostWindow,
                                       [&] (const juce::String& focused) { return focused == hostWindow; }));
        juce::StringArray words { "key" };
        words.addTokens (c.keys, " ", {});
        ASSERT_TRUE (xdo (words));
        EXPECT_EQ (host.until ("F12"), c.shortcuts ? "spacebar, F12" : "W, spacebar, F12");
        EXPECT_EQ (depthText (hosted).getDoubleValue(), depth + c.depthSteps);
    }
}
