#pragma once

#include "support/AwaitWrites.h"

#include <juce_core/juce_core.h>

/** A value chosen through store's setConfigValue (a configuration store or a
    locked front), waited for until its write on the file write queue has
    ended: true when the value was taken and its write told no failure. The
    store writes behind its callers; a test that looks at the file or at the
    failures told looks once the write is done. False too when the write took
    longer than the generous bound (writesDone). */
template <typename Store>
bool storeAndWait (Store& store, const juce::String& section, const juce::String& key, const juce::String& value)
{
    const auto told = store.getWriteReport().lastFailure().sequence;
    const bool taken = store.setConfigValue (section, key, value);
    const bool written = writesDone();
    return taken && written && store.getWriteReport().lastFailure().sequence == told;
}
