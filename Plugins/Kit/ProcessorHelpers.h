#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "PluginState.h"

/** Small pieces the plug-in processors share: a float parameter in one line,
    the mono-or-stereo effect layout and the host state reader that refuses
    the blocks of other plug-ins (its values limited to the parameters' ranges). Any thread. */
namespace ProcessorHelpers
{
    /** A float parameter with version hint 1 and JUCE's default texts. */
    inline std::unique_ptr<juce::AudioParameterFloat> floatParameter (const char* parameterId, const char* name, float start, float end,
                                                                      float interval, float skew, float defaultValue, const char* label = "")
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { parameterId, 1 }, name,
                                                            juce::NormalisableRange<float> (start, end, interval, skew),
                                                            defaultValue, juce::AudioParameterFloatAttributes().withLabel (label));
    }

    /** Mono in and out, or stereo in and out. */
    inline bool isMatchingMonoOrStereo (const juce::AudioProcessor::BusesLayout& layouts)
    {
        const auto output = layouts.getMainOutputChannelSet();
        if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
            return false;
        return layouts.getMainInputChannelSet() == output;
    }

    /** The tree in a host state block when its root is the given type (letter
        case aside), stored under that type; an invalid tree otherwise. */
    inline juce::ValueTree stateTreeFromBlock (const void* data, int sizeInBytes, const juce::Identifier& type,
                                               const juce::AudioProcessor& processor)
    {
        const auto read = PluginState::readBlock (data, sizeInBytes, processor);
        if (! read.isValid() || ! read.getType().toString().equalsIgnoreCase (type.toString()))
            return {};

        juce::ValueTree state (type);
        state.copyPropertiesAndChildrenFrom (read, nullptr);
        return state;
    }
}
