#pragma once

/** A per-sample source that a filter can follow as a modulation input.
    Implemented by the oscillators and the envelope; driven on the audio thread
    by the object's owner. */
class Modulator
{
public:
    virtual ~Modulator() = default;

    /** Advances one sample and returns it. */
    virtual float process() = 0;

    /** The current output without advancing (some sources advance, see each class). */
    virtual float getOutput() = 0;
};
