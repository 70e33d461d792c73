/*
 * Copies a rectangle of the root window into a JUCE image over an X connection opened and closed
 * within the call. Each pixel is split into red, green and blue by the masks the X image carries,
 * so the result does not depend on one fixed pixel layout.
 */
#include "support/ScreenArea.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
/** How far `mask` is shifted and what its eight top bits are worth in a pixel. */
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    // Without this, the loop below would never find a set bit and never end.
    if (mask == 0)
        return 0;
    int shift = 0;
    while ((mask & 1ul) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    // Narrow channels are stretched to 0 to 255: mask 0xf800 becomes 0x1f after a shift of 11, and
    // a value of 16 gives 16 * 255 / 31 = 131.
    const auto value = (pixel >> shift) & mask;
    return (juce::uint8) (mask == 0xff ? value : value * 255 / mask);
}
} // namespace

juce::Image ScreenArea::grab (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    const auto root = DefaultRootWindow (display);
    const auto screen = juce::Rectangle<int> (0, 0, DisplayWidth (display, DefaultScreen (display)),
                                              DisplayHeight (display, DefaultScreen (display)));
    // XGetImage raises an X error for a rectangle reaching off the screen, so clipping comes
    // first. Pixel (0, 0) of the picture is then the clipped corner.
    area = area.getIntersection (screen);
    juce::Image picture;
    if (! area.isEmpty())
        if (auto* image = XGetImage (display, root, area.getX(), area.getY(), (unsigned) area.getWidth(),
                                     (unsigned) area.getHeight(), AllPlanes, ZPixmap))
        {
            // Left uncleared because the loops write every pixel.
            picture = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
            const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                {
                    const auto p = XGetPixel (image, x, y);
                    pixels.setPixelColour (x, y, juce::Colour (channel (p, image->red_mask), channel (p, image->green_mask),
                                                               channel (p, image->blue_mask)));
                }
            XDestroyImage (image);
        }
    XCloseDisplay (display);
    return picture;
}
