/*
 * Draws the gain-reduction meter in layers, back to front: well, scale ticks, bar, then the
 * readout on top.
 */
#include "GRMeter.h"

#include "MeterWell.h"

using namespace DY1Colours;

void GRMeter::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    paintMeterWell (g, w, h);

    const auto innerWidth = (float) juce::jmax (w - 8, 0);
    const auto innerHeight = (float) juce::jmax (h - 8, 0);

    g.setColour (meterTicks);
    // Ticks every 3 dB, longer at multiples of 6. With an inner height of 200 and maxDb 24, the 6
    // dB tick lies at 4 + 200 * 6 / 24 = 54.
    for (int db = 0; db <= (int) maxDb; db += 3)
    {
        const auto y = 4.0f + innerHeight * (float) db / maxDb;
        const auto length = db % 6 == 0 ? 7.0f : 4.0f;
        g.fillRect (4.0f, y, length, 1.0f);
        g.fillRect (innerWidth + 4.0f - length, y, length, 1.0f);
    }

    // Only the bar is limited to 0..maxDb; the readout below prints the unlimited value, so 30 dB
    // fills the scale and reads -30.0 dB.
    const auto shown = gainReductionDb < 0.0f ? 0.0f : juce::jmin (gainReductionDb, maxDb);
    if (shown > 0.001f)
    {
        const auto barHeight = innerHeight * shown / maxDb;
        const auto barWidth = innerWidth - 10.0f;

        // The gradient spans the bar and not the scale: orange stays at the 0 dB end and the
        // accent colour follows the moving tip.
        juce::ColourGradient gradient (kAccent, 0.0f, barHeight + 4.0f, warningOrange, 0.0f, 4.0f, false);
        gradient.addColour (0.55, juce::Colour (0xffffd24d));
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (9.0f, 4.0f, barWidth, barHeight, 2.0f);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
        g.fillRoundedRectangle (9.0f, 4.0f, juce::jmax (barWidth * 0.35f, 0.0f), barHeight, 2.0f);
    }

    const auto readoutHeight = juce::jmin (h, 18);
    g.setColour (kTextBright);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (juce::String (-gainReductionDb, 1) + " dB", juce::Rectangle<int> (0, h - readoutHeight, w, readoutHeight),
                juce::Justification::centred, true);
}
