#include "Plugins/DrumSynthTesting/DrumSynthJalv.h"

// jalv, a plain LV2 host, runs the built ZR-1 bundle as a JACK client.
TEST (ZR1Jalv, RunsTheLv2BundleWithMidiInAndStereoOut)
{
    expectJalvRunsInstrument (ZR1_LV2_BUNDLE, ZR1_LV2_URI, "zr1-under-test");
}
