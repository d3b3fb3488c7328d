/*
 * Turns the processor's scope rings into two steadied traces and paints them. The timer runs
 * update(), which copies the samples behind scopeWritePos, picks a trigger and blends the new
 * stretch into inputTrace and outputTrace. paint() then draws from those arrays and the parameter
 * atomics. Both run on the message thread, so the traces need no lock; the rings are atomic
 * because the audio thread writes them.
 */
#include "CrushScope.h"

#include "QZ1AudioProcessor.h"

#include <cmath>

namespace
{
    constexpr float smoothing = 0.65f;
    // The last usable trigger: a trace begun at 1279 ends at 1279 + 767 = 2046, inside the 2048
    // copied samples. A later one could read past the arrays.
    constexpr int latestTrigger = CrushScope::historyLength - CrushScope::traceLength - 1;   // 1279

    float valueOr (const std::atomic<float>* value, float fallback) { return value != nullptr ? value->load() : fallback; }
}

CrushScope::CrushScope (QZ1AudioProcessor& owner) : processor (owner)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    startTimer (22);
}

CrushScope::~CrushScope()
{
    stopTimer();
}

juce::String CrushScope::readoutText (float bits, float rateHz)
{
    const auto rate = rateHz < 1000.0f ? juce::String ((int) std::round (rateHz)) + " Hz"
                                       : juce::String (rateHz / 1000.0f, 2) + " kHz";
    return juce::String (bits, 2) + " bit  /  " + rate;
}

int CrushScope::levelLineCount (float bits)
{
    if (bits >= 8.5f)
        return 0;
    return juce::jmax (2, (int) std::round (std::exp2 (bits)));
}

void CrushScope::update()
{
    // Acquire pairs with the release store in publishScope(), so the relaxed loads below see the
    // samples written before this position.
    const auto writePosition = processor.scopeWritePos.load (std::memory_order_acquire);
    constexpr auto ringMask = QZ1AudioProcessor::scopeSize - 1;

    std::array<float, historyLength> in, out;
    for (int i = 0; i < historyLength; ++i)
    {
        // The position is the next slot to be written, so i = 0 is the oldest sample and i = 2047
        // the newest. The mask wraps negative results: position 0 with i = 2047 gives -1, which
        // becomes the ring's last slot. It needs scopeSize to be a power of two.
        const auto slot = (size_t) ((writePosition - historyLength + i) & ringMask);
        in[(size_t) i] = processor.scopeInput[slot].load (std::memory_order_relaxed);
        out[(size_t) i] = processor.scopeOutput[slot].load (std::memory_order_relaxed);
    }

    // Searching backwards finds the newest rising crossing that still leaves a full trace after
    // it. Without one, as in silence, the trace starts at 1279.
    int trigger = latestTrigger;
    for (int t = latestTrigger; t >= 2; --t)
    {
        if (in[(size_t) t - 1] <= 0.0f && in[(size_t) t] > 0.0f)
        {
            trigger = t;
            break;
        }
    }

    for (int j = 0; j < traceLength; ++j)
    {
        // A step from 0 to 1 shows as 0.35 after one tick and 0.5775 after two. Both traces start
        // at the input's trigger, which keeps their timing to each other visible.
        inputTrace[(size_t) j] = smoothing * inputTrace[(size_t) j] + (1.0f - smoothing) * in[(size_t) (trigger + j)];
        outputTrace[(size_t) j] = smoothing * outputTrace[(size_t) j] + (1.0f - smoothing) * out[(size_t) (trigger + j)];
    }

    repaint();
}

