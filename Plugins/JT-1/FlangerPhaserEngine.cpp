/*
 * Runs a modulated delay and a chain of all-pass stages, alone or together, on one or two channels
 * with a shared LFO. A block is cut into chunks; for each, the smoothed parameters, LFO, delay
 * times and all-pass coefficients are worked out as whole arrays, and then a loop runs sample by
 * sample, because its last filtered output feeds its next input. The ring write and the final mix
 * follow. Delay lines, filter states, LFO phase and smoothers carry over between chunks, so chunks
 * must run in order, and prepare has to size the storage before sound can pass.
 */
#include "FlangerPhaserEngine.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr double rampSeconds = 0.04;

    /** The smoother's next values, one per sample of a chunk; true when
        they are all the same. */
    bool fillNext (juce::SmoothedValue<float>& value, float* destination, int numSamples) noexcept
    {
        // A settled smoother has nothing to advance, so its target serves the whole chunk. A ramp
        // that ends inside the chunk still reports false, and callers then treat the values as
        // changing.
        if (! value.isSmoothing())
        {
            std::fill (destination, destination + numSamples, value.getTargetValue());
            return true;
        }
        for (int i = 0; i < numSamples; ++i)
            destination[i] = value.getNextValue();
        return false;
    }

    /** juce::jlimit (low, high, value) in a form that vectorises. */
    inline float limited (float value, float low, float high) noexcept
    {
        const auto raised = value < low ? low : value;
        return high < raised ? high : raised;
    }

    /** std::floor for positions within int range, call-free so it vectorises. */
    inline int floorToInt (float value) noexcept
    {
        // The cast rounds towards zero, so negative fractions need one less: -2.3 truncates to -2
        // and becomes -3, while -2.0 stays. Read positions go negative when the delay reaches back
        // past the ring's start.
        const auto truncated = (int) value;
        return truncated - (value < (float) truncated ? 1 : 0);
    }

    /** Catmull-Rom through four neighbouring samples, t in [0, 1) past y0. */
    inline float catmullRom (float ym1, float y0, float y1, float y2, float t) noexcept
    {
        // The curve passes through y0 at t = 0 and reaches y1 at t = 1, so neighbouring segments
        // join up. For the samples 0, 0, 1, 1 and t = 0.5 it gives 0.5.
        const auto c1 = 0.5f * (y1 - ym1);
        const auto c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const auto c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
        return ((c3 * t + c2) * t + c1) * t + y0;
    }

    /** 2^x for |x| <= 2 within 4e-7 relative, call-free so it vectorises:
        the series of e^y for a quarter of the exponent, squared twice. */
    inline float exp2WithinTwoOctaves (float x) noexcept
    {
        // For x = 2, y is about 0.3466 and the series gives about 1.4142; squaring once makes 2,
        // twice makes 4. The small y is what lets the series stop at the seventh power.
        const auto y = x * (0.25f * 0.69314718f);
        auto p = 1.0f / 5040.0f;
        p = p * y + 1.0f / 720.0f;
        p = p * y + 1.0f / 120.0f;
        p = p * y + 1.0f / 24.0f;
        p = p * y + 1.0f / 6.0f;
        p = p * y + 0.5f;
        p = p * y + 1.0f;
        p = p * y + 1.0f;
        const auto square = p * p;
        return square * square;
    }
}

FlangerPhaserEngine::FlangerPhaserEngine() = default;

