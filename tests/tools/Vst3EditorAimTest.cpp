// What the user does in one editor of the built module reaches that instance
// only. With two instances whose editors a host embeds side by side in windows
// of its own: a click, a drag or a turn of the wheel when the pointer comes
// straight from the other editor and acts the moment it arrives, or after the
// host hid one editor's window while its knob was held; a modifier key held
// over one editor, and a dialog that follows its editor while the mouse
// crosses the other one. In one editor: a press the editor hears of only
// after the moves that came before it. Private Xvfb display
// (tests/support/with_xvfb.sh).

#include <gtest/gtest.h>

#include "support/HostedEditor.h"
#include "support/TempHome.h"

#include <map>
#include <vector>

using namespace DesktopSession;

namespace
{
constexpr int activeIndex = 0, freqIndex = 1, depthIndex = 3, compensateIndex = 4;

// Places of the editor (the panel lies below the 28-pixel toolbar), in editor
// pixels at scale 1.
const juce::Point<int> activeButton (52, 28 + 45), freqKnob (94, 28 + 174), depthKnob (382, 28 + 173),
    compensateButton (284, 28 + 207), emptyPanel (180, 28 + 40), settingsButton (523, 14);

/** Two hosted editors side by side, the first at the left. */
struct TwoEditors
{
    TwoEditors() : first ({ 40, 100 }, "Solvrin 1"), second ({ 680, 100 }, "Solvrin 2") {}

    /** Both open and apart (the window manager places a window where it likes). */
    ::testing::AssertionResult open()
    {
        for (auto* e : { &first, &second })
            if (! e->isOpen())
                return ::testing::AssertionFailure() << e->error;
        if (second.screenBounds().intersects (first.screenBounds()))
        {
            second.window->setTopLeftPosition (680, 420);
            if (auto shown = second.waitUntilShown(); ! shown)
                return shown;
        }
        if (second.screenBounds().intersects (first.screenBounds()))
            return ::testing::AssertionFailure() << "the second editor at " << second.screenBounds().toString()
                                                 << " covers the first at " << first.screenBounds().toString();
        return ::testing::AssertionSuccess();
    }

    HostedEditor first, second;
};

enum class Gesture
{
    jumpAndClick,  // the pointer jumps onto the control and clicks at once
    glideAndClick, // it glides over in small steps and clicks as it arrives
    drag,          // it jumps onto the knob and drags it up at once
    wheel          // it jumps onto the knob and turns the wheel at once
};

/** The xdotool words of a gesture that starts at `start` and acts the moment
    the pointer reaches `target`: no rest in between. A drag and a turn of the
    wheel go up, or down when `up` is false. */
juce::StringArray gestureWords (Gesture gesture, juce::Point<int> start, juce::Point<int> target, bool up = true)
{
    juce::StringArray words;
    if (gesture == Gesture::glideAndClick)
        for (int step = 1; step < 15; ++step)
        {
            words.addArray (moveWords (start + (target - start) * step / 15));
            words.addArray ({ "sleep", "0.02" });
        }
    words.addArray (moveWords (target));

    switch (gesture)
    {
        case Gesture::jumpAndClick:
        case Gesture::glideAndClick:
            words.addArray ({ "click", "1" });
            break;
        case Gesture::drag:
            words.addArray ({ "mousedown", "1" });
            for (int dy = 4; dy <= 60; dy += 4)
            {
                words.addArray ({ "sleep", "0.02" });
                words.addArray (moveWords (target - juce::Point<int> (0, up ? dy : -dy)));
            }
            words.addArray ({ "mouseup", "1" });
            break;
        case Gesture::wheel:
            words.addArray ({ "click", "--repeat", "3", up ? "4" : "5" });
            break;
    }
    return words;
}

/** Runs xdotool to its end without turning the message loop: the editors
    hear of what it did only afterwards, all at once, as a busy host's editor
    does. */
bool xdoWhileBusy (const juce::StringArray& args)
{
    juce::StringArray all { "xdotool" };
    all.addArray (args);
    juce::ChildProcess process;
    return process.start (all, 0) && process.waitForProcessToFinish (60000) && process.getExitCode() == 0;
}
} // namespace

