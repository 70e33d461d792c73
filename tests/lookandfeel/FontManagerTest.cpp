/*
 * Checks that the font manager hands out the right embedded face for each weight and slant, that
 * its single instance survives concurrent first requests and deletion, and that unusable font data
 * ends in a fallback face. One table of faces drives both the getter tests and the loader tests.
 * The manager tests run in a fixture that deletes the shared instance before and after each of
 * them, so creation on demand is exercised every time. The icon typeface is tested apart, since it
 * has to outlive the manager.
 */
#include "EmbeddedTypeface.h"
#include "FontAwesomeIcons.h"
#include "FontManager.h"

#include <BinaryData.h>
#include <FontAwesomeData.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace
{
/** usWeightClass from the OS/2 table of an sfnt block, or -1. */
int weightClassOf (const void* data, size_t size)
{
    auto* bytes = static_cast<const juce::uint8*> (data);
    auto be16 = [bytes] (size_t at) { return (int) ((bytes[at] << 8) | bytes[at + 1]); };
    auto be32 = [bytes] (size_t at) { return (juce::uint32) ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]); };

    const int numTables = be16 (4);

    for (int i = 0; i < numTables; ++i)
    {
        // The sfnt header takes 12 bytes and each table record 16, so record 2 starts at byte 44.
        // A table count larger than the block can hold ends in -1 instead of a read past the end.
        const size_t record = 12 + (size_t) i * 16;

        if (record + 16 > size)
            return -1;

        if (juce::String (reinterpret_cast<const char*> (bytes + record), 4) == "OS/2")
        {
            // Bytes 8 to 11 of a record hold the table's offset from the start of the block. The
            // weight is the 16-bit value 4 bytes into the table, so 6 bytes of it must lie inside
            // the block.
            const size_t offset = be32 (record + 8);
            return offset + 6 <= size ? be16 (offset + 4) : -1;
        }
    }

    return -1;
}

// One face with the two getters that should deliver it. The getters are member function pointers
// called with the italic flag, so each appears in two rows, upright and italic. The weight class
// is checked against the embedded file, which would expose swapped resources.
struct FaceRow
{
    const char* name;
    juce::Typeface::Ptr (FontManager::*typefaceGetter) (bool);
    juce::Font (FontManager::*fontGetter) (float, bool);
    bool italic;
    const char* resource;
    int resourceSize;
    int weightClass;
};

const FaceRow faceRows[] = {
    { "light",             &FontManager::getLightTypeFace,     &FontManager::getLightFont,     false, BinaryData::opensanslightwebfont_ttf,           BinaryData::opensanslightwebfont_ttfSize,           300 },
    { "light italic",      &FontManager::getLightTypeFace,     &FontManager::getLightFont,     true,  BinaryData::opensanslightitalicwebfont_ttf,     BinaryData::opensanslightitalicwebfont_ttfSize,     300 },
    { "regular",           &FontManager::getRegularTypeFace,   &FontManager::getRegularFont,   false, BinaryData::opensansregularwebfont_ttf,         BinaryData::opensansregularwebfont_ttfSize,         400 },
    { "italic",            &FontManager::getRegularTypeFace,   &FontManager::getRegularFont,   true,  BinaryData::opensansitalicwebfont_ttf,          BinaryData::opensansitalicwebfont_ttfSize,          400 },
    { "semibold",          &FontManager::getSemiBoldTypeFace,  &FontManager::getSemiBoldFont,  false, BinaryData::opensanssemiboldwebfont_ttf,        BinaryData::opensanssemiboldwebfont_ttfSize,        600 },
    { "semibold italic",   &FontManager::getSemiBoldTypeFace,  &FontManager::getSemiBoldFont,  true,  BinaryData::opensanssemibolditalicwebfont_ttf,  BinaryData::opensanssemibolditalicwebfont_ttfSize,  600 },
    { "bold",              &FontManager::getBoldTypeFace,      &FontManager::getBoldFont,      false, BinaryData::opensansboldwebfont_ttf,            BinaryData::opensansboldwebfont_ttfSize,            700 },
    { "bold italic",       &FontManager::getBoldTypeFace,      &FontManager::getBoldFont,      true,  BinaryData::opensansbolditalicwebfont_ttf,      BinaryData::opensansbolditalicwebfont_ttfSize,      700 },
    { "extra bold",        &FontManager::getExtraBoldTypeFace, &FontManager::getExtraBoldFont, false, BinaryData::opensansextraboldwebfont_ttf,       BinaryData::opensansextraboldwebfont_ttfSize,       800 },
    { "extra bold italic", &FontManager::getExtraBoldTypeFace, &FontManager::getExtraBoldFont, true,  BinaryData::opensansextrabolditalicwebfont_ttf, BinaryData::opensansextrabolditalicwebfont_ttfSize, 800 },
};

