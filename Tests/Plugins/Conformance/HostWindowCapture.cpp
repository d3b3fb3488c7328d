/*
 * Reads a component's native X window back from the server over a second, short-lived connection.
 * Both entry points take the window's id from the component's peer; ids belong to the server, so
 * they hold on this connection too. One path turns the server's pixels into a JUCE image, the
 * other walks the window tree into indented text. Nothing is kept between calls, and the smart
 * pointer closes the display on every return.
 */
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
        // Asking for the image of a window that is not viewable is a BadMatch error, not an empty
        // picture, so this test must come before XGetImage.
        if (XGetWindowAttributes (display.get(), window, &attributes) == 0 || attributes.map_state != IsViewable)
            return {};

        // The size is the server's, not the component's, so the request stays within the window
        // even where the two differ.
        auto* pixels = XGetImage (display.get(), window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);
        if (pixels == nullptr)
            return {};

        // Left uncleared, since the loops below write every pixel.
        juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);
        {
            juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
            // A 24-bit display's pixels are read from the image's rows directly:
            // pixel by pixel through Xlib, a large window took long enough to
            // hold up the message thread that the editor draws on.
            const auto directRows = pixels->bits_per_pixel == 32 && pixels->byte_order == LSBFirst
                                    && pixels->red_mask == 0xff0000 && pixels->green_mask == 0xff00 && pixels->blue_mask == 0xff;
            for (int y = 0; y < attributes.height; ++y)
            {
                // Rows are stepped by bytes_per_line because the server may pad them beyond width
                // times pixel size.
                const auto* row = reinterpret_cast<const juce::uint8*> (pixels->data + (size_t) y * (size_t) pixels->bytes_per_line);
                for (int x = 0; x < attributes.width; ++x)
                {
                    if (directRows)
                    {
                        // Least significant byte first, the pixel 0x123456 lies in memory as 56 34
                        // 12 00, so red is at index 2 and blue at 0.
                        const auto* bgrx = row + 4 * x;
                        data.setPixelColour (x, y, juce::Colour (bgrx[2], bgrx[1], bgrx[0]));
                        continue;
                    }
                    const auto pixel = XGetPixel (pixels, x, y);
                    data.setPixelColour (x, y, juce::Colour ((juce::uint8) ((pixel & pixels->red_mask) >> 16),
                                                             (juce::uint8) ((pixel & pixels->green_mask) >> 8),
                                                             (juce::uint8) (pixel & pixels->blue_mask)));
                }
            }
        }
        // Frees the pixel data along with the structure.
        XDestroyImage (pixels);
        return image;
    }

    namespace
    {
        // Appends a window's line before those of its children, two spaces deeper per level.
        void describe (Display* display, Window window, int depth, juce::String& text)
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (display, window, &attributes) == 0)
                return;
            // The position is relative to the parent window; "unviewable" means mapped under an
            // unmapped ancestor.
            text << juce::String::repeatedString ("  ", depth) << juce::String::toHexString ((juce::int64) window) << " at "
                 << attributes.x << "," << attributes.y << " " << attributes.width << "x" << attributes.height
                 << (attributes.map_state == IsViewable ? " viewable" : attributes.map_state == IsUnviewable ? " unviewable" : " unmapped")
                 << "\n";

            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
                return;
            for (unsigned int i = 0; i < count; ++i)
                describe (display, children[i], depth + 1, text);
            // Xlib allocates the list, and leaves it null for a window without children.
            if (children != nullptr)
                XFree (children);
        }
    }

    juce::String describeWindows (juce::Component& onDesktop)
    {
        auto* peer = onDesktop.getPeer();
        const std::unique_ptr<Display, int (*) (Display*)> display (XOpenDisplay (nullptr), XCloseDisplay);
        if (peer == nullptr || display == nullptr)
            return "no window";
        juce::String text;
        describe (display.get(), (Window) (juce::pointer_sized_uint) peer->getNativeHandle(), 0, text);
        return text;
    }
}
