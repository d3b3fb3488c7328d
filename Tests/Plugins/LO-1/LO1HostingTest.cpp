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
        findParameter (plugin, name)->setValueNotifyingHost ((plainValue - start) / (end - start));
    }
}

class LO1Hosting : public HostedPluginTest {};

TEST_P (LO1Hosting, IsAnInstrumentWithItsParametersAndTexts)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr) << "could not load " << identifier;

    EXPECT_EQ (plugin->getName(), "LO-1");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->getPluginDescription().isInstrument);
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    // name; text at the minimum, the default and the maximum; the plain values there
    struct Row { const char* name; const char* atMinimum; const char* atDefault; const char* atMaximum; float minimum, defaultValue, maximum; };
    const Row rows[] {
        { "Tone", "Sine", "Tri\xe2\x86\x92Saw", "Square", 0, 0.55f, 1 }, { "Drive", "0 %", "30 %", "100 %", 0, 0.3f, 1 },
        { "Sub", "0 %", "55 %", "100 %", 0, 0.55f, 1 }, { "Noise", "0 %", "5 %", "100 %", 0, 0.02f, 0.4f },
        { "Octave", "-2", "+0", "+2", -2, 0, 2 }, { "Cutoff", "30 Hz", "500 Hz", "14.00 kHz", 30, 500, 14000 },
        { "Resonance", "0 %", "55 %", "100 %", 0, 0.55f, 1 }, { "Env Amount", "0 %", "65 %", "100 %", 0, 0.65f, 1 },
        { "Decay", "5 ms", "280 ms", "2000 ms", 5, 280, 2000 }, { "Attack", "0.5 ms", "6.0 ms", "500 ms", 0.5f, 6, 500 },
        { "Sustain", "0 %", "85 %", "100 %", 0, 0.85f, 1 }, { "Release", "5 ms", "220 ms", "2500 ms", 5, 220, 2500 },
        { "Glide", "Off", "60 ms", "1500 ms", 0, 60, 1500 }, { "Warmth", "-6.0 dB", "-1.2 dB", "+6.0 dB", 0, 0.4f, 1 },
        { "Output", "-24.0 dB", "0.0 dB", "12.0 dB", -24, 0, 12 },
    };
    // VST3 shows the plug-in's own texts; JUCE's LV2 host shows the plain value.
    const auto showsOwnTexts = std::string (GetParam().name) == "VST3";
    for (const auto& row : rows)
    {
        auto* parameter = findParameter (*plugin, row.name);
        ASSERT_NE (parameter, nullptr) << row.name;
        EXPECT_TRUE (parameter->isAutomatable()) << row.name;
        const auto defaultValue = parameter->getDefaultValue();
        if (showsOwnTexts)
        {
            EXPECT_EQ (parameter->getText (0.0f, 64), juce::String::fromUTF8 (row.atMinimum)) << row.name;
            EXPECT_EQ (parameter->getText (defaultValue, 64), juce::String::fromUTF8 (row.atDefault)) << row.name;
            EXPECT_EQ (parameter->getText (1.0f, 64), juce::String::fromUTF8 (row.atMaximum)) << row.name;
        }
        else
        {
            const auto tolerance = 0.002f * (row.maximum - row.minimum);
            EXPECT_NEAR (parameter->getText (0.0f, 64).getFloatValue(), row.minimum, tolerance) << row.name;
            EXPECT_NEAR (parameter->getText (defaultValue, 64).getFloatValue(), row.defaultValue, tolerance) << row.name;
            EXPECT_NEAR (parameter->getText (1.0f, 64).getFloatValue(), row.maximum, tolerance) << row.name;
        }
    }
    // VST3 adds MIDI controller parameters, LV2 a bypass.
    EXPECT_GE (plugin->getParameters().size(), 15);
}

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
    EXPECT_NEAR (SignalMeasures::zeroCrossingFrequency (left.data(), 11025, (int) left.size() - 11025, 44100.0), 220.0, 0.5);
}

TEST_P (LO1Hosting, StateRoundTripsAndSurvivesPreparation)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Cutoff")->setValueNotifyingHost (0.8f);
    findParameter (*plugin, "Octave")->setValueNotifyingHost (0.0f);
    runOneBlock (*plugin);
    const auto state = stateOf (*plugin);
    ASSERT_GT (state.getSize(), 0u);

    auto fresh = expectStateSurvivesAFreshInstance (state, "OV1State");
    ASSERT_NE (fresh, nullptr);
    EXPECT_NEAR (findParameter (*fresh, "Cutoff")->getValue(), 0.8f, 1.0e-3f);
}

TEST_P (LO1Hosting, LoadingWritesNothingIntoTheHome)
{
    expectLoadingWritesNothing();
}

INSTANTIATE_TEST_SUITE_P (BothFormats, LO1Hosting, ::testing::ValuesIn (bothFormats (LO1_VST3_BUNDLE, LO1_LV2_BUNDLE, LO1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
