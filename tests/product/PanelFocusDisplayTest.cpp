// Keys reach Solvrin's main panel whenever the editor's window has the focus,
// on a private display with real focus changes and keys: the editor embedded
// in a window of another client (as a host shows it), the window manager's
// part played by that client giving the X input focus, keys and clicks sent
// by xdotool. The keyboard shortcuts are on with Show Focus, so the panel
// draws its focus frame while the keys are live.

#include "PluginEditor.h"

#include "BDPStruct.h"
#include "PluginProcessor.h"
#include "parameters/TempDataFolder.h"

#include <gtest/gtest.h>
#include "support/DesktopSession.h"
#include "support/XTestClient.h"

#include <memory>
#include <typeinfo>

using namespace DesktopSession;

namespace
{
/** Which component has the keys, for failure messages. */
juce::String focusedComponent()
{
    auto* c = juce::Component::getCurrentlyFocusedComponent();
    return c == nullptr ? juce::String ("none") : juce::String (typeid (*c).name()) + " \"" + c->getName() + "\"";
}
} // namespace

class PanelFocusDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (client.display, nullptr);
        host = client.createWindow (client.root(), { 100, 100, 640, 400 });
        other = client.createWindow (client.root(), { 800, 100, 200, 200 });
        ASSERT_TRUE (waitFor ([this] { return client.isViewable (host) && client.isViewable (other); }))
            << "awaited: the host's window and another window viewable";
        ASSERT_TRUE (client.syncWithWindowManager()) << "awaited: the window manager done placing them";

        editor = std::make_unique<SolvrinEditor> (processor.get());
        editor->setScale (1.0f);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0, (void*) host);
        editor->setVisible (true);
        ASSERT_TRUE (waitFor ([this] { return client.isViewable (editorWindow()); }))
            << "awaited: the editor's window viewable";

        // Enable and Show Focus ticked in the Shortcuts dialog (Mouse Focus
        // stays on: the mouse rests on the panel's background).
        editor->shortcutOverlay.enabled = true;
        editor->shortcutOverlay.visualizeFocus = true;
        editor->applyShortcuts();
        client.setFocus (other);

        // An embedded window learns where it lies on the screen when the
        // pointer enters it: the pointer comes to rest on the panel's background.
        const auto onScreen = client.screenPosition (editorWindow());
        moveTo (onScreen + juce::Point<int> (250, 48));
        ASSERT_TRUE (waitFor ([&] { return editor->getScreenPosition() == onScreen; }))
            << "awaited: the editor placed at " << onScreen.toString()
            << "; seen: " << editor->getScreenPosition().toString();
        ASSERT_TRUE (waitFor ([this] { return panel().keyHandler.mouseOver; }))
            << "awaited: the panel's tick seeing the mouse over the editor";

        ASSERT_TRUE (waitFor ([this] { return ! panel().focusShown; }))
            << "awaited: no focus frame while another window has the keys";
        bareEdge = edgeOfPanel();
    }

    void TearDown() override
    {
        if (editor != nullptr)
        {
            editor->removeFromDesktop();
            editor.reset();
        }
        if (client.display != nullptr)
        {
            client.destroyWindow (other);
            client.destroyWindow (host);
        }

        // W flashes Depth's label for a second through a delayed call, which
        // must have run before the process ends (or it is never freed).
        auto flashesRun = std::make_shared<bool> (false);
        juce::Timer::callAfterDelay (1000, [flashesRun] { *flashesRun = true; });
        EXPECT_TRUE (waitFor ([flashesRun] { return *flashesRun; })) << "awaited: the label flashes' delayed calls run";
    }

    BD_Solvrin_Main_Component& panel() { return editor->mainComponent; }
    ::Window editorWindow() const { return (::Window) (juce::pointer_sized_uint) editor->getWindowHandle(); }

    double depth() { return processor->getUberParamManager().getValue (BDP.depth); }
    void setDepth (double logical)
    {
        auto& upm = processor->getUberParamManager();
        upm.setParameterFromHost (BDP.depth, upm.getParamManager()[BDP.depth]->logicalToNormalized (logical));
    }

    /** Presses W and waits for Depth to go one step up from `from`. */
    ::testing::AssertionResult wRaisesDepth (double from)
    {
        key ("w");
        if (waitFor ([&] { return depth() == from + 1.0; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "awaited: Depth " << from + 1.0 << " after W; seen: Depth " << depth()
                                             << ", the keys with " << focusedComponent();
    }

    /** The panel's left edge as drawn, where the focus frame runs. */
    juce::Image edgeOfPanel()
    {
        return panel().createComponentSnapshot ({ 0, 0, 2, panel().getHeight() }, true, 1.0f);
    }

    /** Whether the focus frame is drawn: the edge differs from the bare one. */
    bool frameDrawn()
    {
        return changedPixels (bareEdge, edgeOfPanel(), bareEdge.getBounds()) > bareEdge.getHeight();
    }

    TempDataFolder home;
    std::unique_ptr<SolvrinProcessor> processor = std::make_unique<SolvrinProcessor>();
    XTestClient client;
    ::Window host = 0, other = 0;
    std::unique_ptr<SolvrinEditor> editor;
    juce::Image bareEdge;
};

TEST_F (PanelFocusDisplay, KeysReachThePanelWheneverTheWindowIsActivated)
{
    setDepth (4.0);
    client.setFocus (editorWindow()); // as a window manager activates a window
    EXPECT_TRUE (wRaisesDepth (4.0));

    // Another window has the keys for a while, then the editor's again.
    client.setFocus (other);
    ASSERT_TRUE (waitFor ([this] { return ! editor->hasKeyboardFocus (true); }))
        << "awaited: the editor without the keys; the keys with " << focusedComponent();
    client.setFocus (editorWindow());
    EXPECT_TRUE (wRaisesDepth (5.0));
}

TEST_F (PanelFocusDisplay, TheFocusFrameIsDrawnOnlyWhileTheKeysReachThePanel)
{
    setDepth (4.0);
    client.setFocus (editorWindow());
    ASSERT_TRUE (wRaisesDepth (4.0));
    EXPECT_TRUE (waitFor ([this] { return frameDrawn(); })) << "awaited: the frame while W reaches the panel";

    // Depth's value label opened for typing: the keys go to its text, not to the panel.
    auto& knob = panel().depthKnob;
    moveTo (knob.getChild (0)->getScreenBounds().getCentre());
    ASSERT_TRUE (waitFor ([&] { return knob.getChild (1)->getAlpha() == 1.0f; })) << "awaited: Depth's value label";
    moveTo (knob.getChild (1)->getScreenBounds().getCentre());
    xdo ({ "click", "--repeat", "2", "--delay", "80", "1" });
    ASSERT_TRUE (waitFor ([&] { return knob.findTextBoxLabel (1)->getCurrentTextEditor() != nullptr; }))
        << "awaited: the value box open for typing";
    key ("w");
    ASSERT_TRUE (waitFor ([&] {
        auto* field = knob.findTextBoxLabel (1)->getCurrentTextEditor();
        return field != nullptr && field->getText().containsChar ('w');
    })) << "awaited: W typed into the value box; the keys with " << focusedComponent();
    EXPECT_EQ (depth(), 5.0);
    EXPECT_TRUE (waitFor ([this] { return ! frameDrawn(); }))
        << "awaited: no frame while a text field has the keys; the keys with " << focusedComponent();

    // Typing abandoned: the keys are the panel's again, and so is the frame.
    key ("Escape");
    ASSERT_TRUE (waitFor ([&] { return knob.findTextBoxLabel (1)->getCurrentTextEditor() == nullptr; }))
        << "awaited: the value box closed";
    EXPECT_TRUE (wRaisesDepth (5.0));
    EXPECT_TRUE (waitFor ([this] { return frameDrawn(); })) << "awaited: the frame back with the keys";

    // Another window takes the keys.
    client.setFocus (other);
    EXPECT_TRUE (waitFor ([this] { return ! frameDrawn(); })) << "awaited: no frame once another window has the keys";
}
