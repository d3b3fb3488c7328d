/*
 * Turns a stereo block into dry signal plus filtered, saturated, cross-fed echoes, in place.
 * process sets the smoothing targets from the settings, publishes display values and cuts the
 * block into chunks; processChunk expands the smoothed values into per-sample arrays, derives read
 * positions, runs the feedback loop and then applies ducking, width and mix. The loop has two
 * forms, by stages or by samples, which share the delay lines, writeIndex, filter states and
 * ducking envelope, so exactly one of them may run per chunk. prepare has to come before the first
 * block, because until then the lines are empty.
 */
#include "DelayEngine.h"

#include "FastMath.h"
#include "SyncDivisions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    /** Four floats that add, multiply and shuffle lane by lane (SSE or NEON registers). */
    using Float4 = float __attribute__ ((vector_size (16)));

    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    // Decibels to linear gain, with everything at or below -100 dB cut to exact silence instead of
    // a tiny residue. For example -20 dB gives 0.1 and 0 dB gives 1.
    float decibelsToGain (float decibels) noexcept
    {
        return decibels > -100.0f ? std::pow (10.0f, decibels / 20.0f) : 0.0f;
    }

    float limitLoop (float value) noexcept
    {
        // The constants stand first in both calls on purpose: under IEEE comparisons a NaN then
        // loses the inner max and becomes -loopLimit, so it is not written into the line to
        // circulate there.
        return std::min (DelayEngine::loopLimit, std::max (-DelayEngine::loopLimit, value));
    }

    /** The value's next samples; a value that is not moving is its target for
        the whole stretch, exactly as sample-by-sample reads would give it. */
    template <typename Smoothed>
    void fillNext (Smoothed& value, float* destination, int numSamples) noexcept
    {
        if (! value.isSmoothing())
        {
            // Inline: a call per value and chunk costs more than the stores.
            std::fill_n (destination, numSamples, value.getTargetValue());
            return;
        }
        // A ramp that ends inside the stretch needs no special case, since getNextValue goes on
        // returning the target afterwards.
        for (int i = 0; i < numSamples; ++i)
            destination[i] = value.getNextValue();
    }

    float peakOf (const float* samples, int numSamples) noexcept
    {
        // The minimum is negated so that a negative excursion counts by its size: a range of -0.8
        // to 0.5 gives 0.8.
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
        return juce::jmax (-range.getStart(), range.getEnd());
    }

    /** One step of the ducker's envelope follower on the detected level. */
    forcedinline float followEnvelope (float envelope, float detected, float attack, float release) noexcept
    {
        // The closer the coefficient is to 1, the more of the old distance remains and the slower
        // the envelope moves. When both levels are equal the choice has no effect.
        const auto coefficient = detected > envelope ? attack : release;
        return detected + coefficient * (envelope - detected);
    }

    /** The third-order Lagrange read at a delay of at least 2 samples from a
        line whose newest sample is one behind writeIndex. */
    forcedinline float readLagrange (const float* line, int mask, int writeIndex, float delay) noexcept
    {
        // Taps at delays base .. base + 3 around the fractional position, which
        // lies between the second and third tap (fraction in [1, 2)).
        const auto whole = (int) delay;
        // At a delay of 10.25, whole is 10 and fraction 1.25; the taps sit at delays 9, 10, 11 and
        // 12, so the position falls between the second and the third.
        const auto fraction = delay - (float) whole + 1.0f;
        // At the minimum delay of 2 this is writeIndex - 1, the newest sample there is; a shorter
        // delay would reach the slot not yet written, which holds the oldest data.
        const auto newest = writeIndex - (whole - 1);
        // The mask also wraps negative indices, because the line's size is a power of two: -1
        // becomes the last slot.
        const auto value1 = line[newest & mask];
        const auto value2 = line[(newest - 1) & mask];
        const auto value3 = line[(newest - 2) & mask];
        const auto value4 = line[(newest - 3) & mask];

        // The Lagrange weights for taps at 0, 1, 2 and 3, with the factor fraction, common to the
        // last three, taken out into the sum. At fraction 1 they reduce to value2 alone, so
        // whole-sample delays are read unaltered.
        const auto d1 = fraction - 1.0f;
        const auto d2 = fraction - 2.0f;
        const auto d3 = fraction - 3.0f;
        const auto c1 = -d1 * d2 * d3 / 6.0f;
        const auto c2 = d2 * d3 * 0.5f;
        const auto c3 = -d1 * d3 * 0.5f;
        const auto c4 = d1 * d2 / 6.0f;
        return value1 * c1 + fraction * (value2 * c2 + value3 * c3 + value4 * c4);
    }
}

