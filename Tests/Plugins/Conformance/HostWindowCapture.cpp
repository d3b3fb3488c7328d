#include "HostWindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace HostWindowCapture
{
    juce::Image capture (juce::Component& onDesktop)
    {
        auto* peer = onDesktop.getPeer();
        if (peer == nullptr || onDesktop.getWidth() <= 0 || onDesktop.getHeight() <= 0)
            return {};

        // A connection of our own: JUCE's is private to its window system.
        const std::unique_ptr<Display, int (*) (Display*)> display (XOpenDisplay (nullptr), XCloseDisplay);
        if (display == nullptr)
            return {};
        XSync (display.get(), False);

        const auto window = (Window) (juce::pointer_sized_uint) peer->getNativeHandle();
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display.get(), window, &attributes) == 0 || attributes.map_state != IsViewable)
            return {};

        auto* pixels = XGetImage (display.get(), window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);
        if (pixels == nullptr)
            return {};

        juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);
        {
            juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x)
                {
                    const auto pixel = XGetPixel (pixels, x, y);
                    data.setPixelColour (x, y, juce::Colour ((juce::uint8) ((pixel & pixels->red_mask) >> 16),
                                                             (juce::uint8) ((pixel & pixels->green_mask) >> 8),
                                                             (juce::uint8) (pixel & pixels->blue_mask)));
                }
        }
        XDestroyImage (pixels);
        return image;
    }
}
