/*
 * Provides a processor whose audio, program and state callbacks do nothing, while its parameter
 * tree is real. Tests hand in the tree's type, then read and write parameters in plain units
 * through value and setValue, or reach the public tree directly.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A small processor with a parameter tree, standing in for a plug-in in the
    preset manager tests: "gain" -24..12 dB, "cutoff" 20..20000 Hz (skewed),
    "steps" 1..16 in steps of 1, and "mode" a switch. */
class KitTestProcessor : public juce::AudioProcessor
{
public:
    /* The layout function is static because it runs while the object is still being constructed.
       The null argument means the tree has no undo manager. */
    explicit KitTestProcessor (const juce::Identifier& stateType)
        : apvts (*this, nullptr, stateType, createLayout())
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        /* A skew below 1 gives the low end more of the travel: a normalised cutoff of 0.5 is about
           2002 Hz, not 10010 Hz. */
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain", juce::NormalisableRange<float> (-24.0f, 12.0f, 0.1f), 0.0f),
                    std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "cutoff", 1 }, "Cutoff", juce::NormalisableRange<float> (20.0f, 20000.0f, 0.0f, 0.3f), 1000.0f),
                    std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "steps", 1 }, "Steps", juce::NormalisableRange<float> (1.0f, 16.0f, 1.0f), 8.0f),
                    std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "mode", 1 }, "Mode", false));
        return layout;
    }

    /* The identifier must be one of those in createLayout, since the returned pointer is used
       unchecked. */
    float value (const char* parameterId) const { return apvts.getRawParameterValue (parameterId)->load(); }

    void setValue (const char* parameterId, float plainValue)
    {
        auto* parameter = apvts.getParameter (parameterId);
        /* The host-facing setter expects 0..1, so the plain value is converted first: a gain of -6
           dB becomes 18 / 36 = 0.5. */
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    const juce::String getName() const override { return "KitTest"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState apvts;
};
