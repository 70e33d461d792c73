#include "DynamicHelpOverlay.h"

DynamicHelpOverlay::DynamicHelpOverlay()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}
