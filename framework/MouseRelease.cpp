#include "MouseRelease.h"
#include "JuceX11.h"

namespace
{
bool holds (const juce::MouseInputSource& source, const juce::Component& root)
{
    auto* component = source.getComponentUnderMouse();
    return source.isDragging() && component != nullptr && (component == &root || root.isParentOf (component));
}
} // namespace

bool MouseRelease::isHeldInside (const juce::Component& root)
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (holds (source, root))
            return true;
    return false;
}

void MouseRelease::releaseInside (juce::Component& root)
{
    auto* peer = root.getPeer();
    if (peer == nullptr)
        return;

    // A copy: the release runs the components' own handlers.
    const auto sources = juce::Desktop::getInstance().getMouseSources();
    for (auto source : sources)
    {
        if (!holds (source, root))
            continue;

        // Without the pointer hidden for the drag, JUCE has nothing to put
        // back when the button goes up (a knob's drag hides it).
        source.enableUnboundedMouseMovement (false, true);

        // The button-up as JUCE's own handler of one passes it on: the
        // buttons go from the modifiers first, then the event goes to the
        // window where the press was made, at a place outside it, where the
        // pointer of a window that is not on the screen is.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        peer->handleMouseEvent (source.getType(), {-1.0f, -1.0f}, juce::ModifierKeys::currentModifiers,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis(), {}, source.getIndex());
    }
}
