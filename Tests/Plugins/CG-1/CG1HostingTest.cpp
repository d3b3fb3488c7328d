/*
 * Runs a sine far above full scale through each built bundle, as a host would, and checks the
 * highest output sample. SetUp turns the format case into a JUCE format and an identifier, which
 * load then uses to create the plug-in.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Support/HostedPluginFormats.h"
#include "Support/TemporaryHome.h"

using namespace HostedPluginFormats;

// CG-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class CG1Hosting : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        format = GetParam().createFormat();
        identifier = GetParam().identifier (*format);
        ASSERT_TRUE (identifier.isNotEmpty());
    }

    // Declared first, so the temporary home exists before the format and is removed after it.
    ScopedTemporaryHome temporaryHome;   // the plug-in writes its factory presets there
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
};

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
        // Taken over every block from the first, so an overshoot while the limiter is still
        // reacting counts too.
        peak = std::max (peak, buffer.getMagnitude (0, 512));
    }

    // The small factor allows for float rounding at the -0.3 dB ceiling, about 0.966.
    EXPECT_LE (peak, juce::Decibels::decibelsToGain (-0.3f) * 1.00001f);
    EXPECT_GT (peak, juce::Decibels::decibelsToGain (-1.1f)) << "the limited sine lands near the threshold";
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (BothFormats, CG1Hosting, ::testing::ValuesIn (bothFormats (CG1_VST3_BUNDLE, CG1_LV2_BUNDLE, CG1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
