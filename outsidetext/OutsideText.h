#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

/**
    The one gate where bytes from outside the plug-in become text: the
    clipboard, network replies, the environment, file contents and file names,
    zip entry names, and texts the host hands in. Everything that turns such
    bytes into a juce::String goes through here first.

    JUCE 7 trusts its UTF-8: CharPointer_UTF8::operator++ steps over the
    continuation bytes a lead byte announces without looking at them, so a
    String that ends in a cut sequence is walked past its terminating zero by
    the first trim(), comparison or search. JUCE's own check
    (CharPointer_UTF8::isValidString) does not help: it lets overlong forms
    (C0 AF for '/') and surrogates (ED A0 80) through, and stops at a zero
    byte as if the text ended there.

    The gate is strict: only the well-formed byte sequences of the Unicode
    standard (its table 3-7) pass. Refused are overlong forms, surrogates
    U+D800..U+DFFF, code points beyond U+10FFFF, the bytes C0, C1 and F5..FF,
    a continuation byte without its lead, a sequence cut short (also at the
    very end) and the zero byte, which a juce::String cannot hold (it would
    silently cut the text there).

    Refused bytes give no text at all (std::nullopt); a text that must be
    shown whatever it holds takes the display forms instead, which replace
    every ill-formed part by U+FFFD, one per maximal ill-formed subpart as
    Unicode recommends.

    Resources compiled into the plug-in are not outside bytes and need no gate.

    Pure functions, safe on any thread; the ones that return text allocate,
    so they are not for the audio thread.
*/
struct OutsideText
{
    /** True when numBytes of bytes are well-formed UTF-8 without a zero byte. */
    static bool isValid (const char* bytes, std::size_t numBytes) noexcept;

    /** True when the bytes a juce::String holds pass isValid: for a String that
        JUCE assembled from outside bytes without looking at them (the X
        clipboard, a text from the host). Reads the bytes as they lie, up to
        the terminating zero, without walking them as characters. */
    static bool isValid (const juce::String& text) noexcept;

    //==============================================================================
    /** The bytes as text, or nothing when they are refused. */
    static std::optional<juce::String> decode (const char* bytes, std::size_t numBytes);

    /** A zero-terminated string (getenv, readdir, realpath, a host's C API);
        nothing for a null pointer or refused bytes. */
    static std::optional<juce::String> decode (const char* zeroTerminated);

    /** The text itself when its bytes pass, else nothing (see isValid (String)). */
    static std::optional<juce::String> check (const juce::String& text);

    /** The variable's value, or nothing when it is unset or its bytes are refused. */
    static std::optional<juce::String> environment (const char* name);

    //==============================================================================
    /** For a text that must be shown: the bytes with every ill-formed part
        (and every zero byte) replaced by U+FFFD. */
    static juce::String decodeForDisplay (const char* bytes, std::size_t numBytes);

    /** decodeForDisplay for a zero-terminated string; empty for a null pointer. */
    static juce::String decodeForDisplay (const char* zeroTerminated);

    /** decodeForDisplay of the bytes a juce::String holds (see isValid (String)). */
    static juce::String forDisplay (const juce::String& text);

    /** The variable's value in its display form, or nothing when it is unset. */
    static std::optional<juce::String> environmentForDisplay (const char* name);
};
