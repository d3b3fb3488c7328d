#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Parameter and state helpers for the in-process tests of plug-ins whose
    processor keeps its parameters in a member `apvts`. */
namespace wirebank::test
{
    /** Sets a parameter to a value in its own units, as a host would. */
    template <typename Processor>
    void setPlain (Processor& processor, const char* parameterId, float value)
    {
        auto* parameter = processor.apvts.getParameter (parameterId);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    template <typename Processor>
    float plainValue (Processor& processor, const char* parameterId)
    {
        return processor.apvts.getRawParameterValue (parameterId)->load();
    }

    inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    /** The XML text in JUCE's binary state block, as hosts store it. */
    inline juce::MemoryBlock stateBlockWithXml (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        if (const auto xml = juce::parseXML (xmlText))
            juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }
}
