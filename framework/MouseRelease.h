#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Lets go of the mouse buttons that JUCE believes held on a component, as a
    release would.

    JUCE's mouse sources keep a pressed button, and the component that took the
    press, until a button-up arrives in a window of the module. When a host
    hides the window it embeds an editor in while a button is held there (a
    plug-in window closed with the mouse still down on a knob; the host keeps
    the editor for the next opening), that button-up goes to another program's
    window, or to none, and never reaches JUCE. JUCE then takes the next press
    anywhere in the module, in another instance's editor too, for a move of
    that old drag: the knob of the hidden editor moves instead of the control
    pressed, its drag never ends, and neither does its change gesture with the
    host. The same holds for an editor deleted with a button down on it.

    Message thread only.
*/
namespace MouseRelease
{
/** Whether a mouse source holds a button down on `root` or on a component
    inside it. */
bool isHeldInside (const juce::Component& root);

/** Every mouse source that holds a button down on `root` or inside it lets go
    of it as a release away from the window would: the component that took
    the press hears the button go up (a knob ends its drag, and with it the
    change gesture it opened with the host) and then the mouse leave, and JUCE
    forgets the buttons, so that the next press starts a gesture of its own
    wherever it is made. The pointer is left where it is: JUCE would put a
    pointer it hid during a drag back onto the control, which is no longer on
    the screen. Nothing when `root` has no window. */
void releaseInside (juce::Component& root);
} // namespace MouseRelease
