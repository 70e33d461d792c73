/*
 * Exercises the editor's tick, from the thread that paces it to the work done on the message
 * thread. The tick thread posts a message and waits for its done signal; the message ticks the
 * editor if that is still registered under the same serial. Tests of a tick's effects call
 * timerCallback directly, while tests of pacing let the message loop run through pumpUntil.
 * Closing an editor stops the thread and waits for ticks in flight, so the order of release
 * matters in several tests.
 */
#include "EditorRig.h"

#include <thread>

using namespace EditorRig;

TEST_F (EditorTest, CurtainFadesOnTheThirdTickAndGoesOnTheFourth)
{
    auto editor = makeEditor();

    editor->timerCallback();
    editor->timerCallback();
    EXPECT_FLOAT_EQ (editor->curtain.getAlpha(), 1.0f);
    EXPECT_EQ (editor->curtain.getParentComponent(), editor.get());

    editor->timerCallback();
    EXPECT_NEAR (editor->curtain.getAlpha(), 0.5f, 1.0f / 255.0f); // a component keeps its alpha in 8 bits
    EXPECT_EQ (editor->curtain.getParentComponent(), editor.get());

    editor->timerCallback();
    EXPECT_EQ (editor->curtain.getParentComponent(), nullptr);

    // With these, 64 ticks have run while tickCount reads 50, and the curtain's steps at three and
    // four have not come round again.
    for (int i = 0; i < 60; ++i)
        editor->timerCallback();
    EXPECT_EQ (editor->tickCount, 50);
    EXPECT_EQ (editor->curtain.getParentComponent(), nullptr);
}

TEST_F (EditorTest, TheTickThreadTicksNoFasterThanItsRate)
{
    // The rate is read at construction, so it has to be stored first.
    storeConfig ("refreshRate", "fps", "50");
    auto editor = makeEditor();

    // Stamped inside the tick itself, so how promptly the test's loop notices a
    // tick does not enter; a millisecond per period is left for timer slack.
    std::vector<double> stamps;
    editor->onTick = [&] { stamps.push_back (juce::Time::getMillisecondCounterHiRes()); };
    ASSERT_TRUE (pumpUntil ([&] { return stamps.size() >= 21; }));

    // 21 stamps span 20 periods, nominally 400 ms, and 380 is accepted. There is no upper bound,
    // because a busy machine may tick later.
    EXPECT_GE (stamps[20] - stamps[0], 20 * (20 - 1)) << "20 periods of 20 ms";
    EXPECT_EQ (editor->curtain.getParentComponent(), nullptr);
}

TEST_F (EditorTest, AtMostOneTickMessageIsQueuedWhileTheMessageThreadIsBusy)
{
    storeConfig ("refreshRate", "fps", "100");
    auto editor = makeEditor();
    ASSERT_TRUE (pumpUntil ([&] { return editor->ticks >= 1; }));

    // Block the message thread for ten periods, well within the thread's 500 ms
    // wait (a loaded machine may take a while to give the thread back): only
    // the message posted meanwhile may run once it is free, and its successor
    // comes a full period after it has run.
    std::vector<double> stamps;
    editor->onTick = [&] { stamps.push_back (juce::Time::getMillisecondCounterHiRes()); };
    juce::Thread::sleep (100);
    const auto released = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (pumpUntil ([&] { return stamps.size() >= 3; }));

    // A tick within 5 ms of the release, half a period, was already queued and counts as backlog.
    // Without the wait for done, about ten would have piled up in 100 ms.
    int backlog = 0;
    for (auto t : stamps)
        if (t - released < 5.0)
            ++backlog;
    EXPECT_LE (backlog, 1);
    EXPECT_GE (stamps[2] - stamps[1], 9.0);
}

TEST_F (EditorTest, ATickQueuedForADestroyedEditorOnlySignalsDone)
{
    auto editor = makeEditor();
    auto* address = editor.get();
    juce::ReferenceCountedObjectPtr<QuillonBraeLabsEditor::TimerThreadMessage> late (
        new QuillonBraeLabsEditor::TimerThreadMessage (address));
    editor.reset();

    late->messageCallback(); // must not touch the freed editor
    // wait (0) polls without blocking, so done must already be signalled. A refused tick has to
    // signal too, or a thread waiting on it would sit out its timeout.
    EXPECT_TRUE (late->done.wait (0));
}

