/*
 * Produces an envelope one sample per process() call, using the recurrence level * coefficient +
 * offset in each moving stage. The setters turn stage lengths into those pairs, and process()
 * moves to the next stage when the level crosses its limit.
 */
#include "modules/sound/dsp/ADSR.h"

#include <cmath>

namespace WireBank
{

namespace
{
// exp(-ln((r + 1) / r) / n); a length of 0 divides to minus infinity and gives 0.
float coefficientFor (float lengthInSamples, float targetRatio)
{
    // For an attack from 0 the gap to 1.3 must shrink to 0.3 in n samples, so the coefficient is
    // (0.3 / 1.3)^(1/n), about 0.985 for n = 100.
    const double ratio = targetRatio;
    return (float) std::exp (-std::log ((ratio + 1.0) / ratio) / (double) lengthInSamples);
}
}

ADSR::ADSR()
{
    // Zero lengths make each coefficient 0, so a stage finishes on its first sample.
    setAttack (0.0f);
    setDecay (0.0f);
    setRelease (0.0f);
}

void ADSR::setAttack (float lengthInSamples)
{
    attackLength = lengthInSamples;
    attackCoefficient = coefficientFor (lengthInSamples, attackTargetRatio);
    attackOffset = (float) ((1.0 - (double) attackCoefficient) * (1.0 + (double) attackTargetRatio));
}

void ADSR::setDecay (float lengthInSamples)
{
    decayLength = lengthInSamples;
    decayCoefficient = coefficientFor (lengthInSamples, decayReleaseTargetRatio);
    // decayOffset depends on the new coefficient too, so it is recomputed through setSustain().
    setSustain (sustainLevel);
}

void ADSR::setSustain (float newSustainLevel)
{
    sustainLevel = newSustainLevel;
    decayOffset = (float) ((1.0 - (double) decayCoefficient) * ((double) sustainLevel - (double) decayReleaseTargetRatio));
}

void ADSR::setRelease (float lengthInSamples)
{
    releaseLength = lengthInSamples;
    releaseCoefficient = coefficientFor (lengthInSamples, decayReleaseTargetRatio);
    // The slightly negative target lets the level really cross zero instead of only approaching
    // it.
    releaseOffset = (float) ((1.0 - (double) releaseCoefficient) * (0.0 - (double) decayReleaseTargetRatio));
}

float ADSR::process()
{
    switch (stage)
    {
        case attackStage:
            level = level * attackCoefficient + attackOffset;
            if (level >= 1.0f)
            {
                level = 1.0f;
                stage = decayStage;
            }
            break;

        case decayStage:
            level = level * decayCoefficient + decayOffset;
            // Also ends the decay at once when sustain is at or above the present level.
            if (sustainLevel >= level)
            {
                level = sustainLevel;
                stage = sustainStage;
            }
            break;

        case releaseStage:
            level = level * releaseCoefficient + releaseOffset;
            if (level <= 0.0f)
            {
                level = 0.0f;
                stage = idle;
            }
            break;

        // Idle and sustain hold the level unchanged.
        default:
            break;
    }

    // 0.0078125 is 1/128, so velocity 64 halves the level.
    return (float) gain * (level * 0.0078125f);
}

} // namespace WireBank
