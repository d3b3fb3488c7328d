/*
 * Gives DrumScope its snare content: a rendered preview hit, a summary line, the curves over the
 * plot and the wires below it. The preview comes from a voice of its own, driven by params. A
 * trigger sets wireGlow to 1; the tick methods then advance wirePhase and fade the glow, and the
 * wire drawing reads both.
 */
#include "SnareScope.h"

#include <cmath>

namespace
{
    DrumScope::Palette snarePalette()
    {
        return { juce::Colour (0x12a8d0ff), juce::Colour (0x33a8d0ff), juce::Colour (0x10a8d0ff),
                 juce::Colour (0x886db6ff), juce::Colour (0x223080d6),
                 { 8.5f, 3.5f, 1.4f }, { juce::Colour (0x223080d6), juce::Colour (0x556db6ff), juce::Colour (0xffe3f0ff) },
                 false,
                 juce::Colour (0x556db6ff), juce::Colour (0xffe8f3ff), juce::Colour (0x88e8f3ff),
                 "SNARE SCOPE", juce::Colour (0xaa6db6ff), 140, 460 };
    }
}

SnareScope::SnareScope()
    : DrumScope (snarePalette(), previewSamples, false)
{
    // Runs in this constructor's body, where params and voice exist and virtual calls reach this
    // class's overrides.
    startDisplay();
}

// Renders at a fixed 44.1 kHz and full velocity, and returns a length in seconds from the longer
// decay. A 250 ms tail gives 0.3 s; the upper limit of 1.8 s equals previewSamples.
float SnareScope::renderPreview()
{
    voice.sampleRate = 44100.0;
    voice.trigger (params, 1.0f);
    for (auto& sample : previewLeft)
        sample = voice.renderSample();
    return juce::jlimit (0.05f, 1.8f, juce::jmax (params.bodyDecay, params.noiseDecay) / 1000.0f * 1.2f);
}

juce::String SnareScope::getSummary() const
{
    return juce::String (params.tune, 1) + " Hz   " + juce::String (params.bodyDecay, 0) + " ms body   "
         + juce::String (params.noiseDecay, 0) + " ms tail   " + juce::String (params.noiseColor / 1000.0f, 2) + " kHz   "
         + peakText();
}

void SnareScope::paintOverlays (juce::Graphics& g, const Plot& plot)
{
    paintPitchSweep (g, plot, params.tune, params.pitchAmt, params.pitchTime, 6000.0f);

    // exp (-6.9077554) is 0.001, so the curve falls by 60 dB over noiseDecay. The minimum of one
    // sample avoids dividing by zero.
    const auto factor = std::exp (-6.9077554 / juce::jmax ((double) params.noiseDecay * 0.001 * 44100.0, 1.0));
    juce::Path envelope;
    for (int column = 0; column < plot.columns; ++column)
    {
        const auto level = (float) std::pow (factor, (double) plot.firstSampleOf (column));
        const juce::Point<float> point (plot.columnX (column), plot.y0 + plot.height - 0.34f * plot.height * level - 4.0f);
        if (column == 0)
            envelope.startNewSubPath (point);
        else
            envelope.lineTo (point);
    }
    strokeDashed (g, envelope, 1.2f, 4.0f, 3.0f, juce::Colour (0x55ffd09a));
}

void SnareScope::paintAfterPlayhead (juce::Graphics& g, const Plot& plot)
{
    g.setColour (juce::Colour (0x18ffffff));
    // The strip ends 27 pixels below the plot, inside the 28 that reservedBelowPlot() asks for.
    g.fillRoundedRectangle (15.0f, plot.y0 + plot.height + 5.0f, juce::jmax (plot.width + 4.0f, 0.0f), 22.0f, 4.0f);

    // Ranges from 0.6 at buzzQ 0 to 1.5 at 8 and above, so a wire swings at most 6 pixels.
    const auto buzz = 0.6f + 0.9f * juce::jlimit (0.0f, 1.0f, params.buzzQ * 0.125f);
    g.setColour (juce::Colour (0xffd9ebff).withAlpha (0.18f + 0.55f * wireGlow));
    for (int wire = 0; wire < 6; ++wire)
    {
        // Spreads six resting lines evenly over 20 pixels, about 3.3 apart.
        const auto rest = plot.y0 + plot.height + 6.0f + ((float) wire + 0.5f) * 20.0f / 6.0f;
        juce::Path path;
        for (int step = 0; step <= plot.columns; step += 4)
        {
            const auto t = 1.7f * (float) wire + 0.025f * (float) step + wirePhase;
            const auto y = rest + 4.0f * wireGlow * buzz * (0.6f * std::sin (t) + 0.4f * std::sin (1.1f + 1.7f * t));
            if (step == 0)
                path.startNewSubPath (plot.x0 + (float) step, y);
            else
                path.lineTo (plot.x0 + (float) step, y);
        }
        g.strokePath (path, juce::PathStrokeType (0.9f));
    }
}

void SnareScope::tickBeforeFlash()
{
    // Advances even at rest, but the glow scales the swing, so still wires stay straight.
    wirePhase += 0.45f;
    if (wirePhase > 1000.0f)
        wirePhase -= 1000.0f;
}

void SnareScope::tickAfterFlash()
{
    // A full glow takes 96 ticks to drop below 0.001, where it is set to exactly zero.
    wireGlow *= 0.93f;
    if (wireGlow < 0.001f)
        wireGlow = 0.0f;
}
