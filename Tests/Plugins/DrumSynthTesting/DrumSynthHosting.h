#pragma once

#include "Support/HostedPluginFormats.h"

#include <gtest/gtest.h>

/** Checks shared by the host tests of the drum synthesizers' built bundles
    (VST3 and LV2 through JUCE's hosting formats). */
namespace DrumSynthHosting
{
    struct ParameterCase
    {
        const char* name;
        const char* defaultText;
    };

    /** Name, MIDI flags, buses, programs and every parameter; the tail and the
        value texts where the format carries them (VST3; JUCE's LV2 host shows
        plain numbers and no tail). */
    inline void expectInstrumentFrame (juce::AudioPluginInstance& plugin, const juce::String& name,
                                       const std::vector<ParameterCase>& parameters, bool formatCarriesTexts)
    {
        EXPECT_EQ (plugin.getName(), name);
        EXPECT_TRUE (plugin.acceptsMidi());
        EXPECT_FALSE (plugin.producesMidi());
        EXPECT_TRUE (plugin.hasEditor());
        EXPECT_EQ (plugin.getTotalNumInputChannels(), 0);
        EXPECT_EQ (plugin.getMainBusNumOutputChannels(), 2);
        if (formatCarriesTexts)
        {
            EXPECT_NEAR (plugin.getTailLengthSeconds(), 2.0, 0.01);
        }
        EXPECT_LE (plugin.getNumPrograms(), 1);

        for (const auto& expected : parameters)
        {
            auto* parameter = HostedPluginFormats::findParameter (plugin, expected.name);
            ASSERT_NE (parameter, nullptr) << expected.name;
            EXPECT_TRUE (parameter->isAutomatable()) << expected.name;
            if (formatCarriesTexts)
            {
                EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 64), expected.defaultText) << expected.name;
            }
        }
        // The wrappers add their own (LV2 a bypass, VST3 an instrument's MIDI controllers).
        EXPECT_GE (plugin.getParameters().size(), (int) parameters.size());
    }

    /** Peak of the left channel over the first second after a note-on at sample 100. */
    inline float peakOfANote (juce::AudioPluginInstance& plugin)
    {
        plugin.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumOutputChannels()), 512);
        float peak = 0.0f;
        for (int block = 0; block < 86; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 100);
            buffer.clear();
            plugin.processBlock (buffer, midi);
            if (block == 0)
            {
                EXPECT_EQ (buffer.getMagnitude (0, 0, 100), 0.0f);
            }
            peak = juce::jmax (peak, buffer.getMagnitude (0, 0, 512));
        }
        plugin.releaseResources();
        return peak;
    }

    /** Changes a parameter, then checks the state restores byte for byte into a fresh instance. */
    inline void expectStateRoundTrip (const HostedPluginFormats::FormatCase& formatCase, const char* parameterName, float normalised)
    {
        auto format = formatCase.createFormat();
        const auto identifier = formatCase.identifier (*format);
        auto plugin = HostedPluginFormats::load (*format, identifier);
        ASSERT_NE (plugin, nullptr);

        HostedPluginFormats::findParameter (*plugin, parameterName)->setValueNotifyingHost (normalised);
        HostedPluginFormats::runOneBlock (*plugin);
        const auto state = HostedPluginFormats::stateOf (*plugin);
        ASSERT_GT (state.getSize(), 0u);

        auto fresh = HostedPluginFormats::load (*format, identifier);
        ASSERT_NE (fresh, nullptr);
        EXPECT_NE (HostedPluginFormats::stateOf (*fresh), state);
        fresh->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (HostedPluginFormats::stateOf (*fresh), state);
        HostedPluginFormats::runOneBlock (*fresh);
        EXPECT_NEAR (HostedPluginFormats::findParameter (*fresh, parameterName)->getValue(), normalised, 1.0e-3f);
    }
}
