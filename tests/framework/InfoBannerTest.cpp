/*
 * Checks the notice banner by itself and inside an editor. Input is simulated by calling its
 * handlers directly (mouseUp, buttonClicked, timerCallback), and the banner answers with a change
 * message to ask for closing or an action message for a click that has an action. These arrive
 * through the message queue, so a test pumps it before judging: pumpUntil where a message is due,
 * settle where none may come. Layout is read from component bounds, text and colours from a
 * recording graphics context.
 */
#include "EditorRig.h"
#include "InfoBanner.h"
#include "support/RecordingGraphicsContext.h"

using namespace EditorRig;

namespace
{
// Registers for both kinds of message on construction, so it must be created before the input
// whose effect it is to record.
struct Messages : juce::ChangeListener, juce::ActionListener
{
    explicit Messages (InfoBanner& b) : banner (b)
    {
        banner.addChangeListener (this);
        banner.addActionListener (this);
    }
    // JUCE's ChangeBroadcaster merges sends that are still pending into one callback, so this
    // counts deliveries and not calls.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++closeRequests; }
    void actionListenerCallback (const juce::String& a) override { actions.add (a); }

    InfoBanner& banner;
    int closeRequests = 0;
    juce::StringArray actions;
};

/** A press and release at x on the banner. */
void clickAt (InfoBanner& banner, int x)
{
    // The event is built by hand and passed straight to mouseUp, so no window or real pointer is
    // needed. x is in the banner's own coordinates, and the event is a single click without a
    // drag.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> at ((float) x, 5.0f);
    const auto now = juce::Time::getCurrentTime();
    banner.mouseUp (juce::MouseEvent (source, at, {}, juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &banner,
                                      &banner, now, at, now, 1, false));
}

/** Lets the messages posted so far arrive. */
void settle()
{
    // Used before checking that something did not happen; without it, a message still in the queue
    // would go unseen.
    EXPECT_TRUE (Await::postedMessages());
}
} // namespace

TEST_F (EditorTest, BannerTimeOutSendsOneCloseRequestAndTheEditorRemovesIt)
{
    auto editor = makeEditor();
    editor->showBanner (juce::Colours::red, "Gone soon", "", true, 1000);
    ASSERT_NE (editor->banner, nullptr);
    EXPECT_EQ (editor->banner->getTimerInterval(), 1000);
    Messages messages (*editor->banner);

    // JUCE's timer thread may fire a new timer early by the time it slept
    // before the timer was added, so only the period itself is checked.
    ASSERT_TRUE (pumpUntil ([&] { return editor->banner == nullptr; }));
    // Only the counter is read here, since the banner that messages refers to has been removed.
    EXPECT_EQ (messages.closeRequests, 1);
}

TEST (InfoBanner, WithoutTimeOutNoTimerRuns)
{
    InfoBanner banner (juce::Colours::red, "Stays", "", true, 0);
    EXPECT_FALSE (banner.isTimerRunning());
}

TEST (InfoBanner, AClickWithoutActionClosesAndAClickWithActionSendsItAndStays)
{
    InfoBanner plain (juce::Colours::red, "text", "", true, 0);
    // The width matters: at 400 the click at x = 100 lies well clear of the right-hand strip that
    // ignores clicks.
    plain.setBounds (0, 0, 400, 28);
    Messages plainMessages (plain);
    clickAt (plain, 100);
    EXPECT_TRUE (pumpUntil ([&] { return plainMessages.closeRequests == 1; }));
    EXPECT_TRUE (plainMessages.actions.isEmpty());

    InfoBanner withAction (juce::Colours::red, "text", "updateNotificationBanner_download", true, 0);
    withAction.setBounds (0, 0, 400, 28);
    Messages actionMessages (withAction);
    clickAt (withAction, 100);
    EXPECT_TRUE (pumpUntil ([&] { return actionMessages.actions.size() == 1; }));
    // The action has arrived; this gives a close request sent along with it the chance to show up
    // as well.
    settle();
    EXPECT_EQ (actionMessages.closeRequests, 0);
    EXPECT_EQ (actionMessages.actions, juce::StringArray ("updateNotificationBanner_download"));
}

TEST (InfoBanner, TheLast34PixelsIgnoreClicksAtEveryScale)
{
    // The strip stays 34 pixels wide at every scale. At 1.25 the banner is 500 wide, so clicks
    // from 466 to 499 are ignored and 465 is the first that closes.
    for (const float s : {1.0f, 1.25f, 1.5f, 2.0f})
        for (const bool closeable : {true, false})
        {
            SCOPED_TRACE (juce::String (s) + (closeable ? " closeable" : " plain"));
            InfoBanner banner (juce::Colours::red, "text", "", closeable, 0);
            banner.setScale (s);
            banner.setBounds (0, 0, (int) (400 * s), (int) (28 * s));
            Messages messages (banner);

            clickAt (banner, banner.getWidth() - 34);
            clickAt (banner, banner.getWidth() - 1);
            settle();
            EXPECT_EQ (messages.closeRequests, 0);

            clickAt (banner, banner.getWidth() - 35);
            EXPECT_TRUE (pumpUntil ([&] { return messages.closeRequests == 1; }));
        }
}

