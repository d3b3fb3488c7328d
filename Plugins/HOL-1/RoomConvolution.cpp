/*
 * Passes finished convolvers from the threads that load impulse responses to the audio thread, and
 * back again to be freed. A load stores the response at its own rate, builds a convolver under the
 * build lock and leaves it in an atomic pointer; process takes it from there, fades from the old
 * one to it, then parks the old one in a retired slot. Preparing bypasses this exchange and writes
 * the audio thread's own members, so it must not overlap process or reset.
 */
#include "RoomConvolution.h"

#include <numeric>

namespace
{
    constexpr double crossfadeSeconds = 0.05;

    /** The IR at the running rate, by JUCE's resampling source (the same for every rate pair). */
    juce::AudioBuffer<float> resampledIR (const juce::AudioBuffer<float>& ir, double irRate, double rate)
    {
        if (irRate == rate || irRate <= 0.0)
            return ir;

        const auto ratio = irRate / rate;
        // The memory source refers to this copy instead of holding its own, so the copy must live
        // until the resampler has read it.
        auto source = ir;
        juce::MemoryAudioSource memory (source, false);
        juce::ResamplingAudioSource resampler (&memory, false, ir.getNumChannels());
        // The ratio counts source samples per output sample: 96000 samples at 96 kHz become 48000
        // at 48 kHz. The lower bound keeps at least one sample.
        const auto length = juce::roundToInt (juce::jmax (1.0, ir.getNumSamples() / ratio));
        resampler.setResamplingRatio (ratio);
        resampler.prepareToPlay (length, irRate);

        juce::AudioBuffer<float> result (ir.getNumChannels(), length);
        resampler.getNextAudioBlock ({ &result, 0, result.getNumSamples() });
        return result;
    }

    juce::AudioBuffer<float> unitImpulse()
    {
        juce::AudioBuffer<float> impulse (1, 1);
        impulse.setSample (0, 0, 1.0f);
        return impulse;
    }
}

RoomConvolution::RoomConvolution()
    : storedIR (unitImpulse())
{
    PartitionedConvolver::makePlannerThreadSafe();
}

RoomConvolution::~RoomConvolution()
{
    delete pending.exchange (nullptr);
    releaseRetired();
}

void RoomConvolution::normalise (juce::AudioBuffer<float>& ir)
{
    float loudest = 0.0f;
    for (int channel = 0; channel < ir.getNumChannels(); ++channel)
    {
        const auto* samples = ir.getReadPointer (channel);
        loudest = juce::jmax (loudest, std::accumulate (samples, samples + ir.getNumSamples(), 0.0f,
                                                        [] (float sum, float sample) { return sum + sample * sample; }));
    }
    // An energy of 4 gives a gain of 0.0625 and leaves 0.015625, whose root is 0.125. One gain for
    // both channels preserves their balance, and a near-silent response is left as it is.
    if (loudest >= 1.0e-8f)
        ir.applyGain (0.125f / std::sqrt (loudest));
}

// Reads the stored response and both settings, so callers hold the build lock and have a positive
// rate set.
std::unique_ptr<PartitionedConvolver> RoomConvolution::makeConvolver() const
{
    auto ir = resampledIR (storedIR, storedIRRate, sampleRate);
    // Resampling the initial impulse to a higher rate spreads it over more samples: at 88.2 kHz it
    // takes two, and the gain is 0.5.
    if (storedIsLoaded)
        normalise (ir);
    else
        ir.applyGain ((float) (storedIRRate / sampleRate));
    return std::make_unique<PartitionedConvolver> (ir, maximumBlockSize);
}

void RoomConvolution::prepare (double newSampleRate, int newMaximumBlockSize)
{
    const std::lock_guard<std::mutex> lock (buildLock);
    sampleRate = newSampleRate;
    maximumBlockSize = juce::jmax (1, newMaximumBlockSize);

    // A waiting convolver was built for the previous settings; its response is still stored and is
    // rebuilt below.
    delete pending.exchange (nullptr);
    previous.reset();
    current = makeConvolver();
    currentIRSize.store (current->getIRSize());
    releaseRetired();

    crossfade.reset (sampleRate, crossfadeSeconds);
    crossfade.setCurrentAndTargetValue (1.0f);
    fadeBuffer.setSize (1, maximumBlockSize);
    previousBuffer.setSize (2, maximumBlockSize);
}

