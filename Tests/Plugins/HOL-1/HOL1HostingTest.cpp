#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Support/HostedPluginFormats.h"
#include "Support/TemporaryHome.h"

using namespace HostedPluginFormats;

// HOL-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class HOL1Hosting : public ::testing::TestWithParam<FormatCase>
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

TEST_P (HOL1Hosting, ShowsItsBusesParametersAndTail)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr) << "could not load " << identifier;
    EXPECT_FALSE (temporaryHome.getHome().getChildFile (".config/HOL-1").exists()) << "loading writes nothing";

    EXPECT_EQ (plugin->getName(), "HOL-1");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    if (isVst3())   // JUCE's LV2 hosting reports no tail
    {
        EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 25.0);
    }

    struct ParameterCase { const char* name; float defaultValue; };
    const ParameterCase parameters[] {
        { "Size", 0.5f }, { "Decay", 0.5f }, { "Pre-Delay", 20.0f }, { "Low Cut", 90.0f }, { "High Cut", 10000.0f },
        { "Modulation", 0.25f }, { "Width", 1.0f }, { "Mix", 0.3f }, { "Output", 0.0f },
    };
    for (const auto& expected : parameters)
    {
        auto* parameter = findParameter (*plugin, expected.name);
        ASSERT_NE (parameter, nullptr) << expected.name;
        EXPECT_TRUE (parameter->isAutomatable()) << expected.name;
        EXPECT_NEAR (parameter->getText (parameter->getDefaultValue(), 64).getFloatValue(), expected.defaultValue,
                     0.002f * expected.defaultValue + 0.001f) << expected.name;
    }
    EXPECT_GE (plugin->getParameters().size(), 9);
    EXPECT_LE (plugin->getParameters().size(), 10);   // LV2 adds a bypass of its own
}

TEST_P (HOL1Hosting, StateRoundTripsThroughAFreshInstance)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Size")->setValueNotifyingHost (0.7f);
    findParameter (*plugin, "Output")->setValueNotifyingHost (0.25f);
    runOneBlock (*plugin);
    const auto state = stateOf (*plugin);
    ASSERT_GT (state.getSize(), 0u);

    auto fresh = load (*format, identifier);
    ASSERT_NE (fresh, nullptr);
    EXPECT_NE (stateOf (*fresh), state);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*fresh);
    EXPECT_EQ (stateOf (*fresh), state);
    EXPECT_NEAR (findParameter (*fresh, "Size")->getValue(), 0.7f, 1.0e-3f);
    EXPECT_NEAR (findParameter (*fresh, "Output")->getValue(), 0.25f, 1.0e-3f);
}

TEST_P (HOL1Hosting, PredelayHoldsBackTheRoomOfAnImpulse)
{
    // Where the wet signal of an impulse starts, and how much rings on after half a second.
    const auto render = [this] (float predelayNormalised, double& lateEnergy)
    {
        auto plugin = load (*format, identifier, 48000.0, 480);
        if (plugin == nullptr)
            return -2;
        findParameter (*plugin, "Mix")->setValueNotifyingHost (1.0f);
        findParameter (*plugin, "Modulation")->setValueNotifyingHost (0.0f);
        findParameter (*plugin, "Pre-Delay")->setValueNotifyingHost (predelayNormalised);
        plugin->prepareToPlay (48000.0, 480);

        // The room is taken over and crossfaded in over the first blocks: silent blocks for two seconds, until it is in.
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        for (int block = 0; block < 400; ++block)
        {
            buffer.clear();
            plugin->processBlock (buffer, midi);
            juce::Thread::sleep (5);
        }

        int firstSound = -1;
        lateEnergy = 0.0;
        for (int block = 0; block < 100; ++block)
        {
            buffer.clear();
            if (block == 0)
                buffer.setSample (0, 0, 1.0f);
            plugin->processBlock (buffer, midi);
            for (int i = 0; i < 480; ++i)
            {
                const auto sample = buffer.getSample (0, i);
                if (firstSound < 0 && std::abs (sample) > 1.0e-5f)
                    firstSound = block * 480 + i;
                if (block >= 50)
                    lateEnergy += (double) sample * sample;
            }
        }
        plugin->releaseResources();
        return firstSound;
    };

    double lateWithout = 0.0, lateWith = 0.0;
    const auto without = render (0.0f, lateWithout);
    const auto with = render (0.2f, lateWith);   // 100 ms
    ASSERT_GT (without, 0);
    EXPECT_EQ (with - without, 4800);
    EXPECT_GT (lateWith, 1.0e-6) << "still ringing half a second later";
}

INSTANTIATE_TEST_SUITE_P (BothFormats, HOL1Hosting, ::testing::ValuesIn (bothFormats (HOL1_VST3_BUNDLE, HOL1_LV2_BUNDLE, HOL1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
