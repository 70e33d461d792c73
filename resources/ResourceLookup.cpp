/*
 * Filters out null before the generated resource table is searched.
 */
#include "ResourceLookup.h"

#include <BinaryData.h>

namespace ResourceLookup
{
const char* getOriginalFilename (const char* identifier) noexcept
{
    if (identifier == nullptr)
        return nullptr;

    // The result points into BinaryData's static strings, so callers never free it.
    return BinaryData::getNamedResourceOriginalFilename (identifier);
}
} // namespace ResourceLookup
