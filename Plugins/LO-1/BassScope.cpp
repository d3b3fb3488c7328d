/*
 * Collects output samples in two rings and turns them into an oscilloscope, a band spectrum and a
 * level meter. pushSamples writes the rings and the running peak; tick, driven by the timer,
 * transforms the newest window, moves the meter and flash, and asks for a repaint. paint then
 * draws from the smoothed values and a copy of the wave ring, so apart from reading the flash it
 * needs the lock just for that copy. The lock guards the rings, their positions, the peak and the
 * flash, while an atomic flag tells tick that enough new samples have arrived for another
 * transform.
 */
#include "BassScope.h"

#include <cmath>

namespace
{
    juce::Colour alphaOf (juce::uint32 argb, float alpha)
    {
        // Replaces the alpha of argb instead of scaling it; 0.25 becomes 64 of 255.
        return juce::Colour (argb).withAlpha ((juce::uint8) juce::jlimit (0, 255, (int) std::lround (alpha * 255.0f)));
    }

    // Round half away from zero, as the meter's segment counts do.
    int segmentsFor (float decibels)
    {
        // Maps -60 to +3 dB onto 0 to 28 segments and clamps outside that range: -28.5 dB gives 14
        // and 0 dB gives 27.
        return (int) std::lround (juce::jlimit (0.0f, 1.0f, (decibels + 60.0f) / 63.0f) * 28.0f);
    }
}

BassScope::BassScope()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    // 22 ms is about 45 ticks a second, the rate the hold time in tick counts on; the smoothing
    // and fade steps are per tick too, so a new interval changes their speed.
    startTimer (22);
}

BassScope::~BassScope()
{
    // Ends the callbacks before the members that tick uses are destroyed.
    stopTimer();
}

// Nothing to store: paint works out its geometry from the current size each time.
void BassScope::resized() {}

void BassScope::pushSamples (const float* samples, int count)
{
    const juce::ScopedLock scoped (lock);
    for (int i = 0; i < count; ++i)
    {
        const auto sample = samples[i];
        waveRing[(size_t) waveWritePos] = sample;
        waveWritePos = (waveWritePos + 1) % ringSize;
        fftFifo[(size_t) fifoWritePos] = sample;
        fifoWritePos = (fifoWritePos + 1) % ringSize;
        // Raises the flag on every 512th sample, so successive windows can overlap by three
        // quarters. Hops that complete between two ticks merge into one transform of the latest
        // 2048 samples.
        if (fifoCount >= 511)
        {
            fifoCount = 0;
            fftReady.store (true, std::memory_order_release);
        }
        else
        {
            ++fifoCount;
        }
        // Keeps the highest magnitude since the last tick, so a short click between ticks still
        // reaches the meter.
        peakLevel = std::max (peakLevel, std::abs (sample));
    }
}

void BassScope::notifyTriggered()
{
    const juce::ScopedLock scoped (lock);
    // tick takes 0.04 off each time, so the flash lasts about 25 ticks, a little over half a
    // second.
    flash = 1.0f;
}

float BassScope::getFlash() const
{
    const juce::ScopedLock scoped (lock);
    return flash;
}

void BassScope::tick()
{
    if (fftReady.exchange (false))
    {
        // Twice the transform size, because JUCE's frequency-only transform uses the second half
        // as working space.
        std::array<float, 2 * ringSize> work {};
        {
            const juce::ScopedLock scoped (lock);
            // The write position is also the oldest sample, so starting there puts the window in
            // time order. The lock covers the copy alone, and the transform runs outside it.
            for (int i = 0; i < ringSize; ++i)
                work[(size_t) i] = fftFifo[(size_t) ((fifoWritePos + i) % ringSize)];
        }
        window.multiplyWithWindowingTable (work.data(), (size_t) ringSize);
        fft.performFrequencyOnlyForwardTransform (work.data());
        // Dividing by the window length makes levels independent of it: a steady full-scale sine
        // centred on a bin settles at 0.5, about -6 dB. Each transform contributes 45 percent,
        // which calms the bars.
        for (size_t i = 0; i < smoothedSpectrum.size(); ++i)
            smoothedSpectrum[i] = 0.55f * smoothedSpectrum[i] + 0.45f * (work[i] / (float) ringSize);
    }

    float peak;
    {
        const juce::ScopedLock scoped (lock);
        peak = peakLevel;
        // Lowers the stored peak by about 1.4 dB a tick instead of clearing it, so the meter falls
        // gradually; a louder sample raises it again at once.
        peakLevel = 0.85f * peak;
    }
    // The inner floor keeps log10 away from zero; silence reads as -100 dB.
    const auto decibels = std::max (20.0f * std::log10 (std::max (peak, 1.0e-6f)), -100.0f);
    levelDb = 0.55f * levelDb + 0.45f * decibels;
    // Compares the unsmoothed level, so the hold catches peaks that levelDb is still rising
    // towards.
    if (decibels > holdDb)
    {
        holdDb = decibels;
        holdTime = 1.4f;
    }
    else
    {
        // After about 63 ticks (1.4 s) without a new maximum, the hold sinks 0.6 dB a tick until
        // it reaches -60 dB or a louder level takes over.
        holdTime -= 1.0f / 45.0f;
        if (holdTime < 0.0f)
            holdDb = std::max (holdDb - 0.6f, -60.0f);
    }

    {
        const juce::ScopedLock scoped (lock);
        if (flash > 0.0f)
            flash = std::max (flash - 0.04f, 0.0f);
    }

    repaint();
}

