/*
 * Loads the built plugin in each format and measures its pre-delay from outside, with parameters
 * and audio blocks only. Each run loads a new instance, waits with silent blocks until the room is
 * in place, then sends one impulse and notes when sound first appears. Two runs that differ only
 * in pre-delay are compared, so the room's own onset cancels out.
 */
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

    // Declared first, so the temporary home is in place before the format is created and until
    // after it is destroyed.
    ScopedTemporaryHome temporaryHome;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
};

TEST_P (HOL1Hosting, PredelayHoldsBackTheRoomOfAnImpulse)
{
    // Where the wet signal of an impulse starts, and how much rings on after half a second.
    const auto render = [this] (float predelayNormalised, double& lateEnergy)
    {
        auto plugin = load (*format, identifier, 48000.0, 480);
        if (plugin == nullptr)
            return -2;
        // Fully wet, so the dry impulse cannot be taken for the room's first sound.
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

        // The left channel is watched for 100 blocks, one second; block 50 starts at sample 24000,
        // half a second in. The result stays -1 if nothing passes the threshold and is -2 if
        // loading failed; both fail the check on the run without pre-delay.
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
    // 0.2 of the 500 ms range is 100 ms, which is 4800 samples at 48 kHz.
    const auto with = render (0.2f, lateWith);   // 100 ms
    ASSERT_GT (without, 0);
    EXPECT_EQ (with - without, 4800);
    EXPECT_GT (lateWith, 1.0e-6) << "still ringing half a second later";
}

INSTANTIATE_TEST_SUITE_P (BothFormats, HOL1Hosting, ::testing::ValuesIn (bothFormats (HOL1_VST3_BUNDLE, HOL1_LV2_BUNDLE, HOL1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
