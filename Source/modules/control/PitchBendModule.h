#pragma once

#include "graph/Module.h"

/** Puts the pitch bend arriving from MIDI on a value output. Built on the
    message thread; process() runs on the audio thread. */
class PitchBendModule : public Module
{
public:
    PitchBendModule();

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchBendModule)
};
