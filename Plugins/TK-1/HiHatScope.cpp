/*
 * Draws one hi-hat hit rendered offline and lays its envelope, partials, filter frequencies and
 * sparks over it. renderPreview plays params through the scope's own voice into the buffers
 * inherited from DrumScope, and the paint methods draw on the Plot they are handed. triggered adds
 * sparks, tickAfterFlash moves and removes them, and paintAfterPlayhead shows those still alive,
 * so the sparks vector is the state these three share.
 */
#include "HiHatScope.h"

#include <cmath>

namespace
{
    DrumScope::Palette hiHatPalette()
    {
        return { juce::Colour (0x14ffd2a8), juce::Colour (0x33ffd2a8), juce::Colour (0x10ffd2a8),
                 juce::Colour (0x88ffc97a), juce::Colour (0x22ff8a30),
                 { 8.0f, 3.0f, 1.2f }, { juce::Colour (0x33ff8a30), juce::Colour (0x66ffc97a), juce::Colour (0xfffff0d0) },
                 true,
                 juce::Colour (0x55ffd09a), juce::Colour (0xfffff0d0), juce::Colour (0x88fff0d0),
                 "HI-HAT SCOPE", juce::Colour (0xaaffc97a), 160, 460 };
    }

    /** 20 Hz .. 20 kHz on a log axis, as a fraction of the plot width. */
    float logPosition (float frequency)
    {
        // Three decades span the axis: 200 Hz gives 1/3 and 2 kHz gives 2/3. The floor of 1 keeps
        // log10 away from zero and negative input, so 0 Hz lands on the left edge.
        return juce::jlimit (0.0f, 1.0f, std::log10 (juce::jmax (frequency / 20.0f, 1.0f)) / 3.0f);
    }
}

HiHatScope::HiHatScope()
    : DrumScope (hiHatPalette(), previewFrames, true)
{
    sparkRandom.setSeedRandomly();
    startDisplay();
}

float HiHatScope::renderPreview()
{
    // prepare also clears the filter memory, which trigger alone would carry over from the last
    // preview.
    voice.prepare (44100.0);
    voice.trigger (params, 1.0f);
    // The loop covers the whole buffer: once the voice is idle it writes zeros, which overwrite
    // the tail of a longer earlier hit.
    for (int i = 0; i < previewFrames; ++i)
        voice.renderStereo (previewLeft[(size_t) i], previewRight[(size_t) i]);

    const auto hold = juce::jlimit (0.0f, 1.0f, params.hold);
    // The result is in seconds and tops out at the 1.6 s that were rendered. 90 ms without hold
    // gives 0.108; 240 ms at hold 0.85 gives 1.63 and is cut to 1.6.
    return juce::jlimit (0.05f, 1.6f, params.decay * (1.0f + 5.5f * hold) / 1000.0f * 1.2f);
}

juce::String HiHatScope::getSummary() const
{
    return juce::String (params.tune, 0) + " Hz   " + juce::String (params.decay, 0) + " ms   "
         + "HP " + juce::String (params.hpCut / 1000.0f, 2) + "k   "
         + "BP " + juce::String (params.bpCut / 1000.0f, 2) + "k   " + peakText();
}

