#include "DY1CompressorEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
    constexpr float meterFloorDb = -60.0f;
    constexpr float detectorFloorDb = -100.0f;

    float toDb (float level, float floorDb) noexcept
    {
        return level > 0.0f ? std::max (20.0f * std::log10 (level), floorDb) : floorDb;
    }

    float timeCoefficient (float milliseconds, float sampleRate) noexcept
    {
        return std::exp (-1.0f / (milliseconds * 0.001f * sampleRate));
    }

    float smoothTowards (float current, float target) noexcept
    {
        return current + (target > current ? 0.6f : 0.1f) * (target - current);
    }

    constexpr int chunkSize = 64;

    template <typename To, typename From>
    To bitsAs (From value) noexcept
    {
        static_assert (sizeof (To) == sizeof (From));
        To result;
        std::memcpy (&result, &value, sizeof (To));
        return result;
    }

    /** 20 log10 (level), floored at the detector's floor; level 0 or below
        gives the floor. Within a few float steps of the library's log10 and
        written without calls or branches, so loops over it vectorise. */
    float detectorDb (float level) noexcept
    {
        // level = m * 2^e with m in [sqrt 0.5, sqrt 2): ln m by the series
        // of atanh in t = (m - 1) / (m + 1), |t| < 0.172, to t^9.
        const auto bits = bitsAs<std::int32_t> (level);
        const auto e = (bits - 0x3f3504f3) >> 23;
        const auto m = bitsAs<float> (bits - e * (1 << 23));
        const auto t = (m - 1.0f) / (m + 1.0f);
        const auto t2 = t * t;
        const auto lnM = 2.0f * t * (1.0f + t2 * (1.0f / 3.0f + t2 * (1.0f / 5.0f + t2 * (1.0f / 7.0f + t2 * (1.0f / 9.0f)))));
        const auto db = 6.0205999f * ((float) e + lnM * 1.4426950f);   // 20 log10 (2) * log2 (level)
        return level > 0.0f ? std::max (db, detectorFloorDb) : detectorFloorDb;
    }

    /** 10^(-reductionDb / 20), and silence from 100 dB of reduction on; like
        detectorDb, close to the library's pow and free of calls. */
    float gainFromReductionDb (float reductionDb) noexcept
    {
        // 2^z = 2^n * e^(f ln 2), n the nearest integer to z, |f| <= 0.5:
        // the exponential's series to the seventh power.
        const auto z = std::max (-reductionDb * 0.16609640f, -126.0f);   // log2 (10) / 20
        const auto n = (z + 12582912.0f) - 12582912.0f;                   // rounds to the nearest integer
        const auto x = (z - n) * 0.69314718f;
        const auto p = 1.0f + x * (1.0f + x * (0.5f + x * (1.0f / 6.0f + x * (1.0f / 24.0f + x * (1.0f / 120.0f
                            + x * (1.0f / 720.0f + x * (1.0f / 5040.0f)))))));
        const auto gain = bitsAs<float> (bitsAs<std::int32_t> (p) + (std::int32_t) n * (1 << 23));
        return reductionDb < 100.0f ? gain : 0.0f;
    }

    /** The largest |sample|: the same as the larger of each |sample|, without
        a loop the compiler keeps scalar. */
    float largestMagnitude (const float* samples, int numSamples) noexcept
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
        return std::max (-range.getStart(), range.getEnd());
    }

    float runBiquad (DY1CompressorEngine::Biquad& f, float x) noexcept
    {
        const auto y = f.b0 * x + f.z1;
        f.z1 = f.b1 * x - f.a1 * y + f.z2;
        f.z2 = f.b2 * x - f.a2 * y;
        return y;
    }
}

void DY1CompressorEngine::setHighPass (Biquad& filter, double cutoffHz, double sampleRate) noexcept
{
    const auto fc = std::min (cutoffHz, 0.45 * sampleRate);
    const auto w0 = 2.0 * 3.14159265358979323846 * fc / sampleRate;
    const auto alpha = std::sin (w0) / 1.414;
    const auto cosW0 = std::cos (w0);
    const auto a0 = 1.0 + alpha;

    filter.b0 = (float) ((1.0 + cosW0) * 0.5 / a0);
    filter.b1 = (float) (-(1.0 + cosW0) / a0);
    filter.b2 = filter.b0;
    filter.a1 = (float) (-2.0 * cosW0 / a0);
    filter.a2 = (float) ((1.0 - alpha) / a0);
}

