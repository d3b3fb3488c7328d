#include "engine/ChildProcessDescriptors.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <unistd.h>

namespace
{
    // What a child started as JUCE starts file dialogs and encoders holds open.
    juce::String descriptorsOfAChild()
    {
        juce::ChildProcess child;

        if (! child.start (juce::StringArray { "ls", "-l", "/proc/self/fd" }))
            return {};

        return child.readAllProcessOutput();
    }
}

// A file dialog or encoder that outlives the program must not keep its files
// (or its listening socket) open.
TEST (ChildProcessDescriptors, AChildStartedWhileAFileIsOpenDoesNotHoldIt)
{
    juce::TemporaryFile temporary;
    juce::FileOutputStream stream (temporary.getFile());
    ASSERT_TRUE (stream.openedOk());
    const auto path = temporary.getFile().getFullPathName();

    ASSERT_TRUE (descriptorsOfAChild().contains (path)) << "JUCE's streams are inherited until the handler is installed";

    ChildProcessDescriptors::keepOwnDescriptorsFromChildren();
    ChildProcessDescriptors::keepOwnDescriptorsFromChildren();

    // A pipe a hosted plug-in means to hand to a helper it starts stays inheritable.
    int pipeEnds[2] {};
    ASSERT_EQ (::pipe (pipeEnds), 0);

    const auto listing = descriptorsOfAChild();
    EXPECT_FALSE (listing.contains (path)) << listing;
    for (const auto end : pipeEnds)
        EXPECT_TRUE (listing.contains (" " + juce::String (end) + " -> pipe:[")) << end << "\n" << listing;
    EXPECT_TRUE (listing.contains ("/proc/")) << "the child's own output still reaches the program: " << listing;
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);

    // The program's own descriptor is untouched.
    ASSERT_TRUE (stream.writeText ("still open", false, false, nullptr));
    stream.flush();
    EXPECT_EQ (temporary.getFile().loadFileAsString(), "still open");
}
