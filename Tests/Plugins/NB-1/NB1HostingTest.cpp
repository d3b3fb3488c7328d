#include "Support/HostedPluginTest.h"

using namespace HostedPluginFormats;

// NB-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class NB1Hosting : public HostedPluginTest {};

TEST_P (NB1Hosting, IsAnInstrumentWithItsParameters)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr) << "could not load " << identifier;
    EXPECT_EQ (plugin->getName(), "NB-1");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->getPluginDescription().isInstrument);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    struct Row { const char* name; const char* atMinimum; const char* atMaximum; };
    const Row rows[] { { "Source", "Vocal", "Air" }, { "Grain Size", "20.0", "400.0" }, { "Density", "4.0", "160.0" },
                       { "Pitch", "-24", "24" }, { "Attack", "0.05", "8.00" }, { "Release", "0.10", "12.00" },
                       { "Volume", "-36.0", "6.0" }, { "Octave", "-2", "2" }, { "LFO Rate", "0.050", "4.000" }, { "Position", "0.000", "1.000" } };
    for (const auto& row : rows)
    {
        auto* parameter = findParameter (*plugin, row.name);
        ASSERT_NE (parameter, nullptr) << row.name;
        if (std::string (GetParam().name) != "VST3")
            continue;   // JUCE's LV2 host shows plain numbers, not the plug-in's texts
        EXPECT_TRUE (parameter->getText (0.0f, 64).startsWith (row.atMinimum)) << row.name << ": " << parameter->getText (0.0f, 64);
        EXPECT_TRUE (parameter->getText (1.0f, 64).startsWith (row.atMaximum)) << row.name << ": " << parameter->getText (1.0f, 64);
    }
    EXPECT_GE (plugin->getParameters().size(), 20);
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

TEST_P (NB1Hosting, ARestoredStateSurvivesPreparation)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Grain Size")->setValueNotifyingHost (0.7f);
    findParameter (*plugin, "Source")->setValueNotifyingHost (1.0f);
    runOneBlock (*plugin);
    const auto state = stateOf (*plugin);
    auto fresh = expectStateSurvivesAFreshInstance (state, "NB1Preset");
    ASSERT_NE (fresh, nullptr);
    EXPECT_NEAR (findParameter (*fresh, "Grain Size")->getValue(), 0.7f, 2.0e-3f);
}

TEST_P (NB1Hosting, LoadingWritesNothingIntoTheHome)
{
    expectLoadingWritesNothing();
}

INSTANTIATE_TEST_SUITE_P (BothFormats, NB1Hosting, ::testing::ValuesIn (bothFormats (NB1_VST3_BUNDLE, NB1_LV2_BUNDLE, NB1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
