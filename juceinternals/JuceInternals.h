#pragma once

// What every file that reaches past JUCE's public interface includes: a file
// that includes JUCE's private headers or its X11 declarations, re-implements
// or wraps a class of JUCE's internals (its VST3 client's controller and
// views), reads data exactly as a JUCE reader does (the VST3 client's state
// stream, the JSON parser), copies a constant or a rule from its sources
// (its X11 key translation), or relies on a behaviour of its internals (the
// name of its menu windows, where it asks hitTest, how its mouse sources end
// a drag).
#include <juce_core/juce_core.h>

// That code was written against JUCE 7.0.5 and read in its sources. Another
// JUCE may keep compiling it and behave otherwise (a private header changed,
// a constant renumbered, an internal call dropped, a window renamed): read
// every such file again against the new sources before changing this version.
static_assert (JUCE_VERSION == 0x070005,
               "Solvrin reaches into JUCE 7.0.5's internals (private headers, classes of its VST3 client, "
               "copied constants and rules, behaviour of its internals): check every file that includes "
               "JuceInternals.h against this JUCE's sources, then change the version here and in CMakeLists.txt");