void HiHatScope::paintOverlays (juce::Graphics& g, const Plot& plot)
{
    g.setFont (juce::Font (9.0f, juce::Font::bold));
    g.setColour (juce::Colour (0x88ffc97a));
    g.drawText ("L", 21, (int) (plot.centreY - 0.22f * plot.height - 14.0f), 12, 12, juce::Justification::centredLeft);
    g.drawText ("R", 21, (int) (plot.centreY + 0.22f * plot.height - 14.0f), 12, 12, juce::Justification::centredLeft);

    const auto hold = juce::jlimit (0.0f, 1.0f, params.hold);
    // -6.9077554 is ln 0.001, so each factor, raised to the sample index, falls to 0.001 after its
    // decay time: 3969 samples for 90 ms.
    const auto shortFactor = std::exp (-6.9077554 / juce::jmax ((double) params.decay * 0.001 * 44100.0, 1.0));
    const auto longFactor = std::exp (-6.9077554 / juce::jmax ((double) params.decay * (1.0 + 7.0 * hold) * 0.001 * 44100.0, 1.0));
    juce::Path envelope;
    for (int column = 0; column < plot.columns; ++column)
    {
        const auto first = (double) plot.firstSampleOf (column);
        const auto level = hold * std::pow (longFactor, first) + (1.0 - hold) * std::pow (shortFactor, first);
        const juce::Point<float> point (plot.columnX (column), plot.y0 + plot.height * (float) (1.0 - level));
        if (column == 0)
            envelope.startNewSubPath (point);
        else
            envelope.lineTo (point);
    }
    strokeDashed (g, envelope, 1.2f, 4.0f, 3.0f, juce::Colour (0x55a8e8ff));

    // These must stay equal to 1 + partialSpread in HiHatVoice.cpp. At tune 800 the last marker
    // stands at 2424 Hz with full spread and at 800 Hz with none.
    static constexpr float baseRatios[] { 1.0f, 1.342f, 1.6688f, 2.0f, 2.5028f, 3.03f };
    const auto spread = juce::jlimit (0.0f, 1.0f, params.harmonics);
    for (auto ratio : baseRatios)
    {
        const auto frequency = params.tune * ((ratio - 1.0f) * spread + 1.0f);
        const auto x = plot.x0 + plot.width * logPosition (frequency);
        // Partials below the high-pass are dimmed in proportion, but not below 15 %: 800 Hz
        // against 6500 Hz would be 0.12 and is raised to 0.15.
        const auto alpha = params.metal * 0.55f * juce::jlimit (0.15f, 1.0f, frequency / juce::jmax (params.hpCut, 50.0f));
        const auto marker = juce::Colour (0xffffd98c);
        g.setColour (marker.withAlpha (alpha));
        g.drawLine (x, plot.y0 + 6.0f, x, plot.y0 + plot.height - 6.0f, 1.0f);
        g.setColour (marker.withAlpha (0.3f * alpha));
        g.drawLine (x - 1.0f, plot.y0 + 6.0f, x - 1.0f, plot.y0 + plot.height - 6.0f, 0.7f);
        g.drawLine (x + 1.0f, plot.y0 + 6.0f, x + 1.0f, plot.y0 + plot.height - 6.0f, 0.7f);
    }

    const auto filterMarker = [&] (float frequency, juce::Colour colour)
    {
        const auto x = plot.x0 + plot.width * logPosition (frequency);
        juce::Path line;
        line.startNewSubPath (x, plot.y0 + 4.0f);
        line.lineTo (x, plot.y0 + plot.height - 4.0f);
        strokeDashed (g, line, 1.0f, 3.0f, 3.0f, colour);
    };
    filterMarker (params.hpCut, juce::Colour (0x553080d6));
    filterMarker (params.bpCut, juce::Colour (0x55ffaa55));
}

void HiHatScope::paintAfterPlayhead (juce::Graphics& g, const Plot& plot)
{
    for (const auto& spark : sparks)
    {
        if (spark.life <= 0.0f)
            continue;
        const auto x = plot.x0 + spark.x * plot.width, y = plot.y0 + spark.y * plot.height;
        const auto strength = juce::jmin (spark.life, 1.0f) * 0.85f;
        const auto outer = 3.6f * spark.size, inner = 2.0f * spark.size;
        g.setColour (juce::Colour (0xffffebb2).withAlpha (0.35f * strength));
        g.fillEllipse (x - outer / 2.0f, y - outer / 2.0f, outer, outer);
        g.setColour (juce::Colour (0xfffffff2).withAlpha (strength));
        g.fillEllipse (x - inner / 2.0f, y - inner / 2.0f, inner, inner);
    }
}

void HiHatScope::triggered (float velocity)
{
    // 18 sparks at velocity 0, 32 at velocity 1.
    const auto count = (int) (velocity * 14.0f) + 18;
    for (int i = 0; i < count; ++i)
    {
        float r[7];
        for (auto& value : r)
            value = sparkRandom.nextFloat();
        // x and y are fractions of the plot, vx and vy fractions per tick, so the motion scales
        // with the display. With these ranges of life and decay a spark lasts about 14 to 62
        // ticks.
        sparks.push_back ({ 0.05f + 0.08f * r[0], 0.5f + 0.6f * (r[1] - 0.5f), 0.005f + 0.02f * r[2] * velocity,
                            (r[3] - 0.5f) * 0.018f, 0.6f + 0.5f * r[4], 0.018f + 0.025f * r[5], 1.0f + 1.8f * r[6] });
    }
}

void HiHatScope::tickAfterFlash()
{
    for (auto& spark : sparks)
    {
        if (spark.life <= 0.0f)
            continue;
        spark.x += spark.vx;
        spark.y += spark.vy;
        // y grows downwards, so this pulls the sparks down as gravity would.
        spark.vy += 0.0008f;
        spark.life -= spark.decay;
    }
    sparks.erase (std::remove_if (sparks.begin(), sparks.end(), [] (const Spark& spark) { return spark.life <= 0.0f; }),
                  sparks.end());
}
