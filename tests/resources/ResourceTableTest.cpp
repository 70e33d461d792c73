/*
 * Holds the embedded resources to a hand-kept table of identifiers, bytes, sizes and file names.
 * The table drives the tests of order, lookup and equality with the source tree, while the tests
 * of documents and images ask for chosen identifiers and look inside the bytes. Lookups go two
 * ways: BinaryData turns an identifier into data and size, and ResourceLookup turns it into the
 * file name. The table is constant and the tests change no shared state, so their order does not
 * matter.
 */
#include "ResourceLookup.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace
{
struct Resource
{
    // Not simply the file name: dots and spaces become underscores, as BD Solvrin.xml gives
    // BD_Solvrin_xml, and hyphens vanish, as opensans-bold-webfont.ttf gives
    // opensansboldwebfont_ttf.
    const char* identifier;
    const char* data;
    // Number of bytes in the file itself; the zero byte that follows the data is not counted.
    int size;
    const char* file;
};

// The resource table in its required order. Sizes are the generated constants:
// our files keep their own sizes.
const Resource table[] = {
    { "help_xml", BinaryData::help_xml, BinaryData::help_xmlSize, "help.xml" },
    { "help_json", BinaryData::help_json, BinaryData::help_jsonSize, "help.json" },
    { "presets_xml", BinaryData::presets_xml, BinaryData::presets_xmlSize, "presets.xml" },
    { "BD_Solvrin_xml", BinaryData::BD_Solvrin_xml, BinaryData::BD_Solvrin_xmlSize, "BD Solvrin.xml" },
    { "layer_1_bg_svg", BinaryData::layer_1_bg_svg, BinaryData::layer_1_bg_svgSize, "layer_1_bg.svg" },
    { "BackgroundShader_shader", BinaryData::BackgroundShader_shader, BinaryData::BackgroundShader_shaderSize, "BackgroundShader.shader" },
    { "PlotShader_shader", BinaryData::PlotShader_shader, BinaryData::PlotShader_shaderSize, "PlotShader.shader" },
    { "button_lr_bg_0_svg", BinaryData::button_lr_bg_0_svg, BinaryData::button_lr_bg_0_svgSize, "button_lr_bg_0.svg" },
    { "button_lr_off_2_svg", BinaryData::button_lr_off_2_svg, BinaryData::button_lr_off_2_svgSize, "button_lr_off_2.svg" },
    { "button_lr_on_3_svg", BinaryData::button_lr_on_3_svg, BinaryData::button_lr_on_3_svgSize, "button_lr_on_3.svg" },
    { "button_lr_out_1_svg", BinaryData::button_lr_out_1_svg, BinaryData::button_lr_out_1_svgSize, "button_lr_out_1.svg" },
    { "button_ms_bg_0_svg", BinaryData::button_ms_bg_0_svg, BinaryData::button_ms_bg_0_svgSize, "button_ms_bg_0.svg" },
    { "button_ms_m_on_3_svg", BinaryData::button_ms_m_on_3_svg, BinaryData::button_ms_m_on_3_svgSize, "button_ms_m_on_3.svg" },
    { "button_ms_off_2_svg", BinaryData::button_ms_off_2_svg, BinaryData::button_ms_off_2_svgSize, "button_ms_off_2.svg" },
    { "button_ms_on_3_svg", BinaryData::button_ms_on_3_svg, BinaryData::button_ms_on_3_svgSize, "button_ms_on_3.svg" },
    { "button_ms_out_1_svg", BinaryData::button_ms_out_1_svg, BinaryData::button_ms_out_1_svgSize, "button_ms_out_1.svg" },
    { "button_ms_s_on_3_svg", BinaryData::button_ms_s_on_3_svg, BinaryData::button_ms_s_on_3_svgSize, "button_ms_s_on_3.svg" },
    { "button_rect_big_bg_0_svg", BinaryData::button_rect_big_bg_0_svg, BinaryData::button_rect_big_bg_0_svgSize, "button_rect_big_bg_0.svg" },
    { "button_rect_big_off_2_svg", BinaryData::button_rect_big_off_2_svg, BinaryData::button_rect_big_off_2_svgSize, "button_rect_big_off_2.svg" },
    { "button_rect_big_on_3_svg", BinaryData::button_rect_big_on_3_svg, BinaryData::button_rect_big_on_3_svgSize, "button_rect_big_on_3.svg" },
    { "button_rect_big_out_1_svg", BinaryData::button_rect_big_out_1_svg, BinaryData::button_rect_big_out_1_svgSize, "button_rect_big_out_1.svg" },
    { "button_round_med_bg_0_svg", BinaryData::button_round_med_bg_0_svg, BinaryData::button_round_med_bg_0_svgSize, "button_round_med_bg_0.svg" },
    { "button_round_med_off_2_svg", BinaryData::button_round_med_off_2_svg, BinaryData::button_round_med_off_2_svgSize, "button_round_med_off_2.svg" },
    { "button_round_med_on_3_svg", BinaryData::button_round_med_on_3_svg, BinaryData::button_round_med_on_3_svgSize, "button_round_med_on_3.svg" },
    { "button_round_med_out_1_svg", BinaryData::button_round_med_out_1_svg, BinaryData::button_round_med_out_1_svgSize, "button_round_med_out_1.svg" },
    { "button_round_small_bg_0_svg", BinaryData::button_round_small_bg_0_svg, BinaryData::button_round_small_bg_0_svgSize, "button_round_small_bg_0.svg" },
    { "button_round_small_off_2_svg", BinaryData::button_round_small_off_2_svg, BinaryData::button_round_small_off_2_svgSize, "button_round_small_off_2.svg" },
    { "button_round_small_on_3_svg", BinaryData::button_round_small_on_3_svg, BinaryData::button_round_small_on_3_svgSize, "button_round_small_on_3.svg" },
    { "button_round_small_out_1_svg", BinaryData::button_round_small_out_1_svg, BinaryData::button_round_small_out_1_svgSize, "button_round_small_out_1.svg" },
    { "delta_toolbar_off_svg", BinaryData::delta_toolbar_off_svg, BinaryData::delta_toolbar_off_svgSize, "delta_toolbar_off.svg" },
    { "delta_toolbar_on_svg", BinaryData::delta_toolbar_on_svg, BinaryData::delta_toolbar_on_svgSize, "delta_toolbar_on.svg" },
    { "knob_big_0_svg", BinaryData::knob_big_0_svg, BinaryData::knob_big_0_svgSize, "knob_big_0.svg" },
    { "knob_big_bg_2_svg", BinaryData::knob_big_bg_2_svg, BinaryData::knob_big_bg_2_svgSize, "knob_big_bg_2.svg" },
    { "knob_big_ring_1_svg", BinaryData::knob_big_ring_1_svg, BinaryData::knob_big_ring_1_svgSize, "knob_big_ring_1.svg" },
    { "knob_big_top_3_svg", BinaryData::knob_big_top_3_svg, BinaryData::knob_big_top_3_svgSize, "knob_big_top_3.svg" },
    { "knob_medium_0_svg", BinaryData::knob_medium_0_svg, BinaryData::knob_medium_0_svgSize, "knob_medium_0.svg" },
    { "knob_medium_bg_2_svg", BinaryData::knob_medium_bg_2_svg, BinaryData::knob_medium_bg_2_svgSize, "knob_medium_bg_2.svg" },
    { "knob_medium_ring_1_svg", BinaryData::knob_medium_ring_1_svg, BinaryData::knob_medium_ring_1_svgSize, "knob_medium_ring_1.svg" },
    { "knob_medium_top_3_svg", BinaryData::knob_medium_top_3_svg, BinaryData::knob_medium_top_3_svgSize, "knob_medium_top_3.svg" },
    { "knob_small_7_270_0_svg", BinaryData::knob_small_7_270_0_svg, BinaryData::knob_small_7_270_0_svgSize, "knob_small_7_270_0.svg" },
    { "knob_small_11_270_0_svg", BinaryData::knob_small_11_270_0_svg, BinaryData::knob_small_11_270_0_svgSize, "knob_small_11_270_0.svg" },
    { "knob_small_bg_2_svg", BinaryData::knob_small_bg_2_svg, BinaryData::knob_small_bg_2_svgSize, "knob_small_bg_2.svg" },
    { "knob_small_ring_1_svg", BinaryData::knob_small_ring_1_svg, BinaryData::knob_small_ring_1_svgSize, "knob_small_ring_1.svg" },
    { "knob_small_top_3_svg", BinaryData::knob_small_top_3_svg, BinaryData::knob_small_top_3_svgSize, "knob_small_top_3.svg" },
    { "sidechain_toolbar_off_svg", BinaryData::sidechain_toolbar_off_svg, BinaryData::sidechain_toolbar_off_svgSize, "sidechain_toolbar_off.svg" },
    { "sidechain_toolbar_on_svg", BinaryData::sidechain_toolbar_on_svg, BinaryData::sidechain_toolbar_on_svgSize, "sidechain_toolbar_on.svg" },
    { "theme_toolbar_off_svg", BinaryData::theme_toolbar_off_svg, BinaryData::theme_toolbar_off_svgSize, "theme_toolbar_off.svg" },
    { "theme_toolbar_on_svg", BinaryData::theme_toolbar_on_svg, BinaryData::theme_toolbar_on_svgSize, "theme_toolbar_on.svg" },
    { "oversampling_toolbar_off_svg", BinaryData::oversampling_toolbar_off_svg, BinaryData::oversampling_toolbar_off_svgSize, "oversampling_toolbar_off.svg" },
    { "oversampling_toolbar_on_svg", BinaryData::oversampling_toolbar_on_svg, BinaryData::oversampling_toolbar_on_svgSize, "oversampling_toolbar_on.svg" },
    { "opensansboldwebfont_ttf", BinaryData::opensansboldwebfont_ttf, BinaryData::opensansboldwebfont_ttfSize, "opensans-bold-webfont.ttf" },
    { "opensansbolditalicwebfont_ttf", BinaryData::opensansbolditalicwebfont_ttf, BinaryData::opensansbolditalicwebfont_ttfSize, "opensans-bolditalic-webfont.ttf" },
    { "opensansextraboldwebfont_ttf", BinaryData::opensansextraboldwebfont_ttf, BinaryData::opensansextraboldwebfont_ttfSize, "opensans-extrabold-webfont.ttf" },
    { "opensansextrabolditalicwebfont_ttf", BinaryData::opensansextrabolditalicwebfont_ttf, BinaryData::opensansextrabolditalicwebfont_ttfSize, "opensans-extrabolditalic-webfont.ttf" },
    { "opensansitalicwebfont_ttf", BinaryData::opensansitalicwebfont_ttf, BinaryData::opensansitalicwebfont_ttfSize, "opensans-italic-webfont.ttf" },
    { "opensanslightwebfont_ttf", BinaryData::opensanslightwebfont_ttf, BinaryData::opensanslightwebfont_ttfSize, "opensans-light-webfont.ttf" },
    { "opensanslightitalicwebfont_ttf", BinaryData::opensanslightitalicwebfont_ttf, BinaryData::opensanslightitalicwebfont_ttfSize, "opensans-lightitalic-webfont.ttf" },
    { "opensansregularwebfont_ttf", BinaryData::opensansregularwebfont_ttf, BinaryData::opensansregularwebfont_ttfSize, "opensans-regular-webfont.ttf" },
    { "opensanssemiboldwebfont_ttf", BinaryData::opensanssemiboldwebfont_ttf, BinaryData::opensanssemiboldwebfont_ttfSize, "opensans-semibold-webfont.ttf" },
    { "opensanssemibolditalicwebfont_ttf", BinaryData::opensanssemibolditalicwebfont_ttf, BinaryData::opensanssemibolditalicwebfont_ttfSize, "opensans-semibolditalic-webfont.ttf" },
    { "Knob_Metallic_Highlight_png", BinaryData::Knob_Metallic_Highlight_png, BinaryData::Knob_Metallic_Highlight_pngSize, "Knob_Metallic_Highlight.png" },
    { "Knob_Noise_png", BinaryData::Knob_Noise_png, BinaryData::Knob_Noise_pngSize, "Knob_Noise.png" },
    { "softMask_png", BinaryData::softMask_png, BinaryData::softMask_pngSize, "softMask.png" },
    { "defaultHelp_xml", BinaryData::defaultHelp_xml, BinaryData::defaultHelp_xmlSize, "defaultHelp.xml" },
    { "companylogo_png", BinaryData::companylogo_png, BinaryData::companylogo_pngSize, "companylogo.png" },
    { "bd_logo_svg", BinaryData::bd_logo_svg, BinaryData::bd_logo_svgSize, "bd_logo.svg" },
};

bool isFont (const Resource& r)
{
    return juce::String (r.file).endsWith (".ttf");
}

// Picks the resources that must hold no zero byte. PNG images and fonts are binary and may contain
// zeros, so they stay out; a new text format has to be added here to be checked.
bool isText (const Resource& r)
{
    const juce::String f (r.file);
    return f.endsWith (".svg") || f.endsWith (".xml") || f.endsWith (".json") || f.endsWith (".shader");
}

// Fetches a resource as text through the lookup, not the table. An unknown identifier gives an
// empty string instead of a null pointer, so the parsers that take the result fail and the
// assertions after them report it.
juce::String textOf (const char* identifier)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (identifier, size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}
} // namespace

