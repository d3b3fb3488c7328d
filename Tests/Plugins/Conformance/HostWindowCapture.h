#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What an X window shows on the screen, read back from the X server: a
    hosted plug-in draws its editor into a window of its own, embedded in the
    host's, which a component snapshot of the host's side cannot see. */
namespace HostWindowCapture
{
    /** The pixels of the component's on-screen window, including every window
        embedded in it; an invalid image when the component is not on the
        desktop or the server refuses. Message thread. */
    juce::Image capture (juce::Component& onDesktop);

    /** The windows inside the component's on-screen window, one a line with
        its place, size and whether it is mapped: what a failed capture shows. */
    juce::String describeWindows (juce::Component& onDesktop);
}
