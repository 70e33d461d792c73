#include "EditorRig.h"
#include "QBRDialog.h"
#include "QueuedWindowEvents.h"
#include "support/RecordingGraphicsContext.h"
#include "support/Await.h"
#include "support/FocusFlicker.h"

#include <gtest/gtest.h>
#include "support/XTestClient.h"

using Kind = RecordingGraphicsContext::Kind;

namespace
{
/** A panel that counts its layouts and paints. */
class CountingOverlay : public WindowOverlay
{
public:
    CountingOverlay() : WindowOverlay ("TEST") { setSize (300, 200); }
    void resized() override
    {
        WindowOverlay::resized();
        ++layouts;
    }
    int layouts = 0;
};

using EditorRig::pumpUntil;

/** What the editor a dialog belongs to does on each tick while the dialog is
    up: hands JUCE the X events that a request of the server read into Xlib's
    queue (QueuedWindowEvents). The dialogs here have no editor; without this
    the event they wait for (their window getting the keys, or placed) may
    wait in the queue until some other event comes, which in a test is never. */
struct EditorTickEvents final : juce::Timer
{
    EditorTickEvents() { startTimerHz (60); }
    ~EditorTickEvents() override { stopTimer(); }
    void timerCallback() override { QueuedWindowEvents::dispatch(); }
};

struct ClosedRecorder : QBRDialog::Listener
{
    void qbrDialogClosed (QBRDialog* d) override { closed.push_back (d); }
    std::vector<QBRDialog*> closed;
};
} // namespace

TEST (WindowOverlay, AnUnchangedScaleIsNotLaidOutAgainButReachesTheButtonLookAndFeels)
{
    CountingOverlay overlay;
    const int before = overlay.layouts;
    overlay.buttonLookAndFeel.scale = 3.0f;
    overlay.glyphLookAndFeel.scale = 3.0f;

    overlay.setScale (1.0f);
    EXPECT_EQ (overlay.layouts, before);
    EXPECT_FLOAT_EQ (overlay.buttonLookAndFeel.scale, 1.0f);
    EXPECT_FLOAT_EQ (overlay.glyphLookAndFeel.scale, 1.0f);

    overlay.setScale (2.0f);
    EXPECT_EQ (overlay.layouts, before + 1);
    overlay.setScale (2.0f);
    EXPECT_EQ (overlay.layouts, before + 1);
}

TEST (WindowOverlay, ContentAreaFollowsTheFixedDesignWidth)
{
    struct Case
    {
        float scale;
        int margin, width;
    };
    for (const auto c : {Case {1.0f, 14, 392}, Case {1.25f, 18, 489}, Case {1.5f, 21, 588}, Case {2.0f, 29, 783}})
    {
        SCOPED_TRACE (c.scale);
        CountingOverlay overlay;
        overlay.setScale (c.scale);
        EXPECT_EQ (overlay.margin, c.margin);
        EXPECT_EQ (overlay.contentX, c.margin);
        EXPECT_EQ (overlay.contentY, 0);
        EXPECT_EQ (overlay.contentWidth, c.width);
        EXPECT_EQ (overlay.windowInset, juce::Point<int>());
    }
}

TEST (WindowOverlay, TopShadowHasFourLinesAtScaleOneAndFiveElsewhere)
{
    for (const float s : {1.0f, 1.25f, 2.0f})
    {
        SCOPED_TRACE (s);
        CountingOverlay overlay;
        overlay.setScale (s);
        RecordingGraphicsContext recorder;
        juce::Graphics g (recorder);
        overlay.paint (g);

        const auto fills = recorder.opsOfKind (Kind::fillPath);
        ASSERT_FALSE (fills.empty());
        EXPECT_EQ (fills[0].colour(), juce::Colour (0xffeeeeee));
        EXPECT_EQ (fills[0].bounds, juce::Rectangle<float> (0, -10, 300, 210));

        // The shadow lines, then the light line over the first one.
        const auto lines = recorder.opsOfKind (Kind::drawLine);
        const size_t shadows = s == 1.0f ? 4 : 5;
        ASSERT_EQ (lines.size(), shadows + 1);
        for (size_t i = 0; i < shadows; ++i)
        {
            EXPECT_FLOAT_EQ (lines[i].line.getStartY(), (float) i + 0.5f);
            EXPECT_FLOAT_EQ (lines[i].line.getStartX(), s == 1.0f ? 0.0f : 1.0f);
        }
        EXPECT_EQ (lines[0].colour(), juce::Colour (0x99000000));
        EXPECT_EQ (lines[1].colour(), juce::Colour (s == 1.0f ? 0x55000000 : 0x50000000));
        EXPECT_EQ (lines.back().colour(), juce::Colour (0xeeffffff));
    }
}

