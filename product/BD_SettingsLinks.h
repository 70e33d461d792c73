#pragma once

#include "ProductLinks.h"

#include <juce_core/juce_core.h>

/**
    The fixed addresses the settings dialog opens, and the one rule for opening
    any address: only https pages and mailto links, handed to the editor
    services' opener (an argument vector, never a shell line). Nothing taken
    from a reply or a file is ever opened. Message thread.
*/
namespace BD_SettingsLinks
{
/** The product page, the same one the update notice opens. */
juce::String productPage();

// The maker's pages, kept with the product page in one place.
inline constexpr const char* manualPage = ProductLinks::manualPage;
inline constexpr const char* videoPage = ProductLinks::videoPage;
inline constexpr const char* bugReportPage = ProductLinks::bugReportPage;
inline constexpr const char* storePage = ProductLinks::storePage;
inline constexpr const char* socialPage = ProductLinks::socialPage;

/** True for "https://" addresses with a host and for "mailto:" links. */
bool isOpenable (const juce::String& address);

/** Opens the address through the editor services when it is openable;
    returns whether it was handed over. */
bool open (const juce::String& address);
} // namespace BD_SettingsLinks