TEST (ResourceTable, ListsTheSixtySixResourcesInTableOrderWithTheirFileNames)
{
    // Both lengths are asserted before the loop, because it indexes three arrays up to 65 and a
    // shorter one would be read past its end.
    ASSERT_EQ (BinaryData::namedResourceListSize, 66);
    ASSERT_EQ (std::size (table), 66u);

    for (int i = 0; i < 66; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], table[i].identifier) << "index " << i;
        EXPECT_STREQ (BinaryData::originalFilenames[i], table[i].file) << "index " << i;
    }
}

TEST (ResourceTable, EveryIdentifierFindsItsOwnZeroTerminatedBytes)
{
    for (const auto& r : table)
    {
        SCOPED_TRACE (r.identifier);
        // Starts at a value no resource can have, so a lookup that leaves the size untouched is
        // noticed.
        int size = -1;
        // Two char pointers are compared as addresses here, so the lookup must return the very
        // array named in the row, not one with equal content.
        EXPECT_EQ (BinaryData::getNamedResource (r.identifier, size), r.data);
        EXPECT_EQ (size, r.size);
        EXPECT_GT (r.size, 0);
        // Reads the byte just past the counted ones. Code that treats the data as a C string, as
        // strlen does below, depends on it being zero.
        EXPECT_EQ (r.data[r.size], 0) << "no zero byte after the data";
        EXPECT_STREQ (ResourceLookup::getOriginalFilename (r.identifier), r.file);

        if (isText (r))
        {
            // strlen stops at the first zero. A 500-byte text with a zero at offset 120 would give
            // 120, while one without runs on to the terminator and gives 500.
            EXPECT_EQ (std::strlen (r.data), (size_t) r.size) << "a text resource holds a zero byte";
        }
        if (isFont (r))
        {
            // The first four bytes must be 00 01 00 00. They are read most significant byte first,
            // so the result is the same on a little-endian machine. A font file starting with OTTO
            // would fail even under a .ttf name.
            EXPECT_EQ (juce::ByteOrder::bigEndianInt (r.data), 0x00010000u) << "not a TrueType font";
        }
    }
}