TEST (AbstractOverlay, TextPaintersDrawAWhiteCopyOnePixelLower)
{
    CountingOverlay overlay;
    {
        RecordingGraphicsContext recorder;
        juce::Graphics g (recorder);
        overlay.drawText (g, "Hello", 10, 20, 200, 30, false, juce::Justification::centredLeft, false, {}, 14.0f);
        const auto texts = recorder.opsOfKind (Kind::text);
        ASSERT_EQ (texts.size(), 2u);
        EXPECT_EQ (texts[0].colour(), juce::Colours::white.withAlpha (0.5f));
        EXPECT_EQ (texts[1].colour(), juce::Colour (0x55000000));
        EXPECT_FLOAT_EQ (texts[0].start.y - texts[1].start.y, 1.0f);
        EXPECT_FLOAT_EQ (texts[1].font.getHeight(), 14.0f);
    }
    {
        overlay.setScale (2.0f);
        RecordingGraphicsContext recorder;
        juce::Graphics g (recorder);
        overlay.drawMultiLineText (g, "Hello", 10, 20, 200, juce::Colours::black);
        const auto texts = recorder.opsOfKind (Kind::text);
        ASSERT_EQ (texts.size(), 2u);
        EXPECT_EQ (texts[0].colour(), juce::Colours::white.withAlpha (0.6f));
        EXPECT_EQ (texts[1].colour(), juce::Colours::black);
        EXPECT_FLOAT_EQ (texts[0].start.y - texts[1].start.y, 1.0f);
        EXPECT_FLOAT_EQ (texts[1].font.getHeight(), 28.0f);
    }
}

TEST (WindowOverlay, APressOutsideTheWindowAreaAsksToClose)
{
    CountingOverlay overlay;
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;
    overlay.addChangeListener (&counter);

    auto press = [&] (juce::Point<float> at)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        juce::MouseEvent e (source, at, {}, juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &overlay,
                            &overlay, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
        overlay.mouseDown (e);
    };

    press ({150, 100});
    ASSERT_TRUE (Await::postedMessages());
    EXPECT_EQ (counter.count, 0);

    overlay.windowInset = {20, 20};
    press ({5, 100});
    EXPECT_TRUE (pumpUntil ([&] { return counter.count == 1; }));
    overlay.removeChangeListener (&counter);
}

//==============================================================================
TEST (QBRDialog, TakesItsScaleShowsTheOverlayAndIgnoresAnUnchangedScale)
{
    auto* overlay = new CountingOverlay();
    QBRDialog dialog ("TITLE", *overlay, 2.0f, false, {}, false, nullptr);

    EXPECT_FLOAT_EQ (overlay->getScale(), 2.0f);
    EXPECT_EQ (overlay->getCachedComponentImage(), nullptr);
    EXPECT_EQ (dialog.getContentComponent(), overlay);
    EXPECT_EQ (dialog.getTitleBarHeight(), 61);
    EXPECT_TRUE (dialog.isAlwaysOnTop());
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getName(), "TITLE");

    dialog.setScale (1.25f);
    EXPECT_EQ (dialog.getTitleBarHeight(), 38);
    EXPECT_FLOAT_EQ (dialog.getScale(), 1.25f);
}

TEST (QBRDialog, ModalDialogsKeepOffTheTaskbar)
{
    const auto taskbar = juce::ComponentPeer::windowAppearsOnTaskbar;

    auto* modalOverlay = new CountingOverlay();
    QBRDialog modal ("M", *modalOverlay, 1.0f, false, {}, true, nullptr);
    EXPECT_EQ (modal.getDesktopWindowStyleFlags() & taskbar, 0);
    EXPECT_TRUE (modal.isCurrentlyModal (false));

    auto* plainOverlay = new CountingOverlay();
    QBRDialog plain ("P", *plainOverlay, 1.0f, false, {}, false, nullptr);
    juce::DocumentWindow reference ("R", juce::Colours::grey, juce::DocumentWindow::closeButton, false);
    EXPECT_EQ (plain.getDesktopWindowStyleFlags(), reference.getDesktopWindowStyleFlags());
    modal.exitModalState (0);
}

TEST (QBRDialog, ThePanelsTypingFieldTakesTheKeysWhenTheDialogOpens)
{
    const EditorTickEvents ticks;
    // Another field comes first and the panel wants the keys for itself too:
    // typing must still go to the field the panel names. These tests also run
    // on a display without a window manager, where the window is mapped, and
    // takes the focus, the moment it shows.
    auto* overlay = new CountingOverlay();
    overlay->setWantsKeyboardFocus (true);
    juce::TextEditor other ("other"), name ("name");
    for (auto* field : { &other, &name })
    {
        field->setWantsKeyboardFocus (true);
        overlay->addAndMakeVisible (field);
    }
    other.setBounds (10, 10, 200, 20);
    name.setBounds (10, 40, 200, 20);
    overlay->typingField = &name;
    QBRDialog dialog ("NAME", *overlay, 1.0f, false, {}, true, nullptr);
    EXPECT_TRUE (Await::focus (name, "the name field"));
    EXPECT_FALSE (other.hasKeyboardFocus (false));
    dialog.exitModalState (0);
    overlay->removeAllChildren();
}