void FlangerPhaserEngine::prepare (double newSampleRate, int outputChannels)
{
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
    numChannels = juce::jlimit (1, 2, outputChannels);

    // The size must be a power of two, since positions wrap by masking. At 48 kHz, 1448 is rounded
    // up to 2048 samples, well beyond the 672 that the longest delay of 14 ms needs.
    delaySize = juce::nextPowerOfTwo ((int) (0.03 * newSampleRate) + 8);
    delayMask = delaySize - 1;
    // The extra samples behind the ring receive a copy of its start, so that readDelayChunk can
    // read four neighbours across the end in one piece.
    delayLines.assign ((size_t) numChannels, std::vector<float> ((size_t) (delaySize + ringGuard), 0.0f));
    writePos.assign ((size_t) numChannels, 0);
    lastOut.assign ((size_t) numChannels, 0.0f);
    toneState.assign ((size_t) numChannels, 0.0f);
    feedbackLowState.assign ((size_t) numChannels, 0.0f);
    std::fill (&allpassState[0][0], &allpassState[0][0] + 2 * maxStages, 0.0f);

    for (auto* smoother : { &smoothRate, &smoothDepth, &smoothManual, &smoothFeedback, &smoothMix, &smoothWidth, &smoothTone, &smoothGain })
    {
        // The ramp is a step count, 1920 at 48 kHz. Jumping to the existing target afterwards
        // makes processing start on the settings themselves and not on a ramp towards them.
        smoother->reset ((int) std::floor (rampSeconds * newSampleRate));
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
    }

    lfoPhase = driftValue = driftTarget = 0.0f;
    driftCounter = 0;
    // Seeded here, so the drift draws nothing on the audio thread but its numbers.
    driftRandom.setSeedRandomly();
    // Differs from any non-negative setting, so the first chunk recomputes both values; the tone
    // coefficient also depends on the rate that has just changed.
    cachedTone = cachedManual = -1.0f;
}

// Clears the signal history and LFO without reallocating. The smoothers, the cached coefficients
// and the random sequence carry on as they are.
void FlangerPhaserEngine::reset()
{
    for (auto& line : delayLines)
        std::fill (line.begin(), line.end(), 0.0f);
    std::fill (writePos.begin(), writePos.end(), 0);
    std::fill (lastOut.begin(), lastOut.end(), 0.0f);
    std::fill (toneState.begin(), toneState.end(), 0.0f);
    std::fill (feedbackLowState.begin(), feedbackLowState.end(), 0.0f);
    std::fill (&allpassState[0][0], &allpassState[0][0] + 2 * maxStages, 0.0f);
    lfoPhase = driftValue = driftTarget = 0.0f;
    driftCounter = 0;
}

// Sets just the goals; the values move while processBlock draws from the smoothers. These are not
// atomic, so the two must not run at the same time.
void FlangerPhaserEngine::setTargets (float rateHz, float depth, float manual, float feedback, float mix, float width,
                                      float toneHz, float gain) noexcept
{
    smoothRate.setTargetValue (rateHz);
    smoothDepth.setTargetValue (depth);
    smoothManual.setTargetValue (manual);
    smoothFeedback.setTargetValue (feedback);
    smoothMix.setTargetValue (mix);
    smoothWidth.setTargetValue (width);
    smoothTone.setTargetValue (toneHz);
    smoothGain.setTargetValue (gain);
}

/** What stays the same for every chunk of one block. */
struct FlangerPhaserEngine::Chunk
{
    float rate = 44100.0f;
    int shape = sine, stageCount = 6, driftHold = 1;
    float flangerWeight = 1.0f, phaserWeight = 0.0f, lowCutCoefficient = 0.0f, phaserTopHz = 12000.0f;
};

