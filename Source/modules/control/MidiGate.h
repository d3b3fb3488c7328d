#pragma once

#include "graph/Module.h"

/** Stands for one MIDI channel of the live input: the notes played on it
    open and close the gate. Message thread. */
class MidiGate : public Module
{
public:
    MidiGate();

    /** Stores the channel and its property value; values below 1 become 1. */
    void setChannel (int newChannel);
    int getChannel() const noexcept { return channel; }

    void configurePins() override;
    juce::String getCategory() override;

    juce::Value channelValue;

private:
    int channel = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiGate)
};
