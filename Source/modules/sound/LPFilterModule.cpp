/*
 * Supplies the low-pass variant of the shared filter module. It bounds the cutoff and treats Mod
 * as a factor on it; tuning and audio processing stay in the base class, whose process() calls
 * these overrides.
 */
#include "modules/sound/LPFilterModule.h"

#include "modules/sound/EffectIcons.h"
#include "modules/sound/EffectPins.h"
#include "modules/sound/dsp/LowPassFilter.h"

#include <algorithm>
#include <cmath>

LPFilterModule::LPFilterModule (double rate, int blockSize)
    : PassFilterModule (std::make_unique<LowPassFilter>(), rate, blockSize, "LP Filter",
                        EffectIcons::get (EffectIcons::Role::lowPass))
{
}

juce::String LPFilterModule::getDescription()
{
    return "A low-pass filter lets the frequencies below its cutoff pass and attenuates the ones above it: the "
           "further a frequency lies above the cutoff, the more it is reduced, here by 12 dB per octave.\n\n"
           "It is the most used filter of subtractive synthesis: a bright sawtooth or pulse becomes warm and round "
           "as the cutoff comes down, and an envelope or an LFO on Mod makes the sound open and close with every "
           "note. It also tames harsh highs and hiss.\n\n"
           "The resonance (R) raises the frequencies right at the cutoff; high values give the squelchy, singing "
           "tone of acid basses.";
}

Pin* LPFilterModule::audioSource() const noexcept
{
    return EffectPins::firstSource (pins[inPin]);
}

bool LPFilterModule::takeCutoff (float incoming) noexcept
{
    // Compared before bounding: a value outside the range is taken again each block, with the same result.
    if (incoming == cutoff)
        return false;

    cutoff = juce::jlimit (0.0f, 20000.0f, incoming);
    return true;
}

float LPFilterModule::takeModulation (float incoming) noexcept
{
    // The negated comparison makes NaN count as no change. The distance is taken from the last
    // accepted value, so a slow drift still gets through once it adds up.
    if (! (std::abs (incoming - modulation) > 0.0001f))
        return -1.0f;

    modulation = incoming;
    // The floor also keeps the result from being negative, which process() would take as no
    // change: with a cutoff of 8000, 0.5 gives 4000 and -1 gives 20.
    return std::max (modulation * cutoff, 20.0f);
}
