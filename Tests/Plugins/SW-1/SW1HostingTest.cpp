#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Support/HostedPluginFormats.h"
#include "Support/TemporaryHome.h"

using namespace HostedPluginFormats;

// SW-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class SW1Hosting : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        format = GetParam().createFormat();
        identifier = GetParam().identifier (*format);
        ASSERT_TRUE (identifier.isNotEmpty());
    }

    ScopedTemporaryHome temporaryHome;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
};

TEST_P (SW1Hosting, ShowsItsBusesParametersNoLatencyAndNoTail)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr) << "could not load " << identifier;

    EXPECT_EQ (plugin->getName(), "SW-1");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    runOneBlock (*plugin);
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    const char* names[] { "Cutoff", "Resonance", "Drive", "Filter Type", "Slope", "LFO Rate", "LFO Depth", "LFO Shape",
                          "Env Amount", "Env Attack", "Env Release", "Mix", "Output" };
    for (const auto* name : names)
    {
        auto* parameter = findParameter (*plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        EXPECT_TRUE (parameter->isAutomatable()) << name;
    }
    if (juce::String (GetParam().name) == "VST3")
    {
        auto* cutoff = findParameter (*plugin, "Cutoff");
        EXPECT_EQ (cutoff->getText (cutoff->getDefaultValue(), 64), "1.20 kHz");
        EXPECT_EQ (cutoff->getText (0.0f, 64), "20.0 Hz");
        EXPECT_EQ (findParameter (*plugin, "Slope")->getText (1.0f, 64), "24 dB/oct");
    }
    EXPECT_NEAR (findParameter (*plugin, "Slope")->getValue(), 1.0f, 1.0e-6f);
}

TEST_P (SW1Hosting, StateRoundTripsThroughAFreshInstance)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Cutoff")->setValueNotifyingHost (0.4f);
    findParameter (*plugin, "LFO Shape")->setValueNotifyingHost (1.0f);
    runOneBlock (*plugin);
    const auto state = stateOf (*plugin);

    auto fresh = load (*format, identifier);
    ASSERT_NE (fresh, nullptr);
    EXPECT_NE (stateOf (*fresh), state);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*fresh);
    EXPECT_EQ (stateOf (*fresh), state);
    EXPECT_NEAR (findParameter (*fresh, "Cutoff")->getValue(), 0.4f, 1.0e-3f);
    EXPECT_NEAR (findParameter (*fresh, "LFO Shape")->getValue(), 1.0f, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (BothFormats, SW1Hosting, ::testing::ValuesIn (bothFormats (SW1_VST3_BUNDLE, SW1_LV2_BUNDLE, SW1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