void DelayEngine::FilterPair::setCutoff (float cutoffHz, double rate) noexcept
{
    // An exact comparison is enough, since a resting cut-off arrives as the identical float. The
    // initial -1 matches no real cut-off and forces the first computation.
    if (cutoffHz == appliedCutoff)
        return;
    // A TPT state-variable filter with resonance 0.5 (damping 1 / 0.5).
    constexpr float r2 = 2.0f;
    // The tangent maps the cut-off onto the digital frequency axis and grows without bound towards
    // half the rate, so callers limit the cut-off first. At a quarter of the rate g is 1, h is 1 /
    // (1 + 2 + 1) = 0.25 and gPlusR2 is 3.
    g = (float) std::tan (juce::MathConstants<double>::pi * cutoffHz / rate);
    h = (float) (1.0 / (1.0 + r2 * g + g * g));
    gPlusR2 = g + r2;
    appliedCutoff = cutoffHz;
}

void DelayEngine::FilterPair::reset() noexcept
{
    // Clears just the integrators' memory. The coefficients and appliedCutoff stay, as they still
    // match each other.
    s1[0] = s1[1] = s2[0] = s2[1] = 0.0f;
}

void DelayEngine::filterEchoes (float* left, float* right, const float* highCuts, const float* lowCuts,
                                int numSamples, const float* duckDetected, float* duckLevels) noexcept
{
    // Local copies stay in registers through the loop, and the two filters'
    // recursions run side by side. The ducker's envelope, a recursion of its
    // own on the input alone, joins them where the cut-offs hold still, so
    // that its wait overlaps theirs.
    auto high = highCut;
    auto low = lowCut;
    // A ramp that starts and ends on one value holds it throughout.
    const auto steady = highCuts[0] == highCuts[numSamples - 1] && lowCuts[0] == lowCuts[numSamples - 1];
    // A call with a single sample always counts as steady, since first and last value are the same
    // element; runLoopBySamples relies on this to get its coefficients set here.
    if (steady)
    {
        high.setCutoff (highCuts[0], sampleRate);
        low.setCutoff (lowCuts[0], sampleRate);
    }

    if (steady && duckDetected != nullptr)
    {
        const auto attack = duckAttack, release = duckRelease;
        auto envelope = duckEnvelope;
        for (int i = 0; i < numSamples; ++i)
        {
            high.step<true> (left[i], right[i]);
            low.step<false> (left[i], right[i]);
            // The same step as in followDuckEnvelope, so the levels agree whichever branch
            // produced them.
            envelope = followEnvelope (envelope, duckDetected[i], attack, release);
            duckLevels[i] = envelope;
        }
        duckEnvelope = envelope;
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // While a cut-off ramps, the coefficients follow it sample by sample, at the cost of a
            // tangent for each filter that moved.
            if (! steady)
            {
                high.setCutoff (highCuts[i], sampleRate);
                low.setCutoff (lowCuts[i], sampleRate);
            }
            high.step<true> (left[i], right[i]);
            low.step<false> (left[i], right[i]);
        }
        // The envelope must still advance over these samples, or the ducker would fall behind the
        // input whenever a cut-off moves.
        if (duckDetected != nullptr)
            followDuckEnvelope (duckDetected, duckLevels, numSamples);
    }
    // Filter memory and coefficients go back together; without this the next call would start from
    // the state before this stretch.
    highCut = high;
    lowCut = low;
}

// Runs the ducker's envelope by itself, carrying its state in duckEnvelope from chunk to chunk. A
// stretch must pass either through here or through the steady branch of filterEchoes, not both, or
// the envelope would advance twice.
void DelayEngine::followDuckEnvelope (const float* detected, float* levels, int numSamples) noexcept
{
    const auto attack = duckAttack, release = duckRelease;
    auto envelope = duckEnvelope;
    for (int i = 0; i < numSamples; ++i)
    {
        envelope = followEnvelope (envelope, detected[i], attack, release);
        levels[i] = envelope;
    }
    duckEnvelope = envelope;
}

