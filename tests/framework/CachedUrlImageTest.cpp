// The picture loaded from a URL and its spinner, against the loopback HTTP
// server: no display needed (the components are never put on the desktop, and
// the message boxes are recorded). Pictures of both go to the screen folder.

#include "CachedUrlImage.h"
#include "OverlayTestSupport.h"
#include "PictureFixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using MessagePump::pumpUntil;
using Reply = LoopbackHttpServer::Reply;

juce::Image solid (int width, int height, juce::Colour colour)
{
    juce::Image picture (juce::Image::ARGB, width, height, false);
    picture.clear (picture.getBounds(), colour);
    return picture;
}

/** Opaque pixels of random colours: any mixing of neighbours shows. */
juce::Image noise (int width, int height, int seed)
{
    juce::Random random (seed);
    juce::Image picture (juce::Image::ARGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelAt (x, y, juce::Colour (0xff000000u | (juce::uint32) random.nextInt (0x1000000)));
    return picture;
}

/** A picture with fine detail to judge sharpness by eye. */
juce::Image testCard (int width, int height)
{
    juce::Image picture (juce::Image::ARGB, width, height, false);
    juce::Graphics g (picture);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (0xffd8e4f0));
    for (int x = 0; x < width; x += 20)
        for (int y = 0; y < height; y += 20)
            if (((x + y) / 20) % 2 == 0)
                g.fillRect (x, y, 20, 20);
    g.setColour (juce::Colour (0xff1d4f91));
    g.drawRect (picture.getBounds(), 6);
    g.drawLine (0.0f, 0.0f, (float) width, (float) height, 4.0f);
    g.drawLine (0.0f, (float) height, (float) width, 0.0f, 4.0f);
    g.setColour (juce::Colour (0xffc0392b));
    g.drawEllipse (juce::Rectangle<float> ((float) width, (float) height).reduced (40.0f), 8.0f);
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (60.0f, juce::Font::bold));
    g.drawText ("Solvrin", picture.getBounds(), juce::Justification::centred);
    return picture;
}

void writePicture (const juce::Image& picture, const juce::String& name)
{
    const juce::File folder (SOLVRIN_FRAMEWORK_SCREEN_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (picture, out);
}

/** Opaque pixels compared exactly; the first difference is named. */
::testing::AssertionResult samePixels (const juce::Image& actual, const juce::Image& expected, int dy = 0)
{
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            if (actual.getPixelAt (x, y + dy) != expected.getPixelAt (x, y))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y + dy << " is "
                                                     << actual.getPixelAt (x, y + dy).toDisplayString (true) << ", not "
                                                     << expected.getPixelAt (x, y).toDisplayString (true);
    return ::testing::AssertionSuccess();
}

class CachedUrlImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isListening());
        image->setSize (200, 150);
    }

    /** Sets the URL and waits until the fetch has ended. */
    void load (const juce::String& path)
    {
        image->setUrl (server.url (path));
        ASSERT_TRUE (image->isLoading());
        ASSERT_TRUE (pumpUntil ([this] { return !image->isLoading(); })) << "still loading " << path;
    }

    LoopbackHttpServer server;
    RecordedMessageBoxes boxes;
    std::unique_ptr<CachedUrlImage> image = std::make_unique<CachedUrlImage>();
};
} // namespace

//==============================================================================
TEST (LoaderSpinner, PaintsFourCentredSquaresAtTheOpacitiesOfItsStep)
{
    LoaderSpinner spinner;
    spinner.setSize (LoaderSpinner::size, LoaderSpinner::size);
    spinner.setVisible (true);

    // Row of four 8 x 8 squares at a pitch of 10, centred in 40 x 40: x 1..38, y 16..23.
    struct Case
    {
        int step;
        float opacities[4];
    };
    const Case cases[] = {
        {0, {0.5f, 0.0f, 0.5f, 1.0f}},
        {15, {0.5f, 1.0f, 0.5f, 0.0f}}, // half a cycle on
    };

    juce::Image sheet (juce::Image::ARGB, LoaderSpinner::numSteps * 40, 80, true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        ASSERT_TRUE (pumpUntil ([&] { return spinner.getStep() == c.step; }));
        const auto shot = spinner.createComponentSnapshot (spinner.getLocalBounds());

        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const bool inRow = y >= 16 && y < 24 && x >= 1 && x < 39 && (x - 1) % 10 < 8;
                const float expected = inRow ? c.opacities[(x - 1) / 10] : 0.0f;
                const auto pixel = shot.getPixelAt (x, y);
                ASSERT_NEAR (pixel.getFloatAlpha(), expected, 1.5f / 255.0f) << "at " << x << "," << y;
                if (pixel.getAlpha() > 32) // mid grey, less the rounding of a translucent pixel
                {
                    for (const auto channel : { pixel.getRed(), pixel.getGreen(), pixel.getBlue() })
                        ASSERT_NEAR (channel, 0x80, 2) << "at " << x << "," << y;
                }
            }
    }

    // The whole cycle, on white and on black, for a person to look at.
    juce::Graphics g (sheet);
    g.setColour (juce::Colours::black);
    g.fillRect (0, 40, sheet.getWidth(), 40);
    for (int step = 0; step < LoaderSpinner::numSteps; ++step)
    {
        ASSERT_TRUE (pumpUntil ([&] { return spinner.getStep() == step; }));
        const auto shot = spinner.createComponentSnapshot (spinner.getLocalBounds());
        g.drawImageAt (shot, step * 40, 0);
        g.drawImageAt (shot, step * 40, 40);
    }
    sheet = sheet.rescaled (sheet.getWidth() * 4, sheet.getHeight() * 4, juce::Graphics::lowResamplingQuality);
    writePicture (sheet, "loader_spinner_cycle_x4.png");
}

