#include "Plugins/DrumSynthTesting/DrumSynthJalv.h"

// jalv, a plain LV2 host, runs the built TK-1 bundle as a JACK client.
TEST (TK1Jalv, RunsTheLv2BundleWithMidiInAndStereoOut)
{
    expectJalvRunsInstrument (TK1_LV2_BUNDLE, TK1_LV2_URI, "tk1-under-test");
}
