#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Where every plug-in's saved state comes back in: the host's state block
    and the preset files that hold a parameter tree pass through here. The
    XML is read by SafeXml (depth and file checks), and every parameter value
    in the tree is limited to its parameter's range, a non-finite one set to
    the parameter's default, before any of it reaches a parameter or the DSP.
    Any thread (the host may restore its state on its own). */
namespace PluginState
{
    /** The tree of a host state block, its parameter values limited; an
        invalid tree when the block is no readable XML. */
    juce::ValueTree readBlock (const void* data, int sizeInBytes, const juce::AudioProcessor& processor);

    /** The tree of a preset file, its parameter values limited; an invalid
        tree when the file is no regular file of a sane size or no readable XML. */
    juce::ValueTree readFile (const juce::File& file, const juce::AudioProcessor& processor);

    /** Limits, in place, every parameter value the tree holds: the "value" of
        each node whose "id" names a parameter (the parameter tree's form) and
        each property named after a parameter (one attribute per parameter). */
    void limitToParameters (juce::ValueTree& tree, const juce::AudioProcessor& processor);

    /** A value in the parameter's own units, within its range; its default when not finite. */
    float limitedValue (const juce::RangedAudioParameter& parameter, double value);
}
