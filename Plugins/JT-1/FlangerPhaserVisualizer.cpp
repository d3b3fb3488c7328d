/*
 * Draws the effect's picture from the values the engine publishes: a response plot on the left, an
 * LFO panel on the right, then the mode name and a status line. The response isn't measured from
 * audio; it is worked out as a complex gain at each frequency, with delay and phaser frequency
 * frozen at their last published values. paint() samples that gain along a logarithmic axis for
 * both channels, then again on a fixed grid to mark notches. The engine is only read, through
 * separate relaxed loads, so nothing here may assume that two values come from the same audio
 * block.
 */
#include "FlangerPhaserVisualizer.h"

#include "FlangerPhaserEngine.h"

#include <complex>

namespace
{
    // Natural logs of 30 and of 20000 / 30, so the axis runs from 30 Hz to 20 kHz. Both mapping
    // functions depend on this pair; change them together.
    constexpr float logOf30 = 3.4011974f, logSpan = 6.50229f;
    using Complex = std::complex<float>;

    // Equal steps in fraction are equal frequency ratios: 0.5 gives the geometric mean of the
    // ends, about 775 Hz.
    float frequencyAt (float fraction) { return std::exp (logOf30 + logSpan * fraction); }
    // Inverse of frequencyAt(), but clamped, so a frequency outside the range lands on the nearer
    // plot edge.
    float axisFractionOf (float frequency) { return juce::jlimit (0.0f, 1.0f, (std::log (frequency) - logOf30) / logSpan); }
}

// Holds the engine by reference, as its atomics make it uncopyable; the engine must outlive this
// component.
FlangerPhaserVisualizer::FlangerPhaserVisualizer (const FlangerPhaserEngine& source) : engine (source)
{
    // The panel is inset with rounded corners and leaves pixels unpainted, so the parent has to
    // show through.
    setOpaque (false);
}

FlangerPhaserVisualizer::~FlangerPhaserVisualizer() = default;

// Gain in dB of dry plus wet at one frequency, for a steady sine. Tone filter, width and output
// gain don't enter into it. Example: flanger, 1 ms delay, mix 0.5 and no feedback at 500 Hz turns
// the wet signal by half a cycle, so 0.5 - 0.5 cancels and the floor returns -80 dB.
float FlangerPhaserVisualizer::responseDb (float frequency, int channel) const
{
    const auto rate = (float) engine.sampleRate.load (std::memory_order_relaxed);
    const auto mode = engine.mode.load (std::memory_order_relaxed);
    const auto stages = engine.stages.load (std::memory_order_relaxed);
    const auto feedback = engine.feedbackOut.load (std::memory_order_relaxed);
    const auto ch = (size_t) juce::jlimit (0, 1, channel);

    const auto omega = juce::MathConstants<float>::twoPi * frequency / rate;
    const auto z1 = std::polar (1.0f, -omega);
    const auto weight = mode == FlangerPhaserEngine::hybrid ? 0.7f : 1.0f;
    // Starts at zero, so hybrid can add both weighted paths to it.
    Complex sum;

    if (mode == FlangerPhaserEngine::flanger || mode == FlangerPhaserEngine::hybrid)
    {
        // Milliseconds to samples, at least one: 1 ms at 44100 Hz is 44.1.
        const auto delay = juce::jmax (engine.delayMsOut[ch].load (std::memory_order_relaxed) * 0.001f * rate, 1.0f);
        const auto c = std::polar (1.0f, -omega * delay);
        // Closed form of the recirculating echoes c + feedback * c^2 + ...; with feedback 0.3, a
        // comb peak where c = 1 reaches 1 / 0.7, about 1.43. Close to a zero denominator the plain
        // delay is used instead.
        const auto denominator = 1.0f - feedback * c;
        sum += weight * (std::abs (denominator) > 1.0e-6f ? c / denominator : c);
    }
    if (mode == FlangerPhaserEngine::phaser || mode == FlangerPhaserEngine::hybrid)
    {
        // The bilinear coefficient that puts each stage's 90 degree lag at the published phaser
        // frequency. Six stages lag 540 degrees there, which is opposite to dry, hence a notch.
        const auto t = std::tan (juce::MathConstants<float>::pi * engine.phaserHzOut[ch].load (std::memory_order_relaxed) / rate);
        const auto a = (t - 1.0f) / (t + 1.0f);
        const auto allpass = (a + z1) / (1.0f + a * z1);
        // One stage is already in the chain, so the loop starts at 1 and a stage count below 1
        // still gives one stage.
        auto chain = allpass;
        for (int s = 1; s < stages; ++s)
            chain *= allpass;
        // The phaser loop takes only 0.6 of the feedback setting: 0.3 becomes 0.18.
        const auto u = 0.6f * feedback;
        const auto denominator = 1.0f - u * chain;
        if (std::abs (denominator) > 1.0e-6f)
            chain /= denominator;
        sum += weight * chain;
    }

    const auto mix = engine.mixOut.load (std::memory_order_relaxed);
    const auto level = std::abs ((1.0f - mix) + mix * sum);
    // The floor keeps log10 away from zero at a full cancellation.
    return 20.0f * std::log10 (juce::jmax (level, 1.0e-4f));
}

