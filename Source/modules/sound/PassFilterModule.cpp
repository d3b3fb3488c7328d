/*
 * Runs a biquad filter over one block of audio and retunes it when F, R, Mod or the sample rate
 * changes. Derived classes decide through audioSource(), takeCutoff() and takeModulation() which
 * cable is heard and how values become a cutoff argument; every retune goes through applyCutoff().
 * Audio is filtered before the pins are read, so a new pin value is heard from the next block on.
 */
#include "modules/sound/PassFilterModule.h"

#include "modules/sound/EffectIcons.h"
#include "modules/sound/EffectPins.h"
#include "modules/sound/SoundIcons.h"
#include "modules/sound/PrefabSetup.h"

PassFilterModule::PassFilterModule (std::unique_ptr<BiquadFilter> filterToUse, double rate, int blockSize,
                                    const juce::String& name, juce::Image iconToDraw)
    : filter (std::move (filterToUse)),
      icon (iconToDraw)
{
    PrefabSetup::apply (*this, rate, blockSize, 120, 140, name);
    // Gives the filter coefficients before the first block; the sample rate has to be set by then.
    applyCutoff (10000.0f);
}

PassFilterModule::~PassFilterModule() = default;

void PassFilterModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    SoundIcons::drawInBox (g, icon);
}

void PassFilterModule::configurePins()
{
    addPin (Terminal::IN, SoundPins::make (Terminal::VALUE, "F", "Input for the cutoff frequency of the filter. Typical range [0..15000]", this));
    addPin (Terminal::IN, SoundPins::make (Terminal::VALUE, "R", "Resonance or Q-Factor of the filter. Typical range [0..5]", this));
    addPin (Terminal::IN, SoundPins::make (Terminal::AUDIO, "In", "Audio in of the filter module.", this));
    addPin (Terminal::OUT, SoundPins::make (Terminal::AUDIO, "Out", "Audio out of the filter module.", this));
    addPin (Terminal::IN, SoundPins::make (Terminal::VALUE, "Mod",
                                            "Modulation in of the filter module. Modulates the cutoff frequency. Connect "
                                            "knobs, oscillators or ADSR modules here. Typical range  [-1..1]", this));
}

juce::String PassFilterModule::getCategory()
{
    return "Filter";
}

void PassFilterModule::applyCutoff (float cutoffArgument) noexcept
{
    // Remembered because it can differ from cutoff: after a modulation to 2500 over a cutoff of
    // 2000, a rate change has to design for 2500 again.
    lastCutoffArgument = cutoffArgument;
    designedRate = sampleRate;
    filter->coefficients ((float) sampleRate, cutoffArgument, resonance);
}

void PassFilterModule::process()
{
    if (pins.size() < numPins)
        return;

    // A decaying filter state can sink into denormal numbers, which are slow to compute on many
    // processors.
    juce::ScopedNoDenormals noDenormals;

    // A new engine rate retunes the filter, so the corner stays where it was in Hz.
    if (designedRate != sampleRate && sampleRate > 0.0)
        applyCutoff (lastCutoffArgument);

    auto* out = pins[outPin];
    const int n = SoundPins::framesFor (out, bufferSize);
    auto* source = audioSource();

    if (source != nullptr && source->buffer != nullptr && out->buffer != nullptr)
    {
        // Bounded by the source's length, so the filter does not run past the end of that buffer.
        const int frames = juce::jmin (n, source->buffer->getNumSamples());
        float* samples = source->buffer->getWritePointer (0);
        filter->process (samples, out->buffer->getWritePointer (0), frames);
        EffectPins::writeSamples (out, samples, frames);
    }
    else
    {
        EffectPins::writeZeros (out, n);
    }

    float incoming = 0.0f;

    if (SoundPins::readValue (pins[fPin], incoming) && takeCutoff (incoming))
        applyCutoff (cutoff);

    if (SoundPins::readValue (pins[rPin], incoming) && incoming != resonance)
    {
        resonance = incoming;
        applyCutoff (cutoff);
    }

    // Comes last, so a changed modulation replaces the plain cutoff set above; a negative argument
    // means no change.
    if (SoundPins::readValue (pins[modPin], incoming))
        if (const float argument = takeModulation (incoming); argument >= 0.0f)
            applyCutoff (argument);
}
