/*
 * Makes a polyphonic pad sound in two stages: each voice adds its filtered oscillators into a
 * shared stereo buffer, and one effect chain then reworks the sum in place. A note-on picks a
 * voice and sets it up from params; its stage and level then carry it through attack, sustain and
 * release until render marks it idle. Edits to params reach sounding voices and the effects
 * through applyParams, which has to follow a change. Rendering does not publish the display feeds;
 * the caller does that after the block.
 */
#include "VelourPadSynth.h"
#include "SineRecurrence.h"

#include <cmath>

namespace
{

    struct CharacterRow { float subLevel, fifthLevel; std::array<float, 6> sawWeights; };
    constexpr CharacterRow characterTable[6] {
        { 0.55f, 0.0f, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f } },    // Warm Pad
        { 0.3f,  0.0f, { 0.6f, 0.7f, 1.0f, 1.0f, 1.1f, 1.2f } },    // Bright Pad
        { 0.4f,  0.0f, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f } },    // Strings
        { 0.35f, 0.0f, { 0.7f, 1.0f, 1.0f, 1.0f, 1.0f, 0.7f } },    // Choir
        { 0.2f,  0.0f, { 0.6f, 0.8f, 1.0f, 1.0f, 1.1f, 1.3f } },    // Glass
        { 0.3f,  0.1f, { 0.5f, 0.7f, 0.9f, 0.9f, 1.0f, 1.0f } },    // Air
    };

    constexpr double detuneCents[6] { -1.0, 1.0, -0.5, 0.5, -1.5, 1.5 };

    // Smooths the saw's jump over one sample on either side of the wrap; t is the phase from 0 to
    // 1, dt the phase step. The caller subtracts the result: just after the wrap it is -1 against
    // a saw of -1, just before it is 1 against 1, so both sides meet at zero.
    float polyBlep (double t, double dt) noexcept
    {
        if (dt <= 0.0)
            return 0.0f;
        if (t < dt)
        {
            const auto x = t / dt;
            return (float) (2.0 * x - x * x - 1.0);
        }
        if (t > 1.0 - dt)
        {
            const auto x = (t - 1.0) / dt;
            return (float) (x * x + 2.0 * x + 1.0);
        }
        return 0.0f;
    }

    // One-pole step for a time constant of 0.3 times the given seconds.
    float onePoleStep (double sampleRate, float seconds, float minimum) noexcept
    {
        // The floor keeps the divisor above zero for a time of 0. An attack of 1.2 s at 48000 Hz
        // gives 17280 samples, so each sample covers about 1/17280 of the remaining distance.
        const auto samples = (float) (sampleRate * (double) std::max (seconds, minimum) * (double) 0.3f);
        return 1.0f - std::exp (-1.0f / samples);
    }
}

//==============================================================================
void VelourPadSynth::Voice::prepare (double newSampleRate, juce::Random& random)
{
    sampleRate = newSampleRate;
    for (auto* filter : { &filterLeft, &filterRight })
    {
        filter->sampleRate = newSampleRate;
        filter->setCoefficients ((float) std::min (0.45 * newSampleRate, 1000.0), 1.0f / 0.6f);
        filter->clear();
    }
    for (auto& oscillator : oscillators)
        oscillator.phase = random.nextFloat();
    lfoPhase = random.nextFloat();
}

void VelourPadSynth::Voice::updateOscFreqs()
{
    if (juce::isPositiveAndBelow (character, 6))
    {
        const auto& row = characterTable[character];
        subLevel = row.subLevel;
        fifthLevel = row.fifthLevel;
        sawWeights = row.sawWeights;
    }
    else
    {
        subLevel = 0.45f;
        fifthLevel = 0.0f;
        sawWeights.fill (1.0f);
    }

    // At texture 0.5 the factor is 11.5, which puts the outermost pair 17.25 cents either side:
    // for 220 Hz the lower one runs at about 217.8 Hz.
    const auto detune = 1.0 + 21.0 * texture;
    for (size_t k = 0; k < 6; ++k)
        oscillators[k].increment = std::pow (2.0, detuneCents[k] * detune / 1200.0) * baseFrequency / sampleRate;
    oscillators[6].increment = 0.5 * baseFrequency / sampleRate;
    oscillators[7].increment = 0.75 * baseFrequency / sampleRate;
}

// The octave copied here does not touch baseFrequency, so a sounding note keeps its pitch until
// the next start; the pan is likewise fixed at start.
void VelourPadSynth::Voice::applyParams (const Params& p) noexcept
{
    attackCoeff = onePoleStep (sampleRate, p.attack, 0.005f);
    releaseCoeff = onePoleStep (sampleRate, p.release, 0.02f);
    texture = p.texture;
    warmth = p.warmth;
    brightness = p.brightness;
    movement = p.movement;
    lfoIncrement = p.lfoRate / sampleRate;
    octave = juce::jlimit (-2, 2, p.octave);
    character = juce::jlimit (0, 5, p.character);
}

