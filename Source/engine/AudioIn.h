#pragma once

#include "engine/RoutingModule.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>

/** Brings one device input channel into the patch through its "In" pin. The
    audio callback writes the chosen input, scaled by its mixer channel, into
    the pin's buffer after the graph ran (so the patch hears it a block late).

    Built, edited and painted on the message thread; the audio thread reads the
    selected input. */
class AudioIn : public RoutingModule
{
public:
    AudioIn();
    ~AudioIn() override;

    void paint (juce::Graphics& g) override;
    void configurePins() override;
    juce::Array<juce::PropertyComponent*>* getProperties() override;

    /** Selects device input k; an index outside the input names is ignored. */
    void setSelectedAudioInput (int k);
    int getSelectedAudioInput() const noexcept { return selectedInput.load(); }

    /** How an input name is shown on the module: names longer than 12
        characters are cut to 10 and "..." */
    static juce::String shortenedName (const juce::String& inputName);

    juce::Value inputValue;  // the "Audio Input" property
    juce::AudioDeviceManager* deviceManager = nullptr;  // not owned
    juce::StringArray inputNames;  // read once, when the module is made; never empty

private:
    struct InputListener;

    std::unique_ptr<InputListener> inputListener;
    std::atomic<int> selectedInput { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioIn)
};
