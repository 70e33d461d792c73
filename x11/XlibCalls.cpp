// The X11 declarations of JUCE's window system are needed here; this file
// asks for them before anything includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XlibCalls.h"

#if JUCE_LINUX || JUCE_BSD
const XlibCalls& XlibCalls::get()
{
    static juce::DynamicLibrary library ("libX11.so.6");
    static const XlibCalls calls{reinterpret_cast<decltype (&::XNextEvent)> (library.getFunction ("XNextEvent"))};
    return calls;
}
#endif
