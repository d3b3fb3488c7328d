#pragma once

#include "graph/Module.h"

/** Records the MIDI events arriving at its input and plays them back. Built
    on the message thread; process() runs on the audio thread. */
class MidiRecorderModule : public Module
{
public:
    MidiRecorderModule();

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRecorderModule)
};
