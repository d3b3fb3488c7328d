#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Support/HostedPluginFormats.h"
#include "Support/TemporaryHome.h"

using namespace HostedPluginFormats;

// CG-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
namespace
{
    void processSilence (juce::AudioPluginInstance& plugin)
    {
        plugin.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
    }
}

class CG1Hosting : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        format = GetParam().createFormat();
        identifier = GetParam().identifier (*format);
        ASSERT_TRUE (identifier.isNotEmpty());
    }

    ScopedTemporaryHome temporaryHome;   // the plug-in writes its factory presets there
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
};

TEST_P (CG1Hosting, ShowsItsBusesParametersAndPrograms)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr) << "could not load " << identifier;

    EXPECT_EQ (plugin->getName(), "CG-1");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getBusCount (true), 1);
    EXPECT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    struct ParameterCase { const char* name; float minimum, maximum, defaultValue; const char* label; };
    const ParameterCase parameters[] {
        { "Threshold", -30.0f, 0.0f, -1.0f, "dB" }, { "Ceiling", -3.0f, 0.0f, -0.3f, "dB" },
        { "Release", 1.0f, 1000.0f, 120.0f, "ms" }, { "Knee", 0.0f, 12.0f, 2.0f, "dB" },
        { "Input Gain", -12.0f, 24.0f, 0.0f, "dB" }, { "Output Gain", -24.0f, 12.0f, 0.0f, "dB" },
        { "Lookahead", 0.0f, 1.0f, 1.0f, "" }, { "Auto Release", 0.0f, 1.0f, 1.0f, "" },
        { "Stereo Link", 0.0f, 1.0f, 1.0f, "" }, { "Bypass", 0.0f, 1.0f, 0.0f, "" },
    };

    for (const auto& expected : parameters)
    {
        auto* parameter = findParameter (*plugin, expected.name);
        ASSERT_NE (parameter, nullptr) << expected.name;
        EXPECT_TRUE (parameter->isAutomatable()) << expected.name;

        if (expected.maximum > 1.0f || expected.minimum < 0.0f)
        {
            // The host sees normalised values; the texts show the plain ends and the default.
            const auto textAt = [parameter] (float normalised) { return parameter->getText (normalised, 64).getFloatValue(); };
            EXPECT_NEAR (textAt (0.0f), expected.minimum, 0.011f) << expected.name;
            EXPECT_NEAR (textAt (1.0f), expected.maximum, 0.011f) << expected.name;
            EXPECT_NEAR (textAt (parameter->getDefaultValue()), expected.defaultValue, 0.051f) << expected.name;
            if (juce::String (GetParam().name) == "VST3")   // JUCE's LV2 hosting shows no units
            {
                EXPECT_EQ (parameter->getLabel(), expected.label) << expected.name;
            }
        }
        else
        {
            EXPECT_NEAR (parameter->getDefaultValue(), expected.defaultValue, 1.0e-6f) << expected.name;
        }
    }
    EXPECT_GE (plugin->getParameters().size(), 10);
    EXPECT_LE (plugin->getParameters().size(), 11);

    // Presets are files of the plug-in's own: the host sees one program with an empty name at most.
    EXPECT_LE (plugin->getNumPrograms(), 1);
    if (plugin->getNumPrograms() == 1)
    {
        EXPECT_EQ (plugin->getProgramName (0), "");
    }

    // Constructing the plug-in writes nothing; the factory presets appear in
    // the (temporary) home as a whole set once the presets are first asked for,
    // which one format's wrapper does while loading and the other does not.
    const auto presetFolder = temporaryHome.getHome().getChildFile (".config/CG-1/Presets");
    if (presetFolder.exists())
    {
        EXPECT_EQ (presetFolder.findChildFiles (juce::File::findFiles, false, "*.cgpreset").size(), 6);
    }
    else
    {
        EXPECT_EQ (temporaryHome.listContents(), "");
    }
}

TEST_P (CG1Hosting, ReportsItsFiveMillisecondLookaheadAsLatency)
{
    const std::pair<double, int> rates[] = { { 44100.0, 221 }, { 48000.0, 240 } };
    for (const auto& [rate, samples] : rates)
    {
        auto plugin = load (*format, identifier, rate);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, 512);

        // The VST3 wrapper tells the host of the change from the message
        // thread; LV2 reports it through its latency port after a block.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);

        EXPECT_EQ (plugin->getLatencySamples(), samples) << rate << " Hz";
        plugin->releaseResources();
    }
}

TEST_P (CG1Hosting, StateRoundTripsThroughAFreshInstance)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);

    findParameter (*plugin, "Threshold")->setValueNotifyingHost (0.25f);
    findParameter (*plugin, "Release")->setValueNotifyingHost (0.8f);
    findParameter (*plugin, "Stereo Link")->setValueNotifyingHost (0.0f);
    processSilence (*plugin);   // LV2 hands parameter changes to the plug-in with a block
    const auto state = stateOf (*plugin);
    ASSERT_GT (state.getSize(), 0u);

    auto fresh = load (*format, identifier);
    ASSERT_NE (fresh, nullptr);
    EXPECT_NE (stateOf (*fresh), state);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    processSilence (*fresh);
    EXPECT_EQ (stateOf (*fresh), state);
    EXPECT_NEAR (findParameter (*fresh, "Threshold")->getValue(), 0.25f, 1.0e-4f);
    EXPECT_NEAR (findParameter (*fresh, "Stereo Link")->getValue(), 0.0f, 1.0e-6f);
}

TEST_P (CG1Hosting, KeepsAHotSignalUnderTheCeiling)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (channel, i, 4.0f * (float) std::sin (0.13 * (block * 512 + i)));
        plugin->processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, 512));
    }

    EXPECT_LE (peak, juce::Decibels::decibelsToGain (-0.3f) * 1.00001f);
    EXPECT_GT (peak, juce::Decibels::decibelsToGain (-1.1f)) << "the limited sine lands near the threshold";
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (BothFormats, CG1Hosting, ::testing::ValuesIn (bothFormats (CG1_VST3_BUNDLE, CG1_LV2_BUNDLE, CG1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
