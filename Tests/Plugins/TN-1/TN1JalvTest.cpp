#include <gtest/gtest.h>

#include "../Effects/JalvSession.h"

// jalv, a plain LV2 host, runs the built TN-1 bundle as a JACK client.
TEST (TN1Jalv, RunsTheLv2BundleWithItsPortsAndStops)
{
#ifdef WIREBANK_SANITIZED_BUILD
    GTEST_SKIP() << "jalv cannot load a bundle built with sanitizers";
#endif
    const auto session = runJalvSession (TN1_LV2_BUNDLE, TN1_LV2_URI, "tn1-under-test", "audio_out_2");
    ASSERT_TRUE (session.jackRunning) << session.log;
    ASSERT_TRUE (session.started);
    EXPECT_TRUE (session.ranUntilPortsShowed) << session.log;
    EXPECT_EQ (session.ports.size(), 4) << session.ports.joinIntoString ("\n");
    EXPECT_TRUE (session.exitedCleanly) << session.log;
}
