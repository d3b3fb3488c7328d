/*
 * The phase advances before it is read, so the first sample after reset() lies one step in.
 */
#include "modules/sound/dsp/Pulse.h"

#include <cmath>

float Pulse::process()
{
    phase += phaseStep;
    const auto s = (float) std::sin (phase);
    level = s < 0.0f ? -1.0 : 1.0;
    return (float) (level * volume);
}
