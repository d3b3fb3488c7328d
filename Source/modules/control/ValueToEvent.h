#pragma once

#include "graph/Module.h"

/** Turns a value into MIDI controller events whenever the value changes. The
    catalogue assembles it on a plain Module (size, name, prefab flags). Built
    on the message thread; process() runs on the audio thread. */
class ValueToEvent : public Module
{
public:
    ValueToEvent() = default;

    void configurePins() override;
    juce::String getCategory() override;

    int channel = 1;          // MIDI channel, 1...16
    int controller = 1;       // controller number, 0...127
    float lastValue = -1.0f;  // the input value last turned into an event

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueToEvent)
};