void FlangerPhaserEngine::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    // The smallest of the three counts guards the per-channel storage: before prepare the delay
    // lines are empty, and the block passes through unchanged.
    const auto channels = juce::jmin (numChannels, buffer.getNumChannels(), (int) delayLines.size());
    const auto numSamples = buffer.getNumSamples();
    if (channels < 1 || numSamples < 1)
        return;

    // The settings are read once here, so a change from another thread cannot split a block
    // between two modes or stage counts.
    const auto rate = sampleRate.load (std::memory_order_relaxed);
    const auto currentMode = mode.load (std::memory_order_relaxed);
    Chunk block;
    block.rate = (float) rate;
    block.shape = lfoShape.load (std::memory_order_relaxed);
    block.stageCount = juce::jlimit (1, maxStages, stages.load (std::memory_order_relaxed));
    // A mode that is neither of the two runs both effects at 0.7 each. A weight of 0 makes
    // processChunk skip that effect's work.
    block.flangerWeight = currentMode == flanger ? 1.0f : currentMode == phaser ? 0.0f : 0.7f;
    block.phaserWeight = currentMode == flanger ? 0.0f : currentMode == phaser ? 1.0f : 0.7f;
    // Dividing by the rate holds the filter's corner at the same frequency whatever the rate; at
    // 48 kHz the coefficient is about 0.984.
    block.lowCutCoefficient = std::exp (-753.98224f / block.rate);
    // Above 0.45 of the rate the all-pass design's tangent runs towards its pole.
    block.phaserTopHz = juce::jmin (12000.0f, 0.45f * block.rate);
    // Samples between two random drift targets, about 8640 at 48 kHz.
    block.driftHold = (int) (0.18 * rate);

    // In mono both pointers name the same channel.
    float* data[2] { buffer.getWritePointer (0), buffer.getWritePointer (channels > 1 ? 1 : 0) };

    // A chunk never writes round the whole delay line (only at very low rates is it shorter).
    const auto chunkLength = juce::jmin (chunkSize, delaySize);
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto n = juce::jmin (chunkLength, numSamples - start);
        // The channel count becomes a template argument, which gives the inner loops a fixed
        // length.
        if (channels > 1)
            processChunk<2> (data, start, n, block);
        else
            processChunk<1> (data, start, n, block);
    }

    // Published after the last chunk as the state at the block's end. Relaxed stores keep each
    // value whole, but a reader may see some from this block and some from the one before.
    lfoPhaseOut.store (lfoPhase, std::memory_order_relaxed);
    rateOut.store (smoothRate.getCurrentValue(), std::memory_order_relaxed);
    depthOut.store (smoothDepth.getCurrentValue(), std::memory_order_relaxed);
    feedbackOut.store (smoothFeedback.getCurrentValue(), std::memory_order_relaxed);
    mixOut.store (smoothMix.getCurrentValue(), std::memory_order_relaxed);
}

