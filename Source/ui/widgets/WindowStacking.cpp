/*
 * Tells the X11 window manager which window belongs to which, by setting the transient-for hint
 * over a libX11 connection of its own. setMainWindow creates the single listening object and,
 * given null, destroys it. While it exists, each focus change makes attachDialogs go through the
 * desktop windows and tie every dialog to its opener. Tool windows, and windows found by their
 * class name, are attached on request. Without libX11 or a display the attaching calls do nothing
 * and return false.
 */
#include "ui/widgets/WindowStacking.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstring>

namespace
{
    // The few libX11 calls this needs, looked up once; the program does not link libX11.
    struct XCalls
    {
        XCalls()
        {
            // When the library is not there, the pointers and display stay null, which callers see
            // as a null display.
            handle = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

            if (handle == nullptr)
                return;

            openDisplay = reinterpret_cast<Display* (*) (const char*)> (dlsym (handle, "XOpenDisplay"));
            internAtom = reinterpret_cast<Atom (*) (Display*, const char*, Bool)> (dlsym (handle, "XInternAtom"));
            setTransientForHint = reinterpret_cast<int (*) (Display*, Window, Window)> (dlsym (handle, "XSetTransientForHint"));
            changeProperty = reinterpret_cast<int (*) (Display*, Window, Atom, Atom, int, int, const unsigned char*, int)> (
                dlsym (handle, "XChangeProperty"));
            flush = reinterpret_cast<int (*) (Display*)> (dlsym (handle, "XFlush"));
            queryTree = reinterpret_cast<Status (*) (Display*, Window, Window*, Window*, Window**, unsigned int*)> (
                dlsym (handle, "XQueryTree"));
            getClassHint = reinterpret_cast<Status (*) (Display*, Window, XClassHint*)> (dlsym (handle, "XGetClassHint"));
            free = reinterpret_cast<int (*) (void*)> (dlsym (handle, "XFree"));
            defaultRootWindow = reinterpret_cast<Window (*) (Display*)> (dlsym (handle, "XDefaultRootWindow"));
            getWindowAttributes = reinterpret_cast<Status (*) (Display*, Window, XWindowAttributes*)> (
                dlsym (handle, "XGetWindowAttributes"));

            // Only the calls that setTransientFor needs are required here. A non-null display
            // therefore promises these five and no others.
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
        // This pointer and the four after it may be null even when display is set, so
        // attachForeignWindow tests them itself.
        Status (*queryTree) (Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
        Status (*getClassHint) (Display*, Window, XClassHint*) = nullptr;
        int (*free) (void*) = nullptr;
        Window (*defaultRootWindow) (Display*) = nullptr;
        Status (*getWindowAttributes) (Display*, Window, XWindowAttributes*) = nullptr;
    };

    XCalls& x()
    {
        // The library is loaded and the display opened on first use, once; a failed attempt is not
        // repeated.
        static XCalls calls;
        return calls;
    }

    Window windowOf (juce::Component& component)
    {
        // A component has a peer only while it, or a parent, is on the desktop; otherwise the
        // result is 0, which callers treat as no window.
        auto* peer = component.getPeer();
        return peer != nullptr ? (Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()) : 0;
    }

    bool isMapped (XCalls& calls, Window window)
    {
        XWindowAttributes attributes {};
        // A mapped window inside an unmapped parent is "unviewable" in X11 and still counts as
        // mapped here.
        return calls.getWindowAttributes (calls.display, window, &attributes) != 0 && attributes.map_state != IsUnmapped;
    }

    /** The mapped window below start (a window manager's frame holds its
        client one level down) whose WM_CLASS instance name is name; 0 when
        none. A toolkit's hidden group leader carries the same name, unmapped. */
    Window findByInstanceName (XCalls& calls, Window start, const char* name, int depth)
    {
        XClassHint hint {};

        if (calls.getClassHint (calls.display, start, &hint) != 0)
        {
            const bool found = hint.res_name != nullptr && std::strcmp (hint.res_name, name) == 0;

            // Xlib allocates both strings and leaves them to the caller, so they are freed whether
            // or not the name matched, and only after the comparison.
            if (hint.res_name != nullptr)  calls.free (hint.res_name);
            if (hint.res_class != nullptr) calls.free (hint.res_class);

            // A match that is not mapped does not end the search: its children are still looked
            // at.
            if (found && isMapped (calls, start))
                return start;
        }

        Window root = 0, parent = 0, * children = nullptr;
        unsigned int count = 0;

        // The depth is tested after the window itself, so a start depth of 3 examines the start
        // window and three levels below it.
        if (depth == 0 || calls.queryTree (calls.display, start, &root, &parent, &children, &count) == 0)
            return 0;

        Window found = 0;

        // Stops at the first match. The list is still being read here, so it can be freed only
        // after the loop.
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = findByInstanceName (calls, children[i], name, depth - 1);

        if (children != nullptr)
            calls.free (children);

        return found;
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
    // Which component has the focus does not matter. Every open dialog is attached again, so one
    // shown since the last change gets its hint without any work by the code that opened it.
    attachDialogs();
}

void WindowStacking::setMainWindow (juce::Component* mainWindow)
{
    if (mainWindow == nullptr)
    {
        // Destroying the object also removes its focus listener. The destructor uses the Desktop,
        // so this call belongs before JUCE shuts down.
        current.reset();
        return;
    }

    // A later call with another window keeps the listener and only replaces the window.
    if (current == nullptr)
        current = std::make_unique<WindowStacking>();

    current->main = mainWindow;
}

juce::Component* WindowStacking::getMainWindow()
{
    return current != nullptr ? current->main.getComponent() : nullptr;
}

bool WindowStacking::setTransientFor (juce::Component& window, juce::Component* parentWindow, bool asTool)
{
    auto& calls = x();

    // A window must not be transient for itself. That case does arise, as attachDialogs would pass
    // the main window as its own parent if it were a dialog.
    if (calls.display == nullptr || parentWindow == nullptr || parentWindow == &window)
        return false;

    const auto child = windowOf (window);
    const auto parent = windowOf (*parentWindow);

    if (child == 0 || parent == 0)
        return false;

    // Window ids are valid across the whole X server, so this connection can set properties on
    // windows that JUCE made over another one.
    calls.setTransientForHint (calls.display, child, parent);

    if (asTool)
    {
        const auto type = calls.internAtom (calls.display, "_NET_WM_WINDOW_TYPE", False);
        const Atom utility = calls.internAtom (calls.display, "_NET_WM_WINDOW_TYPE_UTILITY", False);
        // Xlib reads format 32 data as an array of longs, not of 32-bit integers. An Atom has that
        // size; a 32-bit variable here would be read past its end on 64-bit systems.
        calls.changeProperty (calls.display, child, type, XA_ATOM, 32, PropModeReplace,
                              reinterpret_cast<const unsigned char*> (&utility), 1);
    }

    // Nothing else regularly drives this connection, so without the flush the requests could wait
    // in its buffer. Returning true means they were sent, not that the window manager acted on
    // them.
    calls.flush (calls.display);
    return true;
}

juce::Component* WindowStacking::openerOf (juce::Component& dialog)
{
    // A modal dialog came from the window that was modal before it (the
    // scanner's folder list from the plug-in manager); any other dialog
    // from the main window.
    auto& modal = *juce::ModalComponentManager::getInstance();
    bool foundDialog = false;

    for (int i = 0; i < modal.getNumModalComponents(); ++i)
    {
        auto* component = modal.getModalComponent (i);   // the topmost first

        // With the folder list above the plug-in manager, the list sets the flag at index 0 and
        // the manager is returned at index 1. Asked about the manager, the loop ends with nothing
        // below it, and a dialog that is not modal never sets the flag; both get the main window.
        if (component == &dialog)
            foundDialog = true;
        else if (foundDialog && component != nullptr && component->isOnDesktop())
            return component;
    }

    return getMainWindow();
}

bool WindowStacking::makeToolWindow (juce::Component& window)
{
    return setTransientFor (window, getMainWindow(), true);
}

bool WindowStacking::attachForeignWindow (const juce::String& instanceName, juce::uint64 parentWindow)
{
    auto& calls = x();

    if (calls.display == nullptr || parentWindow == 0 || calls.queryTree == nullptr || calls.getClassHint == nullptr
        || calls.free == nullptr || calls.defaultRootWindow == nullptr || calls.getWindowAttributes == nullptr)
        return false;

    // A framed client lies two levels below the root, so a depth of 3 leaves one level to spare. A
    // window that is not mapped yet is not found, and the caller may try again later.
    const auto window = findByInstanceName (calls, calls.defaultRootWindow (calls.display), instanceName.toRawUTF8(), 3);

    if (window == 0)
        return false;

    calls.setTransientForHint (calls.display, window, (Window) parentWindow);
    calls.flush (calls.display);
    return true;
}

void WindowStacking::attachDialogs()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int k = 0; k < desktop.getNumComponents(); ++k)
    {
        auto* component = desktop.getComponent (k);

        // A null component fails both casts and is skipped. Setting the same hint again replaces
        // the old one, so repeated passes do no harm.
        if (dynamic_cast<juce::DialogWindow*> (component) != nullptr || dynamic_cast<juce::AlertWindow*> (component) != nullptr)
            setTransientFor (*component, openerOf (*component), false);
    }
}
