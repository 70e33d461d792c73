#pragma once

#include <juce_core/juce_core.h>

/**
    Opens what leaves the plug-in for another program: web pages and mail links
    in the default browser, folders in the file manager. Tests record the
    requests instead. Message thread.
*/
class EditorLauncher
{
public:
    virtual ~EditorLauncher() = default;

    /** Returns whether the request was handed to the system. */
    virtual bool openUrl (const juce::URL& url) = 0;
    virtual bool openFolder (const juce::File& folder) = 0;
};

/**
    The desktop's opener, xdg-open, started with an argument vector: the URL or
    folder is one argument of its own and never passes through a shell (JUCE 7's
    URL::launchInDefaultBrowser and File::startAsProcess build a "/bin/sh -c"
    command line from it). Only https:// addresses with a host, mailto: links
    and existing folders are handed on, and no text with blanks or control
    characters (a well-formed URL has them escaped).

    The opener runs detached from the caller: its output is discarded and it is
    not waited for; openers that have ended are reaped on the next request.
    Message thread.
*/
class SystemEditorLauncher : public EditorLauncher
{
public:
    /** `opener` is looked up in PATH unless it is a path. */
    explicit SystemEditorLauncher (const juce::String& opener = "xdg-open");
    ~SystemEditorLauncher() override;

    bool openUrl (const juce::URL& url) override;
    bool openFolder (const juce::File& folder) override;

    /** Whether openUrl would hand this address on. */
    static bool isOpenableUrl (const juce::String& address);

private:
    bool launch (const juce::String& argument);

    juce::String opener;
    juce::OwnedArray<juce::ChildProcess> openers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemEditorLauncher)
};
