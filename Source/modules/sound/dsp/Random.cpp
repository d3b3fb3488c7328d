#include "modules/sound/dsp/Random.h"

#include <limits>

namespace Wirebank
{

Random::Random (double sampleRateToUse, int blockSizeToUse)
    : Oszillator (sampleRateToUse), blockSize (blockSizeToUse)
{
    juce::ignoreUnused (blockSize);
}

void Random::reset()
{
    heldValue = 0.0f;
    samplesSinceChange = std::numeric_limits<double>::max();
}

float Random::process()
{
    // Frequency 0 gives an infinite period (the value holds), a negative one a
    // negative period (a new value on every sample).
    const double periodInSamples = (1.0 / frequency) * sampleRate;

    if (samplesSinceChange >= periodInSamples)
    {
        samplesSinceChange = 0.0;
        heldValue = random.nextFloat();
    }

    samplesSinceChange += 1.0;
    return heldValue * volume;
}

} // namespace Wirebank
