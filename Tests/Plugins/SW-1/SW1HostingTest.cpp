#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Support/HostedPluginFormats.h"
#include "Support/TemporaryHome.h"

#include <array>

using namespace HostedPluginFormats;

// SW-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class SW1Hosting : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        format = GetParam().createFormat();
        identifier = GetParam().identifier (*format);
        ASSERT_TRUE (identifier.isNotEmpty());
    }

    ScopedTemporaryHome temporaryHome;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
};

namespace
{
    /** The normalised value at which the parameter shows the given plain value.
        Found through the parameter's own text, because the formats map it
        differently: VST3 with the plug-in's skewed range, JUCE's LV2 hosting
        linearly over the port's range. */
    float normalisedFor (juce::AudioProcessorParameter& parameter, double plainValue)
    {
        const auto plainAt = [&parameter] (float normalised)
        {
            const auto text = parameter.getText (normalised, 64);
            return text.getDoubleValue() * (text.containsIgnoreCase ("kHz") ? 1000.0 : 1.0);
        };
        float low = 0.0f, high = 1.0f;
        for (int step = 0; step < 30; ++step)
        {
            const auto middle = 0.5f * (low + high);
            (plainAt (middle) < plainValue ? low : high) = middle;
        }
        return 0.5f * (low + high);
    }

    /** Energy of the signal after an eighth-order Butterworth-like low or high pass. */
    double bandEnergy (const std::vector<float>& signal, double edgeHz, bool above)
    {
        std::array<juce::IIRFilter, 4> filters;
        for (auto& filter : filters)
            filter.setCoefficients (above ? juce::IIRCoefficients::makeHighPass (44100.0, edgeHz)
                                          : juce::IIRCoefficients::makeLowPass (44100.0, edgeHz));
        double energy = 0.0;
        for (auto sample : signal)
        {
            for (auto& filter : filters)
                sample = filter.processSingleSampleRaw (sample);
            energy += (double) sample * sample;
        }
        return energy;
    }
}

// Independent noise on both channels through a 1 kHz low pass without resonance
// (the default resonance rings at the cutoff, +27 dB at 24 dB/oct, so the whole
// noise may come out louder; only the bands far from the cutoff tell the slope).
TEST_P (SW1Hosting, LowPassTakesTheTopOffANoise)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);
    auto* cutoff = findParameter (*plugin, "Cutoff");
    cutoff->setValueNotifyingHost (normalisedFor (*cutoff, 1000.0));
    findParameter (*plugin, "Resonance")->setValueNotifyingHost (0.0f);
    plugin->prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (3);
    std::vector<float> inputs[2], outputs[2];
    for (int block = 0; block < 88; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
            {
                buffer.setSample (channel, i, random.nextFloat() * 0.2f - 0.1f);
                inputs[channel].push_back (buffer.getSample (channel, i));
            }
        plugin->processBlock (buffer, midi);
        if (block < 8)   // LV2 hands the new values over with the first block
        {
            inputs[0].clear();
            inputs[1].clear();
            continue;
        }
        for (int channel = 0; channel < 2; ++channel)
            outputs[channel].insert (outputs[channel].end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + 512);
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        // Two octaves above the cutoff a 24 dB/oct slope leaves under -40 dB;
        // two octaves below it the noise passes at nearly full level.
        EXPECT_LT (bandEnergy (outputs[channel], 4000.0, true), 1.0e-4 * bandEnergy (inputs[channel], 4000.0, true)) << channel;
        EXPECT_GT (bandEnergy (outputs[channel], 250.0, false), 0.7 * bandEnergy (inputs[channel], 250.0, false)) << channel;
    }
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (BothFormats, SW1Hosting, ::testing::ValuesIn (bothFormats (SW1_VST3_BUNDLE, SW1_LV2_BUNDLE, SW1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
