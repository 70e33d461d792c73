#pragma once

/**
    The maker's web addresses that the editors open: the product page (also
    the update notice's target), the manual, the video tutorial, the bug
    report form, the store, the social page and the support mail address.
    Constants only: nothing taken from a reply or a file is ever opened.
*/
namespace ProductLinks
{
inline constexpr const char* productPage = "https://www.quillonbraelabs.com/products/solvrin";
inline constexpr const char* manualPage = "https://www.quillonbraelabs.com/products/solvrin/manual";
inline constexpr const char* videoPage = "https://www.quillonbraelabs.com/products/solvrin/video";
inline constexpr const char* bugReportPage = "https://www.quillonbraelabs.com/support/bug-report";
inline constexpr const char* storePage = "https://www.quillonbraelabs.com/store";
inline constexpr const char* socialPage = "https://www.facebook.com/quillonbraelabs";
inline constexpr const char* supportAddress = "support@quillonbraelabs.com";
} // namespace ProductLinks
