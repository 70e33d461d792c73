#pragma once

#include <juce_graphics/juce_graphics.h>

/** Turns a compiled-in font file into a JUCE typeface, safely.

    JUCE 7 on Linux dereferences a null FreeType face when it is handed bytes
    that FreeType cannot open (or a font with no character map), so the bytes
    are opened with FreeType first. A block that fails the check gives JUCE's
    default sans-serif typeface instead, so callers never receive a null
    typeface and never crash.

    Stateless; thread-safe (each check uses its own FreeType library handle).
    Allocates: the typeface keeps its own copy of the font bytes.
*/
class EmbeddedTypeface
{
public:
    /** True when FreeType opens the block as a scalable face with at least one
        character map and a non-zero ascender-to-descender span. */
    static bool isUsableFontData (const void* data, size_t numBytes);

    /** A typeface made from the block, or the fallback when the block is unusable;
        never null. */
    static juce::Typeface::Ptr create (const void* data, size_t numBytes);

    /** JUCE's default sans-serif typeface for the given style flags; never null. */
    static juce::Typeface::Ptr createFallback (int styleFlags);

private:
    EmbeddedTypeface() = delete;
};