void DelayEngine::saturate (float* left, float* right, const float* drive, int numSamples) noexcept
{
    // Below this the drive is off and the echoes pass untouched.
    constexpr float driveFloor = 0.0001f;
    // Returns the gain into the tanh and keeps driveNormaliser in step with it, so it must be
    // called before the normaliser is used. Drive 0.5 gives k = 3 and a normaliser of 1 / tanh
    // (3), about 1.005, which brings an echo at full scale back to about full scale.
    const auto driveFactor = [this] (float amount)
    {
        const auto k = 1.0f + 4.0f * amount;
        if (k != appliedDriveK)
        {
            driveNormaliser = 1.0f / std::tanh (k);
            appliedDriveK = k;
        }
        return k;
    };

    // Drive is ramped linearly, so equal ends mean one value throughout and a single k serves the
    // whole stretch. Single-sample calls always take this path.
    if (drive[0] == drive[numSamples - 1])
    {
        if (drive[0] <= driveFloor)
            return;
        const auto k = driveFactor (drive[0]);
        FastMath::tanh (left, left, k, driveNormaliser, numSamples);
        FastMath::tanh (right, right, k, driveNormaliser, numSamples);
        return;
    }

    // While the drive ramps, each sample is tested against the floor by itself, so one stretch may
    // hold both untouched and saturated samples.
    for (int i = 0; i < numSamples; ++i)
        if (drive[i] > driveFloor)
        {
            const auto k = driveFactor (drive[i]);
            left[i] = FastMath::tanh (k * left[i]) * driveNormaliser;
            right[i] = FastMath::tanh (k * right[i]) * driveNormaliser;
        }
}

