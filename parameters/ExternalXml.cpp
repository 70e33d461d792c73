#include "ExternalXml.h"

#include "OutsideText.h"

#include <expat.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace
{
/** What the expat pass learns about one text. */
struct GateState
{
    XML_Parser parser = nullptr;
    int depth = 0;
    bool refused = false;

    void refuse() noexcept
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }
};

GateState& stateOf (void* userData) noexcept
{
    return *static_cast<GateState*> (userData);
}

void XMLCALL startElement (void* userData, const XML_Char*, const XML_Char**)
{
    auto& state = stateOf (userData);

    if (++state.depth > ExternalXml::maxDepth)
        state.refuse();
}

void XMLCALL endElement (void* userData, const XML_Char*)
{
    --stateOf (userData).depth;
}

void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
{
    stateOf (userData).refuse();
}

void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    stateOf (userData).refuse();
}

void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                const XML_Char*, const XML_Char*, const XML_Char*)
{
    stateOf (userData).refuse();
}

/** The expat pass: well-formed, no DTD, no processing instruction, bounded depth. */
bool passesExpat (const char* utf8, std::size_t numBytes)
{
    // The encoding given here overrides whatever the declaration names: the
    // text is handed to JUCE as UTF-8, so expat must read it as UTF-8 too.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)> parser (
        XML_ParserCreate ("UTF-8"), &XML_ParserFree);

    if (parser == nullptr)
        return false;

    GateState state;
    state.parser = parser.get();

    XML_SetUserData (parser.get(), &state);
    XML_SetElementHandler (parser.get(), startElement, endElement);
    XML_SetProcessingInstructionHandler (parser.get(), processingInstruction);
    XML_SetStartDoctypeDeclHandler (parser.get(), startDoctype);
    XML_SetEntityDeclHandler (parser.get(), entityDeclaration);

    const auto status = XML_Parse (parser.get(), utf8, (int)numBytes, XML_TRUE);
    return status == XML_STATUS_OK && !state.refused;
}
} // namespace

//==============================================================================
std::size_t ExternalXml::byteOrderMarkLength (const char* utf8, std::size_t numBytes) noexcept
{
    return utf8 != nullptr && numBytes >= 3 && (unsigned char) utf8[0] == 0xef && (unsigned char) utf8[1] == 0xbb
                   && (unsigned char) utf8[2] == 0xbf
               ? 3
               : 0;
}

bool ExternalXml::isAcceptable (const char* utf8, std::size_t numBytes)
{
    return utf8 != nullptr && numBytes > 0 && numBytes <= maxBytes && OutsideText::isValid (utf8, numBytes) &&
           passesExpat (utf8, numBytes);
}

bool ExternalXml::isWellFormed (const char* utf8, std::size_t numBytes)
{
    if (utf8 == nullptr || numBytes == 0 || numBytes > maxBytes || !OutsideText::isValid (utf8, numBytes))
        return false;

    // No handler: nothing stops the parse but what expat itself finds wrong.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)> parser (
        XML_ParserCreate ("UTF-8"), &XML_ParserFree);

    return parser != nullptr && XML_Parse (parser.get(), utf8, (int) numBytes, XML_TRUE) == XML_STATUS_OK;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> ExternalXml::parse (const char* utf8, std::size_t numBytes)
{
    if (!isAcceptable (utf8, numBytes))
        return {};

    // XML allows a byte-order mark before the document (a text editor may
    // add one), and expat has read past it; JUCE's parser, given a String,
    // takes it for text before the root and refuses the document.
    const auto mark = byteOrderMarkLength (utf8, numBytes);
    return juce::parseXML (juce::String::fromUTF8 (utf8 + mark, (int) (numBytes - mark)));
}

std::unique_ptr<juce::XmlElement> ExternalXml::parse (const juce::String& text)
{
    const auto utf8 = text.toRawUTF8();
    return parse (utf8, std::strlen (utf8));
}

std::unique_ptr<juce::XmlElement> ExternalXml::parse (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (!in.openedOk())
        return {};

    // Read one byte more than is accepted, so an oversized file (also one that
    // grows while it is read) is refused without being read whole.
    juce::MemoryBlock content;
    in.readIntoMemoryBlock (content, (ssize_t)(maxBytes + 1));
    return parse (static_cast<const char*> (content.getData()), content.getSize());
}

std::unique_ptr<juce::XmlElement> ExternalXml::parseBinaryBlock (const void* data, int sizeInBytes)
{
    constexpr std::uint32_t magic = 0x21324356; // "VC2!"
    constexpr int headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    auto numBytes = (std::size_t)juce::jmin ((std::uint32_t) (sizeInBytes - headerSize), length);

    // The text ends at its zero byte, as a C string would.
    if (const auto* zero = static_cast<const char*> (std::memchr (bytes + headerSize, 0, numBytes)))
        numBytes = (std::size_t) (zero - (bytes + headerSize));

    return parse (bytes + headerSize, numBytes);
}

//==============================================================================
bool ExternalXml::hasName (const juce::XmlElement& element, juce::StringRef name)
{
    return element.getTagName().equalsIgnoreCase (name);
}

juce::XmlElement* ExternalXml::findChild (const juce::XmlElement& parent, juce::StringRef name)
{
    for (auto* child : parent.getChildIterator())
        if (!child->isTextElement() && hasName (*child, name))
            return child;

    return nullptr;
}
