/*
 * Sends each channel through its own delay line, sample by sample, with no feed between left and
 * right.
 */
#include "modules/sound/dsp/StereoDelay.h"

StereoDelay::StereoDelay()
    : leftLine (std::make_unique<BasicDelayLine> (88200, 2000.0f)),
      rightLine (std::make_unique<BasicDelayLine> (88200, 2000.0f))
{
    leftLine->setDelayMs (500.0f);
    rightLine->setDelayMs (375.0f);
}

void StereoDelay::processStereo (float* left, float* right, int count)
{
    // While disabled, the buffers pass unchanged and the lines do not advance.
    if (count <= 0 || ! enabled)
        return;

    for (int i = 0; i < count; ++i)
    {
        // The lines are public pointers; a channel without one stays dry.
        if (leftLine != nullptr)
            left[i] = leftLine->processSample (left[i]);
        if (rightLine != nullptr)
            right[i] = rightLine->processSample (right[i]);
    }
}
