#pragma once

#include "graph/Module.h"

/** Puts the pitch bend arriving from MIDI on a value output. Built on the
    message thread; process() runs on the audio thread. */
class PitchBendModule : public Module
{
public:
    PitchBendModule();

    /** The bend factor of a 14-bit wheel position (0..16383): +-4 semitones,
        1.0000141 at the centre 8192. */
    static float factorFor (int bend) noexcept;

    /** A live wheel position: the factor into all 128 per-note slots and the
        value of "P", and a "pitch" event carrying the wheel value through "E".
        Message thread. */
    void liveBend (int bend);

    /** Takes the event over and, doing nothing with it, deletes it. */
    void eventReceived (Event* event) override;

    void paint (juce::Graphics& g) override;
    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchBendModule)
};
