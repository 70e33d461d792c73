#include "CachedUrlImage.h"

#include "OverlayMessageBoxes.h"

namespace
{
/** Averages each 2 x 2 block of premultiplied pixels (an odd last row or
    column is averaged with itself). `source` is ARGB. */
juce::Image halved (const juce::Image& source)
{
    const int width = juce::jmax (1, source.getWidth() / 2);
    const int height = juce::jmax (1, source.getHeight() / 2);
    juce::Image result (juce::Image::ARGB, width, height, false);

    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    const auto pixel = [&in] (int x, int y)
    {
        return *reinterpret_cast<const juce::PixelARGB*> (
            in.getPixelPointer (juce::jmin (x, in.width - 1), juce::jmin (y, in.height - 1)));
    };

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const juce::PixelARGB block[] = { pixel (2 * x, 2 * y), pixel (2 * x + 1, 2 * y), pixel (2 * x, 2 * y + 1),
                                              pixel (2 * x + 1, 2 * y + 1) };
            int a = 2, r = 2, g = 2, b = 2; // rounds to nearest
            for (const auto& p : block)
            {
                a += p.getAlpha();
                r += p.getRed();
                g += p.getGreen();
                b += p.getBlue();
            }
            reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y))
                ->setARGB ((juce::uint8) (a / 4), (juce::uint8) (r / 4), (juce::uint8) (g / 4), (juce::uint8) (b / 4));
        }
    return result;
}
} // namespace

CachedUrlImage::CachedUrlImage() : fetcher (makeFetcher())
{
    addChildComponent (spinner);
}

CachedUrlImage::~CachedUrlImage()
{
    fetcher->removeListener (this);
    AsyncUrl::retire (std::move (fetcher));
}

std::unique_ptr<AsyncUrl> CachedUrlImage::makeFetcher()
{
    auto made = std::make_unique<AsyncUrl>();
    made->addListener (this);
    return made;
}

void CachedUrlImage::setUrl (const juce::URL& newUrl)
{
    // Compared as text: juce::URL's own comparison hands memcmp null pointers
    // when neither carries post data.
    if (newUrl.toString (true) == url.toString (true))
        return;

    // Copy-constructed and moved in (JUCE 7's URL copy assignment passes
    // memcpy a null pointer when there is no post data).
    url = juce::URL (newUrl);
    original = {};
    setImage ({});

    if (fetcher->isFetching())
    {
        // Its picture belongs to the previous URL and must never show.
        fetcher->removeListener (this);
        AsyncUrl::retire (std::move (fetcher));
        fetcher = makeFetcher();
    }

    if (url.toString (true).isEmpty())
    {
        spinner.setVisible (false);
        return;
    }

    const bool started = fetcher->retrieveImage (url);
    spinner.setVisible (started);
    if (!started) // no thread to fetch on
        reportFault();
}

juce::Image CachedUrlImage::fitted (const juce::Image& picture, int width, int height)
{
    if (!picture.isValid() || width <= 0 || height <= 0)
        return {};

    const double scale = juce::jmin ((double) width / picture.getWidth(), (double) height / picture.getHeight());
    const int targetWidth = juce::jlimit (1, width, juce::roundToInt (picture.getWidth() * scale));
    const int targetHeight = juce::jlimit (1, height, juce::roundToInt (picture.getHeight() * scale));

    auto result = picture.convertedToFormat (juce::Image::ARGB);
    while (result.getWidth() > 2 * targetWidth || result.getHeight() > 2 * targetHeight)
        result = halved (result);
    return result.rescaled (targetWidth, targetHeight, juce::Graphics::mediumResamplingQuality);
}

void CachedUrlImage::paint (juce::Graphics& g)
{
    // At whole pixels: a half-pixel offset would blur the fitted picture again.
    const auto& shown = getImage();
    if (shown.isValid())
        g.drawImageAt (shown, (getWidth() - shown.getWidth()) / 2, (getHeight() - shown.getHeight()) / 2);
}

void CachedUrlImage::resized()
{
    spinner.setBounds (getLocalBounds().withSizeKeepingCentre (LoaderSpinner::size, LoaderSpinner::size));
    refit();
}

void CachedUrlImage::refit()
{
    setImage (fitted (original, getWidth(), getHeight()));
}

void CachedUrlImage::asyncUrlImageResult (AsyncUrl*, const juce::Image& picture)
{
    // On the fetch thread, under the message-manager lock; only the fetcher
    // of the current URL still has this component as its listener.
    spinner.setVisible (false);
    original = picture;
    refit();
    if (!picture.isValid())
        reportFault();
}

void CachedUrlImage::reportFault()
{
    // Shown from the message thread, later: the fetcher's callback holds the
    // message-manager lock, under which a box must not be opened.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<CachedUrlImage> (this),
                                      failed = url.toString (true)]
                                     {
                                         if (safe == nullptr || safe->url.toString (true) != failed)
                                             return;
                                         OverlayMessageBoxes::show (juce::MessageBoxOptions()
                                                                        .withIconType (juce::MessageBoxIconType::WarningIcon)
                                                                        .withTitle ("Image data not accessible")
                                                                        .withButton ("Ok"));
                                     });
}
