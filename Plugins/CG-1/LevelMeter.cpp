/*
 * Draws one published value as a vertical bar. A timer calls update, which reads the source,
 * applies a display fall-off and asks for a repaint; paint then works from the stored copies and
 * does not touch the atomics, so one paint shows one reading. barFraction maps a value to a bar
 * height for both kinds of meter, and the hold line uses it too. The sources are held by pointer
 * and have to outlive the meter.
 */
#include "LevelMeter.h"

#include "VelourColours.h"

namespace CG1
{
    namespace
    {
        constexpr float levelRangeDb = 60.0f;
        constexpr float gainReductionRangeDb = 24.0f;
    }

    LevelMeter::LevelMeter (const std::atomic<float>& sourceToShow, int meterMode, juce::Colour meterColour)
        : source (&sourceToShow), mode (meterMode), colour (meterColour)
    {
        startTimer (33);
    }

    LevelMeter::~LevelMeter()
    {
        stopTimer();
    }

    float LevelMeter::barFraction (int meterMode, float value) noexcept
    {
        if (meterMode == gainReduction)
            return juce::jlimit (0.0f, 1.0f, value / gainReductionRangeDb);

        // The floor keeps the logarithm finite for silence. A level of 0.5 is about -6 dB and
        // fills (60 - 6) / 60 = 90 % of the height, while a reduction of 6 dB fills 25 % through
        // the branch above.
        const auto db = juce::Decibels::gainToDecibels (juce::jmax (value, 1.0e-6f));
        return juce::jlimit (0.0f, 1.0f, (db + levelRangeDb) / levelRangeDb);
    }

    void LevelMeter::update()
    {
        // Instant rise, smooth fall.
        const auto value = source->load (std::memory_order_relaxed);
        // From 1 to silence the value goes 0.85, 0.72 and so on, falling below half at the fifth
        // tick, after about 165 ms.
        displayValue = value > displayValue ? value : 0.85f * displayValue + 0.15f * value;

        // The engine already decays the held value, so it is taken without further smoothing.
        if (holdSource != nullptr)
            holdValue = holdSource->load (std::memory_order_relaxed);

        repaint();
    }

    void LevelMeter::paint (juce::Graphics& g)
    {
        using namespace VelourColours;

        const auto width = (float) getWidth();
        const auto height = (float) getHeight();
        const auto innerX = 4.0f, innerY = 4.0f;
        const auto innerW = juce::jmax (width - 8.0f, 0.0f);
        const auto innerH = juce::jmax (height - 8.0f, 0.0f);

        const juce::Rectangle<float> body (1.0f, 1.0f, width - 2.0f, height - 2.0f);
        g.setColour (juce::Colour (0xff0a0c10));
        g.fillRoundedRectangle (body, 3.0f);
        g.setColour (panelEdge);
        g.drawRoundedRectangle (body, 3.0f, 1.0f);

        const auto barHeight = innerH * barFraction (mode, displayValue);

        if (mode != gainReduction)
        {
            const auto barTop = innerY + innerH - barHeight;

            // The gradient spans the whole meter, not the bar, so a colour belongs to a level:
            // amber sits 30 % from the top, at -18 dB.
            juce::ColourGradient fill (meterRed, 0.0f, innerY, meterGreen, 0.0f, innerY + innerH, false);
            fill.addColour (0.3, meterAmber);
            g.setGradientFill (fill);
            g.fillRoundedRectangle (innerX, barTop, innerW, barHeight, 2.0f);

            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x2e), 0.0f, barTop,
                                                     juce::Colours::white.withAlpha (0.0f), 0.0f, barTop + barHeight * 0.5f,
                                                     false));
            g.fillRoundedRectangle (innerX, barTop, innerW * 0.5f, barHeight, 2.0f);
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (colour.brighter (0.4f), 0.0f, innerY,
                                                     colour.darker (0.3f), 0.0f, innerY + barHeight, false));
            g.fillRoundedRectangle (innerX, innerY, innerW, barHeight, 2.0f);

            if (holdSource != nullptr)
            {
                const auto holdY = innerY + innerH * barFraction (gainReduction, holdValue);
                g.setColour (colour.brighter (0.6f));
                g.drawLine (innerX, holdY, innerX + innerW, holdY, 1.5f);
            }
        }

        if (innerW <= 0.0f)
            return;

        // A tick every 6 dB.
        g.setColour (textDim.withAlpha ((juce::uint8) 0x59));
        // Ten steps cover the 60 dB of a level. The 24 dB of a reduction need four, and from k = 4
        // on the minimum holds the tick at the bottom.
        for (int k = 0; k <= 10; ++k)
        {
            const auto y = mode == gainReduction ? innerY + innerH * juce::jmin (6.0f * (float) k / gainReductionRangeDb, 1.0f)
                                                 : innerY + innerH * (1.0f - (float) k / 10.0f);
            g.fillRect (innerX, std::floor (y), innerW, 1.0f);
        }
    }
}
