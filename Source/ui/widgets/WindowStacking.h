#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Tells the window manager how the application's windows stack: a dialog is
    transient for the window that opened it, the main window or the modal
    dialog it came from (so it opens and stays above that), and a
    plug-in editor is a utility window of the main window, above it as tool
    windows are. JUCE leaves both unsaid on X11, and a window manager then
    lets a click on the main window bury them.

    Works on the X window of each component's peer through a connection of its
    own (libX11 is loaded at run time, as JUCE loads it); without X nothing
    happens. Message thread. */
class WindowStacking final : private juce::FocusChangeListener
{
public:
    /** The window the others stay above; null when it goes. */
    static void setMainWindow (juce::Component* mainWindow);
    static juce::Component* getMainWindow();

    /** Marks window as a utility window transient for the main window. Call
        while it is not yet shown: a window manager reads the type when the
        window maps. False when there is no main window or no X. */
    static bool makeToolWindow (juce::Component& window);

    /** Makes the top-level window of another program, known by its WM_CLASS
        instance name, transient for parentWindow (an X window id). False while
        no such window is on the display, or without X. */
    static bool attachForeignWindow (const juce::String& instanceName, juce::uint64 parentWindow);

    /** Makes every dialog and alert box on the desktop transient for its
        opener (see openerOf); called whenever the keyboard focus moves, which
        it does when one opens. */
    static void attachDialogs();

    WindowStacking();
    ~WindowStacking() override;

private:
    void globalFocusChanged (juce::Component*) override;

    /** The window a dialog stays above: the modal window below it in the
        modal stack when it is modal itself and one is on the desktop, else
        the main window. */
    static juce::Component* openerOf (juce::Component& dialog);

    static bool setTransientFor (juce::Component& window, juce::Component* parentWindow, bool asTool);

    juce::Component::SafePointer<juce::Component> main;
};
