#pragma once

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

// The maker's pages live on the same host as the product page.
inline constexpr const char* manualPage = "https://www.quillonbraelabs.invalid/solvrin/manual";
inline constexpr const char* videoPage = "https://www.quillonbraelabs.invalid/solvrin/video";
inline constexpr const char* bugReportPage = "https://www.quillonbraelabs.invalid/support/bug-report";
inline constexpr const char* storePage = "https://www.quillonbraelabs.invalid/store";
inline constexpr const char* socialPage = "https://www.quillonbraelabs.invalid/social";

/** True for "https://" addresses with a host and for "mailto:" links. */
bool isOpenable (const juce::String& address);

/** Opens the address through the editor services when it is openable;
    returns whether it was handed over. */
bool open (const juce::String& address);
} // namespace BD_SettingsLinks