// The order matters: applyParams sets the octave that the pitch needs, and updateOscFreqs needs
// the pitch. level is not reset, so a voice taken over while sounding glides from its present
// level to the new target instead of jumping.
void VelourPadSynth::Voice::start (int midiNote, float velocity, int voiceIndex, const Params& p) noexcept
{
    // Spreads the voices from left to right by index. At width 0.85 voice 0 sits at about -0.76
    // and voice 15 at 0.76; at width 0 they still span 0.255 each way, and runEffects folds that
    // to mono.
    const auto position = (2.0f * (float) voiceIndex / 15.0f - 1.0f) * 0.85f * (0.3f + 0.7f * p.width);
    applyParams (p);
    note = midiNote;
    baseFrequency = (float) (440.0 * std::pow (2.0, (midiNote + 12 * octave - 69) / 12.0));
    stage = Attack;
    targetLevel = juce::jlimit (0.0f, 1.0f, 0.4f + 0.6f * velocity);
    updateOscFreqs();

    const auto angle = position < -1.0f ? 0.0f : (std::min (position, 1.0f) + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
    panLeft = std::sqrt (2.0f) * std::cos (angle);
    panRight = std::sqrt (2.0f) * std::sin (angle);
}

// Only changes the goal; render does the fade and sets Idle at its end. On an already idle voice
// the level is 0, so the first sample rendered makes it idle again.
void VelourPadSynth::Voice::release() noexcept
{
    stage = Release;
    targetLevel = 0.0f;
}

void VelourPadSynth::Voice::silence() noexcept
{
    stage = Idle;
    level = 0.0f;
    filterLeft.clear();
    filterRight.clear();
}

void VelourPadSynth::Voice::render (float* left, float* right, int numSamples) noexcept
{
    if (numSamples < 1 || (stage == Idle && level < 0.00005f))
        return;

    const auto keyTracking = juce::jlimit (0.5f, 4.0f, std::pow (baseFrequency / 220.0f, 0.6f));
    const auto q = 0.55f + warmth;
    const auto damping = q < 0.05f ? 20.0f : 1.0f / std::min (q, 8.0f);
    const auto cutoffLimit = 0.42f * (float) sampleRate;
    float weightSum = 0.0f;
    for (auto weight : sawWeights)
        weightSum += weight;
    const auto weightNorm = 1.0f / std::max (weightSum, 1.0f);

    // The sub, the fifth and the LFO, restarted from their phases each block.
    const auto startSine = [] (double phase, double increment) { return SineRecurrence::sine (juce::MathConstants<double>::twoPi * phase, juce::MathConstants<double>::twoPi * increment); };
    auto subSine = startSine (oscillators[6].phase, oscillators[6].increment);
    auto fifthSine = startSine (oscillators[7].phase, oscillators[7].increment);
    auto lfoSine = startSine (lfoPhase, lfoIncrement);

    // Chunks: first the LFO's cutoffs, then both filters' coefficients in a
    // loop without dependencies between samples (the costly part, which the
    // compiler can vectorise), then the oscillators, filters and envelope.
    constexpr int chunkSize = 64;
    float cutoffs[chunkSize];
    SvfLowpass::Coefficients coefficientsLeft[chunkSize], coefficientsRight[chunkSize];

    for (int chunkStart = 0; chunkStart < numSamples; chunkStart += chunkSize)
    {
        const auto count = std::min (chunkSize, numSamples - chunkStart);

        for (int i = 0; i < count; ++i)
        {
            const auto lfo = (float) lfoSine.next();
            lfoPhase += lfoIncrement;
            if (lfoPhase >= 1.0)
                lfoPhase -= 1.0;

            // The LFO moves the cutoff in octaves, equally far up and down. At 220 Hz, brightness
            // 0.55 and movement 0.35 the centre of 3687.5 Hz swings between about 3000 and 4532
            // Hz.
            const auto cutoff = keyTracking * (250.0f + 6250.0f * brightness) * std::exp2 (0.85f * movement * lfo);
            cutoffs[i] = cutoff < 60.0f ? 60.0f : std::min (cutoff, cutoffLimit);
        }

        for (int i = 0; i < count; ++i)
        {
            coefficientsLeft[i] = SvfLowpass::coefficientsFor (cutoffs[i], damping, sampleRate);
            // A slightly higher cutoff makes the right channel differ from the left. Even from the
            // top limit, 1.012 * 0.42 is about 0.425 of the rate, still under the 0.45 where
            // coefficientsFor clamps.
            coefficientsRight[i] = SvfLowpass::coefficientsFor (1.012f * cutoffs[i], damping, sampleRate);
        }

        for (int i = 0; i < count; ++i)
        {
            float sawMix = 0.0f;
            for (size_t k = 0; k < 6; ++k)
            {
                auto& oscillator = oscillators[k];
                const auto t = oscillator.phase, dt = oscillator.increment;
                sawMix += sawWeights[k] * ((float) (2.0 * t - 1.0) - polyBlep (t, dt));
                oscillator.phase += dt;
                if (oscillator.phase >= 1.0)
                    oscillator.phase -= 1.0;
            }
            sawMix *= weightNorm;

            const auto sub = (float) subSine.next();
            const auto fifth = (float) fifthSine.next();
            // The recurrences hold no phase, so it is advanced here in step with them; otherwise
            // the next block would restart both sines at an old angle and click.
            for (size_t k = 6; k < 8; ++k)
            {
                oscillators[k].phase += oscillators[k].increment;
                if (oscillators[k].phase >= 1.0)
                    oscillators[k].phase -= 1.0;
            }

            const auto raw = 0.7f * sawMix + 0.6f * subLevel * sub + 0.4f * fifthLevel * fifth;

            filterLeft.coefficients = coefficientsLeft[i];
            const auto lowLeft = filterLeft.process (raw);
            filterRight.coefficients = coefficientsRight[i];
            const auto lowRight = filterRight.process (0.985f * raw);

            switch (stage)
            {
                case Attack:
                    level += (targetLevel - level) * attackCoeff;
                    // The approach slows towards the target without quite landing on it, hence the
                    // snap. From 0 to 1 it takes about 6.9 time constants, or 2.5 s for an attack
                    // of 1.2 s. The absolute value also serves a retaken voice that starts above
                    // its target.
                    if (std::abs (targetLevel - level) < 0.001f)
                    {
                        level = targetLevel;
                        stage = Sustain;
                    }
                    break;
                case Sustain:
                    level += (targetLevel - level) * 0.001f;
                    break;
                case Release:
                    level += (0.0f - level) * releaseCoeff;
                    // Without a floor the voice would stay busy long after it is inaudible. From
                    // level 1 a release of 2.2 s gets here in about 6.5 s.
                    if (level < 0.00005f)
                    {
                        stage = Idle;
                        level = 0.0f;
                    }
                    break;
                default:
                    break;
            }

            // A fade may end inside the block; the loop goes on, and the remaining samples add
            // nothing.
            const auto gain = stage == Idle ? 0.0f : level * 0.16f;
            const auto n = chunkStart + i;
            left[n] += lowLeft * gain * panLeft;
            right[n] += lowRight * gain * panRight;
        }
    }
}

//==============================================================================
VelourPadSynth::VelourPadSynth()
{
    random.setSeedRandomly();
}

float VelourPadSynth::gainForVolume (float volumeDb) noexcept
{
    return volumeDb <= -100.0f ? 0.0f : std::pow (10.0f, volumeDb / 20.0f);
}

void VelourPadSynth::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto& voice : voices)
        voice.prepare (newSampleRate, random);

    chorus.prepare (newSampleRate);
    echo.prepare (newSampleRate);
    reverb.setSampleRate (newSampleRate);
    reverbParams = startingReverbParameters();
    reverb.setParameters (reverbParams);

    outputGain.reset (newSampleRate, 0.04);
    // Starts at the set volume without a ramp; later changes made by applyParams glide over 0.04
    // s, 1920 samples at 48000 Hz.
    outputGain.setCurrentAndTargetValue (gainForVolume (params.volume));
    peakLeft = peakRight = 0.0f;
    publishFeeds();
}

