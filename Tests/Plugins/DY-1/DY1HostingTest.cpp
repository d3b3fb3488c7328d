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

TEST_P (DY1Hosting, ShowsItsBusesParametersAndPrograms)
{
    auto format = GetParam().createFormat();
    const auto identifier = GetParam().identifier (*format);
    ASSERT_TRUE (identifier.isNotEmpty());
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr) << "could not load " << identifier;

    EXPECT_EQ (plugin->getName(), "DY-1");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->hasEditor());
    ASSERT_GE (plugin->getBusCount (true), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getNumberOfChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    struct ParameterCase { const char* name; float minimum, maximum, defaultValue; };
    const ParameterCase parameters[] {
        { "Threshold", -60.0f, 0.0f, -18.0f }, { "Ratio", 1.0f, 20.0f, 4.0f }, { "Attack", 0.1f, 200.0f, 10.0f },
        { "Release", 5.0f, 2000.0f, 120.0f }, { "Knee", 0.0f, 24.0f, 6.0f }, { "Makeup", -12.0f, 24.0f, 0.0f },
        { "Mix", 0.0f, 100.0f, 100.0f }, { "SC HPF", 20.0f, 1000.0f, 20.0f },
        { "Detector", 0.0f, 1.0f, 0.0f }, { "Stereo Link", 0.0f, 1.0f, 1.0f }, { "Auto Release", 0.0f, 1.0f, 0.0f },
        { "External SC", 0.0f, 1.0f, 0.0f }, { "SC Listen", 0.0f, 1.0f, 0.0f }, { "Bypass", 0.0f, 1.0f, 0.0f },
    };

    for (const auto& expected : parameters)
    {
        auto* parameter = findParameter (*plugin, expected.name);
        ASSERT_NE (parameter, nullptr) << expected.name;
        EXPECT_TRUE (parameter->isAutomatable()) << expected.name;

        // The host sees normalised values; the text shows the plain ends and the default.
        const auto textAt = [parameter] (float normalised) { return parameter->getText (normalised, 64).getFloatValue(); };
        const auto tolerance = 0.011f * (expected.maximum - expected.minimum) + 0.01f;
        if (expected.maximum - expected.minimum > 1.0f)
        {
            EXPECT_NEAR (textAt (0.0f), expected.minimum, tolerance) << expected.name;
            EXPECT_NEAR (textAt (1.0f), expected.maximum, tolerance) << expected.name;
            EXPECT_NEAR (textAt (parameter->getDefaultValue()), expected.defaultValue, tolerance) << expected.name;
        }
        else
        {
            EXPECT_NEAR (parameter->getDefaultValue(), expected.defaultValue, 1.0e-6f) << expected.name;
        }
    }
    // LV2 adds a bypass parameter of its own.
    EXPECT_GE (plugin->getParameters().size(), 14);
    EXPECT_LE (plugin->getParameters().size(), 15);

    // Presets are the plug-in's own: one host program with an empty name.
    EXPECT_LE (plugin->getNumPrograms(), 1);
    if (plugin->getNumPrograms() == 1)
    {
        EXPECT_EQ (plugin->getProgramName (0), "");
    }
}

TEST_P (DY1Hosting, StateRoundTripsThroughAFreshInstance)
{
    auto format = GetParam().createFormat();
    const auto identifier = GetParam().identifier (*format);
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);

    findParameter (*plugin, "Threshold")->setValueNotifyingHost (0.25f);
    findParameter (*plugin, "Detector")->setValueNotifyingHost (1.0f);
    findParameter (*plugin, "External SC")->setValueNotifyingHost (1.0f);
    runOneBlock (*plugin);
    const auto state = stateOf (*plugin);
    ASSERT_GT (state.getSize(), 0u);

    auto fresh = load (*format, identifier);
    ASSERT_NE (fresh, nullptr);
    EXPECT_NE (stateOf (*fresh), state);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (stateOf (*fresh), state);
    runOneBlock (*fresh);
    EXPECT_NEAR (findParameter (*fresh, "Threshold")->getValue(), 0.25f, 1.0e-4f);
}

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
