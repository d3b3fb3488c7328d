#pragma once

#include "graph/Module.h"

#include <functional>
#include <memory>

/** The mono mixer: sums its audio inputs In1, In2, ..., each scaled by the
    value arriving at its level input A1, A2, ..., onto "Out". Starts with 3
    channels; the "Inputs" property (1..16) appends channels, never removes them.

    Built and edited on the message thread (appending channels takes the engine
    lock); process() runs on the audio or export thread. */
class MixerModule : public Module
{
public:
    static constexpr int initialChannels = 3;
    static constexpr int maxChannels = 16;

    MixerModule (float sampleRate, int bufferSize);
    ~MixerModule() override;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    /** The number of channels whose pins exist. Patch files do not keep it, so
        the patch code reads it when saving and restores it with setChannelCount
        after configurePins, before it connects cables. */
    int getChannelCount() const noexcept { return channelCount; }

    /** Appends the channels missing up to count (at most 16), after every
        existing pin, and grows the module to 40 x count. A count not above the
        present one changes nothing. Message thread; takes the engine lock. */
    void setChannelCount (int count);

    /** Draws the mixer picture (shared with StereoMixerModule) at (x, y). */
    static void drawMixerIcon (juce::Graphics& g, float x, float y);

    /** The "Inputs" property of both mixers: the value, its listener (which
        hands the new count on) and the slider made for the property panel. */
    class InputsProperty : private juce::Value::Listener
    {
    public:
        explicit InputsProperty (std::function<void (int)> onCountChanged);
        ~InputsProperty() override;

        /** A new "Inputs" slider (1..16, step 1); the property panel owns it. */
        juce::PropertyComponent* makeSlider();

        juce::Value value;
        juce::PropertyComponent* slider = nullptr;  // the last one made; not owned

    private:
        void valueChanged (juce::Value& changed) override;

        std::function<void (int)> countChanged;

        JUCE_DECLARE_NON_COPYABLE (InputsProperty)
    };

    std::unique_ptr<InputsProperty> inputsProperty;

private:
    void appendChannel (int number);

    int channelCount = initialChannels;
    Pin* outputPin = nullptr;  // owned by the pin list

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerModule)
};
