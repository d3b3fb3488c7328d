#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <csignal>

namespace
{
    // A test executable is not a JUCE application, so JUCE leaves Xlib's
    // default error handler in place, which ends the process on the first
    // protocol error (dialogs under a bare Xvfb without a window manager raise
    // BadAtom). The application ignores such errors; the tests do the same.
    int ignoreXError (Display*, XErrorEvent*) { return 0; }
}

// Every test executable gets JUCE's message manager, so tests can create
// components, timers and async callbacks; GUI tests need an X display.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    XSetErrorHandler (ignoreXError);

    // A write to a pipe or socket whose reader has gone should fail with
    // EPIPE where it happens, not end the whole test process.
    std::signal (SIGPIPE, SIG_IGN);

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
