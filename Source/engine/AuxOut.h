#pragma once

#include "engine/RoutingModule.h"

/** An auxiliary stereo output: the audio callback adds the sources of its "L"
    and "R" pins to device channels 0 and 1 through the mixer channel of its
    strip, while its first pin has exactly one cable (MixerPanel::auxChannelIsValid).

    Built and edited on the message thread; the audio thread reads its pins. */
class AuxOut : public RoutingModule
{
public:
    AuxOut();
    ~AuxOut() override;

    void paint (juce::Graphics& g) override;
    void configurePins() override;

    /** Draws the bus picture (shared with BusOut) with its top-left corner at (x, y). */
    static void drawBusIcon (juce::Graphics& g, float x, float y);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuxOut)
};
