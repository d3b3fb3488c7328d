#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** LO-1's fifteen parameters: their IDs in layout order (also the order of the
    voice's parameters and of every factory preset's values) and the layout
    with each parameter's range, default and value text. */
namespace LO1Parameters
{
    inline constexpr int count = 15;
    inline constexpr const char* ids[count] { "tone", "drive", "subLevel", "noiseLevel", "octave", "cutoff",
                                              "resonance", "envAmount", "filterDecay", "ampAttack", "ampSustain",
                                              "ampRelease", "glide", "warmth", "output" };

    juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
}