void VelourPadSynth::applyParams()
{
    outputGain.setTargetValue (gainForVolume (params.volume));

    for (auto& voice : voices)
    {
        voice.applyParams (params);
        voice.updateOscFreqs();
    }

    const auto lushness = params.lushness;
    chorus.rate = 0.2f + 0.6f * lushness;
    chorus.depth = 0.0015f + 0.007f * lushness;
    chorus.mix = juce::jlimit (0.0f, 1.0f, 0.3f + 0.55f * lushness);
    chorus.spread = juce::jlimit (0.0f, 1.0f, 0.25f + 0.75f * params.width);

    echo.mix = juce::jlimit (0.0f, 1.0f, params.delay);
    echo.feedback = juce::jlimit (0.0f, 0.85f, 0.3f + 0.25f * params.delay);
    echo.spread = juce::jlimit (0.0f, 1.0f, params.width);

    reverbParams.wetLevel = juce::jlimit (0.0f, 0.85f, params.space);
    reverbParams.dryLevel = 1.0f - 0.5f * reverbParams.wetLevel;
    reverbParams.roomSize = juce::jlimit (0.0f, 0.99f, 0.55f + 0.37f * params.space);
    reverbParams.damping = juce::jlimit (0.0f, 1.0f, 0.4f + 0.35f * params.warmth);
    reverb.setParameters (reverbParams);
}

