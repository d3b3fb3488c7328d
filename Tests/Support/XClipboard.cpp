/*
 * Asks the clipboard's owner to put its content, converted to UTF-8, on a property of a throwaway
 * window, then polls for the reply until the time runs out. Each call opens and closes its own
 * display connection.
 */
#include "Support/XClipboard.h"

#include <X11/Xlib.h>

juce::String readClipboardText (int timeoutMs)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    // Never mapped, so nothing shows: it only receives the reply.
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    const auto clipboard = XInternAtom (display, "CLIPBOARD", False);
    const auto utf8 = XInternAtom (display, "UTF8_STRING", False);
    const auto property = XInternAtom (display, "WIREBANK_TEST_CLIPBOARD", False);
    juce::String text;

    if (XGetSelectionOwner (display, clipboard) != None)
    {
        // The owner answers by putting the text on our window's property.
        XConvertSelection (display, clipboard, utf8, property, window, CurrentTime);
        XFlush (display);

        // Counts the sleeps alone: 2000 gives 200 checks, 10 ms apart.
        for (int waited = 0; waited < timeoutMs; waited += 10)
        {
            XEvent event;

            if (XCheckTypedWindowEvent (display, window, SelectionNotify, &event))
            {
                Atom type = None;
                int format = 0;
                unsigned long count = 0, remaining = 0;
                unsigned char* data = nullptr;

                // A property of None means the owner refused the conversion. The length is in
                // 32-bit units, so 1 << 22 reads up to 16 MiB.
                if (event.xselection.property != None
                    && XGetWindowProperty (display, window, property, 0, 1 << 22, True, AnyPropertyType,
                                           &type, &format, &count, &remaining, &data) == Success
                    && data != nullptr)
                {
                    // Text comes as 8-bit units; an incremental (INCR) reply has format 32 and
                    // leaves the result empty.
                    if (format == 8)
                        text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);

                    XFree (data);
                }

                break;
            }

            juce::Thread::sleep (10);
        }
    }

    XDestroyWindow (display, window);
    XCloseDisplay (display);
    return text;
}
