/*
 * Multiplies a stereo signal by a smoothed gain that the host sets either as a parameter or by
 * choosing a program. Choosing a program writes the parameter, so both routes reach the audio
 * callback through the same atomic value. prepareToPlay has to run before processBlock, since it
 * gives the smoother its ramp length. Saving and restoring go through a copy of the parameter tree
 * turned into XML.
 */
#include "FixtureGainProcessor.h"

namespace
{
    struct Program { const char* name; float gain; };
    constexpr Program programs[] { { "Unity", 1.0f }, { "Half", 0.5f }, { "Mute", 0.0f } };

    juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        return { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                              juce::NormalisableRange<float> (0.0f, 2.0f), 1.0f) };
    }
}

FixtureGainProcessor::FixtureGainProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      state (*this, nullptr, "FixtureGain", createLayout())
{
    // The parameter tree owns this atomic and outlives its use here, so processBlock can load the
    // gain without a lookup by name.
    gain = state.getRawParameterValue ("gain");
}

void FixtureGainProcessor::prepareToPlay (double sampleRate, int)
{
    // The ramp lasts 5 ms: at 44100 Hz that is 220 steps.
    smoothedGain.reset (sampleRate, 0.005);
    // Starting at the parameter's present value avoids a ramp at the beginning of playback.
    smoothedGain.setCurrentAndTargetValue (gain->load());
}

bool FixtureGainProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void FixtureGainProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    smoothedGain.setTargetValue (gain->load());

    const auto numChannels = buffer.getNumChannels();
    for (int sample = 0; sample < buffer.getNumSamples(); ++sample)
    {
        // Taken once per sample, outside the channel loop: both channels get the same gain, and
        // the ramp does not run faster with more channels.
        const auto g = smoothedGain.getNextValue();
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.getWritePointer (channel)[sample] *= g;
    }
}

juce::AudioProcessorEditor* FixtureGainProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

int FixtureGainProcessor::getNumPrograms()
{
    return (int) std::size (programs);
}

int FixtureGainProcessor::getCurrentProgram()
{
    return currentProgram;
}

void FixtureGainProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumPrograms()))
        return;

    currentProgram = index;
    // The host side of a parameter works in 0..1, so the gain is scaled from its 0..2 range first:
    // "Half", 0.5, is sent as 0.25.
    if (auto* parameter = state.getParameter ("gain"))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (programs[index].gain));
}

const juce::String FixtureGainProcessor::getProgramName (int index)
{
    return juce::isPositiveAndBelow (index, getNumPrograms()) ? programs[index].name : "";
}

void FixtureGainProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto tree = state.copyState();
    // The program index is not a parameter, so it travels as an extra property on the copied tree.
    tree.setProperty ("program", currentProgram, nullptr);
    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destination);
}

void FixtureGainProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (state.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    // A missing program becomes 0 and an index out of range is clamped, 7 to 2 for instance. The
    // field is set directly because the gain comes from the restored tree: one moved away from its
    // program's value comes back as it was saved.
    currentProgram = juce::jlimit (0, getNumPrograms() - 1, (int) tree.getProperty ("program", 0));
    state.replaceState (tree);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FixtureGainProcessor();
}