TEST (LoaderSpinner, StepsThroughItsCycleEveryFiftyMillisecondsWhileVisible)
{
    LoaderSpinner spinner;
    spinner.setSize (LoaderSpinner::size, LoaderSpinner::size);
    EXPECT_EQ (spinner.getStep(), 0);

    // A late message loop makes the timer catch up with steps in quick
    // succession, so single steps may be short on a busy machine; the whole
    // cycle keeps to the schedule (JUCE's timers run a little early at most).
    const auto start = juce::Time::getMillisecondCounter();
    spinner.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return spinner.getStep() == LoaderSpinner::numSteps - 1; }));
    ASSERT_TRUE (pumpUntil ([&] { return spinner.getStep() != LoaderSpinner::numSteps - 1; }));
    EXPECT_LT (spinner.getStep(), 3) << "the step after the last is the first (a late loop may catch up one more)";
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, (juce::uint32) (LoaderSpinner::numSteps * 30))
        << "a step lasts about 50 ms";

    // Hidden, it stands still: six steps' time passes without one.
    spinner.setVisible (false);
    const int hiddenAt = spinner.getStep();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (6 * LoaderSpinner::stepMs);
    EXPECT_EQ (spinner.getStep(), hiddenAt);
}

//==============================================================================
TEST (CachedUrlImageFit, HalvesWhileMoreThanTwiceTheFitThenResamplesOnce)
{
    // The plain way: average 2 x 2 blocks while the picture is more than twice
    // the fit, then one medium-quality resample.
    const auto naiveFit = [] (juce::Image p, int targetWidth, int targetHeight)
    {
        while (p.getWidth() > 2 * targetWidth || p.getHeight() > 2 * targetHeight)
        {
            juce::Image half (juce::Image::ARGB, p.getWidth() / 2, p.getHeight() / 2, false);
            for (int y = 0; y < half.getHeight(); ++y)
                for (int x = 0; x < half.getWidth(); ++x)
                {
                    int r = 2, g = 2, b = 2;
                    for (auto [dx, dy] : { std::pair { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } })
                    {
                        const auto c = p.getPixelAt (2 * x + dx, 2 * y + dy);
                        r += c.getRed();
                        g += c.getGreen();
                        b += c.getBlue();
                    }
                    half.setPixelAt (x, y, juce::Colour ((juce::uint8) (r / 4), (juce::uint8) (g / 4), (juce::uint8) (b / 4)));
                }
            p = half;
        }
        return p.rescaled (targetWidth, targetHeight, juce::Graphics::mediumResamplingQuality);
    };

    struct Case
    {
        int width, height, areaWidth, areaHeight, fitWidth, fitHeight;
    };
    const Case cases[] = {
        {800, 600, 200, 200, 200, 150}, // halved once, then 400 x 300 resampled
        {150, 300, 100, 100, 50, 100},  // exactly three times: resampled only
        {1601, 403, 100, 100, 100, 25}, // odd sizes: halved four times
        {1000, 8, 100, 100, 100, 1},    // never thinner than a pixel
        {40, 20, 100, 100, 100, 50},    // a small picture is enlarged
        {120, 60, 120, 60, 120, 60},    // an exact fit stays as it is
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        const auto picture = noise (c.width, c.height, c.width);
        const auto fit = CachedUrlImage::fitted (picture, c.areaWidth, c.areaHeight);
        ASSERT_EQ (fit.getWidth(), c.fitWidth);
        ASSERT_EQ (fit.getHeight(), c.fitHeight);
        EXPECT_TRUE (samePixels (fit, naiveFit (picture, c.fitWidth, c.fitHeight)));
    }

    EXPECT_FALSE (CachedUrlImage::fitted ({}, 100, 100).isValid());
    EXPECT_FALSE (CachedUrlImage::fitted (noise (10, 10, 1), 0, 100).isValid());
}

