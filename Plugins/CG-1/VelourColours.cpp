/*
 * Draws a panel from back to front: a vertical gradient fill, an outline, a faint inner line and,
 * unless the title is empty, its text, with insets that shrink on small bounds.
 */
#include "VelourColours.h"

namespace CG1
{
    void drawVelourPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title)
    {
        using namespace VelourColours;

        g.setGradientFill (juce::ColourGradient::vertical (panel.brighter (0.04f), bounds.getY(),
                                                           panel.darker (0.2f), bounds.getBottom()));
        g.fillRoundedRectangle (bounds, 6.0f);

        g.setColour (panelEdge);
        g.drawRoundedRectangle (bounds, 6.0f, 1.0f);

        // The inset is at most half the size, so a panel 4 wide gets 2 and an inner width of 0
        // instead of a negative one.
        const auto inner = bounds.reduced (juce::jmin (3.0f, bounds.getWidth() * 0.5f),
                                           juce::jmin (3.0f, bounds.getHeight() * 0.5f));
        g.setColour (gold.withAlpha ((juce::uint8) 0x59));
        g.drawRoundedRectangle (inner, 4.0f, 0.6f);

        if (title.isEmpty())
            return;

        g.setColour (gold);
        g.setFont (juce::Font (12.0f, juce::Font::plain).withExtraKerningFactor (0.18f));
        // A panel 20 high leaves the text 20 - 12 = 8; taller ones stop at 16.
        g.drawText (title.toUpperCase(),
                    juce::Rectangle<float> (bounds.getX() + 10.0f, bounds.getY() + 6.0f,
                                            juce::jmax (bounds.getWidth() - 20.0f, 0.0f),
                                            juce::jmin (juce::jmax (bounds.getHeight() - 12.0f, 0.0f), 16.0f)),
                    juce::Justification::topLeft, false);
    }
}
