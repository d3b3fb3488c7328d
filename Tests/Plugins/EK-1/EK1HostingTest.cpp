/*
 * Loads the built plugin bundles as a host would, sends one impulse through them and checks when
 * the echo arrives. The test body runs once for each format listed at the end, with the fixture
 * supplying the format object and the plugin's identifier.
 */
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

    // Declared first, so it is in place before the format is created and is removed after it.
    ScopedTemporaryHome temporaryHome;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
};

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
    // Sixty blocks of 480 samples cover 600 ms, enough to catch an echo at 350 ms.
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
    // The delay time was left at its default: 350 ms at 48 samples per millisecond is sample
    // 16800. With silent output peakAt stays -1 and fails here.
    EXPECT_NEAR (peakAt, 350 * 48, 2);
    EXPECT_GT (peak, 0.3f);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (BothFormats, EK1Hosting, ::testing::ValuesIn (bothFormats (EK1_VST3_BUNDLE, EK1_LV2_BUNDLE, EK1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
