/*
 * Draws two stacked lanes, left above right, from the levels and delay values the engine
 * publishes. The timer asks for repaints; paint() lays down the frame, the time grid and the
 * labels, and has drawLane() fill each lane from a snapshot taken by valuesFor(). echoes() turns
 * that snapshot into positions and gains without touching the component. Grid, echoes and envelope
 * share one horizontal scale, with spanMs covering the lane's full width, so they have to change
 * together.
 */
#include "DelayVisualizer.h"

#include <cmath>

namespace
{
    const juce::Colour leftColour (0xff4d9eff);
    const juce::Colour rightColour (0xff7fbfff);

    // Maps repeat k to a pixel: k * delayMs as a share of spanMs, times the lane width. The wobble
    // scales the distance from the lane's start, by up to 4 % at full depth, so late repeats swing
    // further than early ones; each runs a tenth of a cycle ahead of the one before. At 500 ms and
    // a width of 700, repeat 2 rests at 280 and swings about 11 px either way.
    float echoX (const DelayVisualizer::LaneValues& values, int k, float x, float width)
    {
        const auto t = (float) k * values.delayMs;
        const auto wobble = 1.0f + 0.04f * values.modDepth
                                       * std::sin (juce::MathConstants<float>::twoPi * ((float) (k - 1) * 0.1f + values.modPhase));
        return x + width * (t / DelayVisualizer::spanMs) * wobble;
    }

    juce::Colour brighter (juce::Colour colour)
    {
        // Leaves 1/1.4 of the gap to 255, so 77 becomes 127. The colour built from this is opaque,
        // so callers set the alpha afterwards.
        const auto lift = [] (juce::uint8 component) { return (juce::uint8) (255 - (255 - component) / 1.4f); };
        return juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()));
    }
}

DelayVisualizer::DelayVisualizer (const DelayDisplayState& displayState)
    : state (displayState)
{
    setOpaque (false);
    startTimer (16);
}

DelayVisualizer::~DelayVisualizer()
{
    stopTimer();
}

DelayVisualizer::LaneValues DelayVisualizer::valuesFor (bool isLeft) const
{
    const auto load = [] (const std::atomic<float>& value) { return value.load (std::memory_order_acquire); };
    // The order follows LaneValues' fields; as they are all floats, a swap would still compile.
    // The loads are separate, so one frame may mix values from two engine updates.
    return { load (isLeft ? state.inputLevelL : state.inputLevelR),
             load (isLeft ? state.wetLevelL : state.wetLevelR),
             load (isLeft ? state.delayMsL : state.delayMsR),
             load (state.feedback), load (state.crossfeed), load (state.lfoPhase), load (state.modDepth) };
}

juce::Array<DelayVisualizer::Echo> DelayVisualizer::echoes (const LaneValues& values, float laneX, float laneWidth)
{
    juce::Array<Echo> found;
    float gain = 1.0f;
    for (int k = 1; k <= maximumEchoes; ++k)
    {
        if ((float) k * values.delayMs > spanMs)
            break;
        // Repeat 1 keeps gain 1 and repeat k gets feedback^(k - 1). With 350 ms and 0.4 the sixth
        // has 0.0102 and the seventh, at 0.0041, ends the list; with 525 ms the fifth would lie at
        // 2625 ms, so four remain.
        if (k > 1)
            gain *= values.feedback;
        // Feedback above 1 makes the running gain grow; the limit applies to the drawn copy, not
        // to the product carried on.
        const auto clampedGain = juce::jlimit (0.0f, 1.0f, gain);
        if (clampedGain < 0.01f)
            break;
        found.add ({ echoX (values, k, laneX, laneWidth), clampedGain });
    }
    return found;
}

void DelayVisualizer::paint (juce::Graphics& g)
{
    const auto iw = (float) juce::jmax (getWidth() - 4, 0);
    const auto ih = (float) juce::jmax (getHeight() - 4, 0);
    const juce::Rectangle<float> frame (2.0f, 2.0f, iw, ih);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff0e1218), 2.0f, juce::Colour (0xff05080c), ih + 2.0f));
    g.fillRoundedRectangle (frame, 10.0f);
    g.setColour (juce::Colour (0xff1f2a3a));
    g.drawRoundedRectangle (frame, 10.0f, 1.2f);

    g.setColour (juce::Colour (0x14ffffff));
    for (int k = 1; k <= 9; ++k)
    {
        const auto x = 2.0f + iw * (float) k / 10.0f;
        g.drawLine (x, 8.0f, x, ih - 4.0f, (k == 4 || k == 8) ? 1.0f : 0.5f);
    }

    // The lanes take 6 to 48 % and 52 to 94 % of the height, leaving a gap for the centre line at
    // 50 %. They share the grid's left edge and width, so an unmodulated echo at 500 ms falls on
    // the 500 ms line.
    drawLane (g, { 2.0f, 2.0f + 0.06f * ih, iw, 0.42f * ih }, true);
    drawLane (g, { 2.0f, 2.0f + 0.52f * ih, iw, 0.42f * ih }, false);

    const auto centreY = 2.0f + ih / 2.0f;
    g.setColour (juce::Colour (0x33ffffff));
    g.drawLine (6.0f, centreY, iw - 2.0f, centreY, 0.5f);

    g.setColour (juce::Colour (0x88a8c7e8));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("STEREO DELAY VISUALIZER", juce::Rectangle<float> (10.0f, 6.0f, juce::jmax (0.0f, iw - 16.0f), juce::jmax (0.0f, ih - 8.0f)),
                juce::Justification::topLeft, false);

    g.setColour (juce::Colour (0x55b8d4f0));
    g.setFont (juce::Font (9.0f, juce::Font::plain));
    for (int line : { 2, 4, 6, 8 })
    {
        const auto gridX = 2.0f + iw * (float) line / 10.0f;
        g.drawText (juce::String (line * 250) + " ms", juce::Rectangle<int> ((int) (gridX - 22.0f), (int) (centreY - 7.0f), 44, 14),
                    juce::Justification::centred, false);
    }
}

