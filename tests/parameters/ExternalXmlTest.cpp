/*
 * Pins down which XML text ExternalXml takes in and which it turns away. Text enters as raw bytes
 * through isAcceptable(), as a string, byte range or file through parse(), and behind a binary
 * header through parseBinaryBlock(). The refusal table sends the same text through all three
 * functions, so that none of them can be laxer than the others. Cases at a limit are built from
 * maxDepth and maxBytes, so they move with the limits.
 */
#include "ExternalXml.h"
#include "TempDataFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Builds the opening and closing tags side by side, one pair per turn: a depth of 3 gives three e
// elements inside each other, and a depth of 0 returns inside as it is.
std::string nested (const std::string& inside, int depth)
{
    std::string open, close;

    for (int i = 0; i < depth; ++i)
    {
        open += "<e>";
        close = "</e>" + close;
    }

    return open + inside + close;
}

// Hands over the length with the bytes, so that a NUL inside the text is part of what is checked
// and does not end it.
bool accepts (const std::string& text)
{
    return ExternalXml::isAcceptable (text.data(), text.size());
}

/** A block as juce::AudioProcessor::copyXmlToBinary lays it out. */
juce::MemoryBlock binaryBlock (const std::string& text)
{
    // writeInt puts the low byte first. Bytes 0 to 3 hold the magic, 4 to 7 the length, and the
    // text starts at byte 8; the closing zero is not counted in the length. The block tests change
    // and cut blocks by these positions.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int)text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

TEST (ExternalXml, AcceptsWhatThisSystemWrites)
{
    juce::XmlElement state ("Solvrin");
    state.setAttribute ("knob_freq_param", "3150");
    auto* presets = state.createNewChildElement ("presets");
    auto* preset = presets->createNewChildElement ("preset");
    // The literal mixes characters that XML has to escape with UTF-8 sequences of two, three and
    // four bytes, so both the escaping and the byte check are put to use.
    preset->setAttribute ("_Name_", "Caf\xc3\xa9 <&> \"quoted\" 'single' \xe2\x82\xac \xf0\x9f\x8e\xb8");
    preset->createNewChildElement ("logical")->setAttribute ("knob_freq_param", 3150.0);
    state.createNewChildElement ("undo")->createNewChildElement ("ui")->createNewChildElement ("sp");

    for (const auto& text : {state.toString(), state.toString (juce::XmlElement::TextFormat().singleLine()),
                             state.toString (juce::XmlElement::TextFormat().withoutHeader())})
    {
        EXPECT_TRUE (accepts (text.toStdString())) << text;
        const auto parsed = ExternalXml::parse (text);
        ASSERT_NE (parsed, nullptr);
        // With false the order of the attributes counts too, so the document has to come back
        // exactly as it was built.
        EXPECT_TRUE (parsed->isEquivalentTo (&state, false));
    }

    // A byte-order mark before the document, as a text editor may add one:
    // XML allows it, and the document is the one without it.
    for (const auto& text : {state.toString(), state.toString (juce::XmlElement::TextFormat().withoutHeader())})
    {
        const auto marked = "\xef\xbb\xbf" + text.toStdString();
        EXPECT_TRUE (accepts (marked)) << text;
        const auto parsed = ExternalXml::parse (marked.data(), marked.size());
        ASSERT_NE (parsed, nullptr) << text;
        EXPECT_TRUE (parsed->isEquivalentTo (&state, false));
    }

    // The angle brackets in the comment and the CDATA section are not elements and must not be
    // read as such. The two numeric references name the same character, since hexadecimal 20AC is
    // 8364.
    EXPECT_TRUE (accepts ("<a><!-- comment --><![CDATA[<not an element>]]>&lt;&#x20AC;&#8364;</a>"));
    // The deepest nesting still allowed; the first row of the refusal table goes one level
    // further, which fixes the limit from both sides.
    EXPECT_TRUE (accepts (nested ("", ExternalXml::maxDepth)));
}

TEST (ExternalXml, RefusesWhatJucesParserMishandlesAndWhatNoDocumentOfOursHolds)
{
    const std::string deep = "<Solvrin>" + nested ("", 30000) + "</Solvrin>";
    // The value alone fills maxBytes, and the 9 characters around it take the text over the limit.
    const std::string big = "<a b=\"" + std::string (ExternalXml::maxBytes, 'x') + "\"/>";

    struct Row
    {
        const char* what;
        // A std::string, since the row with a NUL inside gives its length, 12, explicitly; a plain
        // C string would end at the NUL.
        std::string text;
    };
    // The UTF-8 rows sit at the edges of the encoding: C0 AF spells the slash, 2F, in two bytes
    // instead of one, ED A0 80 would be U+D800, the first surrogate, and F4 90 80 80 would be
    // U+110000, one past the last code point.
    const Row rows[] = {
        {"one level too deep", nested ("", ExternalXml::maxDepth + 1)},
        {"30000 levels deep", deep},
        {"deep inside the undo history", "<Solvrin><undo><ui>" + nested ("", 40) + "</ui></undo></Solvrin>"},
        {"processing instruction then text", "<a><?x?>b</a>"},
        {"processing instruction before the root", "<?xml version=\"1.0\"?><?x y?><a/>"},
        {"DTD with an entity", "<!DOCTYPE a [<!ENTITY e \"x\">]><a b=\"&e;\"/>"},
        {"DTD alone", "<!DOCTYPE a><a/>"},
        {"undeclared entity", "<a b=\"&e;\"/>"},
        {"truncated lead byte at the end", "<a/>\xf0"},
        {"truncated sequence in a value", "<a b=\"\xe2\x82\"/>"},
        {"stray continuation byte", "<a b=\"\x80\"/>"},
        {"overlong slash", "<a b=\"\xc0\xaf\"/>"},
        {"surrogate", "<a b=\"\xed\xa0\x80\"/>"},
        {"beyond U+10FFFF", "<a b=\"\xf4\x90\x80\x80\"/>"},
        {"NUL inside", std::string ("<a b=\"x\0y\"/>", 12)},
        {"Latin-1 declared, not UTF-8", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xe9\"/>"},
        {"not well-formed", "<a><b></a>"},
        {"unterminated", "<a b=\"x"},
        {"two roots", "<a/><b/>"},
        {"a byte-order mark after the declaration", "<?xml version=\"1.0\"?>\xef\xbb\xbf<a/>"},
        {"two byte-order marks", "\xef\xbb\xbf\xef\xbb\xbf<a/>"},
        {"empty", ""},
        {"larger than the limit", big},
    };

    for (const auto& r : rows)
    {
        EXPECT_FALSE (accepts (r.text)) << r.what;
        EXPECT_EQ (ExternalXml::parse (r.text.data(), r.text.size()), nullptr) << r.what;
        // The header is correct for each text, so a refusal here comes from the text and not from
        // the block around it.
        const auto block = binaryBlock (r.text);
        EXPECT_EQ (ExternalXml::parseBinaryBlock (block.getData(), (int)block.getSize()), nullptr) << r.what;
    }
}

TEST (ExternalXml, BinaryBlocksAreReadOnlyWithinTheirOwnLength)
{
    const auto good = binaryBlock ("<Solvrin a=\"1\"/>");
    const auto parsed = ExternalXml::parseBinaryBlock (good.getData(), (int)good.getSize());
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getStringAttribute ("a"), "1");

    // A length field beyond the block, and a block cut inside the text.
    auto lying = good;
    // Bytes 4 and 5 are the low half of the length, so 16 becomes 65535. The block has 25 bytes,
    // 17 of them after the header, and the document must still be found within those.
    lying[4] = (char)0xff;
    lying[5] = (char)0xff;
    EXPECT_NE (ExternalXml::parseBinaryBlock (lying.getData(), (int)lying.getSize()), nullptr);
    // 20 bytes leave 12 of the 16 characters of text, which stops just after the opening quote of
    // the value.
    EXPECT_EQ (ExternalXml::parseBinaryBlock (good.getData(), 20), nullptr);

    auto wrongMagic = good;
    wrongMagic[0] = 'X';
    EXPECT_EQ (ExternalXml::parseBinaryBlock (wrongMagic.getData(), (int)wrongMagic.getSize()), nullptr);
    // 8 bytes are the header with no text behind it.
    EXPECT_EQ (ExternalXml::parseBinaryBlock (good.getData(), 8), nullptr);
    EXPECT_EQ (ExternalXml::parseBinaryBlock (nullptr, 100), nullptr);
}

