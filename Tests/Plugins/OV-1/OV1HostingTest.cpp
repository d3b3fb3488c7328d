#include "Support/HostedPluginTest.h"
#include "Support/SignalMeasures.h"

using namespace HostedPluginFormats;

// OV-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class OV1Hosting : public HostedPluginTest {};

TEST_P (OV1Hosting, IsAnInstrumentWithItsParameters)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr) << "could not load " << identifier;
    EXPECT_EQ (plugin->getName(), "OV-1");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->getPluginDescription().isInstrument);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    // name, text at the minimum, at the maximum, plain default
    struct Row { const char* name; const char* atMinimum; const char* atMaximum; float defaultValue, start, end; };
    const Row rows[] {
        { "Texture", "0.000", "1.000", 0.5f, 0, 1 }, { "Warmth", "0.000", "1.000", 0.55f, 0, 1 }, { "Brightness", "0.000", "1.000", 0.55f, 0, 1 },
        { "Movement", "0.000", "1.000", 0.35f, 0, 1 }, { "Lushness", "0.000", "1.000", 0.55f, 0, 1 }, { "Space", "0.000", "1.000", 0.45f, 0, 1 },
        { "Delay", "0.000", "1.000", 0.18f, 0, 1 }, { "Width", "0.000", "1.000", 0.85f, 0, 1 }, { "Drive", "0.000", "1.000", 0.2f, 0, 1 },
        { "Attack", "0.05", "8.00", 1.2f, 0.05f, 8 }, { "Release", "0.10", "12.00", 2.2f, 0.1f, 12 }, { "Volume", "-36.0", "6.0", -6, -36, 6 },
        { "Octave", "-2", "2", 0, -2, 2 }, { "Character", "Warm Pad", "Air", 0, 0, 5 }, { "LFO Rate", "0.050", "5.000", 0.35f, 0.05f, 5 },
    };
    for (const auto& row : rows)
    {
        auto* parameter = findParameter (*plugin, row.name);
        ASSERT_NE (parameter, nullptr) << row.name;
        if (std::string (GetParam().name) != "VST3")
            continue;   // JUCE's LV2 host shows plain numbers, not the plug-in's texts
        EXPECT_TRUE (parameter->getText (0.0f, 64).startsWith (row.atMinimum)) << row.name << ": " << parameter->getText (0.0f, 64);
        EXPECT_TRUE (parameter->getText (1.0f, 64).startsWith (row.atMaximum)) << row.name << ": " << parameter->getText (1.0f, 64);
        const auto defaultText = parameter->getText (parameter->getDefaultValue(), 64);
        if (std::string (row.name) == "Character")
            EXPECT_EQ (defaultText, "Warm Pad");
        else
            EXPECT_NEAR (defaultText.getFloatValue(), row.defaultValue, 0.006f * (row.end - row.start)) << row.name;
    }
}

TEST_P (OV1Hosting, PlaysANote)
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
            midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 127), 0);
        plugin->processBlock (buffer, midi);
        loudest = std::max (loudest, buffer.getMagnitude (0, 0, 512));
    }
    plugin->releaseResources();
    EXPECT_GT (loudest, 0.02f);
}

TEST_P (OV1Hosting, ARestoredStateSurvivesPreparation)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Release")->setValueNotifyingHost (0.9f);
    findParameter (*plugin, "Character")->setValueNotifyingHost (1.0f);
    runOneBlock (*plugin);
    const auto state = stateOf (*plugin);
    ASSERT_GT (state.getSize(), 9u);

    auto fresh = expectStateSurvivesAFreshInstance (state, "LO1State");
    ASSERT_NE (fresh, nullptr);
    EXPECT_NEAR (findParameter (*fresh, "Release")->getValue(), 0.9f, 1.0e-3f);
}

TEST_P (OV1Hosting, LoadingWritesNothingIntoTheHome)
{
    expectLoadingWritesNothing();
}

INSTANTIATE_TEST_SUITE_P (BothFormats, OV1Hosting, ::testing::ValuesIn (bothFormats (OV1_VST3_BUNDLE, OV1_LV2_BUNDLE, OV1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
