#include "BD_UI_State.h"

#include "BDPStruct.h"
#include "PluginProcessor.h"
#include "parameters/TempDataFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace
{
struct Report
{
    const void* listener;
    int index;
    double value;
    unsigned flags;
};

class Recorder : public BD_UI_State::Listener
{
public:
    explicit Recorder (std::vector<Report>& r) : reports (r) {}
    void uiStateChanged (int index, double value, unsigned flags) override
    {
        reports.push_back ({ this, index, value, flags });
        if (onReport)
            onReport();
    }
    std::vector<Report>& reports;
    std::function<void()> onReport;
};

class UIStateTest : public ::testing::Test
{
protected:
    UIStateTest()
    {
        for (int i = 0; i < BDP.numParams; ++i)
            state.addWatchedIndex (i);
        poll(); // what construction and loading marked
        reports.clear();
    }

    void poll() { state.checkForUpdates(); }
    UberParamManager& upm() { return processor->getUberParamManager(); }
    float normalized (int index, double logical) { return upm().getParamManager()[index]->logicalToNormalized (logical); }

    TempDataFolder home;
    std::unique_ptr<SolvrinProcessor> processor = std::make_unique<SolvrinProcessor>();
    BD_UI_State state { &processor->getUberParamManager() };
    std::vector<Report> reports;
};
} // namespace

TEST_F (UIStateTest, ListenersHearEachChangeOnceInTheOrderTheyRegistered)
{
    // JUCE 7's ListenerList would call the newest first: the panel registers
    // before the editor and must hear of every change before it.
    Recorder panel (reports), editor (reports);
    state.addListener (&panel);
    state.addListener (&editor);
    state.addListener (&panel); // a second add changes nothing

    processor->setParameterNotifyingHost (BDP.depth, normalized (BDP.depth, 7.0));
    processor->setParameterNotifyingHost (BDP.depth, normalized (BDP.depth, 9.0));
    poll();

    ASSERT_EQ (reports.size(), 2u);
    EXPECT_EQ (reports[0].listener, &panel);
    EXPECT_EQ (reports[1].listener, &editor);
    for (const auto& r : reports)
    {
        EXPECT_EQ (r.index, BDP.depth);
        EXPECT_NEAR (r.value, 9.0, 1e-4);
        EXPECT_EQ (r.flags & UberParamManager::FROM_UI, (unsigned) UberParamManager::FROM_UI);
    }

    reports.clear();
    poll();
    EXPECT_TRUE (reports.empty());
}

TEST_F (UIStateTest, AnEditorAndAHostChangeBetweenTwoTicksReportBothSources)
{
    Recorder panel (reports);
    state.addListener (&panel);

    processor->setParameterNotifyingHost (BDP.delta, 1.0f);
    upm().setParameterFromHost (BDP.delta, 0.0f);
    poll();

    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].flags, 0x110u);
    EXPECT_DOUBLE_EQ (reports[0].value, 0.0);
}

TEST_F (UIStateTest, UnwatchedParametersKeepTheirMarksAndOtherBitsSurvive)
{
    BD_UI_State partial (&processor->getUberParamManager());
    partial.addWatchedIndex (BDP.freq);
    Recorder r (reports);
    partial.addListener (&r);

    auto* q = upm().getParamManager()[BDP.q];
    upm().setParameterFromHost (BDP.q, 0.7f);
    upm().setParameterFromHost (BDP.freq, 0.3f);
    q->forceChanged (Parameter::changedForDsp);
    upm().getParamManager()[BDP.freq]->forceChanged (Parameter::changedForDsp);
    partial.checkForUpdates();

    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].index, BDP.freq);
    EXPECT_TRUE (q->isChanged (Parameter::changedForEditor));
    EXPECT_NE (upm().getParamChangeFlags (BDP.q), 0u);
    // Clearing the editor mark leaves the signal path's mark alone.
    EXPECT_TRUE (upm().getParamManager()[BDP.freq]->isChanged (Parameter::changedForDsp));
    EXPECT_FALSE (upm().getParamManager()[BDP.freq]->isChanged (Parameter::changedForEditor));
}

