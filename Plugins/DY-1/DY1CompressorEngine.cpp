#include "DY1CompressorEngine.h"

#include <algorithm>
#include <cmath>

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

    for (int i = 0; i < numSamples; ++i)
    {
        // Read the dry and key samples before the output overwrites them
        // (the key may be the signal's own channels).
        const float dry[2] = { channels[0][i], isStereo ? channels[1][i] : channels[0][i] };
        inputPeak = std::max ({ inputPeak, std::abs (dry[0]), std::abs (dry[1]) });

        float key[2] = { dry[0], dry[1] };
        if (hasKey)
        {
            key[0] = keyChannels[0][i];
            key[1] = keyIsStereo ? keyChannels[1][i] : key[0];
        }
        else if (! isStereo)
        {
            key[1] = key[0];
        }

        float filtered[2], levelDb[2];
        for (int c = 0; c < 2; ++c)
        {
            filtered[c] = runBiquad (scFilters[c], key[c]);

            float level = std::abs (filtered[c]);
            if (settings.rmsDetector)
            {
                rmsSquare[c] += rmsStep * (filtered[c] * filtered[c] - rmsSquare[c]);
                level = std::sqrt (std::max (rmsSquare[c], 0.0f));
            }
            levelDb[c] = toDb (level, detectorFloorDb);
        }

        if (settings.stereoLink)
            levelDb[0] = levelDb[1] = std::max (levelDb[0], levelDb[1]);

        float out[2];
        for (int c = 0; c < 2; ++c)
        {
            const auto reduction = staticGainReductionDb (levelDb[c], settings.thresholdDb, settings.ratio, settings.kneeDb);
            grAverageDb[c] += slowStep * (reduction - grAverageDb[c]);

            auto release = releaseStep;
            if (settings.autoRelease)
            {
                const auto sustained = std::clamp (grAverageDb[c] / 6.0f, 0.0f, 1.0f);
                release = releaseStep + sustained * (slowStep - releaseStep);
            }

            const auto step = reduction > grEnvelopeDb[c] ? attackStep : release;
            grEnvelopeDb[c] += step * (reduction - grEnvelopeDb[c]);
            gainReductionMax = std::max (gainReductionMax, grEnvelopeDb[c]);

            const auto gain = grEnvelopeDb[c] < 100.0f ? std::pow (10.0f, -grEnvelopeDb[c] / 20.0f) : 0.0f;
            out[c] = settings.listen ? filtered[c]
                                     : mix * dry[c] * makeup * gain + (1.0f - mix) * dry[c];
        }

        channels[0][i] = out[0];
        if (isStereo)
            channels[1][i] = out[1];
        outputPeak = std::max ({ outputPeak, std::abs (out[0]), std::abs (out[1]) });
    }

    return smoothMeters (inputPeak, outputPeak, gainReductionMax, numSamples);
}
