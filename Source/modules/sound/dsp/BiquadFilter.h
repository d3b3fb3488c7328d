#pragma once

#include "modules/sound/dsp/ChannelState.h"
#include "modules/sound/dsp/Filter.h"
#include "modules/sound/dsp/ModTarget.h"

class Modulator;

/** What the high- and low-pass biquads share: two channel states, the block loop
    and the modulated cutoff path. Subclasses only design the coefficients.
    Owners call coefficients() and process() on the audio thread; a coefficient
    update from elsewhere never mixes with a running block. */
class BiquadFilter : public Filter, public ModTarget
{
public:
    struct Coefficients
    {
        double a0, a1, a2, b1, b2;
    };

    void process (float* samples, float* second, int count) override;
    void setModulator (Modulator* newModulator) override { modulator = newModulator; }
    void setModAmount (float amount) override { modAmount = amount; }

    /** The stored cutoff (the high-pass keeps a tenth of what it was given) and q. */
    float getCutoff() const noexcept { return cutoff; }
    float getQ() const noexcept { return q; }

    const ChannelState& getLeftState() const noexcept { return left; }
    const ChannelState& getRightState() const noexcept { return right; }

    /** The state values run on across coefficient changes; exposed for tests of
        the denormal flush. */
    void setLeftStateForTesting (float z1, float z2);

protected:
    /** Coefficients for a corner of frequency Hz at sampleRate. */
    virtual Coefficients design (double sampleRate, double frequency, double q) const = 0;

    /** Stores the coefficients into both channel states under their locks. */
    void storeCoefficients (const Coefficients& c);

    static double effectiveQ (float q) noexcept { return q == 0.0f ? 0.1 : (double) q; }

    ChannelState left, right;
    Modulator* modulator = nullptr;
    float modAmount = 0.0f;
    float cutoff = 0.0f;
    float q = 0.0f;

    // The rate of the last coefficients() call; the modulated path uses it.
    double sampleRate = 44100.0;
};