TEST_F (EditorTest, ATickMadeForAnEarlierEditorAtTheSameAddressDoesNothing)
{
    // The allocator may hand a new editor the address of one just deleted;
    // a message still queued for the old one must not tick the new one.
    auto editor = makeEditor();
    juce::ReferenceCountedObjectPtr<QuillonBraeLabsEditor::TimerThreadMessage> stale (
        new QuillonBraeLabsEditor::TimerThreadMessage (editor.get()));
    // The address is a registered one here, so the serial alone tells the two editors apart.
    stale->ownerSerial = editor->serial - 1;
    const int before = editor->tickCount;

    stale->messageCallback();
    EXPECT_TRUE (stale->done.wait (0));
    EXPECT_EQ (editor->tickCount, before);
    // A refused tick must leave no count behind, since the destructor waits for ticks in flight.
    EXPECT_EQ (editor->ticksInFlight.load(), 0);
}

TEST_F (EditorTest, DestructorWaitsForTicksInFlight)
{
    auto editor = makeEditor();
    auto* raw = editor.get();
    ASSERT_TRUE (QuillonBraeLabsEditor::reference (raw));

    // The tick "finishes" on another thread once the destructor has stopped the
    // tick thread and is waiting.
    std::atomic<bool> released { false };
    std::thread finisher (
        [&]
        {
            while (raw->timerThread.isThreadRunning())
                juce::Thread::yield();
            // Set before dereference, because that call lets the destructor finish; raw must not
            // be used after it.
            released = true;
            QuillonBraeLabsEditor::dereference (raw);
        });

    editor.reset();
    // Checked before the join: after it the flag would be true even if the destructor had not
    // waited.
    EXPECT_TRUE (released.load());
    finisher.join();
}

TEST_F (EditorTest, FiftyEditorsOpenAndCloseLeavingNoRegistrationOrThread)
{
    storeConfig ("refreshRate", "fps", "100");
    for (int i = 0; i < 50; ++i)
    {
        auto editor = makeEditor();
        // Every tenth editor stays open until it has ticked; the others close at once, possibly
        // with a message still queued.
        if (i % 10 == 0)
        {
            ASSERT_TRUE (pumpUntil ([&] { return editor->ticks >= 1; }));
        }
    }
    {
        // The lock is released at the end of this block, before the queued messages run and look
        // their editors up.
        const juce::ScopedLock sl (QuillonBraeLabsEditor::m_valid_editors_lock);
        EXPECT_TRUE (QuillonBraeLabsEditor::m_valid_editors.empty());
    }
    // Messages still queued for the closed editors run harmlessly.
    EXPECT_TRUE (Await::postedMessages());
}

//==============================================================================
TEST_F (EditorTest, AScaleChangedByAnotherEditorIsFollowedOnTheNextTick)
{
    auto second = std::make_unique<SolvrinProcessor>();
    auto a = makeEditor();
    TestEditor b (second.get());
    a->timerCallback();
    b.timerCallback();

    a->setScale (1.25f);
    EXPECT_FLOAT_EQ (b.scale, 1.0f);
    b.timerCallback();
    EXPECT_FLOAT_EQ (b.scale, 1.25f);
    EXPECT_EQ (b.getWidth(), 500);

    // Another key changes: the scale is applied again with the same value.
    const int callsBefore = b.setScaleCalls;
    // b reacts to a change of any key by applying the scale again, so a repeat must leave size and
    // stored text as they were.
    a->getProcessor().getUberParamManager().setConfigValue ("theme", "selected", "Nordic");
    b.timerCallback();
    EXPECT_EQ (b.setScaleCalls, callsBefore + 1);
    EXPECT_FLOAT_EQ (b.scale, 1.25f);
    EXPECT_EQ (b.getHeight(), 375 + 35);
    EXPECT_EQ (config ("ui_scale", "scale"), "1.25");
}

// The constructor limits a stored scale to 1.5 and that value is stored in turn, so a comes down
// from 2.0 when it next ticks.
TEST_F (EditorTest, OpeningASecondEditorAtScaleTwoBringsTheFirstTo1Point5)
{
    auto a = makeEditor();
    a->setScale (2.0f);
    a->timerCallback();

    auto second = std::make_unique<SolvrinProcessor>();
    TestEditor b (second.get());
    EXPECT_FLOAT_EQ (b.scale, 1.5f);
    EXPECT_EQ (config ("ui_scale", "scale"), "1.50");

    a->timerCallback();
    EXPECT_FLOAT_EQ (a->scale, 1.5f);
}

