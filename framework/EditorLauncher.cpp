/*
 * Checks each request, then starts the opener program with the address or folder path as its one
 * argument. Both kinds of request end in launch, which keeps the started processes in openers and
 * drops the finished ones before starting another.
 */
#include "EditorLauncher.h"

SystemEditorLauncher::SystemEditorLauncher (const juce::String& openerProgram) : opener (openerProgram) {}

// Openers still running are left to finish on their own.
SystemEditorLauncher::~SystemEditorLauncher() = default;

bool SystemEditorLauncher::isOpenableUrl (const juce::String& address)
{
    for (auto p = address.getCharPointer(); !p.isEmpty(); ++p)
        if (*p <= ' ' || *p == 0x7f)
            return false;

    if (address.startsWithIgnoreCase ("mailto:"))
        return true;

    if (!address.startsWithIgnoreCase ("https://"))
        return false;
    const auto authority = address.fromFirstOccurrenceOf ("://", false, false)
                               .upToFirstOccurrenceOf ("/", false, false)
                               .upToFirstOccurrenceOf ("?", false, false)
                               .upToFirstOccurrenceOf ("#", false, false);
    return authority.isNotEmpty() && !authority.containsChar ('@');
}

bool SystemEditorLauncher::openUrl (const juce::URL& url)
{
    // The text checked is the very text launched, GET parameters included.
    const auto address = url.toString (true);
    return isOpenableUrl (address) && launch (address);
}

bool SystemEditorLauncher::openFolder (const juce::File& folder)
{
    return folder.isDirectory() && launch (folder.getFullPathName());
}

bool SystemEditorLauncher::launch (const juce::String& argument)
{
    // Reaps the openers that have ended (isRunning waits for them without blocking).
    for (int i = openers.size(); --i >= 0;)
        if (!openers[i]->isRunning())
            openers.remove (i);

    auto child = std::make_unique<juce::ChildProcess>();
    // On failure the unique_ptr frees the child, so openers holds only processes that started.
    if (!child->start (juce::StringArray {opener, argument}, 0))
        return false;
    openers.add (child.release());
    return true;
}
