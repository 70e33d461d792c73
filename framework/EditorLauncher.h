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

/** The desktop's default handlers. */
class SystemEditorLauncher : public EditorLauncher
{
public:
    bool openUrl (const juce::URL& url) override { return url.launchInDefaultBrowser(); }
    bool openFolder (const juce::File& folder) override { return folder.startAsProcess(); }
};