TEST (ResourceTable, NamesOutsideTheTableFindNothing)
{
    // Among these are near misses: file names in place of identifiers, an identifier in the wrong
    // case and one short of its last letter. A lookup that ignored case or accepted a prefix would
    // find something for them.
    const char* const names[] = { nullptr, "", "presets.xml", "BD Solvrin.xml", "PRESETS_XML", "presets_xm",
                                  "authors_txt", "defaultHelp_json" };

    for (const auto* name : names)
    {
        SCOPED_TRACE (name == nullptr ? "(null)" : name);
        // An arbitrary non-zero start: a failed lookup must set the size to 0 itself, so that a
        // caller who looks at the size alone sees no data.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (ResourceLookup::getOriginalFilename (name), nullptr);
    }
}

TEST (ResourceTable, EmbeddedBytesAreTheFilesOfTheSourceTree)
{
    // JUCE regenerates the data only when its file list changes: a stale build
    // would ship old artwork without this check.
    const juce::File folder (SOLVRIN_RESOURCES_DIR);

    for (const auto& r : table)
    {
        // Fonts are left to the header check in the lookup test, so the folder need not hold them
        // for this one to pass.
        if (isFont (r))
            continue;

        SCOPED_TRACE (r.file);
        // loadFileAsData appends to the block, so a fresh one is made for each file; one kept
        // across the loop would still hold the earlier files.
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (folder.getChildFile (r.file).loadFileAsData (onDisk));
        // Equality covers length and content. The block is built from r.size bytes, so the extra
        // zero byte after the data is left out and does not count as a difference.
        EXPECT_EQ (onDisk, juce::MemoryBlock (r.data, (size_t) r.size));
    }
}

