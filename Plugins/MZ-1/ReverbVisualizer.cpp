/*
 * Animates a hall with spreading wavefronts above a decay plot, driven by levels the engine
 * publishes as atomics. About thirty times a second the timer reads them, advance moves the
 * animation on by one tick, and repaint asks for a new frame. paint changes none of that state; it
 * draws from energy, the wavefronts, the two level histories and the last reverberation time.
 */
#include "ReverbVisualizer.h"

#include "HallScene.h"

#include <cmath>

namespace
{
    // Animation time moves by this fixed step per timer call, close to the 33 ms interval, and not
    // by measured time.
    constexpr float tick = 1.0f / 30.0f;
}

ReverbVisualizer::ReverbVisualizer (VelourReverb& engine)
    : reverb (engine)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    startTimer (33);
}

float ReverbVisualizer::plotWindowSeconds (float rt60Seconds) noexcept
{
    // Shows a fifth more than the decay time, up to 10 seconds: 2 s gives a window of 2.4 s, while
    // anything above about 8.3 s gets the full 10.
    return juce::jmin (1.2f * juce::jlimit (0.1f, 25.0f, rt60Seconds), 10.0f);
}

void ReverbVisualizer::timerCallback()
{
    // Relaxed loads suffice: each value stands alone and feeds nothing but the drawing.
    advance (reverb.inputLevel.load (std::memory_order_relaxed), reverb.rt60Seconds.load (std::memory_order_relaxed),
             reverb.wetLevelLeft.load (std::memory_order_relaxed), reverb.wetLevelRight.load (std::memory_order_relaxed));
    repaint();
}

void ReverbVisualizer::advance (float inputLevel, float rt60Seconds, float wetLeft, float wetRight)
{
    shownRt60 = rt60Seconds;
    // Keeps 85 % of the old value per tick, so the glow follows the input smoothly. The gain of 14
    // means an input level of about 0.07 already counts as full.
    energy = 0.85f * energy + 0.15f * juce::jlimit (0.0f, 1.0f, 14.0f * inputLevel);
    // Credit sets the pace of new wavefronts: 4 a second at rest, 16 at full energy. It builds up
    // in silence too, and the cap limits the burst when sound returns.
    spawnCredit = juce::jmin (spawnCredit + (4.0f + 12.0f * energy) * tick, maximumSpawnCredit);

    if (spawnCredit >= 1.0f && energy > 0.04f)
    {
        // Half the decay time, within 0.6 to 6 seconds: 2 s gives 1 s, 0.5 s gives 0.6 s and 20 s
        // gives 6 s.
        const auto lifetime = juce::jlimit (0.6f, 6.0f, 0.5f * juce::jlimit (0.05f, 25.0f, rt60Seconds));
        while (spawnCredit >= 1.0f)
        {
            spawnCredit -= 1.0f;
            // The array is a ring, so a new wavefront takes the oldest slot, even if that one is
            // still visible.
            wavefronts[(size_t) nextWavefront] = { 0.0f, lifetime, juce::jlimit (0.2f, 1.0f, energy + 0.1f) };
            nextWavefront = (nextWavefront + 1) % numWavefronts;
        }
    }

    // Ageing stops about half a second past the lifetime, so idle slots do not count up without
    // end.
    for (auto& wavefront : wavefronts)
        if (wavefront.age <= wavefront.lifetime + 0.5f)
            wavefront.age += tick;

    historyLeft[(size_t) historyWrite] = wetLeft;
    historyRight[(size_t) historyWrite] = wetRight;
    historyWrite = (historyWrite + 1) % historyLength;
}