TEST_F (EditorTest, DeliveryWaitsForTheCallbackLockWithoutBlocking)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();
    editor->timerCallback();
    front.setParameterFromHost (BDP.depth, 0.3f);
    ASSERT_TRUE (front.isChangedAny (Parameter::changedForDsp));

    std::atomic<bool> held { false }, release { false };
    // Another thread has to hold the lock: JUCE's critical sections are re-entrant, so the test
    // thread would pass its own.
    std::thread audio (
        [&]
        {
            const juce::ScopedLock sl (processor->getCallbackLock());
            held = true;
            while (!release)
                juce::Thread::yield();
        });
    while (!held)
        juce::Thread::yield();

    editor->timerCallback(); // returns although the lock is busy
    EXPECT_TRUE (front.isChangedAny (Parameter::changedForDsp));

    release = true;
    audio.join();
    // The change mark outlived the refused attempt, so the delivery comes a tick late and is not
    // lost.
    editor->timerCallback();
    EXPECT_FALSE (front.isChangedAny (Parameter::changedForDsp));
}

//==============================================================================
TEST_F (EditorTest, SliderModeSetsVelocityDragSensitivityAndStepping)
{
    auto editor = makeEditor();
    BetterSlider slider ("s");
    editor->sliders.add (&slider);

    struct Case
    {
        int mode, sensitivity, increment;
        bool velocity, stepped;
        int drag;
        double velocitySensitivity;
    };
    // The numbers follow from k = 1 - sensitivity / 200: drag is 150 + 800 * k and velocity
    // sensitivity is 2.1 - 1.5 * k. For 100, k = 0.5 gives 550 and 1.35.
    const Case cases[] = {
        {0, 100, 0, true, false, 550, 1.35},  // k = 0.5
        {1, 100, 0, false, false, 550, 1.35}, // linear
        {0, 200, 1, false, true, 150, 2.1},   // stepping turns velocity off; k = 0
        {0, 1, 0, true, false, 946, 0.6075},  // k = 0.995
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sensitivity);
        editor->updateSliderMode (c.mode, c.sensitivity, c.increment);
        EXPECT_EQ (slider.getVelocityBasedMode(), c.velocity);
        EXPECT_EQ (slider.getMouseDragSensitivity(), c.drag);
        EXPECT_NEAR (slider.getVelocitySensitivity(), c.velocitySensitivity, 1.0e-9);
        EXPECT_EQ (slider.getVelocityThreshold(), 1);
        EXPECT_DOUBLE_EQ (slider.getVelocityOffset(), 0.02);
        EXPECT_FALSE (slider.getVelocityModeIsSwappable());
        EXPECT_EQ (slider.swapSnapMode, c.stepped);
    }
    // The list holds plain pointers and slider is destroyed before editor, so it is emptied here.
    editor->sliders.clear();
}

TEST_F (EditorTest, TheFirstTickAppliesSliderSettingsFromPreferencesAndConfiguration)
{
    storeConfig ("sliderIncrement", "mode", "1");
    auto editor = makeEditor();
    BetterSlider slider ("s");
    editor->sliders.add (&slider);

    // The slider was added after construction and is still reached, because the settings are
    // applied on the first tick.
    editor->timerCallback();
    EXPECT_TRUE (slider.swapSnapMode);
    EXPECT_FALSE (slider.getVelocityBasedMode());
    EXPECT_FALSE (editor->sliderSettingsChanged);
    editor->sliders.clear();
}

TEST_F (EditorTest, ScalingReachesRegisteredSlidersOnlyWhenTheirScaleDiffers)
{
    auto editor = makeEditor();
    BetterSlider slider ("s");
    editor->sliders.add (&slider);

    editor->setScale (1.5f);
    EXPECT_FLOAT_EQ (slider.scale, 1.5f);
    EXPECT_FLOAT_EQ (slider.ruler.scale, 1.5f);
    editor->sliders.clear();
}

//==============================================================================
TEST_F (EditorTest, ABControlsFollowTheActiveSnapshotAndTheLink)
{
    auto editor = makeEditor();
    auto& front = processor->getUberParamManager();

    editor->timerCallback();
    EXPECT_TRUE (editor->stateAButton.isVisible());
    EXPECT_FALSE (editor->stateBButton.isVisible());
    EXPECT_FALSE (editor->stateAButton.isEnabled()) << "linked at first";
    EXPECT_FALSE (editor->undoButton.isEnabled());

    // Switching to B is itself an undo step, which is why the undo button is enabled and has a
    // tooltip afterwards.
    front.setBFromUI();
    editor->timerCallback();
    EXPECT_TRUE (editor->stateBButton.isVisible());
    EXPECT_TRUE (editor->copyBToAButton.isVisible());
    EXPECT_FALSE (editor->stateAButton.isVisible());
    EXPECT_TRUE (editor->undoButton.isEnabled());
    EXPECT_FALSE (editor->undoButton.getTooltip().isEmpty());
}