void DelayVisualizer::drawLane (juce::Graphics& g, juce::Rectangle<float> lane, bool isLeft)
{
    const auto values = valuesFor (isLeft);
    const auto colour = isLeft ? leftColour : rightColour;
    const auto x = lane.getX(), y = lane.getY(), w = lane.getWidth(), h = lane.getHeight();
    const auto cy = y + h / 2.0f;
    // The emitter's centre sits 8 px inside the lane, while echo positions count from the lane's
    // edge.
    const auto ex = x + 8.0f;

    g.setColour (juce::Colour (0x10ffffff));
    g.fillRoundedRectangle ({ x + 2.0f, y + 6.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 12.0f) }, 6.0f);

    g.setColour (colour.withAlpha (0.7f));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (isLeft ? "L" : "R", juce::Rectangle<float> (x + 6.0f, y, juce::jmax (0.0f, w - 12.0f), h).toNearestInt(),
                juce::Justification::topRight, false);

    const auto radius = 6.0f + 22.0f * juce::jmax (0.0f, juce::jmin (values.inputLevel, 1.0f));
    g.setColour (juce::Colour (0xffe8f0ff).withAlpha (juce::jlimit (0.05f, 0.65f, 1.5f * values.inputLevel)));
    g.fillEllipse (ex - radius, cy - radius, 2.0f * radius, 2.0f * radius);
    g.setColour (juce::Colour (0xd9ffffff));
    g.fillEllipse (ex - 3.0f, cy - 3.0f, 6.0f, 6.0f);

    int k = 0;
    for (const auto& echo : echoes (values, x, w))
    {
        ++k;
        const auto xk = echo.x;
        const auto gc = echo.gain;
        // Wet level times repeat gain: a level of 0.5 and a gain of 0.4 give 0.7 * 0.4 = 0.28. It
        // drives the glow and the dot, so both fade in silence while the bar, which depends on the
        // gain alone, stays.
        const auto e = juce::jlimit (0.0f, 1.0f, 1.4f * values.echoLevel) * gc;

        if (e > 0.02f)
        {
            g.setGradientFill (juce::ColourGradient (colour.withAlpha (juce::jmin (0.35f * e, 1.0f)), xk, cy,
                                                     colour.withAlpha (0.0f), xk + 22.0f, cy, true));
            g.fillEllipse (xk - 22.0f, cy - 22.0f, 44.0f, 44.0f);
        }

        const auto halfHeight = 0.45f * h * gc;
        g.setGradientFill (juce::ColourGradient::vertical (colour.withAlpha (0.95f), cy - halfHeight, colour.withAlpha (0.1f), cy + halfHeight));
        g.fillRect (xk - 1.5f, cy - halfHeight, 3.0f, 2.0f * halfHeight);

        const auto dotRadius = 3.5f + 4.0f * gc + 6.0f * e;
        g.setColour (brighter (colour).withAlpha (0.9f));
        g.fillEllipse (xk - dotRadius, cy - dotRadius, 2.0f * dotRadius, 2.0f * dotRadius);
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.fillEllipse (xk - 1.5f, cy - 1.5f, 3.0f, 3.0f);

        if (k <= 4 && values.crossfeed > 0.02f)
        {
            g.setColour (colour.withAlpha (juce::jlimit (0.0f, 0.45f, 0.6f * gc * values.crossfeed)));
            // The left lane is the upper one, so its strokes point down and the right lane's point
            // up.
            g.drawLine (xk, cy, xk + 4.0f, isLeft ? cy + 22.0f : cy - 22.0f, 1.5f);
        }
    }

    if (values.delayMs <= spanMs)
    {
        juce::Path envelope;
        envelope.startNewSubPath (ex, cy);
        // Joins the emitter to the bar tops, using the same 0.45 * h but no wobble, so the line
        // holds still while the bars move.
        envelope.lineTo (x + w * values.delayMs / spanMs, cy - 0.45f * h);
        for (int j = 2; j <= maximumEchoes; ++j)
        {
            const auto t = (float) j * values.delayMs;
            const auto gj = std::pow (values.feedback, (float) (j - 1));
            // Stops at 0.005 where echoes() stops at 0.01, so the line can run one repeat further:
            // at feedback 0.5, to the eighth instead of the seventh, if the span allows.
            if (t > spanMs || gj < 0.005f)
                break;
            envelope.lineTo (x + w * t / spanMs, cy - 0.45f * h * juce::jmin (gj, 1.0f));
        }
        g.setColour (colour.withAlpha (0.35f));
        g.strokePath (envelope, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}
