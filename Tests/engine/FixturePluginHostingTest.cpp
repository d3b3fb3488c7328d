/*
 * Loads a gain plug-in in two plug-in formats and puts both through the same checks: its
 * description, its programs, its effect on audio and its saved state. The checks build on each
 * other, since the state is taken after the gain was changed and a second instance must then sound
 * like the first.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Support/HostedPluginFormats.h"

using namespace HostedPluginFormats;

namespace
{
    juce::StringArray programNames (juce::AudioPluginInstance& plugin)
    {
        juce::StringArray names;
        for (int i = 0; i < plugin.getNumPrograms(); ++i)
            names.add (plugin.getProgramName (i));
        // Sorted, so that one expected list serves both formats.
        names.sort (false);
        return names;
    }

    float peakAfterProcessing (juce::AudioPluginInstance& plugin, float inputLevel)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        float peak = 0.0f;

        // Several blocks, so the gain smoothing settles.
        for (int block = 0; block < 20; ++block)
        {
            // processBlock() works in place, so the input is written again for each block. Without
            // that, a gain of 0.5 would turn 0.5 into 0.25 and then into 0.125.
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), inputLevel, 512);
            plugin.processBlock (buffer, midi);
            // Overwritten on each pass, so the result is the peak of block 20 on the left channel,
            // after 19 * 512 = 9728 frames of settling.
            peak = buffer.getMagnitude (0, 0, 512);
        }
        return peak;
    }
}

class FixturePluginHosting : public ::testing::TestWithParam<FormatCase> {};

TEST_P (FixturePluginHosting, LoadsWithItsParameterProgramsAndState)
{
    auto format = GetParam().createFormat();
    const auto identifier = GetParam().identifier (*format);
    ASSERT_TRUE (identifier.isNotEmpty());

    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr) << "could not load " << identifier;

    EXPECT_EQ (plugin->getName(), "Wirebank Fixture Gain");
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    auto* gain = findParameter (*plugin, "Gain");
    ASSERT_NE (gain, nullptr);
    EXPECT_TRUE (gain->isAutomatable());

    // LV2 lists programs as presets in its own order.
    EXPECT_EQ (programNames (*plugin), (juce::StringArray { "Half", "Mute", "Unity" }));

    plugin->prepareToPlay (44100.0, 512);
    EXPECT_NEAR (peakAfterProcessing (*plugin, 0.5f), 0.5f, 1.0e-4f);

    gain->setValue (0.25f);   // 0.5 on the 0..2 range
    EXPECT_NEAR (peakAfterProcessing (*plugin, 0.5f), 0.25f, 1.0e-3f);

    // The state round-trips: a fresh instance given the state gives it back.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto fresh = load (*format, identifier);
    ASSERT_NE (fresh, nullptr);
    // The state is set before prepareToPlay(), so the restored gain must also survive the
    // preparation.
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    fresh->prepareToPlay (44100.0, 512);
    EXPECT_NEAR (peakAfterProcessing (*fresh, 0.5f), 0.25f, 1.0e-3f);

    juce::MemoryBlock again;
    fresh->getStateInformation (again);
    EXPECT_EQ (state, again);

    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (BothFormats, FixturePluginHosting, ::testing::ValuesIn (bothFormats (FIXTURE_GAIN_VST3, FIXTURE_GAIN_LV2, FIXTURE_GAIN_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
