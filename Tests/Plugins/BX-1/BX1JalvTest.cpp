#include "Plugins/DrumSynthTesting/DrumSynthJalv.h"

// jalv, a plain LV2 host, runs the built BX-1 bundle as a JACK client.
TEST (BX1Jalv, RunsTheLv2BundleWithMidiInAndStereoOut)
{
    expectJalvRunsInstrument (BX1_LV2_BUNDLE, BX1_LV2_URI, "bx1-under-test");
}