TEST (InfoBanner, AtScaleTwoTheCloseButtonIs41WideAnd7FromTopAndRightAndTheTextIs31High)
{
    InfoBanner banner (juce::Colours::red, "Plugin latency changed to 64 samples.", "", true, 0);
    banner.setScale (2.0f);
    banner.setBounds (0, 0, 800, 56);
    // At scale 2 the button's left edge is at 800 - 41 - 7 = 752 and its height is 56 - 13 = 43.
    EXPECT_EQ (banner.closeButton.getBounds(), juce::Rectangle<int> (800 - 41 - 7, 7, 41, 56 - 13));
    EXPECT_FLOAT_EQ (banner.closeButtonLookAndFeel.scale, 2.0f);

    RecordingGraphicsContext recorder;
    juce::Graphics g (recorder);
    banner.paint (g);
    const auto texts = recorder.opsOfKind (RecordingGraphicsContext::Kind::text);
    // Painting records two texts; the second is the black one whose size is checked, and 31 is
    // twice the usual 15.5.
    ASSERT_EQ (texts.size(), 2u);
    EXPECT_FLOAT_EQ (texts[1].font.getHeight(), 31.0f);
    EXPECT_EQ (texts[1].colour(), juce::Colours::black);
    EXPECT_EQ (recorder.opsOfKind (RecordingGraphicsContext::Kind::fillRect).front().colour(),
               juce::Colours::red.brighter (2.0f));

    // A banner that is not closeable never takes the button in as a child, so there is nothing to
    // press.
    InfoBanner plain (juce::Colours::red, "text", "", false, 0);
    EXPECT_EQ (plain.closeButton.getParentComponent(), nullptr);
}

// The product's editor is 544 wide at scale 1; the longest report it tells
// names a file, its lock file and the reason, and must be read whole.
TEST (InfoBanner, ALongReportIsSetSmallerToBeReadWholeAndAShortOneKeepsTheUsualSize)
{
    const juce::String longest = "Default state not reverted: Solvrin.conf's lock file .Solvrin.conf.lock was "
                                 "removed during the write.";
    const struct
    {
        const char* what;
        juce::String text;
        bool smaller;
    } cases[] = {
        {"a short notice", "Preset not created: no free slot is left.", false},
        {"the longest report", longest, true},
    };

    for (const auto& c : cases)
        for (const float s : {1.0f, 1.25f, 2.0f})
        {
            SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (s));
            InfoBanner banner (juce::Colours::red, c.text, "", true, 0);
            banner.setScale (s);
            banner.setBounds (0, 0, juce::roundToInt (544 * s), juce::roundToInt (28 * s));

            RecordingGraphicsContext recorder;
            juce::Graphics g (recorder);
            banner.paint (g);
            const auto texts = recorder.opsOfKind (RecordingGraphicsContext::Kind::text);
            ASSERT_EQ (texts.size(), 2u);
            const auto& drawn = texts[1];

            // The recorded text holds no spaces, so they are taken out of the expected one too. A
            // shortened text or an added ellipsis would differ.
            EXPECT_EQ (drawn.text, c.text.removeCharacters (" ")) << "the text cut short";
            EXPECT_LT (drawn.bounds.getRight(), (float) banner.closeButton.getX()) << "the text under the close button";
            if (c.smaller)
            {
                EXPECT_LT (drawn.font.getHeight(), 15.5f * s);
                // The text may shrink to three quarters of the usual size and no further: at scale
                // 2 that is from 31 down to 23.25.
                EXPECT_GE (drawn.font.getHeight(), 0.75f * 15.5f * s);
            }
            else
            {
                EXPECT_FLOAT_EQ (drawn.font.getHeight(), 15.5f * s);
            }
        }
}

TEST (InfoBanner, TheCloseButtonWaitsForRunningAnimations)
{
    InfoBanner banner (juce::Colours::red, "text", "", true, 0);
    Messages messages (banner);

    // This component has nothing to do with the banner; the desktop's animator is shared, and any
    // animation running there holds the button back.
    juce::Component moving;
    moving.setBounds (0, 0, 10, 10);
    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.animateComponent (&moving, {100, 100, 10, 10}, 1.0f, 2000, false, 1.0, 1.0);
    banner.buttonClicked (&banner.closeButton);
    // Ends the animation early, so the check below shows that the first press was dropped and not
    // merely put off.
    animator.cancelAllAnimations (false);
    settle();
    EXPECT_EQ (messages.closeRequests, 0);

    // With no animation running, a new press is needed and now asks for closing.
    banner.buttonClicked (&banner.closeButton);
    EXPECT_TRUE (pumpUntil ([&] { return messages.closeRequests == 1; }));
}

TEST_F (EditorTest, ASecondBannerReplacesTheFirstWhosePendingCloseIsForgotten)
{
    auto editor = makeEditor();
    editor->showBanner (juce::Colours::red, "first", "", true, 0);
    auto* first = editor->banner;
    // Calling the handler directly leaves a close request waiting in the queue, with no real timer
    // to wait for.
    first->timerCallback(); // the first asks to be closed...

    editor->showBanner (juce::Colours::blue, "second", "", true, 0); // ...but is replaced at once
    auto* second = editor->banner;
    EXPECT_NE (second, nullptr);
    EXPECT_EQ (editor->getIndexOfChildComponent (second) >= 0, true);
    EXPECT_EQ (second->text, "second");

    // Delivers anything still queued from the first banner, which must not close the second.
    settle();
    editor->changeListenerCallback (first); // a stale request names a banner that is gone
    EXPECT_EQ (editor->banner, second);
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (0, 0, editor->getWidth(), editor->toolbarHeight));

    // Scaling the editor passes the scale on to the banner on show and lays it out again: 28 * 2 =
    // 56 high, across the editor's new width.
    editor->setScale (2.0f);
    EXPECT_FLOAT_EQ (second->getScale(), 2.0f);
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (0, 0, editor->getWidth(), 56));
}