TEST (Vst3Editor, AClickDragOrWheelReachesTheEditorItIsAimedAtWhenThePointerComesStraightFromAnother)
{
    TempHome home;
    TwoEditors two;
    ASSERT_TRUE (two.open());

    HostedEditor* editors[] = { &two.first, &two.second };
    const auto value = [&] (int e, int index) { return editors[e]->param (index).getValue(); };

    struct Case
    {
        Gesture gesture;
        int from, to; // the editor touched last, the editor aimed at
        const char* what;
    };
    const Case cases[] = {
        { Gesture::jumpAndClick, 1, 0, "a jump onto the first editor's Active and a click" },
        { Gesture::jumpAndClick, 0, 1, "a jump onto the second editor's Active and a click" },
        { Gesture::glideAndClick, 1, 0, "a glide onto the first editor's Active and a click" },
        { Gesture::glideAndClick, 0, 1, "a glide onto the second editor's Active and a click" },
        { Gesture::drag, 0, 1, "a jump onto the second editor's Freq and a drag" },
        { Gesture::drag, 1, 0, "a jump onto the first editor's Freq and a drag" },
        { Gesture::wheel, 0, 1, "a jump onto the second editor's Freq and a turn of the wheel" },
        { Gesture::wheel, 1, 0, "a jump onto the first editor's Freq and a turn of the wheel" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The user works in one editor: a click on its Active switch, which
        // toggles that instance.
        const auto touched = value (c.from, activeIndex);
        clickAt (editors[c.from]->at (activeButton.x, activeButton.y));
        ASSERT_TRUE (Await::until ("the touched editor's Active toggled",
                                   [&] { return value (c.from, activeIndex) != touched; }));

        // Then straight on to the other one.
        const bool onKnob = c.gesture == Gesture::drag || c.gesture == Gesture::wheel;
        const auto index = onKnob ? freqIndex : activeIndex;
        const auto place = onKnob ? freqKnob : activeButton;
        const float aimedBefore = value (c.to, index), otherBefore = value (c.from, index);
        ASSERT_TRUE (xdo (gestureWords (c.gesture, mousePosition(), editors[c.to]->at (place.x, place.y))));

        ASSERT_TRUE (Await::until (
            "the aimed or the other instance changed",
            [&] { return value (c.to, index) != aimedBefore || value (c.from, index) != otherBefore; },
            [&] { return "aimed " + juce::String (value (c.to, index)) + ", other " + juce::String (value (c.from, index)); }));
        ASSERT_TRUE (Await::postedMessages());
        EXPECT_NE (value (c.to, index), aimedBefore) << "the aimed instance did not change";
        EXPECT_EQ (value (c.from, index), otherBefore) << "the other instance changed";
    }
}

namespace
{
/** The change gestures an instance's editor opened with the host and has not
    closed yet, per parameter, as the host hears of them. */
struct OpenGestures final : juce::AudioProcessorParameter::Listener
{
    explicit OpenGestures (juce::AudioPluginInstance& p) : plugin (p)
    {
        for (auto* param : plugin.getParameters())
            param->addListener (this);
    }

    ~OpenGestures() override
    {
        for (auto* param : plugin.getParameters())
            param->removeListener (this);
    }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override { open[index] += starting ? 1 : -1; }

    bool isOpen (int index) const { return open.count (index) != 0 && open.at (index) != 0; }

    /** "Freq" for each gesture still open (a count where it is not one). */
    juce::String describe() const
    {
        juce::StringArray names;
        for (const auto& [index, count] : open)
            if (count != 0)
                names.add (plugin.getParameters()[index]->getName (64) + (count != 1 ? " x" + juce::String (count) : ""));
        return names.joinIntoString (", ");
    }

    juce::AudioPluginInstance& plugin;
    std::map<int, int> open;
};

std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* param : plugin.getParameters())
        values.push_back (param->getValue());
    return values;
}
} // namespace

