/*
 * Draws the level meter by mapping levelDb linearly onto the inner height, with the 0 dB line
 * painted last so that it stays visible over the bar.
 */
#include "LevelMeter.h"

#include "MeterWell.h"

using namespace DY1Colours;

void LevelMeter::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    paintMeterWell (g, w, h);

    const auto innerWidth = (float) juce::jmax (w - 8, 0);
    const auto innerHeight = (float) juce::jmax (h - 8, 0);
    const auto span = maxDb - minDb;
    // With the default range, -27 dB gives (-27 + 60) / 66 = 0.5; at minDb or below the result is
    // 0 and no bar is drawn.
    const auto proportion = (juce::jlimit (minDb, maxDb, levelDb) - minDb) / span;
    const auto bottom = innerHeight + 4.0f;

    if (proportion > 0.0f)
    {
        const auto barHeight = innerHeight * proportion;
        // Anchored to the full scale, so a given level keeps its colour however long the bar is.
        juce::ColourGradient gradient (juce::Colour (0xff4d9eff), 0.0f, bottom, juce::Colour (0xffff5050), 0.0f, 4.0f, false);
        gradient.addColour (0.55, juce::Colour (0xff8eff7e));
        gradient.addColour (0.8, juce::Colour (0xffffd24d));
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (7.0f, bottom - barHeight, innerWidth - 6.0f, barHeight, 2.0f);
    }

    g.setColour (juce::Colour (0xa6ff7a3d));
    g.fillRect (4.0f, bottom - innerHeight * (0.0f - minDb) / span, innerWidth, 1.0f);
}