void CrushScope::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const juce::Rectangle<float> frame (1.0f, 1.0f, juce::jmax (0.0f, width - 2.0f), juce::jmax (0.0f, height - 2.0f));

    g.setGradientFill ({ juce::Colour (0xff0e1620), 0.0f, frame.getY(), juce::Colour (0xff05080c), 0.0f, frame.getBottom(), false });
    g.fillRoundedRectangle (frame, 10.0f);

    g.setGradientFill ({ juce::Colours::transparentBlack, frame.getCentreX(), frame.getCentreY(),
                         juce::Colour (0x55000000), frame.getRight(), frame.getBottom(), true });
    g.fillRoundedRectangle ({ 2.0f, 2.0f, juce::jmax (0.0f, width - 4.0f), juce::jmax (0.0f, height - 4.0f) }, 9.0f);

    const auto plotWidth = juce::jmax (0.0f, width - 26.0f), plotHeight = juce::jmax (0.0f, height - 30.0f);
    const auto centreY = 15.0f + plotHeight / 2.0f, amplitude = 0.45f * plotHeight;
    // Values beyond full scale are held at the edge. Full scale reaches 45 % of the plot height
    // from the centre, leaving 5 % free above and below.
    const auto yOf = [&] (float value) { return centreY - juce::jlimit (-1.0f, 1.0f, value) * amplitude; };
    const auto xOf = [&] (int index) { return 13.0f + (float) index * plotWidth / (float) (traceLength - 1); };

    g.setColour (juce::Colour (0x14a8d0ff));
    for (int k = 1; k <= 3; ++k)
    {
        const auto y = 15.0f + plotHeight * (float) k / 4.0f;
        g.drawLine (13.0f, y, 13.0f + plotWidth, y, 0.7f);
    }
    g.setColour (juce::Colour (0x33a8d0ff));
    g.drawLine (13.0f, centreY, 13.0f + plotWidth, centreY, 1.0f);
    g.setColour (juce::Colour (0x10a8d0ff));
    for (int k = 1; k <= 7; ++k)
    {
        const auto x = 13.0f + plotWidth * (float) k / 8.0f;
        g.drawLine (x, 15.0f, x, 15.0f + plotHeight, 0.5f);
    }

    if (processor.bitsParam != nullptr)
    {
        const auto lines = levelLineCount (processor.bitsParam->load());
        g.setColour (juce::Colour (0x224d9eff));
        // With 0 lines the body is skipped, so the divisor lines - 1 is at least 1. Two bits give
        // levels at -1, -1/3, 1/3 and 1.
        for (int k = 0; k < lines; ++k)
        {
            const auto y = yOf (-1.0f + 2.0f * (float) k / (float) (lines - 1));
            g.drawLine (13.0f, y, 13.0f + plotWidth, y, 0.5f);
        }
    }

    juce::Path inputPath, outputPath, difference;
    inputPath.preallocateSpace (traceLength * 3 + 3);
    outputPath.preallocateSpace (traceLength * 3 + 3);
    for (int i = 0; i < traceLength; ++i)
    {
        const auto inPoint = juce::Point<float> (xOf (i), yOf (inputTrace[(size_t) i]));
        const auto outPoint = juce::Point<float> (xOf (i), yOf (outputTrace[(size_t) i]));
        if (i == 0)
        {
            inputPath.startNewSubPath (inPoint);
            outputPath.startNewSubPath (outPoint);
            difference.startNewSubPath (inPoint);
        }
        else
        {
            inputPath.lineTo (inPoint);
            outputPath.lineTo (outPoint);
            difference.lineTo (inPoint);
        }
    }
    // Returning along the output from right to left closes the outline around the area between the
    // traces.
    for (int i = traceLength - 1; i >= 0; --i)
        difference.lineTo (xOf (i), yOf (outputTrace[(size_t) i]));
    difference.closeSubPath();

    g.setColour (juce::Colour (0x224d9eff));
    g.fillPath (difference);

    g.setColour (juce::Colour (0x66a0c8ff));
    g.strokePath (inputPath, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const std::pair<float, juce::uint32> glow[] { { 8.5f, 0x224d9eff }, { 4.0f, 0x554d9eff }, { 1.6f, 0xffd2e7ff } };
    for (const auto& [strokeWidth, colour] : glow)
    {
        g.setColour (juce::Colour (colour));
        g.strokePath (outputPath, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Laid over the traces but before the border, title and readout, which therefore stay
    // undimmed.
    if (valueOr (processor.bypassParam, 0.0f) > 0.5f)
    {
        g.setColour (juce::Colour (0x99000000));
        g.fillRoundedRectangle (frame, 10.0f);
        g.setColour (juce::Colour (0xffe8e8e8));
        g.setFont (juce::Font (16.0f, juce::Font::bold));
        g.drawText ("BYPASSED", frame, juce::Justification::centred);
    }

    g.setColour (juce::Colour (0xff262e3a));
    g.drawRoundedRectangle (frame, 10.0f, 1.0f);

    g.setColour (juce::Colour (0xaa4d9eff));
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawText ("CRUSH SCOPE", juce::Rectangle<float> (15.0f, 7.0f, 120.0f, 14.0f), juce::Justification::centredLeft);

    g.setColour (juce::Colour (0x88e8e8e8));
    g.setFont (juce::Font (10.5f, juce::Font::plain));
    g.drawText (readoutText (valueOr (processor.bitsParam, 16.0f), valueOr (processor.rateParam, 50000.0f)),
                juce::Rectangle<float> (width - 185.0f, 7.0f, 170.0f, 14.0f), juce::Justification::centredRight);
}
