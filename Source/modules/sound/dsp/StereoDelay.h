#pragma once

#include "modules/sound/dsp/BasicDelayLine.h"
#include "modules/sound/dsp/StereoEffect.h"

#include <memory>

/** Two delay lines, one per channel, run over a stereo pair in place. Built as
    the delay module uses it: two-second lines (at 44.1 kHz), 500 ms left and
    375 ms right, feedback and mix 0.5. Audio thread. */
class StereoDelay : public StereoEffect
{
public:
    StereoDelay();

    void processStereo (float* left, float* right, int count) override;

    bool enabled = true;
    std::unique_ptr<BasicDelayLine> leftLine;
    std::unique_ptr<BasicDelayLine> rightLine;
};
