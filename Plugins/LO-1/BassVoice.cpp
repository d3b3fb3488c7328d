/*
 * Plays one monophonic bass voice: two morphing oscillators, a sine sub and noise go through a
 * saturator, a ladder filter and a tone tilt, and are added to the buffer. prepare sets the sample
 * rate, setParameters turns times into per-sample coefficients at that rate, and renderBlock uses
 * both, so setParameters has to run again after the rate changes. noteOn and noteOff keep a list
 * of held keys in playing order, which decides the pitch to glide to and when the release begins.
 */
#include "BassVoice.h"

#include <cmath>

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    // Two-sample polynomial band-limited step at a phase wrap.
    float blep (float phase, float increment) noexcept
    {
        // The sample just after the wrap gets a correction from -1 up to 0, the one just before it
        // from 0 up to 1. With an increment of 0.01, phase 0.005 gives -0.25, which turns a raw
        // saw value of -0.99 into -0.74.
        if (phase < increment)
        {
            const auto u = phase / increment;
            return 2.0f * u - u * u - 1.0f;
        }
        if (phase > 1.0f - increment)
        {
            const auto u = (phase - 1.0f) / increment;
            return u * u + 2.0f * u + 1.0f;
        }
        return 0.0f;
    }

    float wrapped (float phase) noexcept
    {
        // One subtraction is enough because renderBlock keeps every increment below 0.5.
        return phase >= 1.0f ? phase - 1.0f : phase;
    }
}

BassVoice::BassVoice() = default;

float BassVoice::noteToFrequency (int note) noexcept
{
    return 440.0f * std::pow (2.0f, (float) (note - 69) / 12.0f);
}

void BassVoice::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    ladder.prepare ({ sampleRate, 512, 1 });
    ladder.setMode (juce::dsp::LadderFilterMode::LPF24);
    ladder.setEnabled (true);
    warmthLowpass = 0.0f;
    // One-pole coefficient for an 800 Hz corner (2 pi times 800 is 5026.5); about 0.90 at 48 kHz.
    warmthCoeff = std::exp (-5026.5483f / (float) sampleRate);
    reset();
}

void BassVoice::reset()
{
    gate = false;
    ampStage = idle;
    ampLevel = 0.0f;
    filterEnv = 0.0f;
    phase = 0.0f;
    // Starts the second oscillator half a cycle away from the first.
    phase2 = 0.5f;
    subPhase = 0.0f;
    currentFreq = targetFreq = 110.0f;
    velocity = 1.0f;
    numHeldNotes = 0;
    ladder.reset();
    warmthLowpass = 0.0f;
}

void BassVoice::setParameters (const Params& newParams)
{
    params = newParams;
    const auto sr = (float) sampleRate;

    // Milliseconds become samples: 10 ms at 48 kHz is 480, giving exp(-1/480). The 0.5 ms floor
    // prevents a division by zero.
    attackCoeff = std::exp (-1.0f / (std::max (params.ampAttack, 0.5f) * 0.001f * sr));
    releaseCoeff = std::exp (-1.0f / (std::max (params.ampRelease, 0.5f) * 0.001f * sr));
    // Falls to 0.001 of its start within filterDecay.
    filterDecayCoeff = std::exp (-6.9077554f / (std::max (params.filterDecay, 0.5f) * 0.001f * sr));

    const auto glide = std::max (params.glide, 0.0f);
    // Zero tells renderBlock to jump to the target pitch without gliding.
    glideCoeff = glide < 0.5f ? 0.0f : std::exp (-1.0f / (glide * 0.001f * sr));

    ladder.setResonance (juce::jlimit (0.0f, 0.92f, 0.9f * params.resonance));
    ladder.setDrive (1.0f + 1.5f * params.drive);
}

void BassVoice::removeHeldNote (int note) noexcept
{
    // Compacts in place and keeps the order, so the last entry stays the newest: 40, 43, 45
    // without 43 becomes 40, 45.
    int kept = 0;
    for (int i = 0; i < numHeldNotes; ++i)
        if (heldNotes[(size_t) i] != note)
            heldNotes[(size_t) kept++] = heldNotes[(size_t) i];
    numHeldNotes = kept;
}

void BassVoice::noteOn (int note, float newVelocity)
{
    // Removing the note first moves a repeated key to the end instead of listing it twice. When
    // the list is full the note still sounds, but it is not remembered for a later return.
    removeHeldNote (note);
    if (numHeldNotes < (int) heldNotes.size())
        heldNotes[(size_t) numHeldNotes++] = note;

    targetFreq = noteToFrequency (note);

    // A new phrase starts at its pitch with fresh envelopes; a legato note only glides.
    if (! gate)
    {
        currentFreq = targetFreq;
        // ampLevel is left alone, so the attack climbs from wherever a release tail stands and
        // does not click.
        ampStage = attack;
        filterEnv = 1.0f;
    }

    velocity = juce::jlimit (0.05f, 1.0f, newVelocity);
    gate = true;
}

void BassVoice::noteOff (int note)
{
    removeHeldNote (note);

    if (numHeldNotes == 0)
    {
        gate = false;
        ampStage = release;
        return;
    }

    // Returns to the newest key still down: hold 40, play 43, release 43, and the pitch glides
    // back to 40. The envelopes carry on.
    targetFreq = noteToFrequency (heldNotes[(size_t) (numHeldNotes - 1)]);
}

