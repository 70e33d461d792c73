/*
 * Decides which addresses may be opened: open hands one to the launcher only if isOpenable accepts
 * it and a launcher exists, and otherwise returns false.
 */
#include "BD_SettingsLinks.h"

#include "EditorServices.h"

juce::String BD_SettingsLinks::productPage()
{
    return ProductLinks::productPage;
}

bool BD_SettingsLinks::isOpenable (const juce::String& address)
{
    if (address.containsAnyOf (" \t\r\n\"'`\\"))
        return false;
    // "mailto:" itself has 7 characters, so a link without a recipient is refused.
    if (address.startsWith ("mailto:"))
        return address.length() > 7;
    return address.startsWith ("https://") && juce::URL (address).getDomain().isNotEmpty();
}

bool BD_SettingsLinks::open (const juce::String& address)
{
    auto* launcher = EditorServices::get().launcher;
    if (launcher == nullptr || !isOpenable (address))
        return false;
    return launcher->openUrl (juce::URL (address));
}
