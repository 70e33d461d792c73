#pragma once

#include "PluginHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Real input on the private test display: xdotool for the mouse, the keys
    and the windows, ImageMagick for screenshots. Every wait turns the message
    loop, so the plug-in's windows keep answering the X server (and the
    clipboard requests of other programs) meanwhile.
*/
namespace DesktopDriver
{
/** Runs a program to its end and returns what it printed. */
inline juce::String run (const juce::StringArray& args)
{
    juce::ChildProcess process;
    if (!process.start (args))
        return {};
    PluginHost::pumpUntil ([&process] { return !process.isRunning(); }, 10000);
    return process.readAllProcessOutput();
}

inline void xdo (const juce::StringArray& args)
{
    juce::StringArray all { "xdotool" };
    all.addArray (args);
    run (all);
}

/** The first visible X window named exactly `name`, or an empty string. */
inline juce::String findWindow (const juce::String& name)
{
    return run ({ "xdotool", "search", "--onlyvisible", "--name", "^" + name + "$" })
        .trim()
        .upToFirstOccurrenceOf ("\n", false, false);
}

inline juce::Rectangle<int> windowGeometry (const juce::String& window)
{
    const auto lines = juce::StringArray::fromLines (run ({ "xdotool", "getwindowgeometry", "--shell", window }));
    auto valueOf = [&lines] (const char* key)
    {
        for (auto& l : lines)
            if (l.startsWith (juce::String (key) + "="))
                return l.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        return 0;
    };
    return { valueOf ("X"), valueOf ("Y"), valueOf ("WIDTH"), valueOf ("HEIGHT") };
}

inline void clickAt (juce::Point<int> p, int button = 1)
{
    xdo ({ "mousemove", "--sync", juce::String (p.x), juce::String (p.y) });
    PluginHost::pumpMessages (100);
    xdo ({ "click", juce::String (button) });
    PluginHost::pumpMessages (300);
}

/** The whole display, as `name`.png in `folder`. */
inline void grabScreen (const juce::File& folder, const juce::String& name)
{
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    run ({ "import", "-window", "root", file.getFullPathName() });
}

/** The built plug-in with its editor in a desktop window, torn down in the
    order a host uses. */
struct HostedEditor
{
    explicit HostedEditor (juce::Point<int> topLeft)
    {
        plugin = PluginHost::load (PluginHost::defaultBundle(), 48000.0, 512, error);
        if (plugin == nullptr || (editor = plugin->createEditorIfNeeded()) == nullptr)
            return;

        window = std::make_unique<juce::DocumentWindow> ("Solvrin", juce::Colours::black, 0, true);
        window->setUsingNativeTitleBar (true);
        window->setContentNonOwned (editor, true);
        window->setTopLeftPosition (topLeft.x, topLeft.y);
        window->setVisible (true);
        PluginHost::pumpMessages (2000);
    }

    ~HostedEditor()
    {
        if (window != nullptr)
            window->clearContentComponent();
        if (plugin != nullptr && editor != nullptr)
            plugin->editorBeingDeleted (editor);
        delete editor;
        window.reset();
        plugin.reset();
    }

    bool isOpen() const { return window != nullptr; }

    /** A point of the editor, in screen coordinates. */
    juce::Point<int> at (int x, int y) const { return editor->getScreenBounds().getPosition() + juce::Point<int> (x, y); }

    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioProcessorEditor* editor = nullptr;
    std::unique_ptr<juce::DocumentWindow> window;
};
} // namespace DesktopDriver