void VelourPadSynth::release()
{
    for (auto& voice : voices)
        voice.silence();
    chorus.clear();
    echo.clear();
    reverb.reset();
    peakLeft = peakRight = outputLevel = 0.0f;
    publishFeeds();
}

int VelourPadSynth::chooseVoice() const noexcept
{
    for (int i = 0; i < numVoices; ++i)
        if (voices[(size_t) i].stage == Voice::Idle)
            return i;

    int quietest = 0;
    for (int i = 1; i < numVoices; ++i)
        if (voices[(size_t) i].level < voices[(size_t) quietest].level)
            quietest = i;
    return quietest;
}

void VelourPadSynth::noteOn (int midiNote, float velocity) noexcept
{
    const auto index = chooseVoice();
    voices[(size_t) index].start (midiNote, velocity, index, params);
}

void VelourPadSynth::noteOff (int midiNote) noexcept
{
    // Compares the played note, not the pitch, so a change of octave while a key is down cannot
    // strand its voice.
    for (auto& voice : voices)
        if (voice.stage != Voice::Idle && voice.note == midiNote)
            voice.release();
}

void VelourPadSynth::allNotesOff() noexcept
{
    for (auto& voice : voices)
        voice.release();
}

void VelourPadSynth::renderBlock (float* left, float* right, int numSamples) noexcept
{
    for (auto& voice : voices)
        voice.render (left, right, numSamples);
    // The effects run even when no voice sounds, so that tails can ring out.
    runEffects (left, right, numSamples);
}

void VelourPadSynth::runEffects (float* left, float* right, int numSamples) noexcept
{
    if (params.drive > 0.001f)
    {
        // Dividing by tanh (kd) keeps an input of 1 at 1 while quieter ones rise: at drive 0.2, kd
        // is 1.28 and small signals gain about 1.49 times.
        const auto kd = 1.0f + 1.4f * params.drive;
        const auto normaliser = 1.0f / std::tanh (kd);
        for (auto* channel : { left, right })
            for (int i = 0; i < numSamples; ++i)
                channel[i] = std::tanh (kd * channel[i]) * normaliser;
    }

    chorus.process (left, right, numSamples);
    if (echo.mix > 0.001f)
        echo.process (left, right, numSamples);
    reverb.processStereo (left, right, numSamples);

    const auto width = juce::jlimit (0.0f, 1.0f, params.width);
    for (int i = 0; i < numSamples; ++i)
    {
        // Width scales only the difference between the channels. At 0.5, 0.8 and 0.2 become 0.65
        // and 0.35; at 0 both carry the mid.
        const auto mid = (left[i] + right[i]) * 0.5f;
        const auto side = width * (left[i] - right[i]) * 0.5f;
        left[i] = mid + side;
        right[i] = mid - side;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto gain = outputGain.getNextValue();
        left[i] *= gain;
        right[i] *= gain;
        // The meters jump up at once and fall by a fixed ratio per sample: the peaks halve in
        // about 462 samples, outputLevel in about 693.
        peakLeft = std::max (std::abs (left[i]), 0.9985f * peakLeft);
        peakRight = std::max (std::abs (right[i]), 0.9985f * peakRight);
        outputLevel = std::max (0.999f * outputLevel, (std::abs (left[i]) + std::abs (right[i])) * 0.5f);
    }
}

// The stores carry no order among themselves, so a reader may see a stage and a level from
// different blocks.
void VelourPadSynth::publishFeeds() noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    for (size_t i = 0; i < voices.size(); ++i)
    {
        voiceFeeds[i].stage.store (voices[i].stage, relaxed);
        voiceFeeds[i].level.store (voices[i].level, relaxed);
        voiceFeeds[i].note.store (voices[i].note, relaxed);
    }
    characterFeed.store (params.character, relaxed);
    movementFeed.store (params.movement, relaxed);
    brightnessFeed.store (params.brightness, relaxed);
    lfoRateFeed.store (params.lfoRate, relaxed);
    peakLeftFeed.store (peakLeft, relaxed);
    peakRightFeed.store (peakRight, relaxed);
    outputLevelFeed.store (outputLevel, relaxed);
}
