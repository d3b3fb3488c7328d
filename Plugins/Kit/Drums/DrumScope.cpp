/*
 * Draws a pre-rendered drum hit as a min/max waveform and runs a playhead over it. A timer tick
 * re-renders the preview if it was marked stale, advances the playhead and requests a repaint;
 * painting then works from the stored samples and a plot geometry computed afresh from the
 * component's size. The derived display supplies the samples and the travel time, and its hooks
 * run at fixed points of the tick and of the painting. Playhead state is touched under the lock,
 * while the preview buffers are used without it.
 */
#include "DrumScope.h"

#include <cmath>

namespace
{
    // Curved joints and round caps keep steep jumps between neighbouring columns from growing the
    // spikes that mitred joints would give.
    const juce::PathStrokeType glowStroke (float width)
    {
        return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    }
}

// Dividing as double first keeps the fraction and avoids the integer overflow of column *
// previewLength. Column 128 of 512 in a 25600-sample preview gives 6400; column 512 would give
// 25600 and is limited to 25599.
int DrumScope::Plot::firstSampleOf (int column) const noexcept
{
    if (columns <= 0 || previewLength <= 0)
        return 0;
    const auto index = (int) ((double) column / columns * previewLength);
    return juce::jlimit (0, previewLength - 1, index);
}