void DelayEngine::readChunk (const float* line, const float* positions, float* destination, int n) const noexcept
{
    // readLagrange's arithmetic in three passes: the coefficients and the
    // tap sums vectorise, the taps are fetched between them.
    int newest[chunkSize];
    float fraction[chunkSize], c1[chunkSize], c2[chunkSize], c3[chunkSize], c4[chunkSize];
    for (int i = 0; i < n; ++i)
    {
        // writeIndex + i is the slot sample i will be written to, so each read is relative to its
        // own time although nothing has been written yet. With writeIndex 1000, i = 5 and position
        // 200.5, newest is 1005 - 199 = 806 and fraction is 1.5.
        const auto whole = (int) positions[i];
        fraction[i] = positions[i] - (float) whole + 1.0f;
        newest[i] = writeIndex + i - (whole - 1);
        const auto d1 = fraction[i] - 1.0f;
        const auto d2 = fraction[i] - 2.0f;
        const auto d3 = fraction[i] - 3.0f;
        c1[i] = -d1 * d2 * d3 / 6.0f;
        c2[i] = d2 * d3 * 0.5f;
        c3[i] = -d1 * d3 * 0.5f;
        c4[i] = d1 * d2 / 6.0f;
    }

    // A sample's four taps lie side by side in the line unless they wrap
    // around its end: four samples' taps load as four vectors, turned into
    // one vector per tap.
    float value1[chunkSize], value2[chunkSize], value3[chunkSize], value4[chunkSize];
    // Fetches one sample's taps with each index masked on its own, which works for indices before
    // the start or past the end of the line.
    const auto fetchOne = [&] (int i)
    {
        value1[i] = line[newest[i] & lineMask];
        value2[i] = line[(newest[i] - 1) & lineMask];
        value3[i] = line[(newest[i] - 2) & lineMask];
        value4[i] = line[(newest[i] - 3) & lineMask];
    };
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const auto lowest = std::min (std::min (newest[i], newest[i + 1]), std::min (newest[i + 2], newest[i + 3]));
        const auto highest = std::max (std::max (newest[i], newest[i + 1]), std::max (newest[i + 2], newest[i + 3]));
        // newest is still unmasked here. Below 3 the oldest tap would lie before the line's start,
        // above lineMask the newest would lie past its end; either sends the whole group of four
        // through the masked reads, with the same result.
        if (lowest < 3 || highest > lineMask)
        {
            for (int k = i; k < i + 4; ++k)
                fetchOne (k);
            continue;
        }

        Float4 taps[4];   // per sample: the taps at newest - 3 .. newest
        // memcpy because a tap position has no particular alignment, which a direct Float4 access
        // would require.
        for (int k = 0; k < 4; ++k)
            std::memcpy (&taps[k], line + newest[i + k] - 3, sizeof (Float4));
        // A 4 x 4 transpose: lanes 0 and 1 of every sample are paired first, then lanes 2 and 3,
        // then the pairs are joined. Lane 0 holds the oldest tap, newest - 3, so it ends up in
        // value4 and lane 3 in value1.
        const auto low01 = __builtin_shufflevector (taps[0], taps[1], 0, 4, 1, 5);
        const auto low23 = __builtin_shufflevector (taps[2], taps[3], 0, 4, 1, 5);
        const auto high01 = __builtin_shufflevector (taps[0], taps[1], 2, 6, 3, 7);
        const auto high23 = __builtin_shufflevector (taps[2], taps[3], 2, 6, 3, 7);
        const Float4 oldest = __builtin_shufflevector (low01, low23, 0, 1, 4, 5);
        const Float4 third = __builtin_shufflevector (low01, low23, 2, 3, 6, 7);
        const Float4 second = __builtin_shufflevector (high01, high23, 0, 1, 4, 5);
        const Float4 nearest = __builtin_shufflevector (high01, high23, 2, 3, 6, 7);
        std::memcpy (value4 + i, &oldest, sizeof (Float4));
        std::memcpy (value3 + i, &third, sizeof (Float4));
        std::memcpy (value2 + i, &second, sizeof (Float4));
        std::memcpy (value1 + i, &nearest, sizeof (Float4));
    }
    // The samples left when n is no multiple of four: with n = 10, two groups are done above and
    // two samples here.
    for (; i < n; ++i)
        fetchOne (i);

    for (i = 0; i < n; ++i)
        destination[i] = value1[i] * c1[i] + fraction[i] * (value2[i] * c2[i] + value3[i] * c3[i] + value4[i] * c4[i]);
}

void DelayEngine::runLoopByStages (const LoopInputs& loop, float* echoL, float* echoR, int n) noexcept
{
    // The names bind by position to the members of LoopInputs. Nearly all are const float
    // pointers, so a changed order in the struct, here or in processChunk's initialiser would
    // compile and silently swap signals.
    const auto [positionL, positionR, highCuts, lowCuts, drive, inL, inR, feedback, crossfeed, duckDetected, duckLevels] = loop;
    float* lineL = lines[0].data();
    float* lineR = lines[1].data();
    // Both lines are read for the whole chunk before anything is written, which gives correct
    // echoes just because the caller has checked that no read reaches into this chunk's own
    // writes.
    readChunk (lineL, positionL, echoL, n);
    readChunk (lineR, positionR, echoR, n);

    filterEchoes (echoL, echoR, highCuts, lowCuts, n, loop.duckDetected, loop.duckLevels);
    saturate (echoL, echoR, drive, n);

    float writeL[chunkSize], writeR[chunkSize];
    for (int i = 0; i < n; ++i)
    {
        // Crossfeed moves feedback from a channel's own echo to the other's while the two shares
        // add up to feedback. With feedback 0.8 and crossfeed 0.25, the left line receives 0.6 of
        // the left echo and 0.2 of the right; at crossfeed 1 the echoes swap sides on every pass.
        const auto own = 1.0f - crossfeed[i];
        writeL[i] = limitLoop (inL[i] + feedback[i] * (own * echoL[i] + crossfeed[i] * echoR[i]));
        writeR[i] = limitLoop (inR[i] + feedback[i] * (own * echoR[i] + crossfeed[i] * echoL[i]));
    }

    // The part that fits before the line's end; the rest continues at its start. In a line of
    // 131072 with writeIndex 131000, a chunk of 128 splits into 72 and 56. Without a wrap the last
    // two copies are empty.
    const auto first = juce::jmin (n, lineMask + 1 - writeIndex);
    std::copy (writeL, writeL + first, lineL + writeIndex);
    std::copy (writeR, writeR + first, lineR + writeIndex);
    std::copy (writeL + first, writeL + n, lineL);
    std::copy (writeR + first, writeR + n, lineR);
    writeIndex = (writeIndex + n) & lineMask;
}

