/*
 * Supplies the high-pass variant of the shared filter module: which filter runs, which cable feeds
 * it, and how F and Mod values become the cutoff argument used by process() of the base class.
 */
#include "modules/sound/HPFilterModule.h"

#include "modules/sound/EffectIcons.h"
#include "modules/sound/EffectPins.h"
#include "modules/sound/dsp/HighPassFilter.h"

#include <algorithm>

HPFilterModule::HPFilterModule (double rate, int blockSize)
    : PassFilterModule (std::make_unique<HighPassFilter>(), rate, blockSize, "HP Filter",
                        EffectIcons::get (EffectIcons::Role::highPass))
{
}

juce::String HPFilterModule::getDescription()
{
    return "A high-pass filter lets the frequencies above its cutoff pass and attenuates the ones below it: the "
           "further a frequency lies below the cutoff, the more it is reduced, here by 12 dB per octave.\n\n"
           "Use it to take rumble, hum and muddy low end out of a signal, to thin out a pad or a drum loop so that "
           "it leaves room for the bass, or, swept upward with a knob, an LFO or an envelope on Mod, for the classic "
           "build-up of dance music.\n\n"
           "The resonance (R) raises the frequencies right at the cutoff; high values give a whistling, vocal tone.";
}

Pin* HPFilterModule::audioSource() const noexcept
{
    // A null result makes the base class write silence.
    return SoundPins::singleSource (pins[inPin]);
}

bool HPFilterModule::takeCutoff (float incoming) noexcept
{
    if (incoming == cutoff)
        return false;

    cutoff = incoming;
    return true;
}

float HPFilterModule::takeModulation (float incoming) noexcept
{
    // A negative result tells process() to leave the tuning as it is.
    if (incoming == modulation)
        return -1.0f;

    // The stored value has a floor of 0.1: with a cutoff of 2000, an input of 0.5 gives 2500 and
    // an input of 0 gives 2100.
    modulation = std::max (incoming, 0.1f);
    return modulation * 1000.0f + cutoff;
}