float DY1CompressorEngine::staticGainReductionDb (float levelDb, float thresholdDb, float ratio, float kneeDb) noexcept
{
    const auto slope = 1.0f - 1.0f / std::max (ratio, 1.0f);
    const auto halfKnee = kneeDb * 0.5f;
    const auto over = levelDb - thresholdDb;

    if (over <= -halfKnee)
        return 0.0f;
    if (kneeDb <= 0.0001f || over >= halfKnee)
        return slope * over;

    const auto intoKnee = over + halfKnee;
    return slope * intoKnee * intoKnee / (2.0f * kneeDb);
}

void DY1CompressorEngine::prepare (double sampleRate)
{
    currentSampleRate = sampleRate;

    for (int channel = 0; channel < 2; ++channel)
    {
        scFilters[channel] = {};
        setHighPass (scFilters[channel], std::min (0.45 * sampleRate, 20.0), sampleRate);
        rmsSquare[channel] = 0.0f;
        grAverageDb[channel] = 0.0f;
        grEnvelopeDb[channel] = 0.0f;
    }

    inMeterDb = meterFloorDb;
    outMeterDb = meterFloorDb;
    grMeterDb = 0.0f;
}

DY1CompressorEngine::Meters DY1CompressorEngine::smoothMeters (float inputPeak, float outputPeak, float gainReductionMax, int numSamples)
{
    const auto inputDb = numSamples > 0 ? toDb (inputPeak, meterFloorDb) : meterFloorDb;
    const auto outputDb = numSamples > 0 ? toDb (outputPeak, meterFloorDb) : meterFloorDb;

    inMeterDb = smoothTowards (inMeterDb, inputDb);
    outMeterDb = smoothTowards (outMeterDb, outputDb);
    grMeterDb = smoothTowards (grMeterDb, numSamples > 0 ? gainReductionMax : 0.0f);

    return { inMeterDb, outMeterDb, grMeterDb };
}

DY1CompressorEngine::Meters DY1CompressorEngine::bypassBlock (float* const* channels, int numChannels, int numSamples)
{
    // The signal stays as it is; only the meters move.
    float peak = 0.0f;
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            peak = std::max (peak, std::abs (channels[channel][i]));

    const auto levelDb = toDb (peak, meterFloorDb);
    inMeterDb += 0.4f * (levelDb - inMeterDb);
    outMeterDb += 0.4f * (levelDb - outMeterDb);
    grMeterDb -= 0.4f * grMeterDb;

    return { inMeterDb, outMeterDb, grMeterDb };
}

