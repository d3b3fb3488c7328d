/*
 * Turns the magnitudes of one transform into smoothed bar heights and held, slowly falling peak
 * marks. addMagnitudes finds each bar's bin, scales its magnitude to 0...1 and blends it into the
 * stored level; fallPeaks moves the marks between blocks. Levels, peaks and hold counts are
 * resized together, so one index fits all three.
 */
#include "ui/patch/SpectrumBars.h"

#include <algorithm>
#include <cmath>

SpectrumBars::SpectrumBars (int numberOfBars)
{
    resize (numberOfBars);
}

void SpectrumBars::resize (int numberOfBars)
{
    const auto n = (size_t) std::max (0, numberOfBars);
    levels.resize (n, 0.0f);
    peaks.resize (n, 0.0f);
    peakHold.resize (n, 0);
}

int SpectrumBars::binForBar (int bar) const noexcept
{
    const int n = size();
    const double position = n > 1 ? (double) bar / (double) (n - 1) : 0.0;
    const double frequency = minFrequency * std::pow ((double) maxFrequency / minFrequency, position);
    // With the defaults the first bar, 20 Hz, gives 0.93 and so bin 0; the last, 20 kHz, gives bin
    // 928.
    const int bin = (int) (frequency / (sampleRate * 0.5) * numBins);
    return bin <= 0 ? 0 : std::min (bin, numBins - 1);
}

float SpectrumBars::normalisedLevel (float magnitude) const noexcept
{
    // The -48 dB offset puts a full-scale sine (bin magnitude near 1024,
    // about +60 dB) above the top of the scale.
    const float decibels = magnitude > 0.0f ? std::max (20.0f * std::log10 (magnitude), -100.0f) - 48.0f : minDecibels;
    // Magnitude 1 is 0 dB, -48 after the offset, so 32 / 80 = 0.4.
    return std::clamp ((decibels - minDecibels) / (maxDecibels - minDecibels), 0.0f, 1.0f);
}

bool SpectrumBars::addMagnitudes (const float* magnitudes)
{
    bool moved = false;

    for (int i = 0; i < size(); ++i)
    {
        const auto bar = (size_t) i;
        const auto level = smoothing * levels[bar] + (1.0f - smoothing) * normalisedLevel (magnitudes[binForBar (i)]);
        moved = moved || std::abs (level - levels[bar]) > 0.001f;
        levels[bar] = level;

        if (levels[bar] > peaks[bar])
        {
            moved = moved || levels[bar] - peaks[bar] > 0.001f;
            peaks[bar] = levels[bar];
            peakHold[bar] = peakHoldTicks;
        }
    }

    return moved;
}

bool SpectrumBars::fallPeaks()
{
    bool changed = false;

    for (size_t bar = 0; bar < peaks.size(); ++bar)
    {
        if (peakHold[bar] > 0)
        {
            --peakHold[bar];
            continue;
        }

        const float fallen = peakDecay * peaks[bar];
        // A step is 5 % of the peak, so a mark comes to rest near 0.02.
        if (std::abs (fallen - peaks[bar]) > 0.001f)
        {
            peaks[bar] = fallen;
            changed = true;
        }
    }

    return changed;
}
