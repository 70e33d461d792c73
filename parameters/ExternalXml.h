#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/**
    The one door through which XML text from outside the plug-in is parsed:
    host state blocks, pasted share codes, configuration and preset files,
    and the undo history that travels inside a state.

    JUCE's own parser trusts its input: it recurses once per nesting level
    (tens of thousands of nested elements overflow the stack), reads past
    its buffer on invalid UTF-8 near the end of the text, and never returns
    from a processing instruction followed by text inside an element. So
    every outside text passes a gate first, and only what the gate accepts
    reaches JUCE's parser:
    - at most maxBytes bytes;
    - valid UTF-8 without NUL characters, as the outside-text gate
      (OutsideText::isValid) reads it, checked before any juce::String is
      made of the bytes;
    - well-formed XML as expat (Debian's libexpat, fuzzed for years) reads it,
      with the encoding fixed to UTF-8 whatever the declaration says (a
      byte-order mark before the document, which XML allows, is read past);
    - no DTD (so no entity declarations) and no processing instruction: only
      the XML declaration may precede the root;
    - nesting no deeper than maxDepth elements (the root counts as 1).
    Expat keeps its element stack on the heap, so the depth is known before
    JUCE's recursive parser sees the text.

    A refused text parses to nullptr, exactly as an unreadable one does, and
    each reader then does what it does with an unreadable document.

    The element-name helpers are the one way outside documents are matched:
    names compare without regard to case (JUCE's hasTagName and getChildByName
    assert on a case difference in debug builds).

    Pure functions, safe on any thread; not for the audio thread (they allocate).
*/
struct ExternalXml
{
    /** Largest text accepted, in bytes: far above the largest state or
        configuration file this system writes (a full undo history and every
        preset come to a few hundred kilobytes). */
    static constexpr std::size_t maxBytes = (std::size_t)4 << 20;

    /** Deepest nesting accepted; our deepest documents (state, preset and
        configuration files, undo history) nest 4 elements. */
    static constexpr int maxDepth = 16;

    //==============================================================================
    /** 3 when the text begins with UTF-8's byte-order mark (EF BB BF), which
        XML allows before a document and the gate reads past; else 0. */
    static std::size_t byteOrderMarkLength (const char* utf8, std::size_t numBytes) noexcept;

    /** True when numBytes of utf8 pass every rule of the gate. */
    static bool isAcceptable (const char* utf8, std::size_t numBytes);

    /** True when numBytes of utf8 (valid UTF-8, as OutsideText::isValid
        reads it) are one well-formed XML document as expat reads it, whether
        or not the gate's other rules (no DTD, no processing instruction, the
        depth) accept it: false for a text cut short, or with garbage after
        its document. */
    static bool isWellFormed (const char* utf8, std::size_t numBytes);

    //==============================================================================
    /** The document element of the text, or nullptr when it is refused or unreadable. */
    static std::unique_ptr<juce::XmlElement> parse (const char* utf8, std::size_t numBytes);
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** The document element of a file's content; nullptr for a missing,
        unreadable, oversized or refused file. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::File& file);

    /** The document element of a binary state block as
        juce::AudioProcessor::copyXmlToBinary writes it (magic "VC2!", a
        32-bit little-endian text length, the UTF-8 text and a zero byte);
        nullptr when the block is no such block or its text is refused. */
    static std::unique_ptr<juce::XmlElement> parseBinaryBlock (const void* data, int sizeInBytes);

    //==============================================================================
    /** True when the element's name equals name, ignoring case. */
    static bool hasName (const juce::XmlElement& element, juce::StringRef name);

    /** First child element whose name equals name, ignoring case; nullptr when none. */
    static juce::XmlElement* findChild (const juce::XmlElement& parent, juce::StringRef name);
};