//==============================================================================
TEST_F (CachedUrlImageTest, ShowsTheSpinnerCentredWhileLoadingThenTheFittedPicture)
{
    image->setSize (300, 220);
    const auto card = testCard (600, 400);
    server.setReply ("/card.png", Reply::binary (PictureFixtures::pngOf (card)).delayedBy (300));

    image->setUrl (server.url ("/card.png"));
    ASSERT_TRUE (image->isLoading());
    const auto loading = image->createComponentSnapshot (image->getLocalBounds());
    writePicture (loading, "cached_url_image_loading.png");
    // The spinner's squares lie in its 40 x 40 box at the centre, (130, 90).
    for (int y = 0; y < loading.getHeight(); ++y)
        for (int x = 0; x < loading.getWidth(); ++x)
        {
            if (loading.getPixelAt (x, y).getAlpha() > 0)
            {
                ASSERT_TRUE (juce::Rectangle<int> (131, 106, 38, 8).contains (x, y)) << x << "," << y;
            }
        }

    ASSERT_TRUE (pumpUntil ([this] { return !image->isLoading(); }));
    EXPECT_EQ (image->getOriginal().getBounds(), card.getBounds());
    const auto shown = image->getImage();
    EXPECT_EQ (shown.getBounds(), juce::Rectangle<int> (300, 200));
    EXPECT_TRUE (samePixels (shown, CachedUrlImage::fitted (card, 300, 220)));

    // Drawn 1:1 in the middle: 10 rows free above and below.
    const auto loaded = image->createComponentSnapshot (image->getLocalBounds());
    writePicture (loaded, "cached_url_image_loaded.png");
    EXPECT_TRUE (samePixels (loaded, shown, 10));
    EXPECT_EQ (loaded.getPixelAt (150, 9).getAlpha(), 0);
    EXPECT_EQ (loaded.getPixelAt (150, 210).getAlpha(), 0);
    EXPECT_TRUE (boxes.boxes.empty());
}

TEST_F (CachedUrlImageTest, DrawsAtWholePixelsWhenTheMiddleFallsBetweenTwo)
{
    // 50 rows in 101: the middle is 25.5 rows down.
    image->setSize (100, 101);
    const auto picture = noise (100, 50, 7);
    server.setReply ("/p.png", Reply::binary (PictureFixtures::pngOf (picture)));
    load ("/p.png");

    const auto shot = image->createComponentSnapshot (image->getLocalBounds());
    EXPECT_TRUE (samePixels (shot, picture, 25));
}

TEST_F (CachedUrlImageTest, FitsTheFetchedPictureAgainWhenResized)
{
    const auto picture = noise (400, 400, 3);
    server.setReply ("/p.png", Reply::binary (PictureFixtures::pngOf (picture)));
    load ("/p.png");
    EXPECT_EQ (image->getImage().getBounds(), juce::Rectangle<int> (150, 150));

    image->setSize (360, 300);
    EXPECT_TRUE (samePixels (image->getImage(), CachedUrlImage::fitted (picture, 360, 300)));
    EXPECT_EQ (image->getImage().getBounds(), juce::Rectangle<int> (300, 300));
}

