/*
 * Runs the built OV-1 plugin as a host would, once per format: load it, prepare it, play one note
 * and listen for output.
 */
#include "Support/HostedPluginTest.h"
#include "Support/SignalMeasures.h"

using namespace HostedPluginFormats;

// OV-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class OV1Hosting : public HostedPluginTest {};

TEST_P (OV1Hosting, PlaysANote)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    float loudest = 0.0f;
    // 120 blocks are about 1.4 seconds, and the loudest block counts, so a slow attack still has
    // time to pass the threshold.
    for (int block = 0; block < 120; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 127), 0);
        plugin->processBlock (buffer, midi);
        loudest = std::max (loudest, buffer.getMagnitude (0, 0, 512));
    }
    plugin->releaseResources();
    EXPECT_GT (loudest, 0.02f);
}

// The format's name becomes part of the test name, so a failure shows which bundle it came from.
INSTANTIATE_TEST_SUITE_P (BothFormats, OV1Hosting, ::testing::ValuesIn (bothFormats (OV1_VST3_BUNDLE, OV1_LV2_BUNDLE, OV1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
