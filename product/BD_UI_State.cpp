#include "BD_UI_State.h"

#include "UberParamManager.h"

#include <algorithm>

void BD_UI_State::addWatchedIndex (int index)
{
    watchedIndices.addIfNotAlreadyThere (index);
}

void BD_UI_State::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void BD_UI_State::removeListener (Listener* listener)
{
    // Nulled rather than erased, so that a poll in progress keeps its place;
    // checkForUpdates compacts the list afterwards.
    std::replace (listeners.begin(), listeners.end(), listener, static_cast<Listener*> (nullptr));
}

void BD_UI_State::checkForUpdates()
{
    if (paramManager == nullptr)
        return;

    auto& pm = paramManager->getParamManager();

    for (const int index : watchedIndices)
    {
        auto* p = pm[index];
        if (p == nullptr || ! p->isChanged (Parameter::changedForEditor))
            continue;

        // Every writer sets the value, the mark and the source word under the
        // front's lock, one after the other. Taken without it, a poll between
        // a writer's mark and its source (or its source and its mark, in
        // whichever order it publishes them) reports the change without its
        // source and leaves the source to a later report. Under the lock the
        // three are taken together; the listeners are called after it.
        double value = 0.0;
        unsigned flags = 0;
        {
            const juce::ScopedLock sl (paramManager->getLock());
            if (! p->isChangedReset (Parameter::changedForEditor))
                continue;
            flags = __atomic_exchange_n (&p->paramChangeFlags, 0u, __ATOMIC_RELAXED);
            value = p->getLogicalValue();
        }

        for (size_t i = 0; i < listeners.size(); ++i)
            if (auto* l = listeners[i])
                l->uiStateChanged (index, value, flags);
    }

    listeners.erase (std::remove (listeners.begin(), listeners.end(), nullptr), listeners.end());
}
