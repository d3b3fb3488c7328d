#pragma once

class Modulator;

/** Something whose parameter a Modulator can move. */
class ModTarget
{
public:
    virtual ~ModTarget() = default;
    virtual void setModulator (Modulator* modulator) = 0;
    virtual void setModAmount (float amount) = 0;
};
