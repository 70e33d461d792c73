#include "PointerWindowOrder.h"
#include "JuceX11.h"

namespace
{
/** Whether no desktop component lies in front of `c` in JUCE's order, apart
    from those kept on top of it. */
bool isInFront (juce::Component& c)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* other = desktop.getComponent (i);
        if (other == &c)
            return true;
        if (!other->isAlwaysOnTop() || c.isAlwaysOnTop())
            return false;
    }
    return true;
}
} // namespace

void PointerWindowOrder::bringToFront (juce::ComponentPeer& peer)
{
    if (juce::Component::getNumCurrentlyModalComponents() == 0 && !isInFront (peer.getComponent()))
        peer.handleBroughtToFront();
}