TEST_F (CachedUrlImageTest, AFaultShowsTheWarningOnceFromTheMessageThread)
{
    juce::URL closed;
    {
        LoopbackHttpServer gone;
        closed = gone.url ("/p.png");
    }
    const auto picture = PictureFixtures::pngOf (solid (20, 20, juce::Colours::green));
    server.setReply ("/text", Reply::text ("not a picture"));
    server.setReply ("/error", Reply::binary (picture, 404));
    server.setReply ("/huge", Reply::binary (PictureFixtures::blankPng (5000, 5000)));
    server.setReply ("/good", Reply::binary (picture));

    const std::pair<const char*, juce::URL> cases[] = {
        {"not found", server.url ("/missing.png")},
        {"a picture as the page of a 404", server.url ("/error")},
        {"not a picture", server.url ("/text")},
        {"too many pixels", server.url ("/huge")},
        {"nothing listening", closed},
    };
    for (const auto& [name, url] : cases)
    {
        SCOPED_TRACE (name);
        load ("/good"); // a picture shown before
        boxes.boxes.clear();

        image->setUrl (url);
        ASSERT_TRUE (pumpUntil ([this] { return !boxes.boxes.empty(); })) << "no warning";
        ASSERT_EQ (boxes.boxes.size(), 1u);
        const auto& box = boxes.boxes[0];
        EXPECT_EQ (box.title, "Image data not accessible");
        EXPECT_EQ (box.icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (box.buttons, juce::StringArray ("Ok"));
        EXPECT_TRUE (box.onMessageThread);
        EXPECT_FALSE (image->isLoading());
        EXPECT_FALSE (image->getImage().isValid());
    }
}

TEST_F (CachedUrlImageTest, AUrlChangedWhileFetchingShowsOnlyTheNewPicture)
{
    server.setReply ("/old.png", Reply::binary (PictureFixtures::pngOf (solid (30, 30, juce::Colours::red))).delayedBy (400));
    server.setReply ("/new.png", Reply::binary (PictureFixtures::pngOf (solid (40, 40, juce::Colours::green))));

    image->setUrl (server.url ("/old.png"));
    ASSERT_TRUE (server.waitForRequests (1));
    image->setUrl (server.url ("/new.png"));
    image->setUrl (server.url ("/new.png")); // the same URL again changes nothing
    EXPECT_TRUE (image->isLoading());

    ASSERT_TRUE (pumpUntil ([this] { return image->getOriginal().isValid(); })) << "the new picture never came";
    EXPECT_EQ (image->getOriginal().getPixelAt (0, 0), juce::Colours::green);
    EXPECT_FALSE (image->isLoading());
    EXPECT_EQ (server.getRequests(), juce::StringArray ({ "/old.png", "/new.png" }));

    // Past the old reply's time, nothing has changed.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (600);
    EXPECT_EQ (image->getOriginal().getPixelAt (0, 0), juce::Colours::green);

    // No URL: no picture, nothing fetched, nothing to warn about.
    image->setUrl (juce::URL());
    EXPECT_FALSE (image->isLoading());
    EXPECT_FALSE (image->getImage().isValid());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (boxes.boxes.empty());
    EXPECT_EQ (server.getRequestCount(), 2);
}

TEST_F (CachedUrlImageTest, DestroyedWhileFetchingItsFetchEndsWithoutAWord)
{
    server.setReply ("/hang.png", Reply::binary (PictureFixtures::pngOf (solid (30, 30, juce::Colours::red))).delayedBy (60000));
    server.setReply ("/next.png", Reply::binary (PictureFixtures::pngOf (solid (30, 30, juce::Colours::green))));

    image->setUrl (server.url ("/hang.png"));
    ASSERT_TRUE (server.waitForRequests (1));
    image.reset();

    // The server answers one connection at a time: the next picture comes only
    // once the destroyed component's fetch has hung up.
    CachedUrlImage next;
    next.setSize (100, 100);
    next.setUrl (server.url ("/next.png"));
    ASSERT_TRUE (pumpUntil ([&] { return !next.isLoading(); })) << "the hanging fetch was never ended";
    EXPECT_TRUE (next.getOriginal().isValid());
    EXPECT_TRUE (boxes.boxes.empty());
}

TEST_F (CachedUrlImageTest, AWarningForAComponentGoneBeforeItShowsIsDropped)
{
    // Destroyed by its owner as soon as the fault has been reported, before the
    // warning's turn on the message thread.
    struct GoneAtOnce : CachedUrlImage
    {
        explicit GoneAtOnce (std::function<void()> f) : onResult (std::move (f)) {}
        void asyncUrlImageResult (AsyncUrl* source, const juce::Image& picture) override
        {
            CachedUrlImage::asyncUrlImageResult (source, picture);
            // Taken out first: it deletes this object, its owner included.
            const auto then = std::move (onResult);
            then();
        }
        std::function<void()> onResult;
    };

    // The mark is the queued call's own: a test that fails ends before it runs.
    const auto warningTurnPassed = std::make_shared<bool> (false);
    std::unique_ptr<CachedUrlImage> owned;
    owned = std::make_unique<GoneAtOnce> ([&owned, warningTurnPassed]
                                          {
                                              owned.reset();
                                              // Queued behind the warning.
                                              juce::MessageManager::callAsync ([warningTurnPassed]
                                                                               { *warningTurnPassed = true; });
                                          });
    owned->setSize (100, 100);
    owned->setUrl (server.url ("/missing.png"));
    ASSERT_TRUE (pumpUntil ([&] { return *warningTurnPassed; }));
    EXPECT_EQ (owned, nullptr);
    EXPECT_TRUE (boxes.boxes.empty());
}