void ReverbVisualizer::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const auto innerWidth = juce::jmax (width - 16.0f, 0.0f);
    // The hall has the upper 58 % and the plot the rest. At a height of 286 the panel runs from
    // about 172 to 280.
    const auto panelTop = 0.58f * height + 6.0f;
    const auto panelHeight = juce::jmax (0.42f * height - 12.0f, 0.0f);
    const auto plotBottom = panelTop + panelHeight - 4.0f;
    const auto plotHeight = panelHeight - 10.0f;

    const auto scene = HallScene::layout (width, height, 8.0f);
    HallScene::drawBackground (g, width, height, juce::Colour (0xff0a1118));
    HallScene::drawHall (g, scene);
    HallScene::drawSource (g, scene, 5.0f + 8.0f * energy);
    for (const auto& wavefront : wavefronts)
        HallScene::drawWavefront (g, scene, wavefront.age, wavefront.lifetime, wavefront.brightness);

    // The decay plot.
    g.setColour (juce::Colour (0xff10171f));
    g.fillRoundedRectangle (8.0f, panelTop, innerWidth, panelHeight, 5.0f);
    g.setColour (juce::Colour (0xff2a3340));
    g.drawRoundedRectangle (8.0f, panelTop, innerWidth, panelHeight, 5.0f, 1.0f);

    g.setColour (juce::Colour (0xff1f2a36));
    for (int k = 1; k <= 7; ++k)
    {
        const auto x = 8.0f + innerWidth * (float) k / 8.0f;
        g.drawLine (x, panelTop + 4.0f, x, panelTop + panelHeight - 4.0f, 1.0f);
    }
    for (int k = 1; k <= 3; ++k)
    {
        const auto y = panelTop + panelHeight * (float) k / 4.0f;
        g.drawLine (12.0f, y, innerWidth + 4.0f, y, 1.0f);
    }

    const auto t60 = juce::jlimit (0.1f, 25.0f, shownRt60);
    const auto window = plotWindowSeconds (shownRt60);
    const auto amplitude = juce::jlimit (0.0f, 1.0f, energy + 0.15f);
    const auto steps = (int) innerWidth;
    // Keeps the curve's division valid when the component has no width yet.
    const auto divisor = steps > 1 ? (float) steps : 1.0f;
    const auto curveY = [&] (int k)
    {
        // 6.9078 is the natural logarithm of 1000, a fall of 60 dB, so the curve reaches a
        // thousandth of its start at t60. With t60 at 25 s and a 10 s window it still stands at
        // about 6 % at the right edge.
        return plotBottom - plotHeight * amplitude * std::exp (-6.9078f * ((float) k / divisor) * window / t60);
    };
    juce::Path line, area;
    line.startNewSubPath (8.0f, curveY (0));
    area.startNewSubPath (8.0f, plotBottom);
    area.lineTo (8.0f, curveY (0));
    for (int k = 1; k <= steps; ++k)
    {
        line.lineTo (8.0f + (float) k, curveY (k));
        area.lineTo (8.0f + (float) k, curveY (k));
    }
    area.lineTo (innerWidth + 8.0f, plotBottom);
    area.closeSubPath();
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0x884d9eff), panelTop + 6.0f, juce::Colour (0x114d9eff), plotBottom));
    g.fillPath (area);
    g.setColour (juce::Colour (0xff8fc0ff));
    g.strokePath (line, juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const auto drawHistory = [&] (const std::array<float, historyLength>& history, juce::Colour colour)
    {
        juce::Path path;
        for (int i = 0; i < historyLength; ++i)
        {
            // After a write, historyWrite points at the oldest entry, so reading from there puts
            // the oldest level at the left and the newest at the right.
            const auto level = history[(size_t) ((historyWrite + i) % historyLength)];
            const auto x = 8.0f + innerWidth * (float) i / (float) (historyLength - 1);
            // A wet level of about 0.083 reaches the top of the plot; louder ones are held there.
            const auto y = plotBottom - plotHeight * juce::jlimit (0.0f, 1.0f, 12.0f * level);
            if (i == 0)
                path.startNewSubPath (x, y);
            else
                path.lineTo (x, y);
        }
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    };
    drawHistory (historyLeft, juce::Colour (0x99ff8866));
    drawHistory (historyRight, juce::Colour (0x99ff66bb));

    g.setColour (juce::Colour (0xffaab8c8));
    g.setFont (juce::Font (11.0f, juce::Font::plain));
    const juce::Rectangle<float> readouts (16.0f, panelTop + 4.0f, juce::jmax (innerWidth - 16.0f, 0.0f), juce::jmax (panelHeight - 8.0f, 0.0f));
    g.drawText ("T60 " + juce::String (t60, 2) + " s", readouts, juce::Justification::topLeft, true);
    g.drawText (juce::String (window, 1) + " s window", readouts, juce::Justification::topRight, true);

    g.setColour (juce::Colour (0xff8fa8c4));
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawText ("REVERB FIELD", juce::Rectangle<float> (12.0f, 8.0f, juce::jmax (width - 24.0f, 0.0f), juce::jmax (height - 16.0f, 0.0f)),
                juce::Justification::topLeft, false);
}
