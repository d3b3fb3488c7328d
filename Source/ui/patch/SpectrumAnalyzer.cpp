/*
 * Collects samples into blocks, turns them into frequency magnitudes on a timer and draws them as
 * bars with peak marks over a grid. pushSample fills the fifo and copies a full block to fftData;
 * timerCallback windows and transforms it there and passes the result to bars, which paint reads.
 * nextBlockReady decides who may touch fftData: pushSample while it is false, the timer while it
 * is true.
 */
#include "ui/patch/SpectrumAnalyzer.h"

SpectrumAnalyzer::SpectrumAnalyzer()
{
    // 16 ms is about 60 looks per second for a finished block.
    startTimer (16);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    stopTimer();
}

void SpectrumAnalyzer::setNumberOfBars (int)
{
    bars.resize (128);
    repaint();
}

void SpectrumAnalyzer::pushSample (float sample) noexcept
{
    // A full fifo is handed over when the next sample arrives, which then becomes the first of the
    // new block. Nothing guards the fifo, so calls must not overlap.
    if (fifoIndex == fftSize)
    {
        // A block that still waits keeps its place; this one is dropped, so the
        // display never lags by more than a block.
        if (! nextBlockReady.load (std::memory_order_acquire))
        {
            // The transform works in place and needs room past fftSize; this clears what the last
            // one left there.
            std::fill (fftData.begin() + fftSize, fftData.end(), 0.0f);
            std::copy (fifo.begin(), fifo.end(), fftData.begin());
            // Set after both writes, with release order, so a timer that sees true also sees the
            // whole block.
            nextBlockReady.store (true, std::memory_order_release);
        }

        fifoIndex = 0;
    }

    fifo[(size_t) fifoIndex++] = sample;
}

void SpectrumAnalyzer::timerCallback()
{
    if (! nextBlockReady.load (std::memory_order_acquire))
    {
        if (bars.fallPeaks())
            repaint();
        return;
    }

    // The window must be applied before the transform, which replaces the samples in fftData with
    // magnitudes.
    window.multiplyWithWindowingTable (fftData.data(), (size_t) fftSize);
    fft.performFrequencyOnlyForwardTransform (fftData.data());
    const auto moved = bars.addMagnitudes (fftData.data());
    // Cleared once addMagnitudes has read the data; any earlier and pushSample could overwrite the
    // block in use.
    nextBlockReady.store (false, std::memory_order_release);

    // Silence keeps the bars where they are: nothing to draw.
    if (moved)
        repaint();
}

void SpectrumAnalyzer::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const auto bounds = getLocalBounds().toFloat();
    const juce::Colour background (backgroundColour);

    g.setGradientFill (juce::ColourGradient::vertical (background.brighter (0.1f), 0.0f, background.darker (0.2f), (float) h));
    g.fillRect (bounds);
    // A radial gradient, clear in the centre and about 30 % black (0x4c of 255) at the corner
    // distance, darkens the edges.
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, (float) w * 0.5f, (float) h * 0.5f,
                                             juce::Colours::black.withAlpha ((juce::uint8) 0x4c), 0.0f, 0.0f, true));
    g.fillRect (bounds);

    paintGrid (g, w, h);
    paintBars (g, w, h);
}

void SpectrumAnalyzer::paintGrid (juce::Graphics& g, int w, int h) const
{
    g.setFont (juce::Font (11.0f));
    const float logRange = std::log (bars.maxFrequency / bars.minFrequency);

    for (const float frequency : { 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f })
    {
        if (frequency < bars.minFrequency || frequency > bars.maxFrequency)
            continue;

        // Equal ratios get equal widths: 100 to 200 Hz spans as many pixels as 1000 to 2000 Hz.
        // Frequencies outside the range were skipped, as they would fall outside the width.
        const float x = std::log (frequency / bars.minFrequency) / logRange * (float) w;

        if (h > 0)
        {
            g.setColour (juce::Colour (gridColour));
            g.fillRect ((int) x, 0, 1, h);
        }

        // 500 reads "500" and 5000 reads "5.0k".
        const auto label = frequency < 1000.0f ? juce::String ((int) frequency)
                                               : juce::String (frequency / 1000.0f, 1) + "k";
        g.setColour (juce::Colour (textColour));
        g.drawText (label, juce::Rectangle<float> (x - 15.0f, (float) h - 20.0f, 30.0f, 15.0f), juce::Justification::centred, true);
    }

    for (int decibels = (int) bars.minDecibels; decibels <= (int) bars.maxDecibels; decibels += 20)
    {
        // Linear in decibels and measured upwards: minDecibels lies at y = h, maxDecibels at 0.
        const float y = (float) h - ((float) decibels - bars.minDecibels) / (bars.maxDecibels - bars.minDecibels) * (float) h;

        if (w > 0)
        {
            g.setColour (juce::Colour (gridColour));
            g.fillRect (0, (int) y, w, 1);
        }

        g.setColour (juce::Colour (textColour));
        g.drawText (juce::String (decibels) + "dB", juce::Rectangle<float> (5.0f, y - 8.0f, 35.0f, 16.0f),
                    juce::Justification::centredLeft, true);
    }
}

void SpectrumAnalyzer::paintBars (juce::Graphics& g, int w, int h) const
{
    const int n = bars.size();
    if (n <= 0)
        return;

    // At 640 pixels and 128 bars a slot is 5 pixels: a bar of 4 and a gap of 1.
    const float slot = (float) w / (float) n;
    const float barWidth = 0.8f * slot;
    const float baseline = (float) h - 25.0f;  // the frequency labels keep the bottom 25 pixels

    for (int i = 0; i < n; ++i)
    {
        const float x = (float) i * slot;
        const float level = bars.levels[(size_t) i] * baseline;
        const float peak = bars.peaks[(size_t) i] * baseline;

        if (level > 1.0f)
        {
            // level exceeds 1 here, so baseline is not 0. At h = 225 the baseline is 200; a stored
            // level of 0.5 gives 100 pixels and the middle colour for the whole bar.
            const float share = level / baseline;
            const juce::Colour colour (share < 0.33f ? barColourLow : share < 0.66f ? barColourMid : barColourHigh);

            // Painted before the bar so that it shows just as a rim, one pixel at the sides and
            // two above.
            if (share > 0.6f)
            {
                g.setColour (juce::Colour (glowColour));
                g.fillRoundedRectangle (x - 1.0f, baseline - level - 2.0f, barWidth + 2.0f, level + 2.0f, 2.0f);
            }

            g.setGradientFill (juce::ColourGradient::vertical (colour.brighter (0.3f), baseline - level, colour.darker (0.2f), baseline));
            g.fillRoundedRectangle (x, baseline - level, barWidth, level, 1.0f);
            g.setColour (colour.brighter (0.5f).withAlpha (colour.getAlpha()));
            g.fillRoundedRectangle (x, baseline - level, barWidth, 2.0f, 1.0f);
        }

        if (peak > 2.0f)
        {
            g.setColour (juce::Colour (peakColour));
            g.fillRoundedRectangle (x, baseline - peak - 1.0f, barWidth, 2.0f, 1.0f);
            // The half-transparent second mark reaches one pixel beyond the first on its four
            // sides, which softens the edge.
            g.setColour (juce::Colour (peakColour).withAlpha ((juce::uint8) 0x80));
            g.fillRoundedRectangle (x - 1.0f, baseline - peak - 2.0f, barWidth + 2.0f, 4.0f, 2.0f);
        }
    }
}