TEST (Vst3Editor, AKnobHeldWhileTheHostHidesOrClosesItsEditorLetsGoAndTheNextGestureReachesOnlyItsOwnInstance)
{
    TempHome home;
    TwoEditors two;
    ASSERT_TRUE (two.open());
    HostedEditor* editors[] = { &two.first, &two.second };
    OpenGestures first (*two.first.plugin), second (*two.second.plugin);
    OpenGestures* gestures[] = { &first, &second };
    const char* names[] = { "first", "second" };

    struct Case
    {
        int hidden;  // the editor whose window the host hides while its Freq is held
        bool closed; // the host closes the view and deletes the editor instead
        Gesture gesture;
        int aimedAt; // the editor the next gesture is made on
        int index;   // and the parameter it changes there
        juce::Point<int> place;
    };
    const Case cases[] = {
        { 0, false, Gesture::drag, 1, freqIndex, freqKnob },
        { 0, false, Gesture::jumpAndClick, 1, activeIndex, activeButton },
        { 0, false, Gesture::wheel, 1, depthIndex, depthKnob },
        { 0, false, Gesture::jumpAndClick, 0, activeIndex, activeButton },
        { 0, false, Gesture::drag, 0, freqIndex, freqKnob },
        { 1, false, Gesture::drag, 0, freqIndex, freqKnob },
        { 1, false, Gesture::jumpAndClick, 0, activeIndex, activeButton },
        { 1, false, Gesture::wheel, 0, depthIndex, depthKnob },
        { 1, false, Gesture::jumpAndClick, 1, activeIndex, activeButton },
        { 1, false, Gesture::drag, 1, freqIndex, freqKnob },
        { 0, true, Gesture::drag, 1, freqIndex, freqKnob },
        { 1, true, Gesture::jumpAndClick, 1, activeIndex, activeButton },
    };

    for (const auto& c : cases)
    {
        auto& hidden = *editors[c.hidden];
        auto& aimed = *editors[c.aimedAt];
        const auto aimedName = aimed.param (c.index).getName (64);
        SCOPED_TRACE ("the " + juce::String (names[c.hidden]) + " editor " + (c.closed ? "closed" : "hidden")
                      + " while its Freq was held, then "
                      + (c.gesture == Gesture::drag ? "a drag on " : c.gesture == Gesture::wheel ? "a turn of the wheel over " : "a click on ")
                      + "the " + names[c.aimedAt] + " editor's " + aimedName);

        // The user presses on the knob and drags it a little (towards the
        // middle of its range, so that it moves however often this is done).
        auto& held = hidden.param (freqIndex);
        const float heldBefore = held.getValue();
        const auto knob = hidden.at (freqKnob.x, freqKnob.y);
        const int towardsMiddle = heldBefore < 0.5f ? 1 : -1;
        juce::StringArray words = moveWords (knob);
        words.addArray ({ "mousedown", "1" });
        for (int dy = 4; dy <= 12; dy += 4)
        {
            words.addArray ({ "sleep", "0.02" });
            words.addArray (moveWords (knob - juce::Point<int> (0, dy * towardsMiddle)));
        }
        ASSERT_TRUE (xdo (words));
        ASSERT_TRUE (Await::until ("the held knob's drag under way",
                                   [&] { return held.getValue() != heldBefore && gestures[c.hidden]->isOpen (freqIndex); }));

        // Where no window is, below both editors.
        const auto away = juce::Point<int> (640, juce::jmax (two.first.screenBounds().getBottom(),
                                                             two.second.screenBounds().getBottom()) + 100);

        // With the button still down, the host hides the editor's window, as
        // a host closes a plug-in window that it keeps (the editor lives on
        // in it), or closes the view for good; the drag ends with it.
        auto& window = *hidden.window;
        if (c.closed)
        {
            hidden.closeEditor();
        }
        else
        {
            window.setVisible (false);
            ASSERT_TRUE (Await::until ("the host's window hidden",
                                       [&] { return ! Await::windowState (window.getWindowHandle()).viewable; }));
        }
        EXPECT_TRUE (Await::until ("the held knob's host gesture closed",
                                   [&] { return ! gestures[c.hidden]->isOpen (freqIndex); },
                                   [&] { return "open: " + gestures[c.hidden]->describe(); }));

        // The user moves on and lets go where no window is; the host shows
        // the window again, or a new editor.
        words = moveWords (away);
        words.addArray ({ "mouseup", "1" });
        ASSERT_TRUE (xdo (words));
        if (c.closed)
        {
            ASSERT_TRUE (hidden.reopenEditor());
        }
        else
        {
            window.setVisible (true);
            ASSERT_TRUE (hidden.waitUntilShown());
        }
        ASSERT_TRUE (two.open());

        // The next gesture changes the parameter it is aimed at and nothing
        // else, in either instance, and leaves no host gesture open.
        const std::vector<float> before[] = { valuesOf (*two.first.plugin), valuesOf (*two.second.plugin) };
        const auto changes = [&]
        {
            juce::StringArray changed;
            for (int e = 0; e < 2; ++e)
            {
                const auto now = valuesOf (*editors[e]->plugin);
                for (size_t i = 0; i < now.size(); ++i)
                    if (now[i] != before[e][i])
                        changed.add (juce::String (names[e]) + " " + editors[e]->param ((int) i).getName (64));
            }
            return changed.joinIntoString (", ");
        };
        const auto openGestures = [&]
        {
            juce::StringArray open;
            for (int e = 0; e < 2; ++e)
                if (const auto list = gestures[e]->describe(); list.isNotEmpty())
                    open.add (juce::String (names[e]) + " " + list);
            return open.joinIntoString ("; ");
        };
        const bool up = aimed.param (c.index).getValue() < 0.5f;
        ASSERT_TRUE (xdo (gestureWords (c.gesture, mousePosition(), aimed.at (c.place.x, c.place.y), up)));
        EXPECT_TRUE (Await::until (
            "a parameter changed with every host gesture closed",
            [&] { return changes().isNotEmpty() && openGestures().isEmpty(); },
            [&] { return "changed: \"" + changes() + "\"; open gestures: \"" + openGestures() + "\""; }));
        ASSERT_TRUE (Await::postedMessages());
        EXPECT_EQ (changes(), juce::String (names[c.aimedAt]) + " " + aimedName);
        EXPECT_EQ (openGestures(), juce::String());
    }
}

