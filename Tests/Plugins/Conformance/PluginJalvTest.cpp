#include "Plugins/AllPlugins/PluginRegistry.h"
#include "Plugins/Conformance/PluginExpectations.h"
#include "Plugins/Effects/JalvSession.h"

#include <gtest/gtest.h>

// jalv, a plain LV2 host, runs every plug-in's built bundle as a JACK client:
// its audio ports are the plug-in's buses, a MIDI port stands for each MIDI
// direction, and it quits cleanly at the end of its input.

class PluginJalv : public ::testing::TestWithParam<PluginRegistry::Entry> {};

TEST_P (PluginJalv, RunsTheBundleWithItsPortsAndQuitsCleanly)
{
#ifdef WIREBANK_SANITIZED_BUILD
    GTEST_SKIP() << "jalv cannot load a bundle built with sanitizers";
#endif
    const auto& expected = PluginExpectations::of (GetParam().name);
    const auto audioInputs = expected.mainInputs + (expected.sideChain ? expected.mainInputs : 0);
    const auto midiPorts = (expected.acceptsMidi ? 1 : 0) + (expected.producesMidi ? 1 : 0);
    const auto client = juce::String (GetParam().name).removeCharacters ("-").toLowerCase() + "-under-test";

    const auto session = runJalvSession (GetParam().lv2Bundle, GetParam().lv2Uri, client,
                                         audioInputs + expected.mainOutputs + midiPorts);
    ASSERT_TRUE (session.jackRunning) << session.log;
    ASSERT_TRUE (session.started);
    EXPECT_TRUE (session.ranUntilPortsShowed) << session.log;

    int inputsShown = 0, outputsShown = 0;
    for (const auto& port : session.ports)
    {
        inputsShown += port.startsWith (client + ":audio_in_") ? 1 : 0;
        outputsShown += port.startsWith (client + ":audio_out_") ? 1 : 0;
    }
    EXPECT_EQ (inputsShown, audioInputs) << session.ports.joinIntoString ("\n");
    EXPECT_EQ (outputsShown, expected.mainOutputs) << session.ports.joinIntoString ("\n");
    EXPECT_EQ (session.ports.size() - inputsShown - outputsShown, midiPorts) << session.ports.joinIntoString ("\n");
    EXPECT_TRUE (session.exitedCleanly) << session.log;
}

INSTANTIATE_TEST_SUITE_P (AllPlugins, PluginJalv, ::testing::ValuesIn (PluginRegistry::all()), PluginRegistry::testName);