TEST (ExternalXml, FilesLargerThanTheLimitAreNotReadWhole)
{
    TempDataFolder temp;
    const auto file = temp.file ("big.conf");
    temp.dataFolder().createDirectory();

    juce::String text ("<QuillonBraeLabs a=\"");
    text += juce::String::repeatedString ("x", (int)ExternalXml::maxBytes);
    text += "\"/>";
    ASSERT_TRUE (file.replaceWithText (text));
    EXPECT_EQ (ExternalXml::parse (file), nullptr);

    // The same root with a short value is read, so the refusal above is due to the size alone.
    ASSERT_TRUE (file.replaceWithText ("<QuillonBraeLabs a=\"x\"/>"));
    EXPECT_NE (ExternalXml::parse (file), nullptr);
    EXPECT_EQ (ExternalXml::parse (temp.file ("missing.conf")), nullptr);
}

TEST (ExternalXml, NamesMatchWithoutRegardToCase)
{
    // Text stands before the first child element, so the search has to step over a node that is no
    // element. Two children match "presets" apart from case, and the attribute x marks the second.
    const auto root = ExternalXml::parse (juce::String ("<SOLVRIN>text<Presets/><presets x=\"2\"/><UNDO/></SOLVRIN>"));
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (ExternalXml::hasName (*root, "Solvrin"));
    EXPECT_FALSE (ExternalXml::hasName (*root, "Solvrin2"));

    const auto* presets = ExternalXml::findChild (*root, "presets");
    ASSERT_NE (presets, nullptr);
    EXPECT_FALSE (presets->hasAttribute ("x")) << "the first match in document order";
    EXPECT_NE (ExternalXml::findChild (*root, "undo"), nullptr);
    EXPECT_EQ (ExternalXml::findChild (*root, "A"), nullptr);
}