TEST (QBRDialog, TypingReachesTheFieldWhenTheKeysLeaveForAnInstantAsTheDialogTakesThem)
{
    const EditorTickEvents ticks;
    // A window manager busy on a loaded machine hands a new dialog the keys
    // late, and may move them away and back while JUCE handles the dialog's
    // focus-in: JUCE then notes the keys as taken, hands them to no
    // component, and passes over the focus-in that brings them back. The
    // window holds the keys all the same, so typing must reach the field.
    XTestClient client;
    const auto elsewhere = client.createWindow (client.root(), { 0, 0, 60, 60 });
    ASSERT_TRUE (Await::until ("a window of another program viewable", [&] { return client.isViewable (elsewhere); }));
    ASSERT_TRUE (Await::windowManagerCaughtUp());

    auto* overlay = new CountingOverlay();
    juce::TextEditor name ("name");
    name.setWantsKeyboardFocus (true);
    name.setBounds (10, 40, 200, 20);
    overlay->addAndMakeVisible (name);
    overlay->typingField = &name;
    auto flicker = std::make_unique<FocusFlicker> (elsewhere);
    QBRDialog dialog ("NAME", *overlay, 1.0f, false, {}, true, nullptr);
    ASSERT_TRUE (flicker->handOver ((unsigned long) (juce::pointer_sized_uint) dialog.getWindowHandle()));
    ASSERT_TRUE (Await::flickered (*flicker));
    flicker.reset();
    ASSERT_TRUE (Await::keysIn (Await::windowId (dialog), "the dialog"));
    // A user sees the caret in the field before typing.
    EXPECT_TRUE (Await::focus (name, "the name field"));

    DesktopSession::xdo ({ "type", "--delay", "20", "My Name" });
    EXPECT_TRUE (Await::equals ("the text of the name field", [&] { return name.getText(); }, juce::String ("My Name")));
    dialog.exitModalState (0);
    overlay->removeAllChildren();
    client.destroyWindow (elsewhere);
}

TEST (QBRDialog, AResizableDialogAtOneAndAHalfCannotShrinkBelow600By390)
{
    auto* overlay = new CountingOverlay();
    QBRDialog dialog ("R", *overlay, 1.5f, true, {}, false, nullptr);
    ASSERT_NE (dialog.getConstrainer(), nullptr);
    EXPECT_EQ (dialog.getConstrainer()->getMinimumWidth(), 600);
    EXPECT_EQ (dialog.getConstrainer()->getMinimumHeight(), 390);
}

TEST (QBRDialog, FollowsTheComponentWhenItMovesButNotTheOtherWayRound)
{
    const EditorTickEvents ticks;
    // The followed window (an editor's) is on the screen, where the window
    // manager put it, before the dialog opens, as an editor is. A move of a
    // top-level window goes through the window manager even while it is not
    // shown, and a busy one makes it late: the dialog, which follows the
    // window as the X server has it, would take its first place for its own.
    juce::Component followed;
    followed.setBounds (100, 100, 200, 100);
    followed.addToDesktop (0);
    followed.setVisible (true);
    ASSERT_TRUE (Await::placed (followed));

    auto* overlay = new CountingOverlay();
    QBRDialog dialog ("F", *overlay, 1.0f, false, {}, false, &followed);

    // The window manager places the dialog's window on its own first.
    ASSERT_TRUE (Await::placed (dialog));
    const auto offset = dialog.getPosition() - followed.getScreenPosition();
    const auto from = followed.getScreenPosition();
    followed.setTopLeftPosition (from + juce::Point<int> (10, -5));
    EXPECT_TRUE (Await::equals ("the dialog's offset from the followed component",
                                [&] { return dialog.getPosition() - followed.getScreenPosition(); }, offset));

    const auto followedAt = followed.getScreenPosition();
    dialog.setTopLeftPosition (dialog.getPosition() + juce::Point<int> (40, 40));
    ASSERT_TRUE (Await::placed (dialog));
    EXPECT_EQ (followed.getScreenPosition(), followedAt);
}

TEST (QBRDialog, CloseButtonOnlyTellsTheListenersWhoMayDeleteIt)
{
    auto* overlay = new CountingOverlay();
    auto dialog = std::make_unique<QBRDialog> ("C", *overlay, 1.0f, false, juce::String(), false, nullptr);
    ClosedRecorder recorder;
    dialog->addListener (&recorder);
    dialog->closeButtonPressed();
    ASSERT_EQ (recorder.closed.size(), 1u);
    EXPECT_EQ (recorder.closed[0], dialog.get());
    EXPECT_TRUE (dialog->isVisible());

    // A listener that deletes the dialog stops the others from being told.
    struct Deleter : QBRDialog::Listener
    {
        void qbrDialogClosed (QBRDialog*) override { owned.reset(); }
        std::unique_ptr<QBRDialog> owned;
    } deleter;
    ClosedRecorder after;
    auto* raw = dialog.get();
    raw->removeListener (&recorder);
    // JUCE calls the newest listener first.
    raw->addListener (&after);
    raw->addListener (&deleter);
    deleter.owned = std::move (dialog);
    raw->closeButtonPressed();
    EXPECT_EQ (deleter.owned, nullptr);
    EXPECT_TRUE (after.closed.empty());
}
