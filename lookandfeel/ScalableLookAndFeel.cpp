/*
 * Has PopupMenuFocus watch each menu window once LookAndFeel_V4 has prepared it.
 */
#include "ScalableLookAndFeel.h"

#include "PopupMenuFocus.h"

namespace juce
{
void ScalableLookAndFeel::preparePopupMenuWindow (Component& menuWindow)
{
    LookAndFeel_V4::preparePopupMenuWindow (menuWindow);
    PopupMenuFocus::watch (menuWindow);
}
} // namespace juce
