/*
 * Animates the pad field in two steps on the message thread. tick(), driven by the timer, reads
 * the engine's feeds, smooths them into the glow, meters and markers, advances the phases and asks
 * for a repaint. paint() then draws back to front from those fields, though the wave bumps, colour
 * and voice count are read straight from the feeds. Motes, waves and markers are placed by
 * fractions of the size, so a resize needs no recalculation.
 */
#include "PadVisualizer.h"

#include <cmath>

namespace
{
    // Each feed is read as an independent number, so no ordering between them is needed; at worst
    // one frame mixes values from slightly different moments.
    constexpr auto relaxed = std::memory_order_relaxed;

    juce::uint8 alphaByte (float alpha)
    {
        // Out-of-range values are caught before the cast, which would wrap 256 to 0. In between it
        // rounds: 0.5 gives 127.5 and so 128.
        if (alpha <= 0.0f) return 0;
        if (alpha >= 1.0f) return 255;
        return (juce::uint8) std::lround (alpha * 255.0f);
    }

    // Each channel moved the given share of the way towards white (or black).
    juce::Colour towardsWhite (juce::Colour c, float keep)
    {
        // keep is the share of the distance to white that remains: 1 leaves the colour alone, 0
        // gives white, and 155 at 0.5 becomes 255 - 50 = 205.
        const auto channel = [keep] (juce::uint8 x) { return (juce::uint8) (int) (255.0f - (255.0f - x) * keep); };
        return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
    }

    juce::Colour darker (juce::Colour c, float keep)
    {
        const auto channel = [keep] (juce::uint8 x) { return (juce::uint8) (int) (x * keep); };
        return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
    }

    // Maps notes 24 to 108 onto 0 to 1, so note 60 lands at 36 / 84 = 0.43; notes beyond either
    // end sit on that end.
    float notePlace (int note) { return juce::jlimit (0.0f, 1.0f, (float) (note - 24) / 84.0f); }
}

PadVisualizer::PadVisualizer (const VelourPadSynth& engine)
    : PadVisualizer (engine, juce::Random::getSystemRandom())
{
}

// Draws are taken in a fixed order, five for each mote and then five for each wave, so a generator
// with a known seed repeats the same picture. Adding or moving a draw changes what follows it.
PadVisualizer::PadVisualizer (const VelourPadSynth& engine, juce::Random& random)
    : synth (engine)
{
    for (auto& mote : motes)
    {
        mote.x = random.nextFloat();
        mote.y = random.nextFloat();
        mote.size = 0.1f + 0.7f * random.nextFloat();
        mote.speed = 0.4f + 1.5f * random.nextFloat();
        mote.phase = 6.28f * random.nextFloat();
    }
    for (auto& wave : waves)
    {
        wave.phase = 6.28f * random.nextFloat();
        wave.speed = 0.04f + 0.1f * random.nextFloat();
        wave.amplitude = 0.1f + 0.25f * random.nextFloat();
        wave.frequency = 0.8f + 1.6f * random.nextFloat();
        wave.offset = -0.4f + 0.8f * random.nextFloat();
    }

    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    // 22 ms is about 45 steps a second, the 45 that tick() divides its per-second speeds by;
    // change them together.
    startTimer (22);
}

PadVisualizer::~PadVisualizer()
{
    stopTimer();
}

void PadVisualizer::resized() {}

juce::String PadVisualizer::characterName (int character)
{
    static const char* names[] { "Warm Pad", "Bright Pad", "Strings", "Choir", "Glass", "Air" };
    // An unknown character gives an empty name instead of reading past the table.
    return juce::isPositiveAndBelow (character, 6) ? juce::String (names[character]) : juce::String();
}

