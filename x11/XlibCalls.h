#pragma once

// Needs Xlib's declarations: a file that includes this defines
// JUCE_GUI_BASICS_INCLUDE_XHEADERS as 1 before anything includes the module.
#include "JuceX11.h"

#if JUCE_LINUX || JUCE_BSD
/**
    The Xlib functions the X layer calls beside JUCE's table of them
    (X11Symbols): XNextEvent itself, to tell JUCE's table holding it from one
    holding a watch of its calls.
    From the library JUCE loaded (opening it again shares it), opened once
    for the module. A function the library lacks is null.
*/
struct XlibCalls
{
    decltype (&::XNextEvent) nextEvent = nullptr;

    static const XlibCalls& get();
};
#endif