// Needs 1 to chunkSize samples, the length of its stack arrays, and no more than the ring holds.
// The input stays untouched until the mix at the end, because the loop, the ring write and the dry
// signal still read it.
template <int channels>
void FlangerPhaserEngine::processChunk (float* const* data, int start, int n, const Chunk& block) noexcept
{
    constexpr auto arrays = (size_t) channels;
    float rateHz[chunkSize], depth[chunkSize], manual[chunkSize], feedback[chunkSize], mix[chunkSize], width[chunkSize],
        tone[chunkSize], gain[chunkSize];
    fillNext (smoothRate, rateHz, n);
    fillNext (smoothDepth, depth, n);
    const auto manualHolds = fillNext (smoothManual, manual, n);
    fillNext (smoothFeedback, feedback, n);
    fillNext (smoothMix, mix, n);
    fillNext (smoothWidth, width, n);
    const auto toneHolds = fillNext (smoothTone, tone, n);
    fillNext (smoothGain, gain, n);

    // The LFO's phase after each sample's step, and the drift beside it.
    float phase[chunkSize], driftValues[chunkSize];
    // The array first holds the phase steps, then the running phase that replaces them. The
    // divisions are independent of one another, the running sum is not, hence two loops.
    for (int i = 0; i < n; ++i)
        phase[i] = rateHz[i] / block.rate;
    for (int i = 0; i < n; ++i)
    {
        lfoPhase += phase[i];
        // Taking off the floor keeps the phase in [0, 1) even if one step exceeds a whole cycle:
        // 2.25 becomes 0.25.
        if (lfoPhase >= 1.0f)
            lfoPhase -= std::floor (lfoPhase);
        phase[i] = lfoPhase;
    }
    if (block.shape == drift)
        for (int i = 0; i < n; ++i)
        {
            // A cleared counter draws a target at once. With a hold of 3 the counter is then seen
            // as 3, 2 and 1, and the 1 draws again, so targets are exactly 3 samples apart.
            if (driftCounter-- <= 1)
            {
                driftCounter = block.driftHold;
                driftTarget = 2.0f * driftRandom.nextFloat() - 1.0f;
            }
            // Glides 0.08 % of the remaining distance per sample, a time constant of about 1250
            // samples, so a new target causes no jump in the LFO.
            driftValue += (driftTarget - driftValue) * 0.0008f;
            driftValues[i] = driftValue;
        }

    // The tone filter keeps toneKeep of its state and takes toneTake of its
    // input; both it and the phaser's centre follow slowly moving values and
    // are recomputed only when those move.
    float toneKeep[chunkSize], toneTake[chunkSize], centreHz[chunkSize];
    // With a settled tone just the first element is computed here; the fills below copy it to the
    // rest.
    for (int i = 0; i < (toneHolds ? 1 : n); ++i)
    {
        if (tone[i] != cachedTone)
        {
            cachedTone = tone[i];
            // At 48 kHz a tone of 1000 Hz keeps about 0.877 and takes 0.123. The two add up to 1,
            // so a steady input passes at its own level.
            toneCoefficient = std::exp (-twoPi * tone[i] / block.rate);
        }
        toneKeep[i] = toneCoefficient;
        toneTake[i] = 1.0f - toneCoefficient;
    }
    if (toneHolds)
    {
        std::fill (toneKeep + 1, toneKeep + n, toneKeep[0]);
        std::fill (toneTake + 1, toneTake + n, toneTake[0]);
    }
    for (int i = 0; i < (manualHolds ? 1 : n); ++i)
    {
        if (manual[i] != cachedManual)
        {
            cachedManual = manual[i];
            // An exponential sweep: 0 gives about 80 Hz, 0.5 about 800 Hz and 1 about 8000 Hz, so
            // equal steps of the control are equal musical intervals.
            phaserCentreHz = std::exp (4.6051702f * manual[i] + 4.3820267f);
        }
        centreHz[i] = phaserCentreHz;
    }
    if (manualHolds)
        std::fill (centreHz + 1, centreHz + n, centreHz[0]);

    // The second channel's LFO runs ahead by a quarter cycle times the width: at width 0 both
    // channels move together, at width 1 they are 90 degrees apart.
    float lfo[arrays][chunkSize];
    for (int c = 0; c < channels; ++c)
        fillLfo (lfo[c], phase, width, c == 0 ? 0.0f : 0.25f, driftValues, block.shape, n);

    const auto withFlanger = block.flangerWeight > 0.0f;
    const auto withPhaser = block.phaserWeight > 0.0f;

    // Delay times in samples; when every read of the chunk lies before its
    // first write (the delay is longer than the chunk), the reads run over the
    // whole chunk ahead of the loop, otherwise the loop reads sample by sample.
    // Both give the same samples.
    float delaySamples[arrays][chunkSize], delayed[arrays][chunkSize];
    auto readsAhead = false;
    if (withFlanger)
    {
        auto shortest = (float) delaySize, longest = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            float ms[chunkSize];
            // With manual 0.5 and depth 1 the sweep runs from 0.795 ms to 13.305 ms, about 38 to
            // 639 samples at 48 kHz. Settings that would go past the ends are held at 0.05 and 14
            // ms.
            for (int i = 0; i < n; ++i)
                ms[i] = limited (0.1f + 13.9f * manual[i] + 6.255f * depth[i] * lfo[c][i], 0.05f, 14.0f);
            // A delay below one sample would ask for input that the loop has not yet written.
            for (int i = 0; i < n; ++i)
                delaySamples[c][i] = std::max (ms[i] * 0.001f * block.rate, 1.0f);
            const auto range = juce::FloatVectorOperations::findMinAndMax (delaySamples[c], n);
            shortest = std::min (shortest, range.getStart());
            longest = std::max (longest, range.getEnd());
            delayMsOut[(size_t) c].store (ms[n - 1], std::memory_order_relaxed);
        }
        // For n = 64 the shortest delay must be 66: the last read then starts 3 samples before the
        // first write, and its furthest neighbour lies 1 before it. The second test keeps the
        // oldest neighbour inside the ring. All channels must pass, as one flag steers them
        // together.
        readsAhead = shortest >= (float) (n + 2) && longest + (float) (n + 4) <= (float) delaySize;
        if (readsAhead)
            for (int c = 0; c < channels; ++c)
                readDelayChunk (c, delaySamples[c], delayed[c], n);
    }

    // Each all-pass's coefficient (g - 1) / (g + 1) with g = tan (pi f / rate),
    // as (sin - cos) / (sin + cos) of the same angle.
    float allpassCoefficient[arrays][chunkSize];
    if (withPhaser)
    {
        // Half the frequency over the rate is the angle pi f / rate in whole turns. At 48 kHz,
        // 12000 Hz is 0.125 turns, where sine and cosine are equal and the coefficient is 0.
        const auto turnsPerHz = 0.5f / block.rate;
        for (int c = 0; c < channels; ++c)
        {
            float frequency[chunkSize];
            // At depth 1 the sweep covers two octaves either way: a centre of 800 Hz moves between
            // 200 and 3200 Hz. The power function is accurate for exponents up to 2, so depth must
            // not exceed 1.
            for (int i = 0; i < n; ++i)
                frequency[i] = limited (centreHz[i] * exp2WithinTwoOctaves (2.0f * depth[i] * lfo[c][i]), 40.0f, block.phaserTopHz);
            for (int i = 0; i < n; ++i)
            {
                const auto turns = frequency[i] * turnsPerHz;
                const auto sineOfAngle = FastMath::sinTurns (turns);
                const auto cosineOfAngle = FastMath::cosTurns (turns);
                allpassCoefficient[c][i] = (sineOfAngle - cosineOfAngle) / (sineOfAngle + cosineOfAngle);
            }
            phaserHzOut[(size_t) c].store (frequency[n - 1], std::memory_order_relaxed);
        }
    }

    // The feedback loops, one sample at a time: the flanger's conditioned
    // regeneration and the all-pass chain both start from the last toned output.
    float wet[2][chunkSize], conditioned[arrays][chunkSize];
    // Initialised by position, so this list must follow the member order of FeedbackLoop. The
    // empty entries are the per-channel pointers set below.
    FeedbackLoop loop { {}, feedback, toneKeep, toneTake, {}, {}, {}, {}, {}, withFlanger, withPhaser, readsAhead };
    for (int c = 0; c < channels; ++c)
    {
        loop.input[c] = data[c] + start;
        loop.delaySamples[c] = delaySamples[c];
        loop.delayed[c] = delayed[c];
        loop.allpassCoefficient[c] = allpassCoefficient[c];
        loop.conditioned[c] = conditioned[c];
        loop.wet[c] = wet[c];
    }
    // The general path also serves the flanger alone when its delays are too short to be read
    // ahead.
    if (withFlanger && readsAhead && ! withPhaser)
        runFeedbackLoop<channels, LoopPath::flangerReadingAhead> (loop, block, n);
    else if (withPhaser && ! withFlanger)
        runFeedbackLoop<channels, LoopPath::phaserAlone> (loop, block, n);
    else
        runFeedbackLoop<channels, LoopPath::any> (loop, block, n);

    // The ring takes the regenerated input, or, without the flanger, the input
    // itself, ready for a switch to it.
    for (int c = 0; c < channels; ++c)
    {
        // The loop has already written these samples one by one; writing them again would advance
        // the ring twice.
        if (withFlanger && ! readsAhead)
            continue;
        float written[chunkSize];
        const auto* input = data[c] + start;
        if (withFlanger)
        {
            FastMath::tanh (written, conditioned[c], 1.2f, 1.0f, n);
            // Forms the same sum as the loop's own ring write. The tanh limits what comes back to
            // roughly 0.85 times the feedback, however loud the last output was.
            for (int i = 0; i < n; ++i)
                written[i] = input[i] + feedback[i] * 0.85f * written[i];
            writeDelayChunk (c, written, n);
        }
        else
        {
            writeDelayChunk (c, input, n);
        }
    }

    // Width, then dry/wet mix and output gain.
    const auto* dryLeft = data[0] + start;
    // In mono the left signals stand in for the right ones too, which makes the side signal zero.
    const auto* dryRight = data[channels - 1] + start;
    const auto* wetRight = wet[channels - 1];
    float left[chunkSize], right[chunkSize];
    for (int i = 0; i < n; ++i)
    {
        const auto mid = (wet[0][i] + wetRight[i]) * 0.5f;
        // Width scales the side from half to full, so 0 narrows the image without making it mono:
        // wet samples 1 and 0 become 0.75 and 0.25.
        const auto side = (wet[0][i] - wetRight[i]) * 0.5f * (0.5f + 0.5f * width[i]);
        left[i] = gain[i] * ((1.0f - mix[i]) * dryLeft[i] + mix[i] * (mid + side));
        right[i] = gain[i] * ((1.0f - mix[i]) * dryRight[i] + mix[i] * (mid - side));
    }
    std::copy (left, left + n, data[0] + start);
    if (channels > 1)
        std::copy (right, right + n, data[1] + start);
}