TEST_F (UIStateTest, AListenerRemovedDuringAPollIsNotCalledAgain)
{
    Recorder first (reports), second (reports);
    first.onReport = [&] { state.removeListener (&second); };
    state.addListener (&first);
    state.addListener (&second);

    upm().setParameterFromHost (BDP.q, 0.2f);
    upm().setParameterFromHost (BDP.depth, 0.4f);
    poll();

    ASSERT_EQ (reports.size(), 2u);
    EXPECT_EQ (reports[0].listener, &first);
    EXPECT_EQ (reports[1].listener, &first);
    EXPECT_EQ (state.getNumListeners(), 1);
}

TEST_F (UIStateTest, NoHostChangeIsLostWhileTicksPoll)
{
    // A host thread automates Freq while the message thread polls: whatever
    // interleaving happens, the value last reported equals the parameter's
    // final value once the host stops and one more tick runs.
    double shown = -1.0;
    Recorder panel (reports);
    panel.onReport = [&] { shown = reports.back().value; reports.clear(); };
    state.addListener (&panel);

    std::atomic<bool> stop { false };
    std::thread host ([&]
    {
        juce::Random random (7);
        for (int i = 0; i < 20000; ++i)
            upm().setParameterFromHost (BDP.freq, random.nextFloat());
        stop = true;
    });

    while (! stop)
        poll();
    host.join();
    poll();

    EXPECT_DOUBLE_EQ (shown, upm().getParamManager()[BDP.freq]->getLogicalValue());
}

TEST_F (UIStateTest, EveryReportDuringHostAutomationCarriesItsSource)
{
    // A host thread automates Freq while the message thread polls. Each report
    // stands for host writes only, so each must name FROM_HOST; a source taken
    // apart from its change mark would arrive with another report, or stay
    // behind in the word after the last one.
    struct Counts
    {
        int reports = 0, withoutSource = 0;
    } counts;

    class Counter : public BD_UI_State::Listener
    {
    public:
        explicit Counter (Counts& c) : counts (c) {}
        void uiStateChanged (int index, double, unsigned flags) override
        {
            if (index != BDP.freq)
                return;
            ++counts.reports;
            if ((flags & UberParamManager::FROM_HOST) == 0)
                ++counts.withoutSource;
        }
        Counts& counts;
    } counter (counts);
    state.addListener (&counter);

    constexpr int wantedReports = 20000;
    std::atomic<bool> stop { false };
    std::thread host ([&]
    {
        juce::Random random (11);
        while (! stop)
            upm().setParameterFromHost (BDP.freq, random.nextFloat());
    });

    // However long a loaded machine takes to interleave the two threads this
    // often: every report comes from a poll that saw a host write, so the
    // count grows as long as both threads run; ctest's time-out of the test
    // ends a hang.
    const auto started = juce::Time::getMillisecondCounter();
    while (counts.reports < wantedReports)
        poll();
    stop = true;
    host.join();
    poll();

    std::printf ("[          ] %d reports in %.1f s, %d without FROM_HOST\n", counts.reports,
                 (juce::Time::getMillisecondCounter() - started) / 1000.0, counts.withoutSource);
    ASSERT_GE (counts.reports, wantedReports);
    EXPECT_EQ (counts.withoutSource, 0) << "of " << counts.reports << " reports";
    EXPECT_EQ (upm().getParamChangeFlags (BDP.freq), 0u) << "a source outlived the last report";
    EXPECT_FALSE (upm().getParamManager()[BDP.freq]->isChanged (Parameter::changedForEditor));
}

TEST (BD_UI_State, WithoutAParameterFrontAPollDoesNothing)
{
    BD_UI_State state (nullptr);
    state.addWatchedIndex (0);
    state.checkForUpdates();
    SUCCEED();
}
