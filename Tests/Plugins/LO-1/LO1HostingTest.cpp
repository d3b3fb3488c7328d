/*
 * Hosts the plug-in as a DAW would: loads a bundle, sets its parameters by displayed name, plays
 * one note and measures the recorded left channel. The fixture is parameterised, so the single
 * test body runs once for each format that bothFormats returns.
 */
#include "Support/HostedPluginTest.h"
#include "Support/SignalMeasures.h"

using namespace HostedPluginFormats;

// LO-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
namespace
{
    // Renders a note from sample 0 at 44.1 kHz; returns the left channel.
    std::vector<float> renderNote (juce::AudioPluginInstance& plugin, int note, int blocks)
    {
        plugin.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumOutputChannels()), 512);
        std::vector<float> left;
        for (int block = 0; block < blocks; ++block)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            // The note-on goes into block 0 alone and no note-off follows, so the note stays held
            // to the end of the recording.
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
            plugin.processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }
        plugin.releaseResources();
        return left;
    }

    void setPlain (juce::AudioPluginInstance& plugin, const char* name, float plainValue, float start, float end)
    {
        // Hosts see parameters as 0 to 1, so the plain value is scaled linearly: 0.2 in the range
        // 0 to 0.4 becomes 0.5. A skewed parameter would land elsewhere.
        findParameter (plugin, name)->setValueNotifyingHost ((plainValue - start) / (end - start));
    }
}

class LO1Hosting : public HostedPluginTest {};

TEST_P (LO1Hosting, PlaysANoteAtItsPitch)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    setPlain (*plugin, "Tone", 0.0f, 0.0f, 1.0f);
    setPlain (*plugin, "Sub", 0.0f, 0.0f, 1.0f);
    setPlain (*plugin, "Noise", 0.0f, 0.0f, 0.4f);
    setPlain (*plugin, "Env Amount", 0.0f, 0.0f, 1.0f);
    findParameter (*plugin, "Cutoff")->setValueNotifyingHost (1.0f);

    const auto left = renderNote (*plugin, 57, 100);
    EXPECT_GT (SignalMeasures::peak (left.data(), 0, (int) left.size()), 0.1f);
    // Skips the first 11025 samples (0.25 s) so the attack cannot disturb the count; 40175 of the
    // 51200 samples remain.
    EXPECT_NEAR (SignalMeasures::zeroCrossingFrequency (left.data(), 11025, (int) left.size() - 11025, 44100.0), 220.0, 0.5);
}

INSTANTIATE_TEST_SUITE_P (BothFormats, LO1Hosting, ::testing::ValuesIn (bothFormats (LO1_VST3_BUNDLE, LO1_LV2_BUNDLE, LO1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
