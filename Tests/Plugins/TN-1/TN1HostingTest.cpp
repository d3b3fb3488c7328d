/*
 * Loads each built TN-1 bundle through JUCE's hosting and proves by measurement that it shifts
 * pitch: a 500 Hz sine goes in with the pitch an octave up, and the output must hold far more 1000
 * Hz than 500 Hz. The fixture prepares the format and identifier for the case under test.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Support/HostedPluginFormats.h"
#include "Support/TemporaryHome.h"

using namespace HostedPluginFormats;

// TN-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class TN1Hosting : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        format = GetParam().createFormat();
        identifier = GetParam().identifier (*format);
        // A missing identifier fails here, before the test tries to load anything with it.
        ASSERT_TRUE (identifier.isNotEmpty());
    }

    // Declared first, so the temporary home is in place before the format is created and is
    // removed after it.
    ScopedTemporaryHome temporaryHome;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
};

TEST_P (TN1Hosting, ShiftsAToneAnOctaveUp)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);
    // "Pitch" runs from -24 to 24 in both formats' normalised ranges.
    findParameter (*plugin, "Pitch")->setValueNotifyingHost (0.75f);
    plugin->prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double atOctave = 0.0, atInput = 0.0, re[2] {}, im[2] {};
    // The buffer is refilled for every block because processBlock() writes its output over the
    // input. The sine's phase counts from the first block, so it has no jumps at block borders.
    for (int block = 0; block < 120; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (channel, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 500.0 * (block * 512 + i) / 44100.0));
        plugin->processBlock (buffer, midi);
        // Leaves out the first 40 blocks, 20480 samples or about 0.46 s, while the shifter
        // settles.
        if (block < 40)
            continue;
        for (int i = 0; i < 512; ++i)
        {
            const auto n = (double) (block * 512 + i), sample = (double) buffer.getSample (0, i);
            for (int k = 0; k < 2; ++k)
            {
                // Correlates the output with a cosine and a sine at each frequency; hypot() below
                // joins the two sums into a level that doesn't depend on phase.
                const auto omega = juce::MathConstants<double>::twoPi * (k == 0 ? 1000.0 : 500.0) / 44100.0;
                re[k] += sample * std::cos (omega * n);
                im[k] -= sample * std::sin (omega * n);
            }
        }
    }
    atOctave = std::hypot (re[0], im[0]);
    atInput = std::hypot (re[1], im[1]);
    // A factor of 30 is about 29.5 dB.
    EXPECT_GT (atOctave, 30.0 * atInput);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (BothFormats, TN1Hosting, ::testing::ValuesIn (bothFormats (TN1_VST3_BUNDLE, TN1_LV2_BUNDLE, TN1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
