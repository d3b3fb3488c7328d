#pragma once

#include "DrumSynthProcessor.h"

#include <array>
#include <initializer_list>

/** A drum synthesizer with one voice of type Voice, whose settings
    (Voice::Params) are read from numParameters parameters at the start of
    each hit: the derived class names the parameters, lists the factory
    presets, fills the settings in buildParamsSnapshot and renders the voice.

    Voice needs trigger (Params, velocity), prepare (sampleRate) and reset(),
    all called on the audio thread (prepare and reset also from prepareToPlay
    and releaseResources). */
template <typename Voice, size_t numParameters>
class DrumVoiceProcessor : public DrumSynthProcessor
{
public:
    DrumVoiceProcessor (Identity pluginIdentity, juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : DrumSynthProcessor (std::move (pluginIdentity), std::move (layout))
    {
    }

    /** The current parameter values as the voice's settings; any thread. */
    virtual typename Voice::Params buildParamsSnapshot() const = 0;

protected:
    /** Ends the construction once the factory presets are added: the n-th
        parameter ID is the n-th value that readParameters hands out. */
    void finishSetup (const juce::StringArray& parameterIds)
    {
        jassert (parameterIds.size() == (int) numParameters);
        finishPresetSetup();
        for (size_t index = 0; index < rawParams.size(); ++index)
            rawParams[index] = apvts.getRawParameterValue (parameterIds[(int) index]);
    }

    /** Reads the parameters in their order into the fields (a field keeps its
        value when the tree has no such parameter); the parameter after the
        last field is the output level in dB, returned as a gain. Any thread. */
    float readParameters (std::initializer_list<float*> fields) const noexcept
    {
        jassert (fields.size() + 1 == numParameters);
        size_t index = 0;
        for (auto* field : fields)
            *field = readParameter (rawParams[index++], *field);
        const auto* output = rawParams[numParameters - 1];
        return output != nullptr ? decibelsToGain (readParameter (output, 0.0f)) : 1.0f;
    }

    void startVoice (float velocity) noexcept override { voice.trigger (buildParamsSnapshot(), velocity); }
    void prepareVoice (double sampleRate) noexcept override { voice.prepare (sampleRate); }
    void resetVoice() noexcept override { voice.reset(); }

    Voice voice;

private:
    std::array<std::atomic<float>*, numParameters> rawParams {};
};
