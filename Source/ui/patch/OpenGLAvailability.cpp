/*
 * Checks for a usable GLX configuration by asking the X server directly, and returns the first
 * obstacle as text. The X11 calls come from a library opened at run time, whose handle must
 * outlive the display connection. The check moves from library to display to GLX extension to
 * configuration, as each step needs the one before.
 */
#include "ui/patch/OpenGLAvailability.h"

#include <GL/glx.h>
#include <dlfcn.h>

namespace
{
// libX11 is loaded by JUCE (and by libGL) at run time; the program does not
// link it, so its three calls are looked up.
struct XLibrary
{
    XLibrary()
    {
        handle = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (handle == nullptr)
            return;

        openDisplay = reinterpret_cast<Display* (*) (const char*)> (dlsym (handle, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<int (*) (Display*)> (dlsym (handle, "XCloseDisplay"));
        defaultScreen = reinterpret_cast<int (*) (Display*)> (dlsym (handle, "XDefaultScreen"));
        free = reinterpret_cast<int (*) (void*)> (dlsym (handle, "XFree"));
    }

    ~XLibrary()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    // One missing symbol makes the whole library unusable here, so callers need not test each
    // pointer.
    bool isComplete() const { return openDisplay != nullptr && closeDisplay != nullptr && defaultScreen != nullptr && free != nullptr; }

    void* handle = nullptr;
    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    int (*defaultScreen) (Display*) = nullptr;
    int (*free) (void*) = nullptr;
};
}

juce::String OpenGLAvailability::findProblem()
{
    // Declared first so that it is destroyed last: the library is closed only after closeDisplay
    // has run.
    XLibrary x;
    if (! x.isComplete())
        return "libX11 could not be loaded";

    // Null selects the display named by the DISPLAY environment variable.
    auto* display = x.openDisplay (nullptr);
    if (display == nullptr)
        return "no X display could be opened";

    juce::String problem;
    int errorBase = 0, eventBase = 0;

    if (! glXQueryExtension (display, &errorBase, &eventBase))
    {
        problem = "the X display has no GLX extension";
    }
    else
    {
        // Name and value pairs ended by None. The colour and depth sizes are minimums, so deeper
        // configurations match too.
        const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_DOUBLEBUFFER, True,
                                   GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16, None };
        int count = 0;
        auto* configs = glXChooseFBConfig (display, x.defaultScreen (display), attributes, &count);

        if (configs == nullptr || count == 0)
            problem = "GLX offers no double-buffered RGBA configuration with a depth buffer";

        // The array belongs to the caller and is released with XFree, even if its count is 0.
        if (configs != nullptr)
            x.free (configs);
    }

    x.closeDisplay (display);
    return problem;
}
