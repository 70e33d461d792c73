#pragma once

/** Lookups in the embedded resource table that are safe for any argument.

    JUCE's generated BinaryData::getNamedResourceOriginalFilename hands its
    argument straight to strcmp, so a null name would crash; callers that may
    hold a null or foreign name go through here instead. Read-only data: any
    thread may call these at any time.
*/
namespace ResourceLookup
{
    /** The file name the resource was made from ("opensans-bold-webfont.ttf" for
        "opensansboldwebfont_ttf"), or nullptr when the identifier is null or not in
        the table.
    */
    const char* getOriginalFilename (const char* identifier) noexcept;
} // namespace ResourceLookup