juce::Colour PadVisualizer::characterColour (float brightness) const
{
    static const juce::uint32 colours[] { 0xff5fb4ff, 0xffffd27f, 0xffff9966, 0xff66e5b8, 0xff48d3d3, 0xffb578ff };
    const auto character = synth.characterFeed.load (relaxed);
    const juce::Colour base (juce::isPositiveAndBelow (character, 6) ? colours[character] : 0xff5fb4ff);
    // Brightness 0 keeps the base colour; brightness 1 keeps 1 / 1.4, about 71 per cent, of the
    // distance to white.
    return towardsWhite (base, 1.0f / (1.0f + 0.4f * brightness));
}

int PadVisualizer::countSoundingVoices() const noexcept
{
    int sounding = 0;
    for (const auto& feed : synth.voiceFeeds)
        if (feed.stage.load (relaxed) != VelourPadSynth::Voice::Idle)
            ++sounding;
    return sounding;
}

void PadVisualizer::tick()
{
    // Clamping before smoothing keeps the glow in 0 to 1, and the gain of 9 saturates it at a
    // level of about 0.11. A jump from 0 to full shows as 0.15, then 0.28.
    outputGlow = 0.85f * outputGlow + 0.15f * juce::jlimit (0.0f, 1.0f, 9.0f * synth.outputLevelFeed.load (relaxed));
    meterLeft = 0.85f * meterLeft + 0.15f * juce::jlimit (0.0f, 1.0f, 1.2f * synth.peakLeftFeed.load (relaxed));
    meterRight = 0.85f * meterRight + 0.15f * juce::jlimit (0.0f, 1.0f, 1.2f * synth.peakRightFeed.load (relaxed));

    // The dial turns at the engine's rate but keeps its own phase, counted in turns: 0.3 Hz adds
    // 0.0067 a tick, one round in about 150 ticks.
    lfoDialPhase += synth.lfoRateFeed.load (relaxed) / 45.0f;
    if (lfoDialPhase > 1.0f)
        lfoDialPhase -= 1.0f;

    for (size_t k = 0; k < voiceMarkers.size(); ++k)
    {
        auto& marker = voiceMarkers[k];
        const auto& feed = synth.voiceFeeds[k];
        // Inverted because y grows downwards: high notes sit near the top.
        marker.target = 1.0f - notePlace (feed.note.load (relaxed));
        marker.position += 0.18f * (marker.target - marker.position);
        // Despite its name this is the orb's horizontal place in paint(), from 0.05 for the first
        // voice to 0.95 for the sixteenth; it follows the voice slot, not the pitch.
        marker.hue = 0.05f + 0.9f * (float) k / 15.0f;
        marker.phase += (0.6f + 0.07f * (float) k) / 45.0f;
        marker.level = 0.85f * marker.level + 0.15f * feed.level.load (relaxed);
        marker.active = feed.stage.load (relaxed) != VelourPadSynth::Voice::Idle;
    }

    const auto movement = synth.movementFeed.load (relaxed);
    for (auto& wave : waves)
    {
        wave.phase += wave.speed * (juce::MathConstants<float>::twoPi / 45.0f) * (0.5f + 1.5f * movement);
        if (wave.phase > 100.0f)
            wave.phase -= 100.0f;
    }
    for (auto& mote : motes)
        mote.phase += mote.speed / 45.0f;

    repaint();
}

void PadVisualizer::drawLevelBars (juce::Graphics& g, juce::Colour colour) const
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const auto drawBar = [&g, colour] (juce::Rectangle<float> bar, float value)
    {
        g.setColour (juce::Colour (0xff10171f));
        g.fillRoundedRectangle (bar, 2.0f);
        g.setColour (juce::Colour (0xff202a38));
        g.drawRoundedRectangle (bar, 2.0f, 0.8f);

        const auto fill = bar.getHeight() * juce::jlimit (0.0f, 1.0f, value);
        const auto centreX = bar.getCentreX();
        // The gradient spans the filled part only, so a low reading still runs from light to dark.
        g.setGradientFill ({ towardsWhite (colour, 2.0f / 3.0f), centreX, bar.getBottom() - fill,
                             darker (colour, 5.0f / 7.0f), centreX, bar.getBottom(), false });
        g.fillRoundedRectangle (bar.getX(), bar.getBottom() - fill, bar.getWidth(), fill, 2.0f);
    };

    drawBar ({ width - 27.0f, 14.0f, 5.0f, height - 28.0f }, meterLeft);
    drawBar ({ width - 19.0f, 14.0f, 5.0f, height - 28.0f }, meterRight);
}

