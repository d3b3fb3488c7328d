#pragma once

/** The mono switch of the oscillator modules, stored in patches as "mono". */
class Monophonic
{
public:
    virtual ~Monophonic() = default;
    virtual bool isMono() = 0;
    virtual void setMono (bool on) = 0;
};
