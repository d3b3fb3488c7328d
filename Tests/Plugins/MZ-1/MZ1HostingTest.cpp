/*
 * Loads the built bundles as a host would and checks what a host gets to see: name, buses,
 * parameters, saved state and rendered sound. Each test runs once per plug-in format, and SetUp
 * turns the format case into a format object and the identifier that load needs. Tests create
 * their own plug-in instances, so none inherits settings or a ringing tail from another.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Support/HostedPluginFormats.h"
#include "Support/TemporaryHome.h"

using namespace HostedPluginFormats;

// MZ-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class MZ1Hosting : public ::testing::TestWithParam<FormatCase>
{
protected:
    // Without an identifier there is nothing to load, so the assertion ends the test here.
    void SetUp() override
    {
        format = GetParam().createFormat();
        identifier = GetParam().identifier (*format);
        ASSERT_TRUE (identifier.isNotEmpty());
    }

    bool isVst3() const { return juce::String (GetParam().name) == "VST3"; }

    // The first member, so the temporary home is in place before a format exists and is given back
    // only after the format is destroyed.
    ScopedTemporaryHome temporaryHome;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
};

TEST_P (MZ1Hosting, ShowsItsBusesParametersAndTail)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr) << "could not load " << identifier;

    // Loading writes no preset file (JUCE's VST3 hosting opens the editor to
    // answer hasEditor, and the editor may write them).
    EXPECT_FALSE (temporaryHome.getHome().getChildFile (".config/MZ-1").exists());

    EXPECT_EQ (plugin->getName(), "MZ-1");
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
        { "Size", 0.55f }, { "Decay", 0.55f }, { "Pre-Delay", 20.0f }, { "Mix", 0.3f }, { "Low Cut", 90.0f }, { "High Cut", 9000.0f },
    };
    for (const auto& expected : parameters)
    {
        auto* parameter = findParameter (*plugin, expected.name);
        ASSERT_NE (parameter, nullptr) << expected.name;
        EXPECT_TRUE (parameter->isAutomatable()) << expected.name;
        // The default is read through its display text, as a host would show it, and getFloatValue
        // ignores a unit after the number. The tolerance grows with the value to allow for rounded
        // text: about 18 for 9000, but only 0.0016 for 0.3.
        EXPECT_NEAR (parameter->getText (parameter->getDefaultValue(), 64).getFloatValue(), expected.defaultValue,
                     0.002f * expected.defaultValue + 0.001f) << expected.name;
    }
    ASSERT_NE (findParameter (*plugin, "Character"), nullptr);
    EXPECT_EQ (findParameter (*plugin, "Character")->getText (0.0f, 64), "Hall");
    EXPECT_GE (plugin->getParameters().size(), 11);
    EXPECT_LE (plugin->getParameters().size(), 12);   // LV2 adds a bypass of its own
}

TEST_P (MZ1Hosting, StateRoundTripsThroughAFreshInstance)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);
    // All three values must differ from the defaults, or a state that was never restored could
    // pass for a good one.
    findParameter (*plugin, "Size")->setValueNotifyingHost (0.7f);
    findParameter (*plugin, "Character")->setValueNotifyingHost (1.0f);
    findParameter (*plugin, "Width")->setValueNotifyingHost (0.2f);
    // The block gives the format a chance to hand the new values to the plug-in before its state
    // is taken.
    runOneBlock (*plugin);
    const auto state = stateOf (*plugin);
    ASSERT_GT (state.getSize(), 0u);

    auto fresh = load (*format, identifier);
    ASSERT_NE (fresh, nullptr);
    // Guards the comparison below: if a fresh instance already had this state, equality after
    // restoring would prove nothing.
    EXPECT_NE (stateOf (*fresh), state);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*fresh);
    EXPECT_EQ (stateOf (*fresh), state);
    EXPECT_NEAR (findParameter (*fresh, "Size")->getValue(), 0.7f, 1.0e-3f);
    EXPECT_NEAR (findParameter (*fresh, "Character")->getValue(), 1.0f, 1.0e-6f);
}

TEST_P (MZ1Hosting, PredelayHoldsBackTheReverbOfAnImpulse)
{
    // Where the wet signal of an impulse starts, and how much rings on after half a second.
    const auto render = [this] (float predelayNormalised, double& lateEnergy)
    {
        auto plugin = load (*format, identifier, 48000.0, 480);
        if (plugin == nullptr)
            return -2;
        // Fully wet, so the dry impulse cannot be taken for the start of the reverb.
        findParameter (*plugin, "Mix")->setValueNotifyingHost (1.0f);
        findParameter (*plugin, "Pre-Delay")->setValueNotifyingHost (predelayNormalised);
        plugin->prepareToPlay (48000.0, 480);

        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        buffer.clear();
        plugin->processBlock (buffer, midi);   // LV2 takes parameter changes with a block

        int firstSound = -1;
        lateEnergy = 0.0;
        // 100 blocks of 480 samples make one second at 48 kHz. Block 50 starts at sample 24000, so
        // the energy summed from there on is what still sounds after half a second.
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
    const auto with = render (0.4f, lateWith);   // 100 ms
    // Also catches the two negative results, for a failed load and for silence.
    ASSERT_GT (without, 0);
    // 100 ms at 48 kHz are 4800 samples. Taking the difference cancels the time the network itself
    // needs before its first output.
    EXPECT_NEAR (with - without, 4800, 8) << "100 ms later (the lines' modulation moves the onset a little)";
    EXPECT_GT (lateWith, 1.0e-6) << "still ringing half a second later";
}

// GoogleTest builds the test names from this text, so each format's name must be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P (BothFormats, MZ1Hosting, ::testing::ValuesIn (bothFormats (MZ1_VST3_BUNDLE, MZ1_LV2_BUNDLE, MZ1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