void DelayEngine::runLoopBySamples (const LoopInputs& loop, float* echoL, float* echoR, int n) noexcept
{
    const auto [positionL, positionR, highCuts, lowCuts, drive, inL, inR, feedback, crossfeed, duckDetected, duckLevels] = loop;
    // The envelope depends on the input alone, not on the echoes, so it can run over the whole
    // chunk ahead of the loop.
    followDuckEnvelope (duckDetected, duckLevels, n);
    float* lineL = lines[0].data();
    float* lineR = lines[1].data();
    for (int i = 0; i < n; ++i)
    {
        auto dL = readLagrange (lineL, lineMask, writeIndex, positionL[i]);
        auto dR = readLagrange (lineR, lineMask, writeIndex, positionR[i]);
        // Null levels keep the filters from advancing the envelope a second time.
        filterEchoes (&dL, &dR, highCuts + i, lowCuts + i, 1, nullptr, nullptr);
        saturate (&dL, &dR, drive + i, 1);

        const auto own = 1.0f - crossfeed[i];
        // Written before the next sample is read: at a delay of 2 the next read's newest tap is
        // this very slot.
        lineL[writeIndex] = limitLoop (inL[i] + feedback[i] * (own * dL + crossfeed[i] * dR));
        lineR[writeIndex] = limitLoop (inR[i] + feedback[i] * (own * dR + crossfeed[i] * dL));
        writeIndex = (writeIndex + 1) & lineMask;
        echoL[i] = dL;
        echoR[i] = dR;
    }
}

void DelayEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    // Rounded up to a power of two so that the mask can replace a modulo. At 48 kHz 124801 samples
    // become 131072, and the mask is 131071.
    const auto lineLength = (int) (sampleRate * lineSeconds) + 1;
    for (auto& line : lines)
        line.assign ((size_t) juce::nextPowerOfTwo (lineLength), 0.0f);
    lineMask = juce::nextPowerOfTwo (lineLength) - 1;
    writeIndex = 0;
    highCut.reset();
    lowCut.reset();
    // The coefficients depend on the rate too, so an unchanged cut-off must still be recomputed
    // after a rate change.
    highCut.appliedCutoff = lowCut.appliedCutoff = -1.0f;

    // Ramps of 100 ms for the delay times, 20 ms for gains and amounts and 50 ms for cut-offs and
    // modulation: 4800, 960 and 2400 samples at 48 kHz.
    const auto delayRamp = (int) std::floor (sampleRate * 0.1);
    const auto amountRamp = (int) std::floor (sampleRate * 0.02);
    const auto toneRamp = (int) std::floor (sampleRate * 0.05);
    for (auto* value : { &delaySamplesL, &delaySamplesR })
        value->reset (delayRamp);
    for (auto* value : { &feedbackGain, &crossfeedAmount, &mixAmount, &inputGain, &outputGain, &driveAmount,
                         &widthAmount, &duckingAmount })
        value->reset (amountRamp);
    for (auto* value : { &highCutHz, &lowCutHz, &modRateHz, &modDepthAmount })
        value->reset (toneRamp);

    const auto rate = (float) sampleRate;
    // One-pole coefficients for time constants of 5 ms and 250 ms: the envelope's distance to a
    // steady level shrinks to 1/e in that time. At 48 kHz the attack spans 240 samples, a
    // coefficient of about 0.9958.
    duckAttack = std::exp (-1.0f / (rate * 0.005f));
    duckRelease = std::exp (-1.0f / (rate * 0.25f));

    // A cut-off at or above half the rate makes the filters unstable.
    highCutCeiling = juce::jmin (20000.0f, 0.45f * rate);
    // The rate's share matters here just below about 4.4 kHz, whereas for the high cut it already
    // does at 44.1 kHz, where the ceiling is 19845 Hz.
    lowCutCeiling = juce::jmin (2000.0f, 0.45f * rate);
    appliedMix = -1.0f;

    duckEnvelope = 0.0f;
    lfoPhase = 0.0f;
}

