#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Support/HostedPluginFormats.h"
#include "Support/TemporaryHome.h"

using namespace HostedPluginFormats;

// QZ-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class QZ1Hosting : public ::testing::TestWithParam<FormatCase>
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

TEST_P (QZ1Hosting, CrushesASineToFewLevels)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Bits")->setValueNotifyingHost (0.0f);   // 1 bit: -1.5, 0 or 1.5 before the filters
    findParameter (*plugin, "Drive")->setValueNotifyingHost (1.0f);
    plugin->prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float loudest = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (channel, i, 0.3f * (float) std::sin (0.02 * (block * 512 + i)));
        plugin->processBlock (buffer, midi);
        if (block > 10)
            loudest = std::max (loudest, buffer.getMagnitude (0, 512));
    }
    EXPECT_GT (loudest, 1.3f) << "a hard 1.5 square comes out";
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (BothFormats, QZ1Hosting, ::testing::ValuesIn (bothFormats (QZ1_VST3_BUNDLE, QZ1_LV2_BUNDLE, QZ1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