// The buffers are sized from the parameter, not from isStereo, because that member is declared
// after them and is not yet initialised here. Nothing is rendered yet: renderPreview is pure
// virtual and cannot be dispatched to the derived class during base construction.
DrumScope::DrumScope (Palette scopePalette, int previewLength, bool stereo)
    : previewLeft ((size_t) previewLength, 0.0f),
      previewRight (stereo ? (size_t) previewLength : 0u, 0.0f),
      palette (std::move (scopePalette)),
      isStereo (stereo)
{
    // The rounded corners leave pixels unpainted, so the parent has to be drawn behind them.
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

DrumScope::~DrumScope()
{
    stopTimer();
}

void DrumScope::startDisplay()
{
    // The first paint already has a waveform; needsRebuild stays set, so the
    // first tick renders once more from the editor's fresh snapshot.
    rebuild();
    startTimer (22);
}

// Also refreshes displaySeconds, which sets the playhead's speed, and the peak over both channels.
// In mono the right buffer is empty and adds nothing.
void DrumScope::rebuild()
{
    displaySeconds = renderPreview();

    float largest = 0.0f;
    for (const auto* samples : { &previewLeft, &previewRight })
        for (auto sample : *samples)
            largest = juce::jmax (largest, std::abs (sample));
    peak = largest;
}

// A hit during a running sweep starts it over from the left. The velocity floor of 0.1 keeps the
// dot visible for very soft hits, and the hook receives the limited value, not the original.
void DrumScope::notifyTriggered (float velocity)
{
    const juce::ScopedLock scoped (lock);
    flashActive = true;
    flashPos = 0.0f;
    flashVelocity = juce::jlimit (0.1f, 1.0f, velocity);
    triggered (flashVelocity);
}

// Nothing is cached per size; getPlot works from the current bounds at each call.
void DrumScope::resized() {}

void DrumScope::timerCallback()
{
    // Done before the playhead moves, so that this tick already uses the new displaySeconds.
    if (needsRebuild)
    {
        rebuild();
        needsRebuild = false;
    }

    tickBeforeFlash();

    {
        const juce::ScopedLock scoped (lock);
        if (flashActive)
        {
            // Each tick adds its share of the travel time: at 0.6 s that is about 0.037, so the
            // sweep takes about 27 ticks. It counts ticks, not clock time, so delayed ticks slow
            // the playhead down.
            flashPos += 0.022222223f / displaySeconds;
            if (flashPos >= 1.0f)
                flashActive = false;
        }
    }

    tickAfterFlash();
    repaint();
}

// Leaves 16 px at the sides and 26 px above and below inside the 1 px panel margin. A 600 x 260
// component without a reserved strip gives a plot of 566 x 206 with its centre at y = 130. The
// width is a whole number, so there is one column per pixel; small sizes end at zero, not below.
DrumScope::Plot DrumScope::getPlot() const
{
    Plot plot;
    const auto w = (float) juce::jmax (getWidth() - 2, 0);
    const auto h = (float) juce::jmax (getHeight() - 2, 0);
    plot.width = juce::jmax (w - 32.0f, 0.0f);
    plot.height = juce::jmax (h - 52.0f, 0.0f);
    if (reservedBelowPlot() > 0.0f)
        plot.height = juce::jmax (plot.height - reservedBelowPlot(), 0.0f);
    plot.centreY = plot.y0 + 0.5f * plot.height;
    plot.columns = (int) plot.width;
    plot.columnWidth = plot.columns > 0 ? plot.width / (float) plot.columns : 0.0f;
    plot.previewLength = (int) previewLeft.size();
    return plot;
}

// Fills the lane at once but only collects its outlines in top and bottom, so that the caller can
// stroke them after all fills are down.
void DrumScope::paintLane (juce::Graphics& g, const Plot& plot, const std::vector<float>& samples, float centre, float scale,
                           juce::Path& top, juce::Path& bottom)
{
    const auto length = (int) samples.size();
    std::vector<juce::Point<float>> upper ((size_t) plot.columns), lower ((size_t) plot.columns);

    for (int column = 0; column < plot.columns; ++column)
    {
        // One column's end is the next one's begin, so neighbours neither overlap nor leave a gap.
        // With 512 columns and 25600 samples, column 1 covers samples 50 to 99.
        auto begin = juce::jmax (0, (int) ((double) column / plot.columns * length));
        auto end = juce::jlimit (0, juce::jmax (length - 1, 0), (int) ((double) (column + 1) / plot.columns * length));

        // Starting from zero makes the fill reach the centre line even where all samples have one
        // sign, and leaves a column without samples flat on it.
        float highest = 0.0f, lowest = 0.0f;
        for (auto index = begin; index < end; ++index)
        {
            highest = juce::jmax (highest, samples[(size_t) index]);
            lowest = juce::jmin (lowest, samples[(size_t) index]);
        }
        highest = juce::jlimit (-1.0f, 1.0f, highest);
        lowest = juce::jlimit (-1.0f, 1.0f, lowest);

        const auto x = plot.columnX (column);
        upper[(size_t) column] = { x, centre - scale * highest };
        lower[(size_t) column] = { x, centre - scale * lowest };
    }

    juce::Path fill;
    for (int column = 0; column < plot.columns; ++column)
    {
        const auto point = upper[(size_t) column];
        if (column == 0)
        {
            top.startNewSubPath (point);
            fill.startNewSubPath (point);
        }
        else
        {
            top.lineTo (point);
            fill.lineTo (point);
        }
    }
    // Walking back from right to left along the lower edge closes the outline into one band that
    // does not cross itself.
    for (int column = plot.columns; --column >= 0;)
        fill.lineTo (lower[(size_t) column]);
    fill.closeSubPath();

    for (int column = 0; column < plot.columns; ++column)
    {
        if (column == 0)
            bottom.startNewSubPath (lower[0]);
        else
            bottom.lineTo (lower[(size_t) column]);
    }

    // The gradient spans the whole plot, not the lane, so two stereo lanes share one run of
    // colour.
    g.setGradientFill (juce::ColourGradient (palette.fill1, 0.0f, plot.y0, palette.fill2, 0.0f, plot.y0 + plot.height, false));
    g.fillPath (fill);
}

void DrumScope::paint (juce::Graphics& g)
{
    const auto w = (float) juce::jmax (getWidth() - 2, 0);
    const auto h = (float) juce::jmax (getHeight() - 2, 0);
    const juce::Rectangle<float> panel (1.0f, 1.0f, w, h);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0e1620), 1.0f + w / 2.0f, 1.0f,
                                             juce::Colour (0xff05080c), 1.0f + w / 2.0f, 1.0f + h, false));
    g.fillRoundedRectangle (panel, 12.0f);

    // The second point is the bottom-right corner, so the shade grows from clear in the centre to
    // 40 % black at the corners.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x00000000), 1.0f + w / 2.0f, 1.0f + h / 2.0f,
                                             juce::Colour (0x66000000), 1.0f + w, 1.0f + h, true));
    g.fillRoundedRectangle ({ 2.0f, 2.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) }, 11.0f);

    const auto plot = getPlot();
    const auto right = plot.x0 + plot.width, bottomY = plot.y0 + plot.height;

    g.setColour (palette.gridA);
    for (auto fraction : { 0.25f, 0.5f, 0.75f })
        g.drawLine (plot.x0, plot.y0 + plot.height * fraction, right, plot.y0 + plot.height * fraction, 0.7f);
    g.setColour (palette.gridB);
    g.drawLine (plot.x0, plot.centreY, right, plot.centreY, 1.0f);
    g.setColour (palette.gridC);
    for (int tenth = 1; tenth <= 9; ++tenth)
        g.drawLine (plot.x0 + plot.width * (float) tenth * 0.1f, plot.y0, plot.x0 + plot.width * (float) tenth * 0.1f, bottomY, 0.5f);

    // Ends the painting here, so a very narrow display shows just background and grid, without
    // border, texts or hooks.
    if (plot.columns <= 4)
        return;

    std::vector<juce::Path> outlines;
    if (isStereo)
    {
        // Each lane reaches 0.231 of the plot height from its own centre. With the centres 0.22
        // off the middle, the outer reach is 0.451, close to the mono lane's 0.45.
        const auto scale = 0.42f * 0.55f * plot.height;
        outlines.resize (4);
        paintLane (g, plot, previewLeft, plot.centreY - 0.22f * plot.height, scale, outlines[0], outlines[1]);
        paintLane (g, plot, previewRight, plot.centreY + 0.22f * plot.height, scale, outlines[2], outlines[3]);
    }
    else
    {
        outlines.resize (2);
        paintLane (g, plot, previewLeft, plot.centreY, 0.45f * plot.height, outlines[0], outlines[1]);
    }

    // The order decides what covers what: outline by outline, a later outline's glow lies over the
    // earlier ones; stroke by stroke, each pass lies over the previous pass of every outline.
    if (palette.glowEachOutlineInTurn)
    {
        for (const auto& outline : outlines)
            for (int stroke = 0; stroke < 3; ++stroke)
            {
                g.setColour (palette.glowColours[stroke]);
                g.strokePath (outline, glowStroke (palette.glowWidths[stroke]));
            }
    }
    else
    {
        for (int stroke = 0; stroke < 3; ++stroke)
            for (const auto& outline : outlines)
            {
                g.setColour (palette.glowColours[stroke]);
                g.strokePath (outline, glowStroke (palette.glowWidths[stroke]));
            }
    }

    // Drawn over the waveform but under the playhead; paintAfterPlayhead below draws over both,
    // after the lock is released.
    paintOverlays (g, plot);

    {
        const juce::ScopedLock scoped (lock);
        if (flashActive)
        {
            const auto x = plot.x0 + juce::jlimit (0.0f, 1.0f, flashPos) * plot.width;
            g.setColour (palette.playhead1);
            g.drawLine (x, plot.y0, x, bottomY, 3.0f);
            g.setColour (palette.playhead2);
            g.drawLine (x, plot.y0, x, bottomY, 1.0f);

            // Velocity 0.1 gives a radius of 4.6 px and full velocity 10 px; the white core has
            // half that radius.
            const auto radius = flashVelocity * 6.0f + 4.0f;
            g.setColour (palette.dot1);
            g.fillEllipse (x - radius, plot.centreY - radius, radius * 2.0f, radius * 2.0f);
            g.setColour (juce::Colours::white);
            g.fillEllipse (x - radius / 2.0f, plot.centreY - radius / 2.0f, radius, radius);
        }
    }

    paintAfterPlayhead (g, plot);

    g.setColour (juce::Colour (0xff262e3a));
    g.drawRoundedRectangle (panel, 12.0f, 1.0f);

    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.setColour (palette.titleColour);
    g.drawText (palette.title, juce::Rectangle<float> (15.0f, 7.0f, (float) palette.titleWidth, 14.0f), juce::Justification::centredLeft, true);

    g.setFont (juce::Font (10.5f, juce::Font::plain));
    g.setColour (juce::Colour (0x88e8e8e8));
    // The box ends 14 px inside the panel's right edge, mirroring the title's 14 px inset on the
    // left.
    const auto summaryX = (float) ((int) (w + 1.0f) - palette.summaryWidth);
    g.drawText (getSummary(), juce::Rectangle<float> (summaryX, 7.0f, (float) (palette.summaryWidth - 14), 14.0f),
                juce::Justification::centredRight, true);
}