// Silences the network without touching ramps, coefficients or writeIndex; in a line full of zeros
// the write position makes no difference.
void DelayEngine::reset()
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    highCut.reset();
    lowCut.reset();
    duckEnvelope = 0.0f;
    lfoPhase = 0.0f;
}

std::pair<float, float> DelayEngine::delayTimesMs (const DelaySettings& settings) noexcept
{
    float left = settings.timeLMs;
    float right = settings.timeRMs;

    if (settings.sync)
    {
        // The floor of 20 bpm keeps a zero or negative tempo from dividing badly and limits a beat
        // to 3000 ms. At 120 bpm a beat lasts 500 ms.
        const auto msPerBeat = 60000.0 / juce::jmax (settings.bpm, 20.0);
        left = (float) (SyncDivisions::beats (settings.divisionL) * msPerBeat);
        right = (float) (SyncDivisions::beats (settings.divisionR) * msPerBeat);
    }

    // Linking comes after sync, so the left time or the left division wins in either mode.
    if (settings.linkTimes)
        right = left;

    // Clamped last, so that long synced times are covered too: four beats at 60 bpm would be 4000
    // ms and become 2500.
    const auto clampTime = [] (float ms) { return juce::jmax (1.0f, juce::jmin (ms, 2500.0f)); };
    return { clampTime (left), clampTime (right) };
}

void DelayEngine::process (float* const* channels, int numChannels, int numSamples, const DelaySettings& settings) noexcept
{
    // Decaying echoes, filter memories and the envelope sink towards zero, where denormal numbers
    // would slow the processor down.
    juce::ScopedNoDenormals noDenormals;

    const auto [msL, msR] = delayTimesMs (settings);
    const auto rate = (float) sampleRate;

    // Setting an unchanged target does not restart a ramp, so these calls can be made for every
    // block.
    inputGain.setTargetValue (decibelsToGain (settings.inGainDb));
    outputGain.setTargetValue (decibelsToGain (settings.outGainDb));
    delaySamplesL.setTargetValue (msL * 0.001f * rate);
    delaySamplesR.setTargetValue (msR * 0.001f * rate);
    feedbackGain.setTargetValue (settings.feedback);
    crossfeedAmount.setTargetValue (settings.crossfeed);
    lowCutHz.setTargetValue (settings.lowCutHz);
    highCutHz.setTargetValue (settings.highCutHz);
    modRateHz.setTargetValue (settings.modRateHz);
    modDepthAmount.setTargetValue (settings.modDepth);
    driveAmount.setTargetValue (settings.drive);
    widthAmount.setTargetValue (settings.width);
    duckingAmount.setTargetValue (settings.ducking);
    mixAmount.setTargetValue (settings.mix);

    // These are the targets, not the ramped values in use, and they are published even when there
    // is no channel to process.
    display.delayMsL.store (msL, std::memory_order_release);
    display.delayMsR.store (msR, std::memory_order_release);
    display.feedback.store (settings.feedback, std::memory_order_release);
    display.crossfeed.store (settings.crossfeed, std::memory_order_release);
    display.modDepth.store (settings.modDepth, std::memory_order_release);

    if (numChannels <= 0)
        return;

    float* left = channels[0];
    // With one channel both pointers name the same buffer, so later code must read both inputs
    // before it writes either output.
    float* right = numChannels > 1 ? channels[1] : channels[0];
    float inputPeakL = 0.0f, inputPeakR = 0.0f, wetPeakL = 0.0f, wetPeakR = 0.0f;

    // 300 samples run as chunks of 128, 128 and 44. A chunk holds at least one sample, which the
    // first-and-last comparisons further down need; the peaks gather over all chunks of the block.
    for (int start = 0; start < numSamples; start += chunkSize)
        processChunk (left + start, right + start, juce::jmin (chunkSize, numSamples - start),
                      inputPeakL, inputPeakR, wetPeakL, wetPeakR);

    // Smooths per block, not per second: from 0, with a steady peak of 1, the level goes 0.4,
    // 0.64, 0.784. The relaxed load suffices because the value was stored by this same thread.
    const auto blend = [] (std::atomic<float>& level, float peak)
    {
        level.store (0.6f * level.load (std::memory_order_relaxed) + 0.4f * peak, std::memory_order_release);
    };
    blend (display.inputLevelL, inputPeakL);
    blend (display.inputLevelR, inputPeakR);
    blend (display.wetLevelL, wetPeakL);
    blend (display.wetLevelR, wetPeakR);
    display.lfoPhase.store (lfoPhase, std::memory_order_release);
}

