#pragma once

#include "modules/sound/PassFilterModule.h"

/** High-pass filter module. Its filter block puts the corner at a tenth of the
    cutoff it is handed (stored patches rely on this scale); Mod adds Mod x 1000
    to the cutoff. In counts only with exactly one cable. */
class HPFilterModule : public PassFilterModule
{
public:
    HPFilterModule (double sampleRate, int blockSize);

    juce::String getDescription() override;

protected:
    Pin* audioSource() const noexcept override;
    bool takeCutoff (float incoming) noexcept override;
    float takeModulation (float incoming) noexcept override;
};
