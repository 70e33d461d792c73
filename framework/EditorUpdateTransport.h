#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    Carries the update lookup's request to the update service and its reply
    back. Tests answer with replies of their own and record the requests. The
    reply (empty text and false on failure) arrives on the message thread.
*/
class EditorUpdateTransport
{
public:
    virtual ~EditorUpdateTransport() = default;

    using Reply = std::function<void (bool ok, const juce::String& body)>;

    virtual void fetch (const juce::URL& url, Reply reply) = 0;
};
