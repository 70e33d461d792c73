#pragma once

#include "AsyncUrl.h"
#include "LoaderSpinner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    A picture loaded from a URL. Given a URL that reads differently from the
    current one, it drops the picture it shows, shows a LoaderSpinner (40 x 40,
    centred) and fetches the new picture on a fetcher of its own; the same URL
    again changes nothing. A fetch still running for the previous URL is
    retired: its result never shows, and nothing waits for it.

    The picture is fitted into the component's bounds with its proportions
    kept (fitted()), drawn at whole pixels in the middle, and fitted again from
    the fetched original when the component is resized.

    A fault (no connection, an HTTP error, no picture, or one too large to
    decode) shows the warning "Image data not accessible" with an "Ok" button,
    asynchronously through OverlayMessageBoxes, and only while the component
    still exists and still shows that URL.

    Message thread; the fetcher's callback arrives on its own thread under the
    message-manager lock. Nothing here waits for the network, the destructor
    included.
*/
class CachedUrlImage : public juce::ImageComponent,
                       public AsyncUrl::Listener
{
public:
    CachedUrlImage();
    ~CachedUrlImage() override;

    /** Shows the picture at `url`; an empty URL shows nothing. */
    void setUrl (const juce::URL& url);
    const juce::URL& getUrl() const { return url; }

    /** Whether a fetch runs; the spinner shows while it does. */
    bool isLoading() const { return spinner.isVisible(); }
    /** The picture as it was fetched; invalid while there is none. */
    const juce::Image& getOriginal() const { return original; }

    /** `picture` fitted into `width` x `height` with its proportions kept:
        halved (2 x 2 pixels averaged) while it is more than twice the fitted
        width or height, then resampled once at medium quality to the fitted
        size. Invalid for an invalid picture or an empty area. */
    static juce::Image fitted (const juce::Image& picture, int width, int height);

    void paint (juce::Graphics& g) override;
    void resized() override;

    void asyncUrlImageResult (AsyncUrl*, const juce::Image& picture) override;

private:
    std::unique_ptr<AsyncUrl> makeFetcher();
    void refit();
    void reportFault();

    juce::URL url;
    juce::Image original;
    LoaderSpinner spinner;
    std::unique_ptr<AsyncUrl> fetcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedUrlImage)
};
