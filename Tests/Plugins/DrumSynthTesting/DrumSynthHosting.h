#pragma once

#include "Support/HostedPluginFormats.h"

#include <gtest/gtest.h>

/** What the host tests of the drum synthesizers' built bundles play through
    them (VST3 and LV2 through JUCE's hosting formats). */
namespace DrumSynthHosting
{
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
}
