#pragma once

#include "engine/MixerModule.h"

#include <memory>

/** The stereo mixer: per channel n a left and a right audio input (InLn, InRn)
    sharing one level input An; the sums leave on "OutL" and "OutR". Starts with
    3 channels; the "Inputs" property (1..16) appends channels, never removes them.

    Built and edited on the message thread (appending channels takes the engine
    lock); process() runs on the audio or export thread. */
class StereoMixerModule : public Module
{
public:
    StereoMixerModule (float sampleRate, int bufferSize);
    ~StereoMixerModule() override;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::String getDescription() override;
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    /** Adds the inputs InL, InR and A numbered channelIndex + 1, in this order. */
    void appendChannel (int channelIndex);

    /** The number of channels whose pins exist; see MixerModule::getChannelCount. */
    int getChannelCount() const noexcept { return channelCount; }

    /** Appends the channels missing up to count (at most 16) after every
        existing pin and makes the module 60 x count + 20 high; a count not
        above the present one changes nothing. Message thread; takes the engine lock. */
    void setChannelCount (int count);

    std::unique_ptr<MixerModule::InputsProperty> inputsProperty;

private:
    int channelCount = MixerModule::initialChannels;
    Pin* outputPin = nullptr;        // "OutL", owned by the pin list
    Pin* secondOutputPin = nullptr;  // "OutR"

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoMixerModule)
};