TEST (Vst3Editor, APressTheEditorHearsOfLateLandsWhereItWasMadeOnce)
{
    TempHome home;
    HostedEditor hosted ({ 60, 60 });
    ASSERT_TRUE (hosted.isOpen()) << hosted.error;
    auto& plugin = *hosted.plugin;
    const auto value = [&] (int index) { return plugin.getParameters()[index]->getValue(); };

    // The pointer rests on the panel while the editor ticks: the panel keeps
    // polling the modifier keys (for its hold keys) meanwhile.
    moveTo (hosted.at (emptyPanel.x, emptyPanel.y));
    ASSERT_TRUE (Await::postedMessages());
    pump (200); // a dozen ticks of the panel with the pointer at rest

    // The user moves over Compensate on the way to Active and presses there,
    // while the host is busy: the editor hears of the moves and the press only
    // afterwards.
    const float activeBefore = value (activeIndex), compensateBefore = value (compensateIndex);
    juce::StringArray words = moveWords (hosted.at (compensateButton.x, compensateButton.y));
    words.addArray (moveWords (hosted.at (activeButton.x, activeButton.y)));
    words.addArray ({ "mousedown", "1" });
    ASSERT_TRUE (xdoWhileBusy (words));

    const auto changed = [&] { return value (activeIndex) != activeBefore || value (compensateIndex) != compensateBefore; };
    const bool handled = Await::until ("Active or Compensate toggled by the press", changed);
    xdo ({ "mouseup", "1" });
    ASSERT_TRUE (handled);
    ASSERT_TRUE (Await::postedMessages());
    EXPECT_NE (value (activeIndex), activeBefore) << "the press did not reach Active, where it was made";
    EXPECT_EQ (value (compensateIndex), compensateBefore) << "the press reached Compensate, which the pointer only passed";
}

