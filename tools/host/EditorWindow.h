#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Shows a hosted plug-in's editor in a desktop window, for the command-line
    host: interactively while audio runs (run), or just long enough to save a
    picture of it (saveScreenshot). Both need a display (DISPLAY set; under
    test, a private Xvfb).

    A hosted VST3 editor is a window of the plug-in embedded in ours, so JUCE's
    component snapshots see none of it: the picture is read back from the X
    server (the window with its embedded children).

    Message thread only.
*/
namespace EditorWindow
{
/** The pixels of a component's desktop window as the X server shows them,
    embedded windows of other code included; an invalid image when there is no
    display or the component is not on the desktop. */
juce::Image capture (juce::Component& window);

/** True when `area` of a picture of the host window (as capture() reads it)
    shows the editor painted with its start-up curtain lifted: most of it the
    panel's dark grey, neither black (not painted yet, or under the curtain)
    nor white (the host's window before the editor's own window is sized and
    painted), and some pixel brighter than the half-transparent curtain lets
    any be. `seen`, when given, tells what was found. */
bool showsEditor (const juce::Image& picture, juce::Rectangle<int> area, juce::String* seen = nullptr);

/** Opens the editor and runs the message loop until its window is closed. */
bool run (juce::AudioPluginInstance& plugin, juce::String& error);

/** Opens the editor, waits until it shows (showsEditor; a minute at most),
    writes the window's content as a PNG and closes it again. */
bool saveScreenshot (juce::AudioPluginInstance& plugin, const juce::File& png, juce::String& error);
} // namespace EditorWindow