void DelayEngine::processChunk (float* left, float* right, int n, float& inputPeakL, float& inputPeakR,
                                float& wetPeakL, float& wetPeakR) noexcept
{
    const auto rate = (float) sampleRate;
    // Modulation can push a position past the clamped delay time, so reads get this limit of their
    // own. It leaves room in the line for the two taps beyond the position.
    const auto maxRead = (float) (int) (sampleRate * maximumReadSeconds);

    float inGain[chunkSize], outGain[chunkSize], feedback[chunkSize], crossfeed[chunkSize], mix[chunkSize],
        drive[chunkSize], width[chunkSize], ducking[chunkSize], lowCutChunk[chunkSize], highCutChunk[chunkSize],
        modRate[chunkSize], modDepth[chunkSize], positionL[chunkSize], positionR[chunkSize];
    // Every smoothed value advances by exactly n here, used or not, so that the ramps keep pace
    // with the signal.
    fillNext (inputGain, inGain, n);
    fillNext (outputGain, outGain, n);
    fillNext (feedbackGain, feedback, n);
    fillNext (crossfeedAmount, crossfeed, n);
    fillNext (mixAmount, mix, n);
    fillNext (driveAmount, drive, n);
    fillNext (widthAmount, width, n);
    fillNext (duckingAmount, ducking, n);
    fillNext (lowCutHz, lowCutChunk, n);
    fillNext (highCutHz, highCutChunk, n);
    fillNext (modRateHz, modRate, n);
    fillNext (modDepthAmount, modDepth, n);
    fillNext (delaySamplesL, positionL, n);
    fillNext (delaySamplesR, positionR, n);

    // The LFO's phase per sample; the right channel's sine runs a quarter
    // cycle ahead: its cosine.
    // The steps first (the divisions vectorise), then their running sum.
    float phase[chunkSize], phaseStep[chunkSize];
    for (int i = 0; i < n; ++i)
        phaseStep[i] = modRate[i] / rate;
    for (int i = 0; i < n; ++i)
    {
        lfoPhase += phaseStep[i];
        // One subtraction is enough while the modulation rate stays below the sample rate, since a
        // step is then less than a cycle.
        if (lfoPhase >= 1.0f)
            lfoPhase -= 1.0f;
        phase[i] = lfoPhase;
    }
    for (int i = 0; i < n; ++i)
    {
        // Full depth swings the position by 12 ms either way, 576 samples at 48 kHz. The lower
        // limit of 2 below is what the interpolation needs.
        const auto depthSamples = modDepth[i] * 0.012f * rate;
        const auto modL = depthSamples * FastMath::sinTurns (phase[i]);
        const auto modR = depthSamples * FastMath::cosTurns (phase[i]);
        positionL[i] = std::max (2.0f, std::min (positionL[i] + modL, maxRead));
        positionR[i] = std::max (2.0f, std::min (positionR[i] + modR, maxRead));
    }

    float inL[chunkSize], inR[chunkSize], xL[chunkSize], xR[chunkSize];
    for (int i = 0; i < n; ++i)
    {
        // Copies taken before the input gain: that gain acts on the echoes, the input meter and
        // the ducker, while the dry signal keeps its original level.
        xL[i] = left[i];
        xR[i] = right[i];
        inL[i] = inGain[i] * xL[i];
        inR[i] = inGain[i] * xR[i];
    }
    inputPeakL = juce::jmax (inputPeakL, peakOf (inL, n));
    inputPeakR = juce::jmax (inputPeakR, peakOf (inR, n));

    // The ducker's level: the louder channel's, followed by its envelope in the loop below.
    float detected[chunkSize], duckGain[chunkSize];
    for (int i = 0; i < n; ++i)
    {
        const auto levelL = std::abs (inL[i]);
        const auto levelR = std::abs (inR[i]);
        detected[i] = levelL < levelR ? levelR : levelL;
    }

    for (int i = 0; i < n; ++i)
    {
        // Limiting the ramped values rather than the targets also flattens ramps beyond a limit,
        // which filterEchoes then treats as steady.
        highCutChunk[i] = std::min (highCutCeiling, std::max (200.0f, highCutChunk[i]));
        lowCutChunk[i] = std::min (lowCutCeiling, std::max (20.0f, lowCutChunk[i]));
    }

    // The loop: read, filter, saturate, write back. A write can be read two
    // samples later at the shortest delay; when every read of the chunk lies
    // before its first write, each stage runs over the whole chunk, otherwise
    // the chunk runs sample by sample. Both give the same samples.
    float echoL[chunkSize], echoR[chunkSize];
    const auto nearest = std::min (juce::FloatVectorOperations::findMinimum (positionL, n),
                                   juce::FloatVectorOperations::findMinimum (positionR, n));
    const LoopInputs loop { positionL, positionR, highCutChunk, lowCutChunk, drive, inL, inR, feedback, crossfeed, detected, duckGain };
    // The last sample's newest tap is at writeIndex + n - whole and has to lie before writeIndex,
    // hence whole >= n + 1. A full chunk needs 129 samples, about 2.7 ms at 48 kHz; a shorter last
    // chunk needs less.
    if ((int) nearest >= n + 1)
        runLoopByStages (loop, echoL, echoR, n);
    else
        runLoopBySamples (loop, echoL, echoR, n);

    for (int i = 0; i < n; ++i)
    {
        // Ducking reaches full depth at an envelope of 0.25. An envelope of 0.1 with ducking 0.5
        // gives depth 0.4 and a gain of 0.8.
        auto depth = 4.0f * duckGain[i];
        depth = depth < 1.0f ? depth : 1.0f;
        depth = depth > 0.0f ? depth : 0.0f;
        duckGain[i] = 1.0f - ducking[i] * depth;
    }
    float wetL[chunkSize], wetR[chunkSize];
    for (int i = 0; i < n; ++i)
    {
        // Width 0 leaves the mid on both sides and width 1 restores the echoes as they were. Width
        // and ducking act after the loop, so neither alters what is fed back.
        const auto mid = (echoL[i] + echoR[i]) * 0.5f;
        const auto side = (echoL[i] - echoR[i]) * 0.5f;
        wetL[i] = (mid + width[i] * side) * duckGain[i];
        wetR[i] = (mid - width[i] * side) * duckGain[i];
    }
    wetPeakL = juce::jmax (wetPeakL, peakOf (wetL, n));
    wetPeakR = juce::jmax (wetPeakR, peakOf (wetR, n));

    // Equal-power gains, recomputed only where the mix moved.
    const auto equalPowerGains = [this] (float amount)
    {
        if (amount != appliedMix)
        {
            // The squares of the two gains add up to 1: mix 0 is fully dry, mix 1 fully wet, and
            // 0.5 gives both about 0.707.
            const auto theta = amount * juce::MathConstants<float>::halfPi;
            dryGain = std::cos (theta);
            wetGain = std::sin (theta);
            appliedMix = amount;
        }
    };
    float dry[chunkSize], wet[chunkSize];
    if (mix[0] == mix[n - 1])
    {
        equalPowerGains (mix[0]);
        juce::FloatVectorOperations::fill (dry, dryGain, n);
        juce::FloatVectorOperations::fill (wet, wetGain, n);
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            equalPowerGains (mix[i]);
            dry[i] = dryGain;
            wet[i] = wetGain;
        }
    }

    // With one channel left and right are the same samples: the right
    // channel's result is the one that stays.
    for (int i = 0; i < n; ++i)
        left[i] = outGain[i] * (xL[i] * dry[i] + wetL[i] * wet[i]);
    for (int i = 0; i < n; ++i)
        right[i] = outGain[i] * (xR[i] * dry[i] + wetR[i] * wet[i]);
}
