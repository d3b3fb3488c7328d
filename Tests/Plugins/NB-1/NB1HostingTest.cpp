#include "Support/HostedPluginTest.h"
#include "Support/SignalMeasures.h"

using namespace HostedPluginFormats;

// NB-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class NB1Hosting : public HostedPluginTest {};

TEST_P (NB1Hosting, PlaysGrainsAtTheNotesPitch)
{
    // Long, sparse, unsprayed grains of the Bell table near its start, dry.
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Source")->setValueNotifyingHost (0.6f);
    for (const auto& [name, normalised] : { std::pair { "Position", 0.02f }, { "Spray", 0.0f }, { "Grain Size", 1.0f },
                                            { "Density", 0.0f }, { "Pitch Spray", 0.0f }, { "Reverse", 0.0f }, { "Movement", 0.0f },
                                            { "Space", 0.0f }, { "Lushness", 0.0f }, { "Drive", 0.0f } })
        findParameter (*plugin, name)->setValueNotifyingHost (normalised);

    const auto renderNote = [&plugin] (int note)
    {
        plugin->prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        std::vector<float> left;
        for (int block = 0; block < 172; ++block)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
            plugin->processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }
        plugin->releaseResources();
        return left;
    };

    // Every grain reads the table twice as fast an octave up.
    const auto middle = renderNote (60), octaveUp = renderNote (72);
    EXPECT_GT (SignalMeasures::rms (octaveUp.data(), 22050, 44100), 0.005f);
    // Grains start at random points of a noisy source, so the crossings are
    // counted over a second and a half of sound, not one second.
    const auto ratio = SignalMeasures::zeroCrossingFrequency (octaveUp.data(), 22050, 66000, 44100.0)
                       / SignalMeasures::zeroCrossingFrequency (middle.data(), 22050, 66000, 44100.0);
    EXPECT_NEAR (ratio, 2.0, 0.15);
}

TEST_P (NB1Hosting, PlaysANote)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    float loudest = 0.0f;
    for (int block = 0; block < 120; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
        plugin->processBlock (buffer, midi);
        loudest = std::max (loudest, buffer.getMagnitude (0, 0, 512));
    }
    plugin->releaseResources();
    EXPECT_GT (loudest, 0.01f);
}

INSTANTIATE_TEST_SUITE_P (BothFormats, NB1Hosting, ::testing::ValuesIn (bothFormats (NB1_VST3_BUNDLE, NB1_LV2_BUNDLE, NB1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
