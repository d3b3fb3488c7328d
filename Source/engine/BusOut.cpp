/*
 * Sizes and silences a bus's stereo mix buffer and draws the module with the bus icon borrowed
 * from AuxOut.
 */
#include "engine/BusOut.h"

#include "engine/AuxOut.h"

BusOut::BusOut()
    : RoutingModule ("Bus out", true),
      mixBuffer (2, 0)
{
}

BusOut::~BusOut() = default;

void BusOut::clearMixBuffer (int numSamples)
{
    numSamples = juce::jmax (0, numSamples);

    if (mixBuffer.getNumChannels() != 2 || mixBuffer.getNumSamples() != numSamples)
    {
        // avoidReallocating: a shorter block reuses the allocation.
        mixBuffer.setSize (2, numSamples, false, true, true);
        mixBuffer.clear();
        return;
    }

    // JUCE's cleared flag spares the write when no one has asked for a write pointer since the
    // last clear.
    if (! mixBuffer.hasBeenCleared())
        mixBuffer.clear();
}

void BusOut::paint (juce::Graphics& g)
{
    Module::paint (g);
    AuxOut::drawBusIcon (g, 25.0f, 40.0f);
}