// The state is worked on in local copies and stored back after the last sample, so the next chunk
// continues where this one stopped. Reading ahead, the loop leaves the ring alone and hands its
// conditioned feedback to the caller, which writes the ring afterwards.
template <int channels, FlangerPhaserEngine::LoopPath path>
void FlangerPhaserEngine::runFeedbackLoop (const FeedbackLoop& loop, const Chunk& block, int n) noexcept
{
    // The two fixed paths let the compiler drop the other effect's work and
    // the weights of one (a weight of 1 changes no sample).
    const auto withFlanger = path == LoopPath::flangerReadingAhead || (path == LoopPath::any && loop.withFlanger);
    const auto withPhaser = path == LoopPath::phaserAlone || (path == LoopPath::any && loop.withPhaser);
    const auto readsAhead = path == LoopPath::flangerReadingAhead || (path == LoopPath::any && loop.readsAhead);

    constexpr auto arrays = (size_t) channels;
    float last[arrays], toned[arrays], low[arrays];
    for (int c = 0; c < channels; ++c)
    {
        last[c] = lastOut[(size_t) c];
        toned[c] = toneState[(size_t) c];
        low[c] = feedbackLowState[(size_t) c];
    }
    const auto lowCut = block.lowCutCoefficient;
    const auto stageCount = block.stageCount;
    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < channels; ++c)
        {
            const auto x = loop.input[c][i];
            float sum = 0.0f;
            if (withFlanger)
            {
                const auto delayedSample = readsAhead ? loop.delayed[c][i] : readDelay (c, loop.delaySamples[c][i]);
                // A one-pole low-pass follows the previous output, and subtracting it leaves the
                // high part. This keeps a constant offset or deep bass from building up in the
                // regeneration.
                low[c] = lowCut * low[c] + (1.0f - lowCut) * last[c];
                const auto conditioned = last[c] - low[c];
                if (readsAhead)
                {
                    loop.conditioned[c][i] = conditioned;
                }
                else
                {
                    // The delayed sample was read above, before this write, and the position moves
                    // on by one so that the next read measures its delay from the new place.
                    delayLines[(size_t) c][(size_t) writePos[(size_t) c]] = x + loop.feedback[i] * 0.85f * FastMath::tanh (1.2f * conditioned);
                    writePos[(size_t) c] = (writePos[(size_t) c] + 1) & delayMask;
                }
                sum = path == LoopPath::any ? block.flangerWeight * delayedSample : delayedSample;
            }
            if (withPhaser)
            {
                const auto a = loop.allpassCoefficient[c][i];
                // The phaser feeds back the last toned output directly, without the flanger's low
                // cut and tanh.
                auto u = x + loop.feedback[i] * last[c];
                auto* state = allpassState[c];
                for (int s = 0; s < stageCount; ++s)
                {
                    // A first-order all-pass with a single state: y has to come first, since the
                    // new state uses it. Levels stay the same at all frequencies and only the
                    // phase turns; with a = 0 a stage is a plain one-sample delay.
                    const auto y = a * u + state[s];
                    state[s] = u - a * y;
                    u = y;
                }
                sum = path == LoopPath::any ? sum + block.phaserWeight * u : u;
            }
            // The tone filter lies inside the loop: its output is both the wet signal and what
            // feeds the next sample, so a darker tone also darkens the repeats.
            toned[c] = loop.toneKeep[i] * toned[c] + loop.toneTake[i] * sum;
            last[c] = toned[c];
            loop.wet[c][i] = toned[c];
        }
    }
    for (int c = 0; c < channels; ++c)
    {
        lastOut[(size_t) c] = last[c];
        toneState[(size_t) c] = toned[c];
        if (withFlanger)
            feedbackLowState[(size_t) c] = low[c];
    }
}

