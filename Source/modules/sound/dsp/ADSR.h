#pragma once

#include "modules/sound/dsp/Modulator.h"

namespace WireBank
{

/** Four-stage envelope with exponential segments that aim past their targets
    (attack at 1.3, decay at sustain - 0.0001, release at -0.0001), so each stage
    ends after its length in samples. process() returns level x velocity / 128.

    Owners (and the filters) read and write the public fields directly; one owner
    drives it on the audio thread. */
class ADSR : public Modulator
{
public:
    enum Stage
    {
        idle = 0,
        attackStage = 1,
        decayStage = 2,
        sustainStage = 3,
        releaseStage = 4
    };

    ADSR();
    ~ADSR() override = default;

    float process() override;

    /** The level alone, without the velocity gain. */
    float getOutput() override { return level; }

    /** Starts the attack from the present level (no reset). */
    void gateOn (int velocity) noexcept
    {
        gain = velocity;
        stage = attackStage;
    }

    void gateOff() noexcept
    {
        if (stage != idle)
            stage = releaseStage;
    }

    void reset() noexcept
    {
        stage = idle;
        level = 0.0f;
    }

    void setAttack (float lengthInSamples);
    void setDecay (float lengthInSamples);
    void setSustain (float sustainLevel);
    void setRelease (float lengthInSamples);

    int stage = idle;
    float level = 0.0f;
    float attackLength = 0.0f, decayLength = 0.0f, releaseLength = 0.0f;
    float attackCoefficient = 0.0f, decayCoefficient = 0.0f, releaseCoefficient = 0.0f;
    float attackOffset = 0.0f, decayOffset = 0.0f, releaseOffset = 0.0f;
    float sustainLevel = 1.0f;
    float attackTargetRatio = 0.3f;
    float decayReleaseTargetRatio = 0.0001f;
    int gain = 0;
};

} // namespace WireBank
