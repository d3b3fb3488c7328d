/*
 * Centres a uniform draw from 0 to 1 on zero: a draw of 0.5 gives 0.
 */
#include "modules/sound/dsp/WhiteNoise.h"

WhiteNoise::WhiteNoise (double sampleRateToUse)
    : Oszillator (sampleRateToUse)
{
}

float WhiteNoise::process()
{
    return (random.nextFloat() * 0.25f - 0.125f) * volume;
}
