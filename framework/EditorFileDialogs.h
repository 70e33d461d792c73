#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    File choosers of the local-data export and import. The production form runs
    the desktop's native chooser; tests answer with a file of their own (or
    none, for a dismissed chooser). Results arrive asynchronously on the
    message thread; an empty File means the user cancelled.
*/
class EditorFileDialogs
{
public:
    virtual ~EditorFileDialogs() = default;

    using Result = std::function<void (const juce::File&)>;

    virtual void chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                                   Result result) = 0;
    virtual void chooseFileToOpen (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                                   Result result) = 0;
};

/** The desktop's native chooser (zenity or kdialog on Linux). One chooser at a
    time: a new request replaces one still open. */
class SystemEditorFileDialogs : public EditorFileDialogs
{
public:
    void chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                           Result result) override
    {
        launch (title, initial, patterns, juce::FileBrowserComponent::saveMode
                                              | juce::FileBrowserComponent::warnAboutOverwriting,
                std::move (result));
    }

    void chooseFileToOpen (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                           Result result) override
    {
        launch (title, initial, patterns, juce::FileBrowserComponent::openMode, std::move (result));
    }

private:
    void launch (const juce::String& title, const juce::File& initial, const juce::String& patterns, int mode,
                 Result result)
    {
        chooser = std::make_unique<juce::FileChooser> (title, initial, patterns);
        chooser->launchAsync (mode | juce::FileBrowserComponent::canSelectFiles,
                              [result] (const juce::FileChooser& fc) { result (fc.getResult()); });
    }

    std::unique_ptr<juce::FileChooser> chooser;
};