void BassVoice::allNotesOff()
{
    numHeldNotes = 0;
    gate = false;
    ampStage = release;
}

float BassVoice::shapeAt (float p, float dt, float t) noexcept
{
    const auto sine = std::sin (twoPi * p);
    // Runs from -1 at phase 0 to 1 at phase 0.5 and back.
    const auto triangle = 2.0f * std::abs (2.0f * (p - std::floor (p + 0.5f))) - 1.0f;

    // t crossfades neighbouring shapes: sine at 0, triangle at 0.333, saw at 0.666, square at 1.
    // The early returns skip the step corrections where no saw or square is mixed in.
    if (t <= 0.333f)
    {
        const auto w = t / 0.333f;
        return sine * (1.0f - w) + triangle * w;
    }

    const auto saw = (2.0f * p - 1.0f) - blep (p, dt);
    if (t <= 0.666f)
    {
        const auto a = (t - 0.333f) / 0.333f;
        return triangle * (1.0f - a) + saw * a;
    }

    // The square rises at phase 0 and falls at 0.5, so the second correction is shifted half a
    // cycle and has the opposite sign.
    const auto square = (p < 0.5f ? 1.0f : -1.0f) + blep (p, dt) - blep (wrapped (p + 0.5f), dt);
    const auto b = juce::jlimit (0.0f, 1.0f, (t - 0.666f) / 0.334f);
    return saw * (1.0f - b) + square * b;
}

void BassVoice::renderBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const auto numChannels = buffer.getNumChannels();
    if (numSamples < 1 || numChannels == 0)
        return;

    const auto sr = (float) sampleRate;
    const auto octaveFactor = std::ldexp (1.0f, params.octave);
    const auto maxFrequency = 0.45f * sr;
    const auto tone = params.tone;
    // The second oscillator is silent up to tone 0.05 and at full level from about 0.76.
    const auto twinLevel = juce::jlimit (0.0f, 1.0f, (tone - 0.05f) * 1.4f);
    const auto driveGain = 1.0f + 2.0f * params.drive;
    // Scales the curve so that an input of 1 still comes out as 1 at any drive setting.
    const auto driveNormaliser = 1.0f / std::tanh (driveGain);
    const auto warmthTilt = (params.warmth - 0.5f) * 1.4f;
    const auto envOctaves = 5.0f * params.envAmount;
    const auto gain = velocity * params.outputGain;

    for (int i = 0; i < numSamples; ++i)
    {
        currentFreq = glideCoeff > 0.0f ? (currentFreq - targetFreq) * glideCoeff + targetFreq : targetFreq;

        switch (ampStage)
        {
            case attack:
                ampLevel = (ampLevel - 1.0f) * attackCoeff + 1.0f;
                // The curve only approaches 1, so this threshold ends the stage, after about 6.9
                // time constants.
                if (ampLevel > 0.999f)
                {
                    ampLevel = 1.0f;
                    ampStage = decayToSustain;
                }
                break;
            case decayToSustain:
                // A fixed factor per sample: the time constant is about 2000 samples, or 42 ms at
                // 48 kHz.
                ampLevel = (ampLevel - params.ampSustain) * 0.9995f + params.ampSustain;
                break;
            case release:
                ampLevel *= releaseCoeff;
                // Cuts the tail to exact zero instead of letting it shrink through ever smaller
                // numbers.
                if (ampLevel < 0.00001f)
                    ampLevel = 0.0f;
                break;
            default:
                ampLevel = 0.0f;
                break;
        }

        filterEnv *= filterDecayCoeff;

        const auto frequency = juce::jlimit (10.0f, maxFrequency, currentFreq * octaveFactor);
        const auto dt = frequency / sr;
        // Detunes the second oscillator by about 3 cents, so the pair beats slowly.
        const auto dt2 = 1.0019f * dt;

        const auto out1 = shapeAt (phase, dt, tone);
        phase = wrapped (phase + dt);
        const auto out2 = shapeAt (phase2, dt2, tone);
        const auto sub = std::sin (twoPi * subPhase);
        phase2 = wrapped (phase2 + dt2);
        // Half the increment puts the sub one octave below.
        subPhase = wrapped (subPhase + 0.5f * dt);

        const auto noise = 2.0f * random.nextFloat() - 1.0f;
        const auto mix = 0.5f * (out1 + 0.55f * twinLevel * out2) + 0.9f * params.subLevel * sub + 0.35f * params.noiseLevel * noise;
        const auto driven = std::tanh (driveGain * mix) * driveNormaliser;

        // The envelope works in octaves: with envAmount 0.4 a fresh note opens a 200 Hz cutoff to
        // 800 Hz, and it sinks back as filterEnv decays.
        const auto cutoff = juce::jlimit (20.0f, maxFrequency, params.cutoff * std::exp2 (envOctaves * filterEnv));
        ladder.setCutoffFrequencyHz (cutoff);
        const auto filtered = ladder.step (driven);

        warmthLowpass = warmthLowpass * warmthCoeff + (1.0f - warmthCoeff) * filtered;
        // Lows gain by the tilt and highs lose by it: a tilt of 0.7 gives about 1.7 times the
        // lowest frequencies and 0.3 times the highest. At warmth 0.5 the signal passes unchanged.
        const auto warmed = filtered + warmthTilt * warmthLowpass - warmthTilt * (filtered - warmthLowpass);

        const auto out = warmed * ampLevel * gain;
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.addSample (channel, startSample + i, out);
    }
}
