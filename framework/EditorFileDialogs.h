#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    File choosers of the local-data export and import. The production form runs
    the desktop's native chooser; tests answer with a file of their own (or
    none, for a dismissed chooser). Results arrive asynchronously on the
    message thread.

    Every answer passes the gate for outside text before it reaches the
    caller: the native chooser's answer is a helper program's output (zenity
    or kdialog), which JUCE takes as UTF-8 unchecked. A path that is not UTF-8
    text never reaches the caller as a file: the caller gets it as refused,
    in a form that can be shown, so it can tell the user.
*/
class EditorFileDialogs
{
public:
    virtual ~EditorFileDialogs() = default;

    /** What the user chose, as it reaches the caller. */
    struct Choice
    {
        juce::File file;          ///< the chosen file; juce::File() when cancelled or refused
        juce::String refusedPath; ///< a refused answer's path in its display form; empty otherwise

        bool cancelled() const noexcept { return file == juce::File() && refusedPath.isEmpty(); }
        bool refused() const noexcept { return refusedPath.isNotEmpty(); }
    };

    using Result = std::function<void (const Choice&)>;

    void chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                           Result result)
    {
        launchSave (title, initial, patterns, screened (std::move (result)));
    }

    void chooseFileToOpen (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                           Result result)
    {
        launchOpen (title, initial, patterns, screened (std::move (result)));
    }

    /** The answer through the gate: the file when its path is UTF-8 text,
        else refused (an empty answer is a cancel). */
    static Choice screen (const juce::File& answer);

protected:
    /** The chooser's own answer, an empty File for a cancel. */
    using Answer = std::function<void (const juce::File&)>;

    virtual void launchSave (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                             Answer answer) = 0;
    virtual void launchOpen (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                             Answer answer) = 0;

private:
    static Answer screened (Result result)
    {
        return [result = std::move (result)] (const juce::File& answer) { result (screen (answer)); };
    }
};

/** The desktop's native chooser (zenity or kdialog on Linux). One chooser at a
    time: a new request replaces one still open. */
class SystemEditorFileDialogs : public EditorFileDialogs
{
protected:
    void launchSave (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                     Answer answer) override
    {
        launch (title, initial, patterns, juce::FileBrowserComponent::saveMode
                                              | juce::FileBrowserComponent::warnAboutOverwriting,
                std::move (answer));
    }

    void launchOpen (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                     Answer answer) override
    {
        launch (title, initial, patterns, juce::FileBrowserComponent::openMode, std::move (answer));
    }

private:
    void launch (const juce::String& title, const juce::File& initial, const juce::String& patterns, int mode,
                 Answer answer)
    {
        chooser = std::make_unique<juce::FileChooser> (title, initial, patterns);
        chooser->launchAsync (mode | juce::FileBrowserComponent::canSelectFiles,
                              [answer] (const juce::FileChooser& fc) { answer (fc.getResult()); });
    }

    std::unique_ptr<juce::FileChooser> chooser;
};