std::pair<int, int> BassScope::bandBins (int band) const noexcept
{
    // The exponents run from log10 of 25 to log10 of 2200, so bands are equally wide in pitch,
    // each about 7 percent above the one before.
    const auto lowHz = std::pow (10.0, 1.39794 + 1.9444827 * band / (double) numBands);
    const auto highHz = std::pow (10.0, 1.39794 + 1.9444827 * (band + 1) / (double) numBands);
    // Bin 0, the DC offset, is left out. At 48 kHz a bin is 23.4 Hz wide: band 0 reads { 1, 2 }
    // and band 63 reads { 87, 94 }. Low bands can share a bin.
    const auto first = juce::jlimit (1, 1023, (int) std::floor (lowHz / sampleRate * ringSize));
    auto end = std::min (1024, (int) std::ceil (highHz / sampleRate * ringSize));
    // Guarantees at least one bin. At 192 kHz band 0 lies below bin 1, so first is clamped to 1,
    // end comes out as 1 too and is moved to 2.
    if (end <= first)
        end = first + 1;
    return { first, end };
}

float BassScope::bandLevel (int band) const noexcept
{
    const auto [first, end] = bandBins (band);
    float magnitude = 0.0f;
    // Takes the strongest bin, not the average, so a single partial keeps its height in a wide
    // band.
    for (int bin = first; bin < end; ++bin)
        magnitude = std::max (magnitude, smoothedSpectrum[(size_t) bin]);
    const auto decibels = std::max (20.0f * std::log10 (std::max (magnitude, 1.0e-6f)), -100.0f);
    // -80 dB or less is an empty bar, -40 dB half and 0 dB full.
    return juce::jlimit (0.0f, 1.0f, (decibels + 80.0f) / 80.0f);
}

