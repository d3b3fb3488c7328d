#pragma once

#include <juce_core/juce_core.h>

/** Whether the X display can give an OpenGL window context at all. JUCE's
    Linux context reports success even when the display has no GLX or no
    suitable frame-buffer configuration, and then crashes on its render
    thread; views ask here first. Message thread. */
class OpenGLAvailability
{
public:
    /** Empty when GLX offers a double-buffered RGBA configuration with a
        depth buffer on the default display; otherwise why not. */
    static juce::String findProblem();
};
