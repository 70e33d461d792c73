/*
 * Fills one table of function pointers by name at run time and shares it. The first call opens the
 * library and does the lookups; later calls return the same constant table, so a caller needs to
 * test only `connect` before using the rest.
 */
#include "XcbCalls.h"

#include <juce_core/juce_core.h>

const XcbCalls& XcbCalls::get()
{
    // Static because the table's pointers are valid only while the library stays open.
    static juce::DynamicLibrary library ("libxcb.so.1");
    static const XcbCalls calls = []
    {
        XcbCalls c;
        // The cast takes its type from the field, so a misspelt name compiles and gives null.
        const auto load = [] (auto& function, const char* name)
        { function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (library.getFunction (name)); };
        load (c.connect, "xcb_connect");
        load (c.disconnect, "xcb_disconnect");
        load (c.hasError, "xcb_connection_has_error");
        load (c.fileDescriptor, "xcb_get_file_descriptor");
        load (c.flush, "xcb_flush");
        load (c.pollForEvent, "xcb_poll_for_event");
        load (c.grabKey, "xcb_grab_key");
        load (c.ungrabKey, "xcb_ungrab_key");
        load (c.allowEvents, "xcb_allow_events");
        load (c.sendEvent, "xcb_send_event");
        load (c.getInputFocus, "xcb_get_input_focus");
        load (c.getInputFocusReply, "xcb_get_input_focus_reply");
        const bool complete = c.disconnect != nullptr && c.hasError != nullptr && c.fileDescriptor != nullptr
                              && c.flush != nullptr && c.pollForEvent != nullptr && c.grabKey != nullptr
                              && c.ungrabKey != nullptr && c.allowEvents != nullptr && c.sendEvent != nullptr
                              && c.getInputFocus != nullptr && c.getInputFocusReply != nullptr;
        // If only xcb_send_event is missing, `connect` is cleared though its own lookup succeeded.
        if (!complete)
            c.connect = nullptr;
        return c;
    }();
    return calls;
}
