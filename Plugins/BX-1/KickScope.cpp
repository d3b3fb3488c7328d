/*
 * Configures the shared scope for the kick: it renders a hit from params with its own voice, then
 * adds a summary line and the pitch sweep.
 */
#include "KickScope.h"

namespace
{
    DrumScope::Palette kickPalette()
    {
        return { juce::Colour (0x12a8d0ff), juce::Colour (0x33a8d0ff), juce::Colour (0x10a8d0ff),
                 juce::Colour (0x884d9eff), juce::Colour (0x224d9eff),
                 { 8.5f, 3.5f, 1.4f }, { juce::Colour (0x224d9eff), juce::Colour (0x554d9eff), juce::Colour (0xffd2e7ff) },
                 false,
                 juce::Colour (0x554d9eff), juce::Colour (0xffe8f3ff), juce::Colour (0x88e8f3ff),
                 "KICK SCOPE", juce::Colour (0xaa4d9eff), 120, 360 };
    }
}

KickScope::KickScope()
    : DrumScope (kickPalette(), previewSamples, false)
{
    startDisplay();
}

float KickScope::renderPreview()
{
    voice.renderShot (previewLeft.data(), previewSamples, params, 1.0f);
    // The displayed span is 1.2 times the decay in seconds: 500 ms gives 0.6. A 2000 ms decay
    // would give 2.4 but is held to 1.5, the length of the preview buffer.
    return juce::jlimit (0.05f, 1.5f, params.bodyDecay / 1000.0f * 1.2f);
}

juce::String KickScope::getSummary() const
{
    // The plus sign is fixed text, as the pitch amount parameter runs from 0 to 60.
    return juce::String (params.tune, 1) + " Hz   " + "+" + juce::String (params.pitchAmt, 0) + " st   "
         + juce::String (params.bodyDecay, 0) + " ms   " + peakText();
}

void KickScope::paintOverlays (juce::Graphics& g, const Plot& plot)
{
    paintPitchSweep (g, plot, params.tune, params.pitchAmt, params.pitchTime, 4000.0f);
}