DY1CompressorEngine::Meters DY1CompressorEngine::process (float* const* channels, int numChannels,
                                                          const float* const* keyChannels, int numKeyChannels,
                                                          int numSamples, const Settings& settings)
{
    numChannels = std::min (numChannels, 2);
    numKeyChannels = std::min (numKeyChannels, 2);

    const auto fs = (float) currentSampleRate;
    for (auto& filter : scFilters)
        setHighPass (filter, settings.sidechainHighPassHz, currentSampleRate);

    if (settings.bypass || numChannels <= 0)
        return bypassBlock (channels, std::max (numChannels, 0), numSamples);

    const auto attackStep = 1.0f - timeCoefficient (settings.attackMs, fs);
    const auto releaseStep = 1.0f - timeCoefficient (settings.releaseMs, fs);
    const auto slowStep = 1.0f - timeCoefficient (4.0f * settings.releaseMs, fs);
    const auto rmsStep = 1.0f - std::exp (-1.0f / (0.01f * fs));

    const auto makeup = std::pow (10.0f, settings.makeupDb / 20.0f);
    const auto mix = settings.mix;
    const auto isStereo = numChannels > 1;
    const auto keyIsStereo = numKeyChannels > 1;
    const auto hasKey = numKeyChannels > 0;

    float inputPeak = 0.0f, outputPeak = 0.0f, gainReductionMax = 0.0f;

    // The block goes in chunks, each in four passes: the recursive detector
    // and envelope run sample by sample, while the dB conversions, the gains
    // and the mix run over whole chunks, where the compiler vectorises them.
    float dry[2][chunkSize], filtered[2][chunkSize], levelDb[2][chunkSize], envelopeDb[2][chunkSize];

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const auto count = std::min (chunkSize, numSamples - start);

        // Read the dry and key samples before the output overwrites them
        // (the key may be the signal's own channels).
        for (int i = 0; i < count; ++i)
        {
            dry[0][i] = channels[0][start + i];
            dry[1][i] = isStereo ? channels[1][start + i] : dry[0][i];
        }

        // The detector works on squares in RMS mode and takes the root with
        // the dB conversion (levelDb holds the detected value until then).
        for (int i = 0; i < count; ++i)
        {
            float key[2] = { dry[0][i], dry[1][i] };
            if (hasKey)
            {
                key[0] = keyChannels[0][start + i];
                key[1] = keyIsStereo ? keyChannels[1][start + i] : key[0];
            }

            for (int c = 0; c < 2; ++c)
            {
                filtered[c][i] = runBiquad (scFilters[c], key[c]);
                if (settings.rmsDetector)
                {
                    rmsSquare[c] += rmsStep * (filtered[c][i] * filtered[c][i] - rmsSquare[c]);
                    levelDb[c][i] = std::max (rmsSquare[c], 0.0f);
                }
                else
                {
                    levelDb[c][i] = std::abs (filtered[c][i]);
                }
            }
        }

        // Linked, the louder channel's level counts for both. The root and
        // the dB conversion are monotonic, so converting the louder one
        // equals converting each and taking the larger.
        if (settings.stereoLink)
            for (int i = 0; i < count; ++i)
                levelDb[0][i] = levelDb[1][i] = std::max (levelDb[0][i], levelDb[1][i]);
        for (int c = 0; c < 2; ++c)
        {
            if (settings.rmsDetector)
                for (int i = 0; i < count; ++i)
                    levelDb[c][i] = std::sqrt (levelDb[c][i]);
            for (int i = 0; i < count; ++i)
                levelDb[c][i] = detectorDb (levelDb[c][i]);
        }

        for (int i = 0; i < count; ++i)
        {
            const auto advanceEnvelope = [&] (int c) noexcept
            {
                const auto reduction = staticGainReductionDb (levelDb[c][i], settings.thresholdDb, settings.ratio, settings.kneeDb);
                grAverageDb[c] += slowStep * (reduction - grAverageDb[c]);

                auto release = releaseStep;
                if (settings.autoRelease)
                {
                    const auto sustained = std::clamp (grAverageDb[c] / 6.0f, 0.0f, 1.0f);
                    release = releaseStep + sustained * (slowStep - releaseStep);
                }

                const auto step = reduction > grEnvelopeDb[c] ? attackStep : release;
                grEnvelopeDb[c] += step * (reduction - grEnvelopeDb[c]);
                envelopeDb[c][i] = grEnvelopeDb[c];
            };

            // Linked channels share one level, so once their envelopes agree
            // they stay equal: the right channel takes the left's result.
            const auto sharedEnvelope = settings.stereoLink && grEnvelopeDb[0] == grEnvelopeDb[1] && grAverageDb[0] == grAverageDb[1];
            advanceEnvelope (0);
            if (sharedEnvelope)
            {
                grAverageDb[1] = grAverageDb[0];
                grEnvelopeDb[1] = grEnvelopeDb[0];
                envelopeDb[1][i] = envelopeDb[0][i];
            }
            else
            {
                advanceEnvelope (1);
            }
        }

        // The gains, the mix and the peaks, each over the whole chunk.
        for (int c = 0; c < 2; ++c)
        {
            float result[chunkSize];
            if (settings.listen)
            {
                std::copy (filtered[c], filtered[c] + count, result);
            }
            else
            {
                for (int i = 0; i < count; ++i)
                    result[i] = gainFromReductionDb (envelopeDb[c][i]);
                for (int i = 0; i < count; ++i)
                    result[i] = mix * dry[c][i] * makeup * result[i] + (1.0f - mix) * dry[c][i];
            }

            gainReductionMax = std::max (gainReductionMax, juce::FloatVectorOperations::findMaximum (envelopeDb[c], count));
            inputPeak = std::max (inputPeak, largestMagnitude (dry[c], count));
            outputPeak = std::max (outputPeak, largestMagnitude (result, count));
            if (c == 0 || isStereo)
                std::copy (result, result + count, channels[c] + start);
        }
    }

    return smoothMeters (inputPeak, outputPeak, gainReductionMax, numSamples);
}