void FlangerPhaserEngine::fillLfo (float* lfo, const float* phase, const float* width, float widthOffset, const float* driftValues,
                                   int shape, int n) const noexcept
{
    // The phase and the width's offset stay below 1.25 cycles: the sine folds
    // whole cycles away itself, the triangle wraps them.
    for (int i = 0; i < n; ++i)
        lfo[i] = phase[i] + width[i] * widthOffset;

    // The triangle starts at its lowest point: phase 0 gives -1, 0.25 gives 0 and 0.5 gives 1. The
    // drift shape can add up to 1.35 and is therefore limited, so delay times and the power
    // function get values within -1 and 1. Other shape values fall through to the sine.
    if (shape == triangle)
        for (int i = 0; i < n; ++i)
        {
            // One subtraction is enough below two cycles: 1.1 becomes 0.1, while 0.4 turns
            // negative and keeps its own value.
            const auto wrapped = lfo[i] - 1.0f;
            const auto cycle = wrapped >= 0.0f ? wrapped : lfo[i];
            lfo[i] = 2.0f * (2.0f * std::min (cycle, 1.0f - cycle)) - 1.0f;
        }
    else if (shape == drift)
        for (int i = 0; i < n; ++i)
            lfo[i] = limited (0.85f * FastMath::sinTurns (lfo[i]) + 0.5f * driftValues[i], -1.0f, 1.0f);
    else
        for (int i = 0; i < n; ++i)
            lfo[i] = FastMath::sinTurns (lfo[i]);
}

