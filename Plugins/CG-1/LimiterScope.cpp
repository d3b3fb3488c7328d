/*
 * Draws the recent input, output and gain of the limiter as three traces on a grid. A timer copies
 * the atomic ring that the audio thread fills into three plain vectors, turned so that index 0 is
 * the oldest value, and asks for a repaint. Painting then reads only these vectors, so a trace
 * cannot shift while it is being drawn. The vectors keep the length given in the constructor, on
 * which the copying and drawing loops rely.
 */
#include "LimiterScope.h"

#include "VelourColours.h"

namespace CG1
{
    namespace
    {
        constexpr auto historySize = (size_t) LimiterMeters::historySize;
        // The plot starts 13 from the left and 27 from the top; paint() takes off twice these
        // margins, 26 and 54, so the plot is centred in the panel.
        constexpr float plotX = 13.0f, plotY = 27.0f;
    }

    // Only a reference to the meters is kept, so they must outlive the scope. The gain starts at
    // 1, which draws as no reduction.
    LimiterScope::LimiterScope (const LimiterMeters& metersToShow)
        : meters (metersToShow),
          inputHistory (historySize, 0.0f),
          outputHistory (historySize, 0.0f),
          gainHistory (historySize, 1.0f)
    {
        startTimer (33);
    }

    LimiterScope::~LimiterScope()
    {
        stopTimer();
    }

    void LimiterScope::update()
    {
        // The slot about to be written is the oldest; a copy may join values of
        // two consecutive audio blocks, which the eye cannot tell apart.
        const auto oldest = (size_t) meters.scopeWritePos.load (std::memory_order_acquire);
        for (size_t i = 0; i < historySize; ++i)
        {
            // The ring is unrolled by the modulo: with oldest = 1000, i = 23 reads slot 1023 and i
            // = 24 wraps to slot 0.
            const auto slot = (oldest + i) % historySize;
            inputHistory[i] = meters.scopeInput[slot].load (std::memory_order_acquire);
            outputHistory[i] = meters.scopeOutput[slot].load (std::memory_order_acquire);
            gainHistory[i] = meters.scopeGain[slot].load (std::memory_order_acquire);
        }
        repaint();
    }

    void LimiterScope::paint (juce::Graphics& g)
    {
        using namespace VelourColours;

        const auto width = (float) getWidth();
        const auto height = (float) getHeight();
        drawVelourPanel (g, { 1.0f, 1.0f, width - 2.0f, height - 2.0f }, "Limiter Activity");

        // Clamped at zero, so a component smaller than its margins gives an empty plot, not a
        // negative size.
        const auto a = juce::jmax (width - 26.0f, 0.0f);
        const auto b = juce::jmax (height - 54.0f, 0.0f);
        const juce::Rectangle<float> plot (plotX, plotY, a, b);

        // The cast picks the overload that takes alpha as 0 to 255; a float would be read as 0 to
        // 1.
        g.setColour (panelEdge.withAlpha ((juce::uint8) 0xb2));
        g.drawRect (plot, 1.0f);

        g.setColour (panelEdge.withAlpha ((juce::uint8) 0x59));
        for (int k = 1; k <= 3; ++k)
        {
            const auto y = plotY + b * (float) k / 4.0f;
            g.drawLine (plotX, y, plotX + a, y, 0.5f);
        }
        for (int k = 1; k <= 7; ++k)
        {
            const auto x = plotX + a * (float) k / 8.0f;
            g.drawLine (x, plotY, x, plotY + b, 0.5f);
        }

        const auto centreY = plotY + b * 0.5f;
        g.setColour (textDim.withAlpha ((juce::uint8) 0x80));
        g.drawLine (plotX, centreY, plotX + a, centreY, 0.5f);

        // Divides by 1023, not 1024, so the newest value lands exactly on the right edge.
        const auto xFor = [a] (size_t i) { return plotX + a * (float) i / (float) (historySize - 1); };

        const auto traceOf = [&] (const std::vector<float>& history)
        {
            juce::Path path;
            for (size_t i = 0; i < historySize; ++i)
            {
                // Full scale reaches 45 % of the height from the centre: with b = 100, a value of
                // 1 or more lies 45 above it and -1 lies 45 below.
                const auto y = centreY - juce::jlimit (-1.0f, 1.0f, history[i]) * 0.45f * b;
                if (i == 0)
                    path.startNewSubPath (xFor (i), y);
                else
                    path.lineTo (xFor (i), y);
            }
            return path;
        };

        g.setColour (scopeBlue.withAlpha ((juce::uint8) 0x80));
        g.strokePath (traceOf (inputHistory), juce::PathStrokeType (1.2f));
        g.setColour (goldBright);
        g.strokePath (traceOf (outputHistory), juce::PathStrokeType (1.5f));

        // The gain hangs from the top edge by its reduction, at most 35 % of the plot.
        juce::Path gainCurve, gainArea;
        gainArea.startNewSubPath (plotX, plotY);
        for (size_t i = 0; i < historySize; ++i)
        {
            // Linear in the gain, not in decibels: with b = 100, a gain of 0.5 hangs 17.5 below
            // the top edge.
            const auto y = plotY + 0.35f * b * juce::jlimit (0.0f, 1.0f, 1.0f - gainHistory[i]);
            gainArea.lineTo (xFor (i), y);
            if (i == 0)
                gainCurve.startNewSubPath (xFor (i), y);
            else
                gainCurve.lineTo (xFor (i), y);
        }
        // Returns to the top edge, so the filled area lies between that edge and the curve.
        gainArea.lineTo (plotX + a, plotY);
        gainArea.closeSubPath();

        g.setGradientFill (juce::ColourGradient (gold.withAlpha ((juce::uint8) 0x59), 0.0f, plotY,
                                                 gold.withAlpha (0.0f), 0.0f, centreY, false));
        g.fillPath (gainArea);
        g.setColour (gold);
        g.strokePath (gainCurve, juce::PathStrokeType (1.0f));

        if (b < 14.0f)
            return;

        g.setFont (juce::Font (11.0f, juce::Font::plain));
        g.setColour (scopeBlue);
        g.drawText ("Input", juce::Rectangle<float> (plotX, plotY, juce::jmin (a, 60.0f), 14.0f), juce::Justification::centredLeft, true);
        g.setColour (goldBright);
        g.drawText ("Output", juce::Rectangle<float> (73.0f, plotY, 60.0f, 14.0f), juce::Justification::centredLeft, true);
        g.setColour (gold);
        g.drawText ("Gain Reduction", juce::Rectangle<float> (143.0f, plotY, 110.0f, 14.0f), juce::Justification::centredLeft, true);
    }
}