/** Number of dark pixels when `text` is drawn in `font` on white. */
int inkOf (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::RGB, 200, 60, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.setFont (font);
    g.drawText (text, 0, 0, 200, 60, juce::Justification::centred, false);

    int ink = 0;

    // Antialiased edge pixels count only when darker than mid-grey. The result is a relative
    // measure: it can be compared only between drawings of the same text at the same height.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() < 0.5f)
                ++ink;

    return ink;
}

// The manager is shared by the whole process. Deleting it on both sides keeps a test from
// inheriting faces that an earlier one loaded, and from leaving its own behind.
class FontManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override    { FontManager::deleteInstance(); }
    void TearDown() override { FontManager::deleteInstance(); }
};
} // namespace

TEST_F (FontManagerFixture, EachGetterReturnsTheOpenSansFaceOfItsWeightAndSlant)
{
    auto* manager = FontManager::getInstance();
    ASSERT_NE (manager, nullptr);

    std::set<juce::Typeface*> distinct;

    for (auto& row : faceRows)
    {
        SCOPED_TRACE (row.name);

        // The embedded file is the face the row names.
        EXPECT_EQ (weightClassOf (row.resource, (size_t) row.resourceSize), row.weightClass);

        auto typeface = (manager->*row.typefaceGetter) (row.italic);
        ASSERT_NE (typeface, nullptr);
        EXPECT_TRUE (typeface->getName().startsWith ("Open Sans")) << typeface->getName();
        // Compared in both directions: an upright face whose style mentions Italic fails as well.
        EXPECT_EQ (typeface->getStyle().containsIgnoreCase ("Italic"), row.italic) << typeface->getStyle();
        distinct.insert (typeface.get());

        // Glyphs are there (not a fallback face without outlines).
        juce::Path glyph;
        // The character code is passed as the glyph number, without a lookup first, so the
        // typeface has to accept codes here.
        EXPECT_TRUE (typeface->getOutlineForGlyph ('g', glyph));
        EXPECT_FALSE (glyph.isEmpty());

        // Fonts carry exactly the face and the unrounded height they were asked for.
        auto font = (manager->*row.fontGetter) (17.5f, row.italic);
        // Pointer equality, so a font getter that loaded the same file a second time would fail.
        // The fractional height would show any rounding.
        EXPECT_EQ (font.getTypefacePtr(), typeface);
        EXPECT_FLOAT_EQ (font.getHeight(), 17.5f);
    }

    // Two getters that returned one shared face would leave the set smaller than the table.
    EXPECT_EQ (distinct.size(), std::size (faceRows));
}

TEST_F (FontManagerFixture, HeavierWeightsPutMoreInkOnThePage)
{
    auto* manager = FontManager::getInstance();
    const int light = inkOf (manager->getLightFont (30.0f, false), "Harsh");
    const int regular = inkOf (manager->getRegularFont (30.0f, false), "Harsh");
    const int semiBold = inkOf (manager->getSemiBoldFont (30.0f, false), "Harsh");
    const int bold = inkOf (manager->getBoldFont (30.0f, false), "Harsh");
    const int extraBold = inkOf (manager->getExtraBoldFont (30.0f, false), "Harsh");

    EXPECT_LT (light, regular);
    EXPECT_LT (regular, semiBold);
    EXPECT_LT (semiBold, bold);
    EXPECT_LT (bold, extraBold);
}

TEST_F (FontManagerFixture, TwoThreadsAskingAtOnceShareOneInstance)
{
    for (int round = 0; round < 5; ++round)
    {
        FontManager::deleteInstance();
        ASSERT_EQ (FontManager::getInstanceWithoutCreating(), nullptr);

        std::atomic<int> ready { 0 };
        FontManager* seen[2] = {};

        auto ask = [&] (int index)
        {
            // A start gate: each thread reports in and spins until both have, so the two calls to
            // getInstance come as close together as possible. Each thread writes its own slot, and
            // the joins come before the slots are read.
            ++ready;
            while (ready.load() < 2) {}
            seen[index] = FontManager::getInstance();
        };

        std::thread a (ask, 0), b (ask, 1);
        a.join();
        b.join();

        ASSERT_NE (seen[0], nullptr);
        EXPECT_EQ (seen[0], seen[1]);
        EXPECT_EQ (FontManager::getInstanceWithoutCreating(), seen[0]);
    }
}

