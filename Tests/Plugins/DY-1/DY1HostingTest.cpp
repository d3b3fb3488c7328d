#include "Support/TemporaryHome.h"

#include "Support/HostedPluginFormats.h"

using namespace HostedPluginFormats;

// DY-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
namespace
{
    // Peak of the main output's left channel after a second of a 1 kHz sine
    // at mainLevel on the main input and keyLevel on the side-chain channels.
    float settledPeakDb (juce::AudioPluginInstance& plugin, float mainLevel, float keyLevel)
    {
        plugin.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), 512);
        juce::MidiBuffer midi;
        const auto mainChannels = plugin.getBus (true, 0)->getNumberOfChannels();
        float peak = 0.0f;

        for (int block = 0; block < 86; ++block)
        {
            for (int i = 0; i < 512; ++i)
            {
                const auto phase = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (block * 512 + i) / 44100.0);
                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    buffer.setSample (channel, i, phase * (channel < mainChannels ? mainLevel : keyLevel));
            }
            plugin.processBlock (buffer, midi);
            peak = buffer.getMagnitude (0, 0, 512);
        }
        plugin.releaseResources();
        return juce::Decibels::gainToDecibels (peak);
    }
}

class DY1Hosting : public ::testing::TestWithParam<FormatCase>
{
protected:
    ScopedTemporaryHome temporaryHome;   // the plug-in may create its preset folder
};

TEST_P (DY1Hosting, CompressesAndTheSidechainBusKeysIt)
{
    auto format = GetParam().createFormat();
    const auto identifier = GetParam().identifier (*format);
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);
    // A static measurement: the envelope holds the sine's peaks.
    findParameter (*plugin, "Knee")->setValueNotifyingHost (0.0f);
    findParameter (*plugin, "Attack")->setValueNotifyingHost (0.0f);
    findParameter (*plugin, "Release")->setValueNotifyingHost (1.0f);

    // Own key: -6 dBFS over the -18 dB threshold at 4:1 comes out 9 dB lower.
    EXPECT_NEAR (settledPeakDb (*plugin, 0.5f, 0.0f), -15.0f, 0.3f);

    if (plugin->getBusCount (true) < 2)
        GTEST_SKIP() << GetParam().name << " shows no side-chain bus to this host";

    auto* sidechain = plugin->getBus (true, 1);
    findParameter (*plugin, "External SC")->setValueNotifyingHost (1.0f);

    // The LV2 form offers its side-chain enabled (see DY1AudioProcessor::createBuses).
    if (std::string (GetParam().name) == "VST3")
    {
        EXPECT_FALSE (sidechain->isEnabled());   // off by default
        EXPECT_NEAR (settledPeakDb (*plugin, 0.0316f, 0.5f), -30.0f, 0.3f);   // no bus: the own (quiet) key
        ASSERT_TRUE (sidechain->enable());
    }

    EXPECT_TRUE (sidechain->isEnabled());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 4);
    EXPECT_NEAR (settledPeakDb (*plugin, 0.0316f, 0.5f), -39.0f, 0.3f);   // keyed by the loud side-chain
}

INSTANTIATE_TEST_SUITE_P (BothFormats, DY1Hosting, ::testing::ValuesIn (bothFormats (DY1_VST3_BUNDLE, DY1_LV2_BUNDLE, DY1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
