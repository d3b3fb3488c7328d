/*
 * Stateless drawing helpers: a framed gradient panel, and a waveform made from 256 minimum and
 * maximum values. Both take the target area and colours from the caller and leave the Graphics
 * colour changed.
 */
#include "PQ1Painters.h"

namespace PQ1
{
    void drawVelourPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius,
                          juce::Colour top, juce::Colour bottom, juce::Colour border)
    {
        g.setGradientFill (juce::ColourGradient (top, area.getCentreX(), area.getY(),
                                                 bottom, area.getCentreX(), area.getBottom(), false));
        g.fillRoundedRectangle (area, cornerRadius);

        // The half-pixel inset keeps the 1 px stroke inside the area; centred on the edge, half of
        // it would fall outside.
        g.setColour (border);
        g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (0.0f, area.getWidth() - 1.0f),
                                juce::jmax (0.0f, area.getHeight() - 1.0f), cornerRadius, 1.0f);

        // White at about 6 % opacity, begun and ended one corner radius in so it stays clear of
        // the rounded corners.
        g.setColour (juce::Colour (0x0fffffff));
        g.drawLine (area.getX() + cornerRadius, area.getY() + 1.5f, area.getRight() - cornerRadius, area.getY() + 1.5f, 1.0f);
    }

    void drawWaveformPath (juce::Graphics& g, juce::Rectangle<float> area,
                           const std::array<float, 256>& mins, const std::array<float, 256>& maxs,
                           juce::Colour fillColour, juce::Colour lineColour)
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        const auto mid = y + h * 0.5f, half = h * 0.5f;

        // Each edge starts and ends on the middle line, which closes the shape for filling.
        // Dividing by 255 puts the last value exactly on the right edge. In an area 100 high from
        // y = 0, a value of 0.5 lands at 25 and 1.5 is clamped to 0.
        const auto edge = [&] (const std::array<float, 256>& values)
        {
            juce::Path path;
            path.startNewSubPath (x, mid);
            for (size_t i = 0; i < 256; ++i)
                path.lineTo (x + (float) i / 255.0f * w, mid - juce::jlimit (-1.0f, 1.0f, values[i]) * half);
            path.lineTo (x + w, mid);
            return path;
        };
        const auto upper = edge (maxs), lower = edge (mins);

        // Joining both halves in one path lets a single gradient run over the full height.
        juce::Path filled (upper);
        filled.addPath (lower);
        g.setGradientFill (juce::ColourGradient (fillColour.withAlpha (0.85f), x + w / 2.0f, y,
                                                 fillColour.withAlpha (0.15f), x + w / 2.0f, y + h, false));
        g.fillPath (filled);

        g.setColour (lineColour);
        const juce::PathStrokeType stroke (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        g.strokePath (upper, stroke);
        g.strokePath (lower, stroke);
    }
}
