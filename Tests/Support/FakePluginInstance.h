/*
 * Acts as a hosted plug-in that offers a parameter list and leaves the audio and MIDI buffers
 * untouched. One parameter carries an ID, while the others have only a name and their place in the
 * list, so code that handles both kinds can be exercised. Public fields let a test read or change
 * parameter state directly.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A parameter without an ID, as some hosted formats give. */
class PlainParameter : public juce::AudioProcessorParameter
{
public:
    explicit PlainParameter (juce::String parameterName) : name (std::move (parameterName)) {}
    float getValue() const override { return value; }
    // Counts every call, even one that sets the value already held, and stores the value without
    // clamping it to 0..1.
    void setValue (float newValue) override { value = newValue; ++writes; }
    float getDefaultValue() const override { return 0.0f; }
    // Cuts the name to the length asked for: with 4, "Resonance" becomes "Reso".
    juce::String getName (int maximumLength) const override { return name.substring (0, maximumLength); }
    juce::String getLabel() const override { return {}; }
    bool isAutomatable() const override { return automatable; }
    float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }

    juce::String name;
    float value = 0.0f;
    int writes = 0;
    bool automatable = true;
};

/** The least plug-in instance that a module can hold: four parameters, no sound. */
class FakeInstance : public juce::AudioPluginInstance
{
public:
    FakeInstance()
    {
        // Hosted formats hand out parameters of their own kinds; the base's
        // registration takes any kind, with or without an ID.
        AudioProcessor::addParameter (cutoff = new juce::AudioParameterFloat ("cutoff", "Cutoff", 0.0f, 1.0f, 0.5f));
        // Registration order fixes the parameter indices: Cutoff is 0, Drive 1, Mix 2 and
        // Resonance 3.
        AudioProcessor::addParameter (new PlainParameter ("Drive"));
        AudioProcessor::addParameter (new PlainParameter ("Mix"));
        AudioProcessor::addParameter (resonance = new PlainParameter ("Resonance"));
    }

    void fillInPluginDescription (juce::PluginDescription&) const override {}
    const juce::String getName() const override { return "Fake"; }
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

    // Not owned here: the processor deletes its registered parameters, so both pointers are valid
    // only while the instance lives.
    juce::AudioParameterFloat* cutoff = nullptr;
    PlainParameter* resonance = nullptr;
};
