#include "EditorWindow.h"

#include "HostWindowEvents.h"
#include "ScopedXErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor* editor)
        : juce::DocumentWindow ("Solvrin", juce::Colours::black, juce::DocumentWindow::closeButton, false)
    {
        // Made off the desktop and put there at the editor's size: a window
        // made there first starts at JUCE's least size (128 x 128), and on a
        // busy machine JUCE may hear of that size from the X server after it
        // asked for the editor's, shrinking the editor until the second comes.
        setUsingNativeTitleBar (true);
        setContentOwned (editor, true);
        setResizable (false, false);
        centreWithSize (getWidth(), getHeight());
        addToDesktop();
        setVisible (true);
    }

    void closeButtonPressed() override { juce::MessageManager::getInstance()->stopDispatchLoop(); }

private:
    HostWindowEvents events;
};

bool hasDisplay (juce::String& error)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        error = "no display (set DISPLAY, or run under Xvfb: tests/support/with_xvfb.sh solvrin_host ...)";
        return false;
    }
    return true;
}

} // namespace

juce::Image EditorWindow::capture (juce::Component& window)
{
    const std::unique_ptr<Display, int (*) (Display*)> connection (XOpenDisplay (nullptr), XCloseDisplay);
    auto* display = connection.get();
    if (display == nullptr)
        return {};
    // To this connection the window is another client's: the window manager
    // may unmap it meanwhile (XGetImage fails on a window that is not
    // viewable), which must end in an empty picture, not in the process's X
    // error handler. The trap ends before the connection closes.
    const ScopedXErrorTrap trap (display);

    const auto id = (::Window) (juce::pointer_sized_uint) window.getWindowHandle();
    XWindowAttributes attributes {};
    juce::Image image;
    if (id != 0 && XGetWindowAttributes (display, id, &attributes) != 0)
    {
        if (auto* x = XGetImage (display, id, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes,
                                 ZPixmap))
        {
            image = juce::Image (juce::Image::RGB, attributes.width, attributes.height, false);
            for (int y = 0; y < attributes.height; ++y)
                for (int px = 0; px < attributes.width; ++px)
                {
                    const auto p = XGetPixel (x, px, y);
                    image.setPixelAt (px, y, juce::Colour ((juce::uint8) ((p & x->red_mask) >> 16),
                                                           (juce::uint8) ((p & x->green_mask) >> 8),
                                                           (juce::uint8) (p & x->blue_mask)));
                }
            XDestroyImage (x);
        }
    }
    return image;
}

bool EditorWindow::showsEditor (const juce::Image& picture, juce::Rectangle<int> area, juce::String* seen)
{
    area = area.getIntersection (picture.getBounds());
    int grey = 0, total = 0;
    float brightest = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2, ++total)
        {
            const auto b = picture.getPixelAt (x, y).getBrightness();
            grey += b > 0.03f && b < 0.6f ? 1 : 0;
            brightest = juce::jmax (brightest, b);
        }
    if (seen != nullptr)
        *seen = juce::String (total > 0 ? 100 * grey / total : 0) + " % of it dark grey, its brightest pixel at "
                + juce::String (brightest, 2);
    return total > 0 && grey * 10 > total * 6 && brightest > 0.75f;
}

bool EditorWindow::run (juce::AudioPluginInstance& plugin, juce::String& error)
{
    if (! hasDisplay (error))
        return false;
    auto* editor = plugin.createEditorIfNeeded();
    if (editor == nullptr)
    {
        error = "the plug-in has no editor";
        return false;
    }
    HostWindow window (editor);
    juce::MessageManager::getInstance()->runDispatchLoop();
    return true;
}

bool EditorWindow::saveScreenshot (juce::AudioPluginInstance& plugin, const juce::File& png, juce::String& error)
{
    if (! hasDisplay (error))
        return false;
    auto* editor = plugin.createEditorIfNeeded();
    if (editor == nullptr)
    {
        error = "the plug-in has no editor";
        return false;
    }

    HostWindow window (editor);
    // The editor opens behind a black curtain for its first ticks and then
    // paints itself in its own window; a busy machine takes a while.
    const auto area = window.getLocalArea (editor, editor->getLocalBounds());
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    juce::Image image;
    juce::String seen;
    while (! showsEditor (image = capture (window), area, &seen) && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    if (! showsEditor (image, area))
    {
        window.clearContentComponent();
        error = "the editor did not show within a minute (" + seen + ")";
        return false;
    }

    window.clearContentComponent();
    if (! image.isValid())
    {
        error = "cannot read the window back from the display";
        return false;
    }

    png.deleteFile();
    juce::FileOutputStream out (png);
    juce::PNGImageFormat format;
    if (! out.openedOk() || ! format.writeImageToStream (image, out))
    {
        error = "cannot write " + png.getFullPathName();
        return false;
    }
    return true;
}
