// The trap against a real X server: every request here is about a window
// another client has destroyed, so it fails with BadWindow. A handler that
// counts what reaches it stands for the process's handler (a host's), and
// must see exactly the errors that are not the trap's.

#include "ScopedXErrorTrap.h"

#include <gtest/gtest.h>
#include "support/XTestClient.h"

namespace
{
/** The process's handler while a test runs: counts the errors that reach it. */
struct CountingHandler
{
    CountingHandler() : previous (XSetErrorHandler (count)) { errors = 0; }
    ~CountingHandler() { XSetErrorHandler (previous); }

    /** Whether this counter is the process's handler (put back as it was). */
    static bool isInForce()
    {
        const auto current = XSetErrorHandler (count);
        return current == count;
    }

    static int count (Display*, XErrorEvent*)
    {
        ++errors;
        return 0;
    }

    static inline int errors = 0;
    XErrorHandler previous;
};

struct ScopedXErrorTrapTest : ::testing::Test
{
    void SetUp() override
    {
        // JUCE's window system loads the Xlib symbols the trap calls through.
        ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr);
        ASSERT_NE (owner.display, nullptr);
        ASSERT_NE (asker.display, nullptr);
        gone = owner.createWindow (owner.root(), { 0, 0, 10, 10 }, false);
        owner.destroyWindow (gone);
    }

    /** A question about the destroyed window: a request with a reply, whose
        error comes back before the call returns. */
    bool askAboutGoneWindow (Display* display)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        const auto ok = XQueryTree (display, gone, &root, &parent, &children, &count) != 0;
        if (children != nullptr)
            XFree (children);
        return ok;
    }

    /** A request with no reply about the destroyed window: its error comes
        back whenever Xlib next reads from the server. */
    void mapGoneWindow (Display* display) { XMapWindow (display, gone); }

    XTestClient owner, asker;
    ::Window gone = 0;
};
} // namespace

TEST_F (ScopedXErrorTrapTest, KeepsTheErrorsOfItsOwnRequestsAndPutsBackTheHandlerItFound)
{
    for (const bool alreadyLocked : { false, true })
    {
        SCOPED_TRACE (alreadyLocked ? "display locked by the caller (as JUCE's ScopedXLock does)" : "display not locked");
        CountingHandler process;
        if (alreadyLocked)
            XLockDisplay (asker.display);
        {
            ScopedXErrorTrap trap (asker.display);
            EXPECT_FALSE (trap.failed());
            EXPECT_FALSE (askAboutGoneWindow (asker.display));
            EXPECT_TRUE (trap.failed());
            EXPECT_EQ (trap.errorCode(), BadWindow);
            // One without a reply, last: the trap waits for its answer when it ends.
            mapGoneWindow (asker.display);
        }
        if (alreadyLocked)
            XUnlockDisplay (asker.display);
        XSync (asker.display, False);
        EXPECT_EQ (CountingHandler::errors, 0);
        EXPECT_TRUE (CountingHandler::isInForce());
    }
}

TEST_F (ScopedXErrorTrapTest, LeavesEarlierRequestsAndOtherDisplaysToTheHandlerItFound)
{
    CountingHandler process;
    mapGoneWindow (asker.display); // sent, its error not read yet
    {
        ScopedXErrorTrap trap (asker.display);
        XSync (asker.display, False); // reads the earlier error while the trap lives
        EXPECT_EQ (CountingHandler::errors, 1);
        EXPECT_FALSE (askAboutGoneWindow (owner.display));
        EXPECT_EQ (CountingHandler::errors, 2);
        EXPECT_FALSE (trap.failed());
    }
    EXPECT_TRUE (CountingHandler::isInForce());
}

TEST_F (ScopedXErrorTrapTest, NestedTrapsEachKeepTheirOwnErrors)
{
    CountingHandler process;
    {
        ScopedXErrorTrap outer (asker.display);
        {
            ScopedXErrorTrap inner (asker.display);
            EXPECT_FALSE (askAboutGoneWindow (asker.display));
            EXPECT_TRUE (inner.failed());
        }
        EXPECT_FALSE (outer.failed());
        EXPECT_FALSE (askAboutGoneWindow (asker.display));
        EXPECT_TRUE (outer.failed());
    }
    EXPECT_EQ (CountingHandler::errors, 0);
    EXPECT_TRUE (CountingHandler::isInForce());
}

TEST_F (ScopedXErrorTrapTest, AroundEventHandlingKeepsEveryErrorReadAndReadsNothingWhenItEnds)
{
    CountingHandler process;
    mapGoneWindow (asker.display); // sent before the trap, its error not read yet
    {
        ScopedXErrorTrap trap (asker.display, ScopedXErrorTrap::Keeps::everythingRead);
        XSync (asker.display, False); // the handling of events reads it
        EXPECT_TRUE (trap.failed());
        mapGoneWindow (asker.display); // sent last: the trap ends without waiting for the answer
    }
    EXPECT_EQ (CountingHandler::errors, 0);
    XSync (asker.display, False);
    EXPECT_EQ (CountingHandler::errors, 1);
    EXPECT_TRUE (CountingHandler::isInForce());
}
