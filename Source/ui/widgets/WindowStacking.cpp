#include "ui/widgets/WindowStacking.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace
{
    // The few libX11 calls this needs, looked up once; the program does not link libX11.
    struct XCalls
    {
        XCalls()
        {
            handle = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

            if (handle == nullptr)
                return;

            openDisplay = reinterpret_cast<Display* (*) (const char*)> (dlsym (handle, "XOpenDisplay"));
            internAtom = reinterpret_cast<Atom (*) (Display*, const char*, Bool)> (dlsym (handle, "XInternAtom"));
            setTransientForHint = reinterpret_cast<int (*) (Display*, Window, Window)> (dlsym (handle, "XSetTransientForHint"));
            changeProperty = reinterpret_cast<int (*) (Display*, Window, Atom, Atom, int, int, const unsigned char*, int)> (
                dlsym (handle, "XChangeProperty"));
            flush = reinterpret_cast<int (*) (Display*)> (dlsym (handle, "XFlush"));

            if (openDisplay != nullptr && internAtom != nullptr && setTransientForHint != nullptr
                && changeProperty != nullptr && flush != nullptr)
                display = openDisplay (nullptr);
        }

        // The connection stays open for the program's life: the properties it
        // set must not vanish with it.
        void* handle = nullptr;
        Display* display = nullptr;
        Display* (*openDisplay) (const char*) = nullptr;
        Atom (*internAtom) (Display*, const char*, Bool) = nullptr;
        int (*setTransientForHint) (Display*, Window, Window) = nullptr;
        int (*changeProperty) (Display*, Window, Atom, Atom, int, int, const unsigned char*, int) = nullptr;
        int (*flush) (Display*) = nullptr;
    };

    XCalls& x()
    {
        static XCalls calls;
        return calls;
    }

    Window windowOf (juce::Component& component)
    {
        auto* peer = component.getPeer();
        return peer != nullptr ? (Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()) : 0;
    }

    // Made with the main window and gone with it.
    std::unique_ptr<WindowStacking> current;
}

WindowStacking::WindowStacking()
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

WindowStacking::~WindowStacking()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void WindowStacking::globalFocusChanged (juce::Component*)
{
    attachDialogs();
}

void WindowStacking::setMainWindow (juce::Component* mainWindow)
{
    if (mainWindow == nullptr)
    {
        current.reset();
        return;
    }

    if (current == nullptr)
        current = std::make_unique<WindowStacking>();

    current->main = mainWindow;
}

bool WindowStacking::setTransientFor (juce::Component& window, bool asTool)
{
    auto& calls = x();
    auto* mainWindow = current != nullptr ? current->main.getComponent() : nullptr;

    if (calls.display == nullptr || mainWindow == nullptr || mainWindow == &window)
        return false;

    const auto child = windowOf (window);
    const auto parent = windowOf (*mainWindow);

    if (child == 0 || parent == 0)
        return false;

    calls.setTransientForHint (calls.display, child, parent);

    if (asTool)
    {
        const auto type = calls.internAtom (calls.display, "_NET_WM_WINDOW_TYPE", False);
        const Atom utility = calls.internAtom (calls.display, "_NET_WM_WINDOW_TYPE_UTILITY", False);
        calls.changeProperty (calls.display, child, type, XA_ATOM, 32, PropModeReplace,
                              reinterpret_cast<const unsigned char*> (&utility), 1);
    }

    calls.flush (calls.display);
    return true;
}

bool WindowStacking::makeToolWindow (juce::Component& window)
{
    return setTransientFor (window, true);
}

void WindowStacking::attachDialogs()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int k = 0; k < desktop.getNumComponents(); ++k)
    {
        auto* component = desktop.getComponent (k);

        if (dynamic_cast<juce::DialogWindow*> (component) != nullptr || dynamic_cast<juce::AlertWindow*> (component) != nullptr)
            setTransientFor (*component, false);
    }
}
