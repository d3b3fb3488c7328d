#pragma once

/** An effect that processes a left and a right buffer in place. */
class StereoEffect
{
public:
    virtual ~StereoEffect() = default;
    virtual void processStereo (float* left, float* right, int count) = 0;
};
