#include <gtest/gtest.h>

#include "BD_Algorithm_GUI_Bridge.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    BD_Algorithm_GUI_Bridge::MeterData meters (double a, double b)
    {
        BD_Algorithm_GUI_Bridge::MeterData d (2, arma::Col<double> (1));
        d[0][0] = a;
        d[1][0] = b;
        return d;
    }
}

TEST (BD_Algorithm_GUI_Bridge, SlotIndicesRotateAndTheReaderSeesThePushBeforeTheNewest)
{
    BD_Algorithm_GUI_Bridge bridge;
    EXPECT_FALSE (bridge.hasNewData());

    const struct
    {
        int ready, spare, write;
    } expected[] = { { 2, 0, 1 }, { 1, 2, 0 }, { 0, 1, 2 }, { 2, 0, 1 } };

    double c0 = 99, c1 = 99;
    for (int push = 0; push < 4; ++push)
    {
        bridge.pushData (meters (-push, -10 - push));
        EXPECT_EQ (bridge.getReadyIndex(), expected[push].ready) << push;
        EXPECT_EQ (bridge.getSpareIndex(), expected[push].spare) << push;
        EXPECT_EQ (bridge.getWriteIndex(), expected[push].write) << push;
        EXPECT_TRUE (bridge.hasNewData());

        const bool got = bridge.readMeterValues (c0, c1);
        EXPECT_FALSE (bridge.hasNewData());
        if (push == 0)
        {
            EXPECT_FALSE (got); // the spare slot is still empty
        }
        else
        {
            ASSERT_TRUE (got);
            EXPECT_EQ (c0, -(push - 1));
            EXPECT_EQ (c1, -10 - (push - 1));
        }
    }
}

TEST (BD_Algorithm_GUI_Bridge, SeveralPushesBetweenReadsGiveThePushBeforeTheNewest)
{
    BD_Algorithm_GUI_Bridge bridge;
    for (int i = 1; i <= 7; ++i)
        bridge.pushData (meters (-i, -i));
    const auto data = bridge.readData();
    ASSERT_EQ (data.size(), 2u);
    EXPECT_EQ (data[0][0], -6.0);
    EXPECT_FALSE (bridge.hasNewData());
}

TEST (BD_Algorithm_GUI_Bridge, AReaderThreadOnlyEverSeesWholePushesInOrder)
{
    // One writer and one reader thread at the engine's 120 pushes a second and
    // the editor's polling faster than that: every read is one whole push (both
    // columns from the same push) and pushes are seen in order. The writer
    // goes on past its 150 pushes until the reader has read 51 of them, however
    // seldom a loaded machine lets the reader run.
    BD_Algorithm_GUI_Bridge bridge;
    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 };
    std::thread writer ([&]
    {
        auto data = meters (0, 0);
        for (int k = 1; k <= 150 || reads < 51; ++k)
        {
            data[0][0] = k;
            data[1][0] = -k;
            bridge.pushData (data);
            std::this_thread::sleep_for (std::chrono::microseconds (8333));
        }
        done = true;
    });

    int torn = 0, backwards = 0;
    double last = 0;
    while (! done)
    {
        double c0 = 0, c1 = 0;
        if (bridge.readMeterValues (c0, c1))
        {
            ++reads;
            torn += c1 != -c0 ? 1 : 0;
            backwards += c0 < last ? 1 : 0;
            last = c0;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    writer.join();

    EXPECT_GT (reads.load(), 50);
    EXPECT_EQ (torn, 0);
    EXPECT_EQ (backwards, 0);
}

TEST (BD_Algorithm_GUI_Bridge, AReaderOvertakenByTheWriterStillGetsOnlyWholePushes)
{
    // The writer pushes as fast as it can, so the reader's slot is rotated back
    // into writing while the reader copies it: every value read must still
    // come from one single push (all four values of a push are equal). The
    // writer goes on until the reader has had its reads, however the two
    // threads are scheduled on a busy machine.
    BD_Algorithm_GUI_Bridge bridge;
    std::atomic<bool> done { false };
    std::atomic<int> pushes { 0 };
    std::thread writer ([&]
    {
        BD_Algorithm_GUI_Bridge::MeterData data (BD_Algorithm_GUI_Bridge::maxColumns,
                                                 arma::Col<double> (BD_Algorithm_GUI_Bridge::maxRows));
        for (int k = 1; ! done; ++k)
        {
            for (auto& column : data)
                column.fill (k);
            bridge.pushData (data);
            pushes.store (k, std::memory_order_relaxed);
        }
    });

    constexpr int wantedReads = 2000, wantedPushes = 200000;
    constexpr long maxAttempts = 50'000'000; // a reader starved for good fails, not hangs
    int reads = 0, torn = 0;
    for (long attempt = 0; (reads < wantedReads || pushes < wantedPushes) && attempt < maxAttempts; ++attempt)
    {
        const auto data = bridge.readData();
        if (data.empty())
            continue;
        ++reads;
        const double first = data[0][0];
        for (const auto& column : data)
            for (const double v : column)
                torn += v != first ? 1 : 0;
    }
    done = true;
    writer.join();

    EXPECT_GE (reads, wantedReads) << "the reader was starved by the writer";
    EXPECT_EQ (torn, 0);
}
