/*
 * Opens an XTestClient for each call; without a display the answer is false.
 */
#include "support/WindowManagerSync.h"

#include "support/XTestClient.h"

bool WindowManagerSync::caughtUp (int timeoutMs)
{
    XTestClient x;
    return x.display != nullptr && (! x.hasWindowManager() || x.syncWithWindowManager (timeoutMs));
}
