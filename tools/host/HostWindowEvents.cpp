#include "HostWindowEvents.h"

#include "QueuedWindowEvents.h"

void HostWindowEvents::timerCallback()
{
    QueuedWindowEvents::dispatch();
}
