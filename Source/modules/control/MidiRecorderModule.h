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

    /** What the live MIDI input writes (message thread): the "Recording"
        property value (recording while its text reads as an integer above 0),
        the recorded messages and the recording start time (milliseconds of
        the high-resolution counter). */
    juce::Value recordingValue;
    juce::MidiBuffer recordedEvents;
    double recordingStartTime = 0.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRecorderModule)
};