TEST (Vst3Editor, AltHeldOverOneEditorHoldsFocusListenInThatInstanceOnly)
{
    TempHome home;
    home.storeConfig ("shortcuts", "enabled", "1"); // Alt holds Focus Listen while the mouse is over the editor
    TwoEditors two;
    ASSERT_TRUE (two.open());
    const auto focusListen = [] (HostedEditor& e) { return stateValue (*e.plugin, "button_focus_listen_param"); };
    ASSERT_EQ (focusListen (two.first), "Off");
    ASSERT_EQ (focusListen (two.second), "Off");

    // The user works in the first editor, then rests over the second and holds Alt.
    ASSERT_TRUE (two.first.clickForKeys (two.first.at (emptyPanel.x, emptyPanel.y)));
    moveTo (two.second.at (emptyPanel.x, emptyPanel.y));
    bool firstHeld = false;
    const auto watching = [&] (const juce::String& secondState)
    {
        return [&, secondState]
        {
            firstHeld = firstHeld || focusListen (two.first) == "On";
            return focusListen (two.second) == secondState;
        };
    };
    xdo ({ "keydown", "alt" });
    const bool held = Await::until ("Focus Listen on in the second instance", watching ("On"));
    xdo ({ "keyup", "alt" });
    ASSERT_TRUE (held);
    // Both panels look at the keys on every tick: by the time the second has
    // seen Alt go up, the first has looked while it was down.
    ASSERT_TRUE (Await::until ("Focus Listen off again in the second instance", watching ("Off")));
    EXPECT_FALSE (firstHeld) << "Alt held over the second editor held Focus Listen in the first instance";
    EXPECT_EQ (focusListen (two.first), "Off");
}

TEST (Vst3Editor, ADialogStaysWithItsEditorWhileTheMouseCrossesAnother)
{
    TempHome home;
    TwoEditors two;
    ASSERT_TRUE (two.open());

    clickAt (two.first.at (settingsButton.x, settingsButton.y));
    juce::String dialog;
    juce::Rectangle<int> opened;
    ASSERT_TRUE (Await::placedWindow ("Settings", &dialog, &opened));

    // The mouse crosses the second editor; then the host moves the first
    // editor's window, and the dialog follows it by as much.
    moveTo (two.second.at (100, 250));
    moveTo (two.second.at (300, 250));
    auto& window = *two.first.window;
    const auto editorBefore = two.first.editorOnScreen.getPosition();
    window.setTopLeftPosition (window.getX() + 30, window.getY() + 20);
    juce::Rectangle<int> client;
    ASSERT_TRUE (Await::placed (window, &client)); // where the host asked
    const auto editorAfter = client.getPosition() + window.getLocalPoint (two.first.editor, juce::Point<int>());
    ASSERT_NE (editorAfter, editorBefore);
    const auto expected = opened.getPosition() + (editorAfter - editorBefore);
    juce::Point<int> seen;
    EXPECT_TRUE (Await::until ("the dialog at " + expected.toString() + ", where its editor took it",
                               [&] { return (seen = DesktopSession::windowGeometry (dialog).getPosition()) == expected; },
                               [&] { return seen.toString(); }));
}
