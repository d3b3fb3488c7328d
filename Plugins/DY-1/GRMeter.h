#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** DY-1's gain-reduction meter: a bar growing down from 0 dB at the top to
    maxDb, with a dB scale and a readout. The editor's timer sets the value
    and repaints; message thread only. */
class GRMeter : public juce::Component
{
public:
    void paint (juce::Graphics&) override;

    float gainReductionDb = 0.0f;   ///< shown reduction, 0 or positive dB
    float maxDb = 24.0f;            ///< the bottom of the scale
};
