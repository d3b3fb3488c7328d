#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>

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

    // JUCE's X11 code asks gsettings for the desktop's scale factor in a child
    // it waits 200 ms for; the dconf backend then writes ~/.cache/dconf/user
    // whenever the child gets round to it, into whichever temporary home a test
    // had set. The memory backend reads the same defaults and writes nothing,
    // so a test's "nothing written to the home" check sees only our own files.
    ::setenv ("GSETTINGS_BACKEND", "memory", 1);

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
