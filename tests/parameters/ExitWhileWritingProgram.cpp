// A process that returns from main while a write is still on the file write
// queue, the write reading a document: JUCE keeps a document's names in its
// pool of strings, which this program makes only after the queue's first
// use, as a process that posts before it reads any document does. The
// write must run before the statics it uses go. Exits with 0 from main;
// anything else at exit (a crash, a sanitizer's report) is the failure
// FileWriteQueueTest looks for.

#include "FileWriteQueue.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdio>
#include <thread>

int main()
{
    FileWriteQueue::waitFor (FileWriteQueue::post ([] {}), -1);

    // JUCE's pool of names, made after the queue.
    const auto first = juce::parseXML ("<first a=\"1\"/>");

    FileWriteQueue::post (
        []
        {
            // Still running as main returns.
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            const auto read = juce::parseXML ("<late name=\"during exit\" other=\"2\"/>");
            std::printf ("read during exit: %s\n", read != nullptr ? "yes" : "no");
        });

    std::printf ("returning with a write on its way\n");
    return first != nullptr ? 0 : 2;
}
