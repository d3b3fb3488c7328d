#pragma once

/** A block filter whose corner and resonance are set by coefficients(). */
class Filter
{
public:
    virtual ~Filter() = default;
    virtual void coefficients (float sampleRate, float cutoff, float q) = 0;

    /** Filters count samples of samples in place; second is not used. */
    virtual void process (float* samples, float* second, int count) = 0;
};
