#pragma once

#include "modules/sound/PassFilterModule.h"

/** Low-pass filter module: cutoff F bounded to 0 ... 20000 Hz; Mod multiplies
    the cutoff (at least 20 Hz). In takes the first of its cables. */
class LPFilterModule : public PassFilterModule
{
public:
    LPFilterModule (double sampleRate, int blockSize);

    juce::String getDescription() override;

protected:
    Pin* audioSource() const noexcept override;
    bool takeCutoff (float incoming) noexcept override;
    float takeModulation (float incoming) noexcept override;
};