void PadVisualizer::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto brightness = synth.brightnessFeed.load (relaxed);
    const auto colour = characterColour (brightness);

    g.setGradientFill ({ juce::Colour (0xff0d1430), w / 2, 0, juce::Colour (0xff05080f), w / 2, h, false });
    g.fillRoundedRectangle (0, 0, w, h, 10.0f);
    g.setGradientFill ({ juce::Colour (0x00000000), w / 2, h / 2, juce::Colour (0xaa000000), w, h, true });
    g.fillRoundedRectangle (0, 0, w, h, 10.0f);
    g.setColour (juce::Colour (0x224d9eff));
    g.drawRoundedRectangle (1, 1, std::max (w - 2, 0.0f), std::max (h - 2, 0.0f), 10.0f, 1.0f);

    for (const auto& mote : motes)
    {
        const auto pulse = 0.5f + 0.5f * std::sin (mote.phase);
        g.setColour (juce::Colours::white.withAlpha (alphaByte (juce::jlimit (0.0f, 1.0f, mote.size * (0.4f + 0.6f * pulse) * 0.7f))));
        const auto radius = 0.5f + 1.5f * mote.size;
        g.fillEllipse (mote.x * w - radius, mote.y * h - radius, 2 * radius, 2 * radius);
    }

    for (size_t i = 0; i < waves.size(); ++i)
    {
        const auto& wave = waves[i];
        const auto share = (float) i / 7.0f;
        const auto waveColour = colour.withMultipliedBrightness (0.7f + 0.6f * share);
        // A faint 0.1 remains in silence; full glow lifts the first line to 0.55 and the last to
        // 0.37.
        const auto alpha = alphaByte (juce::jlimit (0.0f, 1.0f, 0.1f + 0.45f * outputGlow * (1.0f - 0.4f * share)));
        const auto centre = 0.5f * h + 0.2f * wave.offset * h;
        const auto swing = (0.05f + 0.35f * outputGlow) * (1.0f + 0.4f * wave.amplitude);

        juce::Path path;
        for (int j = 0; j <= 96; ++j)
        {
            const auto u = (float) j / 96.0f;
            const auto v = u * wave.frequency;
            // The phase enters the two sines with opposite signs, so their ripples travel in
            // opposite directions. The weights add up to 1, which bounds the offset by swing *
            // 0.32 * h.
            auto dy = swing * 0.32f * h * (0.7f * std::sin (juce::MathConstants<float>::twoPi * v + wave.phase) + 0.3f * std::sin (juce::MathConstants<float>::twoPi * 1.7f * v - 1.3f * wave.phase));
            for (const auto& feed : synth.voiceFeeds)
            {
                const auto level = feed.level.load (relaxed);
                const auto distance = std::abs (u - notePlace (feed.note.load (relaxed)));
                // A sounding voice lifts the line by a bell curve around its note, subtracted
                // because y grows downwards: 12 pixels at the centre for level 1, about 4.4 at a
                // distance of 0.125. Past 0.2 less than a pixel is left, so the exponential is
                // skipped.
                if (feed.stage.load (relaxed) != VelourPadSynth::Voice::Idle && level >= 0.01f && distance < 0.2f)
                    dy -= 12.0f * level * std::exp (-(8.0f * distance) * (8.0f * distance));
            }
            if (j == 0)
                path.startNewSubPath (u * w, centre + dy);
            else
                path.lineTo (u * w, centre + dy);
        }

        const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
        // Three strokes of the same path make a glowing line, wide and faint first, thin and
        // bright last; another order would cover the core. An alpha of 140 gives 42, 77 and 140.
        g.setColour (waveColour.withAlpha ((juce::uint8) std::min (255L, std::lround (0.3f * alpha))));
        g.strokePath (path, juce::PathStrokeType (3.5f, joint, juce::PathStrokeType::rounded));
        g.setColour (waveColour.withAlpha ((juce::uint8) std::min (255L, std::lround (0.55f * alpha))));
        g.strokePath (path, juce::PathStrokeType (1.8f, joint, juce::PathStrokeType::rounded));
        g.setColour (towardsWhite (waveColour, 5.0f / 7.0f).withAlpha (alpha));
        g.strokePath (path, juce::PathStrokeType (0.8f, joint, juce::PathStrokeType::rounded));
    }

    for (const auto& marker : voiceMarkers)
    {
        // Both tests matter: a voice that has gone idle stays visible while its smoothed level
        // fades, and one just started is kept although its level is still near 0.
        if (marker.level < 0.005f && ! marker.active)
            continue;
        const auto j = juce::jlimit (0.0f, 1.0f, marker.level);
        const auto r = 3.0f + 9.0f * j;
        const auto cx = 18.0f + marker.hue * std::max (w - 36.0f, 0.0f);
        const auto cy = 18.0f + marker.position * std::max (h - 36.0f, 0.0f) + 1.5f * std::sin (marker.phase);
        const auto orbColour = colour.withMultipliedBrightness (1.0f + 0.5f * j);
        g.setGradientFill ({ orbColour.withAlpha (alphaByte (0.6f * j)), cx, cy, orbColour.withAlpha ((juce::uint8) 0), cx + 4.5f * r, cy + 4.5f * r, true });
        g.fillEllipse (cx - 4 * r, cy - 4 * r, 8 * r, 8 * r);
        g.setColour (juce::Colours::white.withAlpha (alphaByte (j)));
        g.fillEllipse (cx - r / 2, cy - r / 2, r, r);
        g.setColour (orbColour.withAlpha (alphaByte (1.2f * j)));
        g.drawEllipse (cx - r, cy - r, 2 * r, 2 * r, 1.2f);
    }

    drawLevelBars (g, colour);

    g.setColour (juce::Colour (0xff10171f));
    g.fillEllipse (14, h - 42, 28, 28);
    g.setColour (juce::Colour (0xff202a38));
    g.drawEllipse (14, h - 42, 28, 28, 1.0f);
    // Taking off a quarter turn puts phase 0 at the top; since y grows downwards the hand then
    // moves clockwise, pointing right at 0.25.
    const auto angle = juce::MathConstants<float>::twoPi * lfoDialPhase - juce::MathConstants<float>::halfPi;
    g.setColour (colour.withAlpha ((juce::uint8) 0xd9));
    g.drawLine (28, h - 28, 28 + 10 * std::cos (angle), h - 28 + 10 * std::sin (angle), 1.4f);
    g.setColour (towardsWhite (colour, 10.0f / 13.0f));
    g.fillEllipse (26.4f, h - 29.6f, 3.2f, 3.2f);

    g.setColour (juce::Colour (0xff8fa8c4));
    g.setFont (juce::Font (9.5f, juce::Font::bold));
    g.drawText ("LFO", juce::Rectangle<float> (14, (float) (int) (h - 11), 28, 12), juce::Justification::centred, true);

    const juce::Rectangle<float> textArea (12, 8, std::max (w - 24, 0.0f), std::max (h - 16, 0.0f));
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawText ("PAD FIELD", textArea, juce::Justification::topLeft, true);
    g.setColour (juce::Colour (0xffaab8c8));
    g.setFont (juce::Font (10.5f, juce::Font::plain));
    g.drawText (characterName (synth.characterFeed.load (relaxed)) + "  -  " + juce::String (countSoundingVoices()) + " voices",
                textArea, juce::Justification::topRight, true);
}
