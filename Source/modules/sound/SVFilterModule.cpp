/*
 * Runs one state-variable filter over the first source of its audio input and writes four
 * responses side by side. Coefficients are recomputed only when a pin value moved or the engine
 * rate changed. The filter state carries over from block to block, so the signal continues without
 * a break at block borders.
 */
#include "modules/sound/SVFilterModule.h"

#include "modules/sound/EffectPins.h"
#include "modules/sound/PrefabSetup.h"

SVFilterModule::SVFilterModule (double rate, int blockSize)
{
    PrefabSetup::apply (*this, rate, blockSize, 120, 140, "SVF");

    // The design divides by the rate; without one, designedRate stays 0 and process() computes the
    // coefficients when a rate arrives.
    if (rate > 0.0)
        updateCoefficients();
}

SVFilterModule::~SVFilterModule() = default;

void SVFilterModule::paint (juce::Graphics& g)
{
    Module::paint (g);
}

void SVFilterModule::configurePins()
{
    // The order mirrors PinNumber, whose values index pins in process().
    SoundPins::addAll (*this, {
        { Terminal::VALUE, Terminal::IN, "F", "Cutoff in Hz. Default 1000 wenn nicht verbunden." },
        { Terminal::VALUE, Terminal::IN, "Q", "Resonanz / Q. Default 1.0. Werte 0.5..20 sinnvoll." },
        { Terminal::VALUE, Terminal::IN, "Mod", "Multiplikativer Cutoff-Modulator. cutoff = F * Mod. Default Mod=1.0." },
        { Terminal::AUDIO, Terminal::IN, "In", "Audio in." },
        { Terminal::AUDIO, Terminal::OUT, "LP", "Lowpass-Out." },
        { Terminal::AUDIO, Terminal::OUT, "HP", "Highpass-Out." },
        { Terminal::AUDIO, Terminal::OUT, "BP", "Bandpass-Out." },
        { Terminal::AUDIO, Terminal::OUT, "N", "Notch-Out (= LP + HP)." },
    }, this);
}

juce::String SVFilterModule::getCategory()
{
    return "Filter";
}

juce::String SVFilterModule::getDescription()
{
    return juce::String::fromUTF8 ("State-Variable Filter (TPT). Pins F (Cutoff Hz), Q (Resonanz), Mod (multiplikativer "
                                   "Cutoff-Modulator), In (audio). Outputs: LP, HP, BP, Notch \xe2\x80\x94 alle parallel "
                                   "berechnet. Stabil ueber den gesamten Cutoff/Q-Bereich.");
}

void SVFilterModule::updateCoefficients() noexcept
{
    // Damping comes first because both the design and each tick use it. The cutoff product is
    // bounded in design(): 1000 Hz times a Mod of 30 at 48000 Hz asks for 30000 and gets 23999.
    k = SVFilterCore::dampingFor (parameters.resonance);
    coefficients = SVFilterCore::design ((double) parameters.cutoff * (double) parameters.modulation, sampleRate, k);
    designedRate = sampleRate;
}

void SVFilterModule::process()
{
    if (pins.size() < numPins || ! (sampleRate > 0.0) || bufferSize <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    // A new engine rate retunes the filter, so the cutoff stays in Hz.
    if (parameters.read (pins[fPin], pins[qPin], pins[modPin]) || designedRate != sampleRate)
        updateCoefficients();

    juce::AudioBuffer<float>* outputs[] = { pins[lpOut]->buffer.get(), pins[hpOut]->buffer.get(),
                                            pins[bpOut]->buffer.get(), pins[notchOut]->buffer.get() };
    // Checked before any tick, so a missing buffer leaves the filter state untouched.
    for (auto* buffer : outputs)
        if (buffer == nullptr)
            return;

    const int n = SoundPins::framesFor (pins[lpOut], bufferSize);
    const float* input = EffectPins::audioOf (EffectPins::firstSource (pins[inPin]));

    // Without a source the outputs are silenced and the state is kept, so filtering resumes from
    // it later.
    if (input == nullptr)
    {
        for (auto* pin : { pins[lpOut], pins[hpOut], pins[bpOut], pins[notchOut] })
            EffectPins::writeZeros (pin, n);
        return;
    }

    float* lp = outputs[0]->getWritePointer (0);
    float* hp = outputs[1]->getWritePointer (0);
    float* bp = outputs[2]->getWritePointer (0);
    float* notch = outputs[3]->getWritePointer (0);

    for (int i = 0; i < n; ++i)
    {
        const auto o = SVFilterCore::tick ((double) input[i], coefficients, k, state);
        lp[i] = (float) o.lp;
        hp[i] = (float) o.hp;
        bp[i] = (float) o.bp;
        // Since hp is x - k * bp - lp, this sum equals the input minus the damped band-pass, which
        // is the notch.
        notch[i] = (float) (o.lp + o.hp);
    }
}