void DrumScope::paintPitchSweep (juce::Graphics& g, const Plot& plot, float tune, float pitchAmt, float pitchTime, float capHz)
{
    // Per-sample factor for a fall to 1/1000 over pitchTime at 44.1 kHz: 50 ms is 2205 samples.
    // The minimum of one sample avoids a division by zero at 0 ms.
    const auto factor = std::exp (-6.9077554 / juce::jmax ((double) pitchTime * 0.001 * 44100.0, 1.0));
    juce::Path curve;
    for (int column = 0; column < plot.columns; ++column)
    {
        const auto first = plot.firstSampleOf (column);
        const auto frequency = tune * std::pow (2.0, (pitchAmt / 12.0) * std::pow (factor, (double) first));
        // Height is logarithmic from 20 Hz at the bottom to 1000 Hz at the top, as 1.69897 is
        // log10 (50). A tune of 60 Hz with 24 semitones starts at 240 Hz: 240 / 20 = 12, and log10
        // (12) / 1.69897 is about 0.64. Below 20 Hz the curve stays on the bottom line.
        auto value = frequency < 5.0 ? 0.25 : juce::jmin (frequency, (double) capHz) / 20.0;
        value = juce::jmax (value, 1.0);
        const auto height = juce::jmin (std::log10 (value) / 1.69897, 1.0);
        const juce::Point<float> point (plot.columnX (column), plot.y0 + 4.0f + 0.3f * plot.height * (float) (1.0 - height));
        if (column == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    g.setColour (juce::Colour (0x66ffaa55));
    g.strokePath (curve, juce::PathStrokeType (1.4f));
}

void DrumScope::strokeDashed (juce::Graphics& g, const juce::Path& path, float width, float on, float off, juce::Colour colour)
{
    juce::Path dashed;
    // Lengths alternate between drawn and skipped, and JUCE requires an even number of them.
    const float pattern[] { on, off };
    juce::PathStrokeType (width).createDashedStroke (dashed, path, pattern, 2);
    g.setColour (colour);
    g.strokePath (dashed, juce::PathStrokeType (width));
}

juce::String DrumScope::peakText() const
{
    // The floor of 1.0e-5 avoids the logarithm of zero, so silence reads -100.0 dB; a peak of 0.5
    // reads -6.0 dB.
    const auto decibels = juce::jmax (20.0 * std::log10 (juce::jmax ((double) peak, 1.0e-5)), -100.0);
    return "peak " + juce::String (decibels, 1) + " dB";
}
