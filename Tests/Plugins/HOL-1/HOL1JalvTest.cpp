#include "Support/JalvRun.h"

#include <gtest/gtest.h>

// jalv, a plain LV2 host, runs the built HOL-1 bundle as a JACK client.
TEST (HOL1Jalv, LoadsTheLv2BundleWithItsPortsAndStops)
{
#if defined (WIREBANK_SANITIZED_BUILD)
    GTEST_SKIP() << "jalv cannot load a bundle built with sanitizers";
#endif
    const auto run = wirebank::test::runJalv (juce::File (HOL1_LV2_BUNDLE), HOL1_LV2_URI, "hol1-under-test", 4);
    ASSERT_TRUE (run.serverRunning) << run.log;
    ASSERT_TRUE (run.started);

    // Two audio inputs and two audio outputs (JACK lists only audio and MIDI ports).
    EXPECT_EQ (run.ports.size(), 4) << run.ports.joinIntoString ("\n") << "\n" << run.log;
    EXPECT_TRUE (run.runningWithPorts) << run.log;
    EXPECT_TRUE (run.stopped);
}
