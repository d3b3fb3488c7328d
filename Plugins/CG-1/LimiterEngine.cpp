/*
 * Limits peaks with one gain shared by both channels. For each sample, process applies the input
 * gain, stores the result in a delay line, feeds its magnitude to a sliding-window peak detector,
 * turns that peak into a target gain and smooths it: down at once, up at the release rate. The
 * gain is applied to the delayed or the direct signal, which is then clamped to the ceiling and
 * scaled by the output gain. prepare must run first, since it allocates what process uses; delay,
 * window and gain carry over from block to block.
 */
#include "LimiterEngine.h"

#include <algorithm>
#include <cmath>

namespace CG1
{
    namespace
    {
        constexpr double lookaheadSeconds = 0.005;
        constexpr double holdDecaySeconds = 1.5;
        constexpr float silentPeak = 1.0e-9f;
        constexpr float smallestMeteredGain = 1.0e-6f;

        float gainToDb (float gain) noexcept { return juce::Decibels::gainToDecibels (gain); }
        float dbToGain (float db) noexcept { return juce::Decibels::decibelsToGain (db); }

        float gainReductionDbFor (float gain) noexcept
        {
            return gain >= 1.0f ? 0.0f : std::max (0.0f, -gainToDb (std::max (gain, smallestMeteredGain)));
        }

        // Meters rise fast and fall slowly, once per block.
        void follow (std::atomic<float>& meter, float value) noexcept
        {
            const auto current = meter.load (std::memory_order_relaxed);
            // A step covers half the distance up or a twentieth of it down: from 0, a steady 1
            // gives 0.5, then 0.75. The load and the store are separate, so this relies on a
            // single writing thread.
            const auto speed = value > current ? 0.5f : 0.05f;
            meter.store (current + speed * (value - current), std::memory_order_relaxed);
        }

        float releaseCoefficientFor (double sampleRate, double seconds) noexcept
        {
            // After the given time, a decay with this factor has 1/e, about 37 %, of its distance
            // left.
            return (float) std::exp (-1.0 / (sampleRate * seconds));
        }
    }

    LimiterMeters::LimiterMeters()
    {
        for (int i = 0; i < historySize; ++i)
        {
            scopeInput[(size_t) i].store (0.0f, std::memory_order_relaxed);
            scopeOutput[(size_t) i].store (0.0f, std::memory_order_relaxed);
            scopeGain[(size_t) i].store (1.0f, std::memory_order_relaxed);
        }
    }

    int LimiterEngine::lookaheadSamplesFor (double rate) noexcept
    {
        // At least 1, because positions in the delay and the window are taken modulo this length.
        // 48 kHz gives 240.
        return std::max (1, (int) std::lround (rate * lookaheadSeconds));
    }

    int LimiterEngine::prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        delayLength = windowLength = lookaheadSamplesFor (newSampleRate);

        // Memory is allocated here so that process does not have to. The resets also keep old
        // audio and an old gain from carrying into the new run.
        for (auto& line : delayLines)
            line.assign ((size_t) delayLength, 0.0f);
        windowValues.assign ((size_t) windowLength, 0.0f);
        windowEntered.assign ((size_t) windowLength, 0);