// Percentages are truncated, not rounded: a depth of 0.478 reads 47%.
juce::String FlangerPhaserVisualizer::statusText() const
{
    return juce::String (engine.rateOut.load (std::memory_order_relaxed), 2) + " Hz   |   "
         + juce::String ((int) (engine.depthOut.load (std::memory_order_relaxed) * 100.0f)) + "% depth   |   "
         + juce::String ((int) (engine.feedbackOut.load (std::memory_order_relaxed) * 100.0f)) + "% fb";
}

void FlangerPhaserVisualizer::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const juce::Rectangle<float> panel (4.0f, 4.0f, juce::jmax (0.0f, width - 8.0f), juce::jmax (0.0f, height - 8.0f));
    g.setGradientFill ({ juce::Colour (0xff121826), 4.0f, 4.0f, juce::Colour (0xff080b12), 4.0f, height - 4.0f, false });
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
    g.drawLine (14.0f, 4.5f, width - 14.0f, 4.5f, 1.0f);
    g.setColour (juce::Colour (0xff2a3344));
    g.drawRoundedRectangle (panel, 10.0f, 1.0f);

    // Sizes are clamped at zero so that a tiny component never yields negative rectangles. At a
    // width of 632, innerWidth is 600, the LFO panel takes 132 from x = 484, and the plot spans 16
    // to 474, leaving a gap of 10.
    const auto innerWidth = juce::jmax (0.0f, width - 32.0f), innerHeight = juce::jmax (0.0f, height - 36.0f);
    const auto lfoWidth = juce::jmin (0.22f * innerWidth, 140.0f);
    const auto lfoX = 16.0f + innerWidth - lfoWidth;
    const juce::Rectangle<float> plot (juce::jmin (16.0f, lfoX - 10.0f), 18.0f, juce::jmax (lfoX - 26.0f, 0.0f), innerHeight);
    const juce::Rectangle<float> lfoPanel (lfoX, 18.0f, lfoWidth, innerHeight);
    const auto xOf = [&] (float frequency) { return plot.getX() + axisFractionOf (frequency) * plot.getWidth(); };
    // Maps -28 dB to the bottom and +18 dB to the top, clamping beyond; 0 dB sits 28 / 46, about
    // 61%, of the way up.
    const auto yOf = [&] (float decibels) { return plot.getBottom() - juce::jlimit (0.0f, 1.0f, (decibels + 28.0f) / 46.0f) * plot.getHeight(); };

    g.setColour (juce::Colour (0xff1a2230));
    for (int k = 1; k <= 4; ++k)
        g.drawLine (plot.getX(), 18.0f + (float) k * plot.getHeight() / 5.0f, plot.getRight(), 18.0f + (float) k * plot.getHeight() / 5.0f, 1.0f);
    g.setColour (juce::Colour (0xff141d2c));
    for (const auto frequency : { 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 2000, 3000, 4000,
                                  5000, 6000, 7000, 8000, 9000, 10000, 15000 })
        g.drawLine (xOf ((float) frequency), plot.getY(), xOf ((float) frequency), plot.getBottom(), 1.0f);
    // Drawn after the fine grid, so the decade lines cover the fainter ones at the same
    // frequencies.
    g.setColour (juce::Colour (0xff263246));
    for (const auto frequency : { 100.0f, 1000.0f, 10000.0f, 20000.0f })
        g.drawLine (xOf (frequency), plot.getY(), xOf (frequency), plot.getBottom(), 1.2f);
    g.setColour (juce::Colour (0xff556a8a));
    g.setFont (juce::Font (10.0f, juce::Font::plain));
    const std::pair<float, const char*> labels[] { { 100.0f, "100" }, { 1000.0f, "1k" }, { 5000.0f, "5k" }, { 10000.0f, "10k" } };
    for (const auto& [frequency, text] : labels)
        g.drawText (text, juce::Rectangle<float> (xOf (frequency) - 18.0f, plot.getBottom() - 12.0f, 36.0f, 12.0f),
                    juce::Justification::centredBottom);
    g.setColour (juce::Colour (0xff1f2a3a));
    g.drawLine (plot.getX(), plot.getCentreY(), plot.getRight(), plot.getCentreY(), 1.0f);

    // About one point per pixel, but at least 96 on a narrow plot.
    const auto points = juce::jmax ((int) plot.getWidth(), 96);
    const auto curveOf = [&] (int channel)
    {
        juce::Path path;
        for (int i = 0; i <= points; ++i)
        {
            const auto fraction = (float) i / (float) points;
            const juce::Point<float> point (plot.getX() + fraction * plot.getWidth(), yOf (responseDb (frequencyAt (fraction), channel)));
            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        return path;
    };
    const auto left = curveOf (0), right = curveOf (1);
    // A copy is closed down to the plot's bottom for the fill; left itself stays open, so its
    // stroke gets no side or bottom edges.
    auto area = left;
    area.lineTo (plot.getBottomRight());
    area.lineTo (plot.getBottomLeft());
    area.closeSubPath();
    g.setGradientFill ({ juce::Colour (0x524d9eff), 0.0f, plot.getY(), juce::Colour (0x004d9eff), 0.0f, plot.getBottom(), false });
    g.fillPath (area);
    const auto stroke = [&g] (const juce::Path& path, float thickness, juce::uint32 colour)
    {
        g.setColour (juce::Colour (colour));
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // Each curve is stroked wide and faint, then thin and strong, for a glow. Left comes last and
    // lies on top.
    stroke (right, 3.5f, 0x3842d6c0);
    stroke (right, 1.4f, 0xd942d6c0);
    stroke (left, 4.5f, 0x4c4d9eff);
    stroke (left, 1.8f, 0xff4d9eff);

    // Notches are sought in channel 0 on 241 fixed points, about 2.7% apart in frequency, whatever
    // the plot's width.
    std::array<float, 241> levels {};
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = responseDb (frequencyAt ((float) i / 240.0f), 0);
    for (size_t i = 2; i <= 237; ++i)
    {
        // Strictly lower than both neighbours and under -6 dB, so shallow ripples and flat
        // stretches get no dot.
        if (levels[i] < levels[i - 1] && levels[i] < levels[i + 1] && levels[i] < -6.0f)
        {
            const juce::Point<float> centre (plot.getX() + (float) i / 240.0f * plot.getWidth(), yOf (levels[i]));
            g.setColour (juce::Colour (0x2e4d9eff));
            g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (centre));
            g.setColour (juce::Colour (0xff8fc7ff));
            g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (centre));
        }
    }

    g.setColour (juce::Colour (0xff0e131e));
    g.fillRoundedRectangle (lfoPanel, 6.0f);
    g.setColour (juce::Colour (0xff202b3d));
    g.drawRoundedRectangle (lfoPanel, 6.0f, 1.0f);
    const auto centreY = 18.0f + innerHeight / 2.0f;
    g.setColour (juce::Colour (0xff1c2434));
    g.drawLine (lfoPanel.getX() + 6.0f, centreY, lfoPanel.getRight() - 6.0f, centreY, 1.0f);

    // Faster rates show more cycles: 1 Hz gives 2.3, while 0.4 Hz would give 1.4 and is held at
    // 1.5.
    const auto cycles = juce::jlimit (1.5f, 8.0f, engine.rateOut.load (std::memory_order_relaxed) * 1.5f + 0.8f);
    const auto segments = juce::jmax ((int) lfoWidth, 32);
    // Zero depth still leaves a quarter-height wave; full depth gives 1, and the 0.42 factor below
    // keeps that inside the panel.
    const auto amplitude = 0.25f + 0.75f * engine.depthOut.load (std::memory_order_relaxed);
    // Drift isn't triangle, so it is drawn as a sine.
    const auto triangleShape = engine.lfoShape.load (std::memory_order_relaxed) == FlangerPhaserEngine::triangle;
    const auto phaseOut = engine.lfoPhaseOut.load (std::memory_order_relaxed);
    const auto traceOf = [&] (float startPhase)
    {
        juce::Path path;
        for (int i = 0; i <= segments; ++i)
        {
            const auto along = (float) i / (float) segments;
            auto phase = startPhase + along * cycles;
            // Wraps into 0 to 1, which the triangle formula needs: phase 0 gives -1, 0.25 gives 0
            // and 0.5 gives +1.
            phase -= std::floor (phase);
            const auto value = triangleShape ? 4.0f * juce::jmin (phase, 1.0f - phase) - 1.0f : std::sin (juce::MathConstants<float>::twoPi * phase);
            const juce::Point<float> point (lfoPanel.getX() + 6.0f + along * (lfoWidth - 12.0f), centreY - 0.42f * innerHeight * amplitude * value);
            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        return path;
    };
    // The second trace runs a quarter cycle ahead, in the right curve's colour.
    const auto first = traceOf (phaseOut), second = traceOf (phaseOut + 0.25f);
    stroke (first, 3.0f, 0x334d9eff);
    stroke (first, 1.2f, 0xd94d9eff);
    stroke (second, 3.0f, 0x3342d6c0);
    stroke (second, 1.2f, 0xd942d6c0);

    g.setColour (juce::Colour (0xff7a99c0));
    g.drawText ("LFO", juce::Rectangle<float> (lfoPanel.getX() + 8.0f, 22.0f, juce::jmax (lfoWidth - 16.0f, 0.0f), juce::jmax (innerHeight - 8.0f, 0.0f)),
                juce::Justification::topLeft);

    const auto mode = engine.mode.load (std::memory_order_relaxed);
    g.setColour (juce::Colour (0xff8fc7ff));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (mode == 0 ? "FLANGER" : mode == 1 ? "PHASER" : "HYBRID",
                juce::Rectangle<float> (16.0f, 18.0f, innerWidth, juce::jmin (innerHeight, 16.0f)).toNearestInt(), juce::Justification::topLeft);

    // At a height of 200 this is 184, and the text box spans 176 to 192, just inside the panel's
    // edge at 196.
    const auto bottomEdge = juce::jmax (height - 16.0f, 0.0f);
    g.setColour (juce::Colour (0xff7a99c0));
    g.setFont (juce::Font (10.5f, juce::Font::plain));
    g.drawText (statusText(), juce::Rectangle<float> (16.0f, bottomEdge - juce::jmin (bottomEdge, 16.0f) + 8.0f, juce::jmax (width - 32.0f, 0.0f),
                                                      juce::jmin (bottomEdge, 16.0f)), juce::Justification::bottomRight);
}
