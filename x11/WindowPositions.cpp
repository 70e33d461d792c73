// JUCE's X11 declarations: Xlib is reached through the symbols JUCE loads at
// run time, so the plug-in does not link libX11 itself.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowPositions.h"
#include "JuceX11.h"

#include "HostWindowWatch.h"
#include "ScopedXErrorTrap.h"

#include <limits>

#if JUCE_LINUX || JUCE_BSD
juce::Point<int> WindowPositions::pointerRelativeTo (const juce::Component& component)
{
    auto* display = juceDisplay();
    auto* peer = component.getPeer();
    if (display == nullptr || peer == nullptr)
        return component.getMouseXYRelative();

    auto* x = juce::X11Symbols::getInstance();
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    bool sameScreen = false;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        sameScreen = x->xQueryPointer (display, windowOf (*peer), &root, &child, &rootX, &rootY, &windowX, &windowY,
                                       &mask) != False;
    }
    // On another screen of the display: nowhere near the component.
    if (!sameScreen)
        return {std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::min() / 2};

    // From the window's pixels to its component, then to this one: both lie
    // in the same window, so no screen position comes into it.
    const auto inWindow = juce::Point<float> ((float)windowX, (float)windowY) / peer->getPlatformScaleFactor();
    return component.getLocalPoint (&peer->getComponent(), inWindow).roundToInt();
}

bool WindowPositions::isPointerOver (const juce::Component& component)
{
    if (auto* peer = component.getPeer(); peer != nullptr && juceDisplay() != nullptr)
        if (auto* watch = HostWindowWatch::of (windowOf (*peer)))
        {
            auto& top = peer->getComponent();
            if (top.getLocalArea (&component, component.getLocalBounds()) == top.getLocalBounds())
                return watch->pointerInside();
        }
    return component.getLocalBounds().contains (pointerRelativeTo (component));
}

juce::Point<int> WindowPositions::screenPositionOf (const juce::Component& component)
{
    auto* display = juceDisplay();
    auto* peer = component.getPeer();
    if (display == nullptr || peer == nullptr)
        return component.getScreenPosition();

    auto* x = juce::X11Symbols::getInstance();
    int screenX = 0, screenY = 0;
    if (auto* watch = HostWindowWatch::of (windowOf (*peer)))
    {
        // Followed from the events of the windows on the way: nothing to ask.
        screenX = watch->screenPosition().x;
        screenY = watch->screenPosition().y;
    }
    else
    {
        ::Window child = 0;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        if (!x->xTranslateCoordinates (display, windowOf (*peer), x->xDefaultRootWindow (display), 0, 0, &screenX,
                                       &screenY, &child))
            return component.getScreenPosition();
    }
    const auto window = juce::Point<float> ((float)screenX, (float)screenY) / peer->getPlatformScaleFactor();
    return (window + peer->getComponent().getLocalPoint (&component, juce::Point<float>())).roundToInt();
}
bool WindowPositions::isShowing (const juce::Component& component)
{
    auto* peer = component.getPeer();
    auto* watch = peer != nullptr && juceDisplay() != nullptr ? HostWindowWatch::of (windowOf (*peer)) : nullptr;
    if (watch == nullptr || watch->host() == 0)
        return component.isShowing();
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}

bool WindowPositions::isViewable (const juce::Component& component)
{
    auto* display = juceDisplay();
    auto* peer = component.getPeer();
    if (display == nullptr || peer == nullptr)
        return component.isShowing();

    if (auto* watch = HostWindowWatch::of (windowOf (*peer)))
        return watch->isViewable(); // followed from the events of the windows on the way

    // The host may destroy its window around ours, and ours with it, at any
    // moment: then it is not on the screen either.
    XWindowAttributes attributes {};
    const ScopedXErrorTrap trap (display);
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, windowOf (*peer), &attributes) == 0)
        return false;
    return attributes.map_state == IsViewable;
}
#else
juce::Point<int> WindowPositions::pointerRelativeTo (const juce::Component& component)
{
    return component.getMouseXYRelative();
}

bool WindowPositions::isShowing (const juce::Component& component)
{
    return component.isShowing();
}

bool WindowPositions::isPointerOver (const juce::Component& component)
{
    return component.getLocalBounds().contains (pointerRelativeTo (component));
}

juce::Point<int> WindowPositions::screenPositionOf (const juce::Component& component)
{
    return component.getScreenPosition();
}

bool WindowPositions::isViewable (const juce::Component& component)
{
    return component.isShowing();
}
#endif
