#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Support/HostedPluginFormats.h"
#include "Support/TemporaryHome.h"

using namespace HostedPluginFormats;

// EK-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class EK1Hosting : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        format = GetParam().createFormat();
        identifier = GetParam().identifier (*format);
        ASSERT_TRUE (identifier.isNotEmpty());
    }

    bool isVst3() const { return juce::String (GetParam().name) == "VST3"; }

    ScopedTemporaryHome temporaryHome;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
};

TEST_P (EK1Hosting, ShowsItsBusesParametersAndTail)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr) << "could not load " << identifier;

    // Loading writes no preset file (JUCE's VST3 hosting opens the editor to
    // answer hasEditor, and the editor may write them).
    EXPECT_FALSE (temporaryHome.getHome().getChildFile (".config/EK-1").exists());

    EXPECT_EQ (plugin->getName(), "EK-1");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    if (isVst3())   // JUCE's LV2 hosting reports no tail
    {
        EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 4.0);
    }

    struct ParameterCase { const char* name; const char* defaultText; };
    const ParameterCase parameters[] {
        { "Input Gain", "0.00" }, { "Time L", "350.00" }, { "Time R", "525.00" }, { "Division L", "1/8" },
        { "Feedback", "0.4000" }, { "High Cut", "10000" }, { "Mix", "0.3500" },
    };
    for (const auto& expected : parameters)
    {
        auto* parameter = findParameter (*plugin, expected.name);
        ASSERT_NE (parameter, nullptr) << expected.name;
        EXPECT_TRUE (parameter->isAutomatable()) << expected.name;
        EXPECT_NEAR (parameter->getText (parameter->getDefaultValue(), 64).getFloatValue(),
                     juce::String (expected.defaultText).getFloatValue(), 0.011f) << expected.name;
    }
    EXPECT_NE (findParameter (*plugin, "Tempo Sync"), nullptr);
    EXPECT_GE (plugin->getParameters().size(), 18);
    EXPECT_LE (plugin->getParameters().size(), 19);   // LV2 adds a bypass of its own
}

TEST_P (EK1Hosting, StateRoundTripsThroughAFreshInstance)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Time L")->setValueNotifyingHost (0.7f);
    findParameter (*plugin, "Tempo Sync")->setValueNotifyingHost (1.0f);
    findParameter (*plugin, "Width")->setValueNotifyingHost (0.2f);
    runOneBlock (*plugin);
    const auto state = stateOf (*plugin);
    ASSERT_GT (state.getSize(), 0u);

    auto fresh = load (*format, identifier);
    ASSERT_NE (fresh, nullptr);
    EXPECT_NE (stateOf (*fresh), state);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*fresh);
    EXPECT_EQ (stateOf (*fresh), state);
    EXPECT_NEAR (findParameter (*fresh, "Time L")->getValue(), 0.7f, 1.0e-4f);
    EXPECT_NEAR (findParameter (*fresh, "Tempo Sync")->getValue(), 1.0f, 1.0e-6f);
}

TEST_P (EK1Hosting, EchoesAnImpulseAfterTheLeftTime)
{
    auto plugin = load (*format, identifier, 48000.0, 480);
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Mix")->setValueNotifyingHost (1.0f);
    findParameter (*plugin, "Mod Depth")->setValueNotifyingHost (0.0f);
    findParameter (*plugin, "Feedback")->setValueNotifyingHost (0.0f);
    plugin->prepareToPlay (48000.0, 480);

    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)   // ramps settle
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);
    }

    int peakAt = -1;
    float peak = 0.0f;
    for (int block = 0; block < 60; ++block)
    {
        buffer.clear();
        if (block == 0)
            buffer.setSample (0, 0, 1.0f);
        plugin->processBlock (buffer, midi);
        for (int i = 0; i < 480; ++i)
            if (std::abs (buffer.getSample (0, i)) > peak)
            {
                peak = std::abs (buffer.getSample (0, i));
                peakAt = block * 480 + i;
            }
    }
    EXPECT_NEAR (peakAt, 350 * 48, 2);
    EXPECT_GT (peak, 0.3f);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (BothFormats, EK1Hosting, ::testing::ValuesIn (bothFormats (EK1_VST3_BUNDLE, EK1_LV2_BUNDLE, EK1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