TEST_F (FontManagerFixture, DeletionLeavesHandedOutFontsDrawableAndTheNextRequestRebuilds)
{
    // Holding this reference across the deletion keeps the old face alive. Its address therefore
    // cannot be reused for the new one, which is what makes the pointer comparison at the end
    // meaningful.
    auto oldRegular = FontManager::getInstance()->getRegularTypeFace (false);
    auto font = FontManager::getInstance()->getBoldFont (24.0f, false);
    const int inkBefore = inkOf (font, "Solvrin");

    FontManager::deleteInstance();
    EXPECT_EQ (FontManager::getInstanceWithoutCreating(), nullptr);

    EXPECT_EQ (inkOf (font, "Solvrin"), inkBefore);
    // Without this, two blank drawings would count as equal.
    EXPECT_GT (inkBefore, 0);

    auto newRegular = FontManager::getInstance()->getRegularTypeFace (false);
    EXPECT_NE (newRegular.get(), oldRegular.get());
    EXPECT_EQ (newRegular->getName(), oldRegular->getName());
}

//==============================================================================
TEST (EmbeddedTypeface, AcceptsEveryEmbeddedFont)
{
    for (auto& row : faceRows)
        EXPECT_TRUE (EmbeddedTypeface::isUsableFontData (row.resource, (size_t) row.resourceSize)) << row.name;

    EXPECT_TRUE (EmbeddedTypeface::isUsableFontData (FontAwesomeData::FontAwesome_otf,
                                                     (size_t) FontAwesomeData::FontAwesome_otfSize));
}

TEST (EmbeddedTypeface, RejectsBlocksFreeTypeCannotOpenAndFallsBackWithoutCrashing)
{
    juce::MemoryBlock random (4096);
    // The fixed seed makes the same bytes on every run, so a failure can be repeated.
    juce::Random rng (42);
    rng.fillBitsRandomly (random.getData(), random.getSize());

    // With a 12-byte header and 16-byte records, 64 bytes end inside the fourth record, before any
    // table data.
    juce::MemoryBlock truncated (BinaryData::opensansregularwebfont_ttf, 64);

    // A well-formed offset table that promises tables the block does not hold.
    const unsigned char headerOnly[] = { 'O', 'T', 'T', 'O', 0, 9, 0, 0x80, 0, 3, 0, 0x10,
                                         'c', 'm', 'a', 'p', 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0x10, 0 };

    struct Case { const char* name; const void* data; size_t size; };
    const Case cases[] = {
        { "null",        nullptr,                 0 },
        { "empty",       "",                      0 },
        { "random",      random.getData(),        random.getSize() },
        { "truncated",   truncated.getData(),     truncated.getSize() },
        { "header only", headerOnly,              sizeof (headerOnly) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (EmbeddedTypeface::isUsableFontData (c.data, c.size));

        auto typeface = EmbeddedTypeface::create (c.data, c.size);
        // A rejected block still has to yield a typeface, so callers of create get something they
        // can draw with.
        ASSERT_NE (typeface, nullptr);

        // The fallback can be used like any face.
        juce::Font font (typeface);
        // Only shows that measuring works; a width of 0 is accepted because the fallback may
        // differ between systems.
        EXPECT_GE (font.withHeight (12.0f).getStringWidthFloat ("abc"), 0.0f);
    }
}

//==============================================================================
TEST (FontAwesomeIcons, OneSharedTypefaceForEveryUserAndThread)
{
    auto first = FontAwesomeIcons::getTypeface();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getName(), "FontAwesome");

    // The raw pointer is only compared. The reference in first keeps the face alive after the
    // thread's own reference is gone.
    juce::Typeface* fromThread = nullptr;
    std::thread t ([&] { fromThread = FontAwesomeIcons::getTypeface().get(); });
    t.join();
    EXPECT_EQ (fromThread, first.get());

    // Outlive the font manager: the icon face does not depend on it.
    FontManager::deleteInstance();
    EXPECT_EQ (FontAwesomeIcons::getTypeface(), first);

    auto iconFont = FontManager::getIconFont (20.0f);
    EXPECT_EQ (iconFont.getTypefacePtr(), first);
    EXPECT_FLOAT_EQ (iconFont.getHeight(), 20.0f);
}

TEST (FontAwesomeIcons, TheGlyphsTheLookAndFeelsUseHaveOutlines)
{
    auto typeface = FontAwesomeIcons::getTypeface();

    // Each code must give an outline with content; a true return with an empty path would leave an
    // invisible icon.
    for (int code : { 0xF00C, 0xF060, 0xF061, 0xF062, 0xF063, 0xF0D7, 0xF0D8, 0xF013, 0xF128 })
    {
        juce::Path outline;
        EXPECT_TRUE (typeface->getOutlineForGlyph (code, outline)) << std::hex << code;
        EXPECT_FALSE (outline.isEmpty()) << std::hex << code;
    }
}