void RoomConvolution::loadImpulseResponse (juce::AudioBuffer<float>&& ir, double irSampleRate)
{
    const std::lock_guard<std::mutex> lock (buildLock);
    releaseRetired();

    const auto channels = juce::jmin (2, ir.getNumChannels());
    if (channels == 0 || ir.getNumSamples() == 0)
    {
        storedIR = unitImpulse();
    }
    else
    {
        ir.setSize (channels, ir.getNumSamples(), true);
        storedIR = std::move (ir);
    }
    storedIRRate = irSampleRate;
    storedIsLoaded = true;

    // Before prepare there is no rate to build for, so the response just stays stored. Later, a
    // pointer returned by the exchange was not taken by the audio thread, so it can be deleted
    // here and the newest load wins.
    if (sampleRate > 0.0)
        delete pending.exchange (makeConvolver().release());
}

void RoomConvolution::releaseRetired()
{
    for (auto& slot : retired)
        delete slot.exchange (nullptr);
}

bool RoomConvolution::retire (PartitionedConvolver* convolver) noexcept
{
    for (auto& slot : retired)
    {
        // A failed exchange overwrites this with the slot's pointer, so null is set afresh for
        // each slot.
        PartitionedConvolver* empty = nullptr;
        if (slot.compare_exchange_strong (empty, convolver))
            return true;
    }
    return false;
}

void RoomConvolution::reset() noexcept
{
    crossfade.setCurrentAndTargetValue (1.0f);
    if (current != nullptr)
        current->reset();
    // Ownership is given up only once a slot has the pointer; with the slots full, process tries
    // again later.
    if (previous != nullptr && retire (previous.get()))
        (void) previous.release();
}

void RoomConvolution::process (float* left, float* right, int numSamples) noexcept
{
    if (current == nullptr || numSamples <= 0)
        return;

    // A finished crossfade's old convolver leaves once a slot is free; a new one waits until it has.
    if (previous != nullptr && ! crossfade.isSmoothing() && retire (previous.get()))
        (void) previous.release();

    if (previous == nullptr)
        if (auto* next = pending.exchange (nullptr))
        {
            previous = std::move (current);
            current.reset (next);
            currentIRSize.store (current->getIRSize());
            crossfade.setCurrentAndTargetValue (1.0f);
            crossfade.setTargetValue (0.0f);
        }

    if (! crossfade.isSmoothing())
    {
        current->process (left, right, left, right, numSamples);
        return;
    }

    // The old room fades out as the new one fades in, both on the same input.
    auto* fade = fadeBuffer.getWritePointer (0);
    for (int i = 0; i < numSamples; ++i)
        fade[i] = crossfade.getNextValue();

    // The old convolver runs first and into its own buffers, because the new one overwrites the
    // shared input.
    auto* oldLeft = previousBuffer.getWritePointer (0);
    auto* oldRight = previousBuffer.getWritePointer (1);
    previous->process (left, right, oldLeft, oldRight, numSamples);
    juce::FloatVectorOperations::multiply (oldLeft, fade, numSamples);
    juce::FloatVectorOperations::multiply (oldRight, fade, numSamples);

    // Turns the old gain into the new one: 0.3 becomes 0.7, so the two sum to 1.
    juce::FloatVectorOperations::multiply (fade, -1.0f, numSamples);
    juce::FloatVectorOperations::add (fade, 1.0f, numSamples);
    current->process (left, right, left, right, numSamples);
    juce::FloatVectorOperations::multiply (left, fade, numSamples);
    juce::FloatVectorOperations::multiply (right, fade, numSamples);
    juce::FloatVectorOperations::add (left, oldLeft, numSamples);
    juce::FloatVectorOperations::add (right, oldRight, numSamples);
}
