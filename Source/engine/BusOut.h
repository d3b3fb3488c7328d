#pragma once

#include "engine/RoutingModule.h"

/** A mix bus: tracks' sends feed its mix buffer, the bus strip's inserts run
    over it and the audio callback adds it to device channels 0 and 1 through
    the bus channel (whose strip id is channelId). It has no pins.

    Built and edited on the message thread; clearMixBuffer and the mixing run on
    the audio or export thread. */
class BusOut : public RoutingModule
{
public:
    BusOut();
    ~BusOut() override;

    void paint (juce::Graphics& g) override;

    /** Makes the mix buffer 2 channels of numSamples silent frames. It keeps
        its allocation while that is large enough, so the steady state does not
        allocate; a negative count counts as 0. */
    void clearMixBuffer (int numSamples);

    juce::AudioBuffer<float> mixBuffer;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusOut)
};