// Parses the documents and pins the entries expected in them. A file that fails to parse ends the
// test at its assertion, so the documents after it are not looked at in that run.
TEST (ResourceTable, DocumentsAreValidFilesOfTheirKind)
{
    const auto help = juce::parseXML (textOf ("help_xml"));
    ASSERT_NE (help, nullptr);
    EXPECT_TRUE (help->hasTagName ("help"));
    EXPECT_EQ (help->getNumChildElements(), 0);

    const auto defaults = juce::parseXML (textOf ("defaultHelp_xml"));
    ASSERT_NE (defaults, nullptr);
    EXPECT_TRUE (defaults->hasTagName ("helpResources"));
    const std::pair<const char*, const char*> defaultEntries[] = { { "undoRedo", "Undo/Redo" },
                                                                   { "presetManagement", "Preset management" },
                                                                   { "abStates", "A/B States" },
                                                                   { "settings", "Settings" },
                                                                   { "help", "Dynamic help mode" } };
    // The count closes the list: the loop below proves that the five named elements exist, and
    // this that there is no sixth.
    EXPECT_EQ (defaults->getNumChildElements(), 5);
    for (auto& [id, title] : defaultEntries)
    {
        const auto* entry = defaults->getChildByName (id);
        ASSERT_NE (entry, nullptr) << id;
        EXPECT_EQ (entry->getStringAttribute ("title"), title);
        EXPECT_TRUE (entry->getAllSubText().isNotEmpty()) << id;
    }

    const auto json = juce::JSON::parse (textOf ("help_json"));
    // Text that fails to parse and a missing help key both end in a null pointer, which the
    // assertion below catches. The object belongs to json, so json has to outlive entries.
    auto* entries = json.getProperty ("help", {}).getDynamicObject();
    ASSERT_NE (entries, nullptr);
    const std::pair<const char*, const char*> helpEntries[] = {
        { "knob_freq", "Frequency" }, { "knob_q", "Q" }, { "knob_depth", "Depth" }, { "button_active", "Active" },
        { "button_compensate", "Compensate" }, { "button_focus_listen", "Focus Listen" },
        { "button_lr_linked", "Linked L/R" }, { "button_lr_unlinked", "Unlinked L/R" }, { "button_ms", "M/S Mode" },
        { "button_theme", "Theme" }, { "button_oversampling", "Oversampling Quality" }, { "meter", "Reduction Meter" }
    };
    EXPECT_EQ (entries->getProperties().size(), 12);
    for (auto& [id, title] : helpEntries)
    {
        // A missing id yields an empty value whose title reads as an empty string, so the
        // comparison fails for that id and the loop goes on.
        const auto entry = entries->getProperty (id);
        EXPECT_EQ (entry.getProperty ("title", {}).toString(), title) << id;
        EXPECT_TRUE (entry.getProperty ("description", {}).toString().isNotEmpty()) << id;
    }

    const auto surface = juce::parseXML (textOf ("BD_Solvrin_xml"));
    ASSERT_NE (surface, nullptr);
    EXPECT_GT (surface->getNumChildElements(), 0);

    for (const auto* shader : { "BackgroundShader_shader", "PlotShader_shader" })
    {
        const auto text = textOf (shader);
        // A shader file holds two stages behind marker lines. indexOf gives -1 for a missing
        // marker, so the two comparisons below ask for both markers, with the vertex stage first.
        const auto vertex = text.indexOf ("#shader vertex"), fragment = text.indexOf ("#shader fragment");
        EXPECT_GE (vertex, 0) << shader;
        EXPECT_GT (fragment, vertex) << shader;
        // The cut at the fragment marker makes the stages answer separately. With markers at 0 and
        // 900, the first search sees characters 0 to 899 and the next one the rest, so one version
        // line cannot serve both.
        EXPECT_TRUE (text.substring (vertex, fragment).contains ("#version 330 core")) << shader;
        EXPECT_TRUE (text.substring (fragment).contains ("#version 330 core")) << shader;
    }
}

TEST (ResourceTable, ImagesDecodeAtTheirSizes)
{
    // The images are square, so one number stands for width and height.
    const std::tuple<const char*, int> images[] = {
        { "Knob_Noise_png", 800 }, { "Knob_Metallic_Highlight_png", 200 }, { "softMask_png", 50 }, { "companylogo_png", 36 }
    };

    for (auto& [id, side] : images)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (id, size);
        // The decoder is chosen from the bytes, not from the name. Data that no decoder accepts
        // gives an invalid image, which is asserted before its size is read.
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        ASSERT_TRUE (image.isValid()) << id;
        EXPECT_EQ (image.getWidth(), side) << id;
        EXPECT_EQ (image.getHeight(), side) << id;
    }
}