        delayWritePos = 0;
        windowFront = 0;
        windowCount = 0;
        samplesSeen = 0;
        currentGain = 1.0f;
        return delayLength;
    }

    void LimiterEngine::release()
    {
        // Swapping with an empty vector gives the memory back, which clear would not do.
        for (auto& line : delayLines)
            std::vector<float>().swap (line);
        std::vector<float>().swap (windowValues);
        std::vector<juce::int64>().swap (windowEntered);
        windowCount = 0;
    }

    // Keeps a ring of candidates, oldest and largest at the front, so the peak is read without a
    // scan. With a window of 3, the values 5, 3, 4 leave 5 and 4 with peak 5; a following 1 drops
    // the expired 5 and returns 4.
    float LimiterEngine::pushAndGetWindowPeak (float detectorValue) noexcept
    {
        const auto slotAt = [this] (int offset) { return (windowFront + offset) % windowLength; };

        // The front leaves once it is windowLength samples old.
        if (windowCount > 0 && windowEntered[(size_t) windowFront] <= samplesSeen - windowLength)
        {
            // One entry enters per call, so no more than one can expire per call.
            windowFront = slotAt (1);
            --windowCount;
        }

        // Candidates no larger than the new value can never be the peak again.
        while (windowCount > 0 && windowValues[(size_t) slotAt (windowCount - 1)] <= detectorValue)
            --windowCount;

        // Detector values are never negative, so the zeros an unfilled window
        // starts with need no place of their own.
        const auto slot = (size_t) slotAt (windowCount);
        windowValues[slot] = detectorValue;
        windowEntered[slot] = samplesSeen;
        ++windowCount;
        ++samplesSeen;

        return windowValues[(size_t) windowFront];
    }

    float LimiterEngine::targetGainFor (float windowPeak, float windowPeakDb, float thresholdDb, float thresholdGain,
                                        float kneeDb, float ceilingGain) const noexcept
    {
        // A NaN peak fails both comparisons and so also returns unity gain; the same test
        // rewritten with <= would let it through.
        if (! (windowPeak > thresholdGain && windowPeak > silentPeak))
            return 1.0f;

        // The knee lies wholly above the threshold: a smoothstep from no
        // reduction at the threshold to the full overshoot kneeDb above it.
        const auto over = windowPeakDb - thresholdDb;
        auto reductionDb = -over;

        if (kneeDb > 0.0f && over < kneeDb)
        {
            // With a 2 dB knee and 1 dB over, t is 0.5 and the smoothstep 0.5, so the reduction is
            // 0.5 dB; at 2 dB over, it meets the full 2 dB without a jump.
            const auto t = over / kneeDb;
            reductionDb = -over * t * t * (3.0f - 2.0f * t);
        }

        auto gain = dbToGain (reductionDb);
        // The level the peak would have after the reduction. With the threshold at 0 dB and the
        // ceiling at -3 dB, a peak beyond the knee lands at 0 dB, so the gain is lowered by
        // another 3 dB.
        const auto landing = dbToGain (windowPeakDb + reductionDb);

        if (landing > ceilingGain)
            gain *= ceilingGain / landing;

        return gain;
    }

    void LimiterEngine::process (float* left, float* right, int numSamples,
                                 const LimiterSettings& settings, LimiterMeters& meters) noexcept
    {
        if (left == nullptr || numSamples <= 0 || ! isPrepared())
            return;

        juce::ScopedNoDenormals noDenormals;

        const auto inGain = dbToGain (settings.inputGainDb);
        const auto outGain = dbToGain (settings.outputGainDb);
        const auto ceilingGain = dbToGain (settings.ceilingDb);
        const auto thresholdDb = settings.thresholdDb;
        const auto thresholdGain = dbToGain (thresholdDb);
        const auto kneeDb = std::max (settings.kneeDb, 0.0f);

        const auto releaseSeconds = std::max ((double) settings.releaseMs * 0.001, 0.001);
        const auto releaseCoef = releaseCoefficientFor (sampleRate, releaseSeconds);
        // Auto release runs from 0.4 x the set time at or below the threshold
        // to 1.4 x the set time 12 dB or more above it.
        const auto shortestAutoReleaseCoef = releaseCoefficientFor (sampleRate, 0.4 * releaseSeconds);
        const auto holdCoef = releaseCoefficientFor (sampleRate, holdDecaySeconds);

        auto hold = meters.gainReductionHoldDb.load (std::memory_order_relaxed);
        auto historyPos = meters.scopeWritePos.load (std::memory_order_relaxed);

        const bool isStereo = right != nullptr;
        auto* leftLine = delayLines[0].data();
        auto* rightLine = isStereo ? delayLines[1].data() : leftLine;

        float peakInL = 0.0f, peakInR = 0.0f, peakOutL = 0.0f, peakOutR = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto inputL = left[i];
            const auto inputR = isStereo ? right[i] : inputL;
            const auto xL = inGain * inputL;
            const auto xR = inGain * inputR;

            peakInL = std::max (peakInL, std::abs (xL));
            peakInR = std::max (peakInR, std::abs (xR));

            // Read before the write below: the slot still holds the sample from delayLength
            // samples ago.
            const auto delayedL = leftLine[delayWritePos];
            const auto delayedR = rightLine[delayWritePos];
            leftLine[delayWritePos] = xL;
            if (isStereo)
                rightLine[delayWritePos] = xR;

            const auto windowPeak = pushAndGetWindowPeak (settings.stereoLink ? std::max (std::abs (xL), std::abs (xR))
                                                                             : std::abs (xL));
            const bool isOver = windowPeak > thresholdGain && windowPeak > silentPeak;
            // The logarithm is taken only above the threshold. targetGainFor returns by the same
            // test before it uses the dB value, so the two tests must stay alike.
            const auto windowPeakDb = isOver ? gainToDb (windowPeak) : thresholdDb;

            const auto target = targetGainFor (windowPeak, windowPeakDb, thresholdDb, thresholdGain, kneeDb, ceilingGain);

            auto coef = releaseCoef;
            if (settings.autoRelease)
            {
                coef = shortestAutoReleaseCoef;
                if (isOver)
                {
                    // 6 dB over gives 0.5, so a release of 120 ms becomes 0.9 x 120 = 108 ms.
                    const auto overshoot = juce::jlimit (0.0f, 1.0f, (windowPeakDb - thresholdDb) / 12.0f);
                    coef = releaseCoefficientFor (sampleRate, releaseSeconds * (0.4 + (double) overshoot));
                }
            }

            // A lower target is taken at once. With look-ahead on, the gain thus drops while the
            // peak is still in the delay line.
            auto gain = target < currentGain ? target : coef * currentGain + (1.0f - coef) * target;
            currentGain = juce::jlimit (0.0f, 1.0f, gain);

            const auto shapedL = settings.lookahead ? delayedL : xL;
            const auto shapedR = settings.lookahead ? delayedR : xR;

            float outL, outR;
            if (settings.bypass)
            {
                outL = inputL;
                outR = inputR;
            }
            else
            {
                // The clamp catches what the smoothed gain lets through. It comes before the
                // output gain, so the ceiling holds ahead of that gain, not after it.
                outL = outGain * juce::jlimit (-ceilingGain, ceilingGain, shapedL * currentGain);
                outR = outGain * juce::jlimit (-ceilingGain, ceilingGain, shapedR * currentGain);
                left[i] = outL;
                if (isStereo)
                    right[i] = outR;
            }

            peakOutL = std::max (peakOutL, std::abs (outL));
            peakOutR = std::max (peakOutR, std::abs (outR));

            const auto reductionNow = gainReductionDbFor (currentGain);
            hold = reductionNow > hold ? reductionNow : hold * holdCoef;

            if (i % LimiterMeters::historyDecimation == 0)
            {
                const auto slot = (size_t) historyPos;
                meters.scopeInput[slot].store (shapedL, std::memory_order_release);
                meters.scopeOutput[slot].store (outL, std::memory_order_release);
                meters.scopeGain[slot].store (currentGain, std::memory_order_release);
                historyPos = (historyPos + 1) % LimiterMeters::historySize;
            }

            delayWritePos = (delayWritePos + 1) % delayLength;
        }

        // Stored after the points and with release order, so a reader that acquires the position
        // also sees the points written before it.
        meters.scopeWritePos.store (historyPos, std::memory_order_release);
        follow (meters.inputLevelL, peakInL);
        follow (meters.inputLevelR, peakInR);
        follow (meters.outputLevelL, peakOutL);
        follow (meters.outputLevelR, peakOutR);
        follow (meters.gainReductionDb, gainReductionDbFor (currentGain));
        meters.gainReductionHoldDb.store (hold, std::memory_order_relaxed);
    }
}