float FlangerPhaserEngine::readDelay (int channel, float delaySamples) const noexcept
{
    const auto* ring = delayLines[(size_t) channel].data();
    // With the write position at 10 and a delay of 20.25 this is -10.25, so k is -11 and the
    // fraction 0.75. Masking maps -11 to 2037 in a ring of 2048, with no separate test for
    // negative positions.
    const auto readPosition = (float) writePos[(size_t) channel] - delaySamples;
    const auto k = floorToInt (readPosition);
    return catmullRom (ring[(k - 1) & delayMask], ring[k & delayMask], ring[(k + 1) & delayMask], ring[(k + 2) & delayMask],
                       readPosition - (float) k);
}

void FlangerPhaserEngine::readDelayChunk (int channel, const float* delaySamples, float* destination, int n) noexcept
{
    // readDelay's arithmetic in three passes: the positions and the
    // interpolation vectorise; between them each sample's four neighbours
    // come in one copy, which the guard behind the ring keeps from wrapping.
    auto* ring = delayLines[(size_t) channel].data();
    // Refreshed on each call, because the ring's start may have been rewritten since. In a ring of
    // 2048 a read from 2046 takes 2046 and 2047, then the copies of 0 and 1. The guard must hold
    // at least three samples.
    std::copy (ring, ring + ringGuard, ring + delaySize);

    const auto position = writePos[(size_t) channel];
    int oldest[chunkSize];
    float fraction[chunkSize];
    for (int i = 0; i < n; ++i)
    {
        // Stands for the write position as it would be after i single writes. It is wrapped before
        // the subtraction, as in readDelay, so the float rounding matches too.
        const auto readPosition = (float) ((position + i) & delayMask) - delaySamples[i];
        const auto whole = floorToInt (readPosition);
        oldest[i] = (whole - 1) & delayMask;
        fraction[i] = readPosition - (float) whole;
    }

    float neighbours[chunkSize][4];
    for (int i = 0; i < n; ++i)
        std::memcpy (neighbours[i], ring + oldest[i], sizeof (neighbours[i]));

    for (int i = 0; i < n; ++i)
        destination[i] = catmullRom (neighbours[i][0], neighbours[i][1], neighbours[i][2], neighbours[i][3], fraction[i]);
}

void FlangerPhaserEngine::writeDelayChunk (int channel, const float* samples, int n) noexcept
{
    auto* ring = delayLines[(size_t) channel].data();
    auto& position = writePos[(size_t) channel];
    // Splits a write at the ring's end: 32 samples from position 2040 in a ring of 2048 put 8 at
    // the end and 24 at the start, and leave the position at 24. One split suffices because a
    // chunk is no longer than the ring; without a crossing the second copy is empty.
    const auto first = juce::jmin (n, delaySize - position);
    std::copy (samples, samples + first, ring + position);
    std::copy (samples + first, samples + n, ring);
    position = (position + n) & delayMask;
}