void BassScope::paint (juce::Graphics& g)
{
    // Splits the area into waveform above spectrum, with the meter on the right. At 402 by 202
    // pixels: t = 320 wide, o = 78.4 for the wave, sh = 57.6 for the spectrum, and the meter at mx
    // = 347. The max and min calls keep sizes from going negative in a tiny component.
    const auto e = std::max ((float) getWidth() - 2.0f, 0.0f);
    const auto f = std::max ((float) getHeight() - 2.0f, 0.0f);
    const auto h = std::max (f - 56.0f, 0.0f);
    const auto sh = 0.4f * h;
    const auto m = std::max (e - 32.0f, 0.0f);
    const auto mw = std::min (m, 38.0f);
    const auto mx = 17.0f + m - mw;
    const auto t = (m - mw) - std::min (m - mw, 10.0f);
    const auto o = (h - sh) - std::min (h - sh, 8.0f);
    const auto yc = 29.0f + o / 2.0f;
    const auto yb = 29.0f + h;
    const auto yt = yb - sh;

    g.setGradientFill ({ juce::Colour (0xff0e1620), e / 2 + 1, 1, juce::Colour (0xff05080c), e / 2 + 1, f + 1, false });
    g.fillRoundedRectangle (1, 1, e, f, 14.0f);
    g.setGradientFill ({ juce::Colour (0x00000000), e / 2 + 1, f / 2 + 1, juce::Colour (0x66000000), e + 1, f + 1, true });
    g.fillRoundedRectangle (2, 2, std::max (e - 2, 0.0f), std::max (f - 2, 0.0f), 13.0f);

    g.setColour (juce::Colour (0x12a8d0ff));
    for (auto fraction : { 0.25f, 0.5f, 0.75f })
        g.drawLine (17, 29 + fraction * o, 17 + t, 29 + fraction * o, 0.7f);
    g.setColour (juce::Colour (0x33a8d0ff));
    g.drawLine (17, yc, 17 + t, yc, 1.0f);
    g.setColour (juce::Colour (0x10a8d0ff));
    for (int k = 1; k <= 9; ++k)
        g.drawLine (17 + 0.1f * (float) k * t, 29, 17 + 0.1f * (float) k * t, 29 + o, 0.5f);

    const auto columns = (int) t;
    // Below four columns the trace is skipped, but the spectrum and meter are still drawn.
    if (columns >= 4)
    {
        std::vector<float> copy ((size_t) ringSize);
        int writePos;
        {
            const juce::ScopedLock scoped (lock);
            std::copy (waveRing.begin(), waveRing.end(), copy.begin());
            writePos = waveWritePos;
        }

        // A sample of +1 or -1 reaches 46 percent of the height from the centre, leaving a small
        // margin at either edge.
        const auto scale = 0.46f * o;
        const auto yOf = [yc, scale] (float value) { return yc - value * scale; };
        juce::Path upper, lower, envelope;
        std::vector<float> highs ((size_t) columns), lows ((size_t) columns);
        for (int j = 0; j < columns; ++j)
        {
            // Each column covers a slice of the ring, oldest at the left: with 320 columns, column
            // 0 takes samples 0 to 5 and column 1 takes 6 to 11. Keeping both extremes preserves
            // peaks that picking one sample would miss.
            const auto from = (int) ((float) j / (float) columns * ringSize);
            const auto to = (int) ((float) (j + 1) / (float) columns * ringSize);
            float high = 0.0f, low = 0.0f;
            for (int k = from; k < to; ++k)
            {
                const auto value = copy[(size_t) ((writePos + k) % ringSize)];
                high = std::max (high, value);
                low = std::min (low, value);
            }
            highs[(size_t) j] = juce::jlimit (-1.0f, 1.0f, high);
            lows[(size_t) j] = juce::jlimit (-1.0f, 1.0f, low);
        }

        const auto xOf = [t, columns] (int j) { return 17.0f + (float) j * t / (float) columns; };
        upper.startNewSubPath (17, yOf (highs[0]));
        lower.startNewSubPath (17, yOf (lows[0]));
        envelope.startNewSubPath (17, yOf (highs[0]));
        for (int j = 1; j < columns; ++j)
        {
            upper.lineTo (xOf (j), yOf (highs[(size_t) j]));
            lower.lineTo (xOf (j), yOf (lows[(size_t) j]));
            envelope.lineTo (xOf (j), yOf (highs[(size_t) j]));
        }
        // Runs back along the lows, so the outline closes around the area between both traces.
        for (int j = columns - 1; j >= 0; --j)
            envelope.lineTo (xOf (j), yOf (lows[(size_t) j]));
        envelope.closeSubPath();

        g.setGradientFill ({ juce::Colour (0x884d9eff), 0, 29, juce::Colour (0x224d9eff), 0, 29 + o, false });
        g.fillPath (envelope);

        // Wide faint strokes come first and the thin bright one last, which gives the line its
        // glow.
        const std::pair<juce::uint32, float> strokes[] { { 0x224d9eff, 8.0f }, { 0x554d9eff, 3.5f }, { 0xffd2e7ff, 1.4f } };
        for (const auto* path : { &upper, &lower })
            for (const auto& [colour, width] : strokes)
            {
                g.setColour (juce::Colour (colour));
                g.strokePath (*path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }

        if (const auto strength = getFlash(); strength > 0.0f)
        {
            g.setGradientFill ({ alphaOf (0xffe8f3ff, strength * 0.25f), 17 + t / 2, yc,
                                 alphaOf (0xffe8f3ff, 0.0f), 17 + t, 29 + o, true });
            g.fillRect (17.0f, 29.0f, t, o);
        }
    }

    g.setColour (juce::Colour (0x22a8d0ff));
    g.drawRoundedRectangle (17, yt, std::max (t, 0.0f), std::max (sh, 0.0f), 4.0f, 0.6f);

    // 64 bars and 63 one-pixel gaps fill the width: t = 320 gives bars of about 4 pixels.
    const auto barWidth = (t - 63.0f) / 64.0f;
    for (int band = 0; band < numBands; ++band)
    {
        const auto barHeight = sh * bandLevel (band);
        const auto x = 17.0f + (float) band * (barWidth + 1.0f);
        // The gradient spans the full spectrum height whatever the bar's height, so a colour marks
        // the same level in every bar.
        g.setGradientFill ({ juce::Colour (0xff2456c4), x, yb, juce::Colour (0xff8ce0ff), x, yt, false });
        g.fillRoundedRectangle (x, yb - barHeight, barWidth, barHeight, 1.5f);
        if (barHeight > 2.0f)
        {
            g.setColour (juce::Colour (0xd9d2e7ff));
            g.fillRoundedRectangle (x, yb - barHeight, barWidth, std::min (barHeight, 2.0f), 1.0f);
        }
    }

    g.setColour (juce::Colour (0x33a8d0ff));
    g.drawLine (17, yb, 17 + t, yb, 1.0f);

    g.setGradientFill ({ juce::Colour (0xff111922), mx + mw / 2, 29, juce::Colour (0xff050a10), mx + mw / 2, yb, false });
    g.fillRoundedRectangle (mx, 29, mw, h, 5.0f);
    g.setColour (juce::Colour (0xff262e3a));
    g.drawRoundedRectangle (mx, 29, mw, h, 5.0f, 1.0f);

    const auto segmentWidth = std::max (mw - 10.0f, 0.0f);
    const auto inner = std::max (h - 16.0f, 0.0f);
    const auto step = (inner - 2.0f) / 28.0f;
    const auto lit = segmentsFor (levelDb);
    const auto holdIndex = segmentsFor (holdDb);
    for (int k = 0; k < 28; ++k)
    {
        // Segment 0 is at the bottom. Each step includes a 1.5-pixel gap, and the top segment
        // starts at y = 40 whatever the height.
        const juce::Rectangle<float> segment (mx + 5, inner + 38 - (float) (k + 1) * step, segmentWidth, step - 1.5f);
        const auto r = (float) k / 28.0f;
        // Segments 0 to 18 shade from blue towards cyan, 19 to 23 are amber and 24 to 27 red.
        const auto colour = r < 0.65f ? juce::Colour::fromHSV (0.58f - 0.12f * r, 0.85f, 1.0f, 1.0f)
                                      : juce::Colour (r < 0.85f ? 0xffffd070 : 0xffff5060);
        // Segments below the count are lit. The hold mark sits one above its own count, at index
        // holdIndex, and a count of 0 shows none.
        if (k < lit || (holdIndex > 0 && k == holdIndex))
        {
            g.setColour (colour);
            g.fillRoundedRectangle (segment, 1.5f);
            g.setColour (juce::Colour (0x44ffffff));
            g.drawRoundedRectangle (segment, 1.5f, 0.6f);
        }
        else
        {
            g.setColour (colour.withAlpha ((juce::uint8) 0x1a));
            g.fillRoundedRectangle (segment, 1.5f);
        }
    }

    g.setColour (juce::Colour (0x99a8d0ff));
    g.setFont (juce::Font (8.5f, juce::Font::bold));
    g.drawText ("OUT", juce::Rectangle<int> ((int) mx, (int) yb - 14, (int) mw, 12), juce::Justification::centred, true);

    g.setColour (juce::Colour (0xff262e3a));
    g.drawRoundedRectangle (1, 1, e, f, 14.0f, 1.0f);

    g.setColour (juce::Colour (0xaa4d9eff));
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    // The middle dot is not ASCII, so the text has to be decoded as UTF-8.
    g.drawText (juce::String::fromUTF8 ("BASS  SCOPE  \xc2\xb7  SPECTRUM"), juce::Rectangle<float> (15, 7, 280, 14),
                juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0x88e8e8e8));
    g.setFont (juce::Font (10.5f, juce::Font::plain));
    g.drawText (juce::String (levelDb, 1) + " dB  " + juce::String::fromUTF8 ("\xc2\xb7") + "  peak " + juce::String (holdDb, 1) + " dB",
                juce::Rectangle<float> ((float) ((int) (e + 1) - 240), 7, 226, 14), juce::Justification::centredRight, true);
}
