/*
 * Checks what a host sees of the built plug-in, running each test once per bundle format. The
 * fixture creates the format and finds the plug-in's identifier; each test then loads its own
 * instances, changes parameters by their displayed names and runs a block before reading results.
 * Some checks apply to VST3 alone and are guarded by the format's name.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Support/HostedPluginFormats.h"
#include "Support/TemporaryHome.h"

using namespace HostedPluginFormats;

// JT-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class JT1Hosting : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        format = GetParam().createFormat();
        identifier = GetParam().identifier (*format);
        ASSERT_TRUE (identifier.isNotEmpty());
    }

    // Declared first and so destroyed last: the temporary home outlives the format object. Plug-in
    // instances are locals of the test bodies and are gone before either.
    ScopedTemporaryHome temporaryHome;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
};

TEST_P (JT1Hosting, ShowsItsBusesParametersTailAndNoLatency)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr) << "could not load " << identifier;

    EXPECT_EQ (plugin->getName(), "JT-1");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    if (juce::String (GetParam().name) == "VST3")   // JUCE's LV2 hosting reports no tail
    {
        EXPECT_NEAR (plugin->getTailLengthSeconds(), 0.1, 1.0e-6);
    }
    runOneBlock (*plugin);
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    // A host finds parameters by displayed name rather than by ID, so a renamed parameter fails
    // here even if its ID is unchanged.
    for (const auto* name : { "Mode", "LFO Shape", "Stages", "Rate", "Depth", "Manual", "Feedback", "Mix", "Width", "Tone", "Output", "Bypass" })
    {
        auto* parameter = findParameter (*plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        EXPECT_TRUE (parameter->isAutomatable()) << name;
    }
    if (juce::String (GetParam().name) == "VST3")
    {
        // Host values run from 0 to 1. With three modes, 0.5 is index 1 of 0 to 2, the Phaser.
        EXPECT_EQ (findParameter (*plugin, "Mode")->getText (0.5f, 64), "Phaser");
    }
}

TEST_P (JT1Hosting, StateRoundTripsThroughAFreshInstance)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Feedback")->setValueNotifyingHost (0.1f);
    findParameter (*plugin, "Mode")->setValueNotifyingHost (1.0f);
    // Running a block lets the host's parameter changes reach the plug-in before its state is
    // taken.
    runOneBlock (*plugin);
    const auto state = stateOf (*plugin);

    auto fresh = load (*format, identifier);
    ASSERT_NE (fresh, nullptr);
    // A new instance must differ first; otherwise the equality below would hold even if restoring
    // did nothing.
    EXPECT_NE (stateOf (*fresh), state);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*fresh);
    EXPECT_EQ (stateOf (*fresh), state);
    EXPECT_NEAR (findParameter (*fresh, "Feedback")->getValue(), 0.1f, 1.0e-3f);
}

TEST_P (JT1Hosting, BypassGivesTheInputBack)
{
    if (juce::String (GetParam().name) != "VST3")
        GTEST_SKIP() << "JUCE's LV2 wrapper drives its own enabled port; JT-1's bypass is an ordinary parameter";
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Bypass")->setValueNotifyingHost (1.0f);
    // The bypass value arrives with this block, so the block compared below runs with bypass
    // already on.
    runOneBlock (*plugin);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (channel, i, 0.5f * (float) std::sin (0.05 * i));
    // processBlock overwrites its buffer, so a copy of the input is kept. The comparison is exact:
    // bypass may not even rescale the samples.
    const juce::AudioBuffer<float> input (buffer);
    plugin->processBlock (buffer, midi);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << i;
    plugin->releaseResources();
}

// The lambda names each instance after its format instead of by number. GoogleTest accepts only
// letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P (BothFormats, JT1Hosting, ::testing::ValuesIn (bothFormats (JT1_VST3_BUNDLE, JT1_LV2_BUNDLE, JT1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
