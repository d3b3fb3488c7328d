/*
 * Animates a pitch shifter's state: two waves, the shift as number and interval, a keyboard with
 * the target key, and rising particles. timerCallback reads the engine's atomics, eases them into
 * smoothedInput, smoothedOutput and displayedSemitones, advances wavePhase and the particles, and
 * asks for a repaint. paint then draws from this state, background first, and reads the engine
 * again for the unsmoothed shift, the window length and the sample rate. The text and note helpers
 * work from their arguments alone.
 */
#include "PitchVisualizer.h"

#include <cmath>
#include <sstream>

namespace
{
    // Motion advances by this fixed step per callback, not by measured time, so late callbacks
    // slow the animation down and do not make it jump.
    constexpr float tickSeconds = 1.0f / 60.0f;
    constexpr float eightPi = 25.132742f;
    // C2 to C7: 61 notes, 36 of them on white keys. The lowest note has to be a C, because the
    // octave labels step by 12 from it.
    constexpr int lowestNote = 36, highestNote = 96, middleC = 60;

    bool isBlackKey (int note) noexcept
    {
        const auto pitchClass = note % 12;
        return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
    }

    // Halves go outwards on both sides: 2.5 becomes 3 and -2.5 becomes -3.
    int roundAwayFromZero (float value) noexcept { return (int) std::round (value); }

    juce::Colour withAlpha (juce::Colour colour, float alpha) { return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)); }

    /** Key rectangles of the five octaves, indexed by note - lowestNote. */
    std::array<juce::Rectangle<float>, highestNote - lowestNote + 1> layoutKeys (float left, float top, float whiteWidth, float whiteHeight)
    {
        std::array<juce::Rectangle<float>, highestNote - lowestNote + 1> keys;
        const auto blackWidth = 0.62f * whiteWidth;
        auto x = left;
        for (int note = lowestNote; note <= highestNote; ++note)
        {
            // A black key is centred on the edge between two white keys and does not move x on,
            // because the next white key starts at that edge.
            if (isBlackKey (note))
                keys[(size_t) (note - lowestNote)] = { x - blackWidth / 2.0f, top, blackWidth, 0.62f * whiteHeight };
            else
            {
                keys[(size_t) (note - lowestNote)] = { x, top, whiteWidth, whiteHeight };
                x += whiteWidth;
            }
        }
        return keys;
    }
}

// The component keeps a reference, so the engine must outlive it.
PitchVisualizer::PitchVisualizer (VelourPitchShifter& engineToShow) : engine (engineToShow)
{
    // The rounded corners let the parent show through, so the component cannot claim to be opaque.
    // Mouse clicks pass on to whatever lies beneath.
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    startTimer (16);
}

PitchVisualizer::~PitchVisualizer()
{
    stopTimer();
}

int PitchVisualizer::countLiveParticles() const noexcept
{
    return (int) std::count_if (particles.begin(), particles.end(), [] (const Particle& particle) { return particle.life > 0.0f; });
}

void PitchVisualizer::timerCallback()
{
    const auto input = engine.inputLevel.load();
    const auto wet = 0.5f * (engine.wetLevelLeft.load() + engine.wetLevelRight.load());
    // The gain of 14 reaches full scale at a level of about 0.071. Each callback then moves 15 %
    // of the way to the new value.
    smoothedInput = 0.85f * smoothedInput + 0.15f * juce::jlimit (0.0f, 1.0f, 14.0f * input);
    smoothedOutput = 0.8f * smoothedOutput + 0.2f * juce::jlimit (0.0f, 1.0f, 14.0f * wet);

    const auto shift = engine.displayPitch.load();
    // An 18 % step towards the target: a jump from 0 to 12 shows 2.16, then 3.93.
    displayedSemitones += 0.18f * (shift - displayedSemitones);

    const auto ratio = std::exp2 (shift / 12.0f);
    wavePhase += (1.0f + 0.5f * juce::jlimit (0.25f, 4.0f, ratio)) * tickSeconds;
    // paint multiplies the phase by 1.5, so the wrap moves the input wave's argument by 12 pi, six
    // whole turns, and that wave shows no jump.
    if (wavePhase > eightPi)
        wavePhase -= eightPi;

    // The credit is capped: while feedback stays low it would otherwise grow
    // for as long as the editor is open, until subtracting 1 no longer changes it.
    const auto feedback = engine.feedback.load (std::memory_order_relaxed);
    // With feedback 0.5 and a smoothed input of 0.6 the rate is 33 particles a second, or 0.55 per
    // callback, so one appears about every second callback.
    spawnCredit = juce::jmin (maximumSpawnCredit, spawnCredit + (50.0f * feedback * (smoothedInput + 0.4f) + 8.0f) * tickSeconds);
    // At a feedback of 0.05 or less nothing is spawned, but credit still builds up; it is spent in
    // one go when feedback rises.
    if (spawnCredit >= 1.0f && feedback > 0.05f)
    {
        do
        {
            spawnCredit -= 1.0f;
            spawnParticle();
        }
        while (spawnCredit >= 1.0f);
    }

    for (auto& particle : particles)
    {
        if (particle.life <= 0.0f)
            continue;
        particle.life -= tickSeconds;
        particle.x += particle.vx * tickSeconds;
        particle.y += particle.vy * tickSeconds;
        // y grows downwards, so lowering vy makes particles rise faster. The 0.3 applies per
        // callback, which adds about 18 px/s over 60 callbacks.
        particle.vy -= 0.3f;
    }

    repaint();
}

void PitchVisualizer::spawnParticle()
{
    // The array is a ring: once it has gone round, the oldest slot is reused even if its particle
    // is still alive, so spawning does not allocate.
    auto& particle = particles[(size_t) nextParticle];
    nextParticle = (nextParticle + 1) % (int) particles.size();

    auto& random = juce::Random::getSystemRandom();
    const auto innerWidth = (float) juce::jmax (getWidth() - 32, 0);
    const auto innerHeight = (float) juce::jmax (getHeight() - 32, 0);
    // The start lies within 100 px of the centre: at a width of 432 that is x from 116 to 316.
    particle.x = 16.0f + innerWidth / 2.0f - 100.0f + 200.0f * random.nextFloat();
    particle.y = 16.0f + 0.45f * innerHeight + 12.0f * random.nextFloat();
    particle.vx = 30.0f * (random.nextFloat() - 0.5f);
    particle.vy = -20.0f - 50.0f * random.nextFloat();
    particle.life = particle.maxLife = 1.4f + 1.2f * random.nextFloat();
    particle.size = 1.6f + 2.6f * random.nextFloat();
}

// Rounds to whole semitones first: 7.4 gives "+ PERFECT 5th", -12 gives "- OCTAVE", 19 gives "+
// 1OCT + PERFECT 5th" and 24 gives "+ 2 OCTAVES".
juce::String PitchVisualizer::describeInterval (float semitones)
{
    static const char* const names[] { "UNISON", "MINOR 2nd", "MAJOR 2nd", "MINOR 3rd", "MAJOR 3rd", "PERFECT 4th",
                                       "TRITONE", "PERFECT 5th", "MINOR 6th", "MAJOR 6th", "MINOR 7th", "MAJOR 7th" };
    const auto n = roundAwayFromZero (semitones);
    if (n == 0)
        return "UNISON";

    const auto a = std::abs (n), octaves = a / 12, rest = a % 12;
    juce::String body;
    if (a < 12)
        body = names[rest];
    else if (a == 12)
        body = "OCTAVE";
    else if (rest == 0)
        body = juce::String (octaves) + " OCTAVES";
    else
        body = juce::String (octaves) + "OCT + " + names[rest];

    return (n > 0 ? "+ " : "- ") + body;
}

juce::String PitchVisualizer::formatSemitones (float semitones)
{
    if (std::abs (semitones) < 0.05f)
        return "0";
    // Just the plus has to be added, since juce::String writes the minus itself: 2.6 gives "+3"
    // and -3.4 gives "-3".
    return juce::String (semitones > 0.05f ? "+" : "") + juce::String (roundAwayFromZero (semitones));
}

int PitchVisualizer::targetNote (float semitones)
{
    const auto n = roundAwayFromZero (semitones);
    // The result stays within the drawn keys, which paint relies on when it indexes them: -30
    // gives 36 and 40 gives 96.
    return n < -24 ? lowestNote : middleC + juce::jmin (n, 36);
}

juce::String PitchVisualizer::formatReadout (float shiftSemitones, int windowSamples, double sampleRate)
{
    // The grain length as a stream writes a double by default: six significant digits.
    std::ostringstream grain;
    // 2048 samples at 44100 Hz read 46.4399.
    grain << (double) ((float) windowSamples * 1000.0f / (float) sampleRate);
    return "x" + juce::String (std::exp2 (shiftSemitones / 12.0f), 3) + "   " + grain.str() + " ms grain";
}

// Layers a soft glow reaching 3 px beyond the key, a gradient fill and an outline, all scaled by
// intensity.
void PitchVisualizer::highlightKey (juce::Graphics& g, juce::Rectangle<float> key, bool isBlack, juce::Colour colour, float intensity)
{
    const auto i = juce::jlimit (0.0f, 1.0f, intensity);
    g.setColour (withAlpha (colour, 0.35f * i));
    g.fillRoundedRectangle (key.expanded (3.0f), 4.0f);

    const juce::Rectangle<float> body (key.getX() + 1.0f, key.getY() + 1.0f, juce::jmax (key.getWidth() - 2.0f, 0.0f),
                                       juce::jmax (key.getHeight() - 2.0f, 0.0f));
    const auto darker = juce::Colour::fromHSV (colour.getHue(), colour.getSaturation(), colour.getBrightness() * 0.5f, 1.0f);
    g.setGradientFill (juce::ColourGradient (withAlpha (colour, (isBlack ? 0.85f : 0.78f) * i), key.getCentreX(), key.getY(),
                                             withAlpha (darker, 0.45f * i), key.getCentreX(), key.getBottom(), false));
    g.fillRoundedRectangle (body, 2.0f);
    g.setColour (withAlpha (colour, 0.85f * i));
    g.drawRoundedRectangle (body, 2.0f, 1.4f);
}

void PitchVisualizer::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const auto iw = juce::jmax (width - 32.0f, 0.0f), ih = juce::jmax (height - 32.0f, 0.0f);

    // Background and border.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0a1118), width / 2.0f, height / 2.0f,
                                             juce::Colour (0xff020306), width, height, true));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 10.0f);
    g.setColour (juce::Colour (0x224d9eff));
    g.drawRoundedRectangle (1.0f, 1.0f, width - 2.0f, height - 2.0f, 10.0f, 1.0f);

    // Layout from the bottom up: keyboard, gap, number band, waves.
    const auto keyboardHeight = juce::jmin (ih, juce::jmax (0.32f * ih, 110.0f));
    const juce::Rectangle<float> keyboardArea (16.0f, 16.0f + ih - keyboardHeight, iw, keyboardHeight);
    const auto gap = juce::jmin (10.0f, ih - keyboardHeight);
    const auto rest = ih - keyboardHeight - gap;
    const auto bandHeight = 0.45f * rest;
    const juce::Rectangle<float> numberBand (16.0f, 16.0f + rest - bandHeight, iw, bandHeight);
    const auto waveHeight = rest - bandHeight;
    const auto centreY = 16.0f + waveHeight / 2.0f;
    const auto amplitude = juce::jmin (0.42f * waveHeight, 56.0f);

    // Waves: four cycles of the input, 4 r of the shifted signal.
    const auto ratio = juce::jlimit (0.25f, 4.0f, std::exp2 (engine.displayPitch.load() / 12.0f));
    juce::Path inputWave, shiftedWave;
    for (int k = 0; k <= 256; ++k)
    {
        const auto t = (float) k / 256.0f;
        const auto x = 16.0f + iw * t;
        const auto argument = 1.5f * wavePhase + eightPi * t;
        // The 0.4 keeps both waves visible in silence; the levels drive the other 60 % of the
        // height.
        const auto yIn = centreY + amplitude * (0.4f + 0.6f * smoothedInput) * std::sin (argument);
        const auto yOut = centreY + amplitude * (0.4f + 0.6f * smoothedOutput) * std::sin (ratio * argument);
        if (k == 0)
        {
            inputWave.startNewSubPath (x, yIn);
            shiftedWave.startNewSubPath (x, yOut);
        }
        else
        {
            inputWave.lineTo (x, yIn);
            shiftedWave.lineTo (x, yOut);
        }
    }
    if (iw > 0.0f)
    {
        g.setColour (juce::Colour (0xff14202d));
        g.fillRect (16.0f, std::floor (centreY), iw, 1.0f);
    }
    const auto stroke = [&g] (const juce::Path& path, float thickness, juce::uint32 colour)
    {
        g.setColour (juce::Colour (colour));
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    };
    stroke (inputWave, 1.2f, 0x59aab8c8);
    stroke (shiftedWave, 4.0f, 0x4c4d9eff);
    stroke (shiftedWave, 1.6f, 0xffb3d6ff);

    // Has to follow the waves: it covers their left end with background colour that fades out over
    // 80 px, so they seem to emerge from the edge.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0a1118), 16.0f, centreY, juce::Colour (0x000a1118), 96.0f, centreY, false));
    g.fillRect (16.0f, 16.0f, juce::jmin (iw, 80.0f), waveHeight);

    // The shift as a number with its interval.
    const auto shown = displayedSemitones;
    const auto band = numberBand.toNearestInt();
    g.setColour (juce::Colour (0xffe6f0ff));
    g.setFont (juce::Font (44.0f, juce::Font::bold));
    g.drawFittedText (formatSemitones (shown), band, juce::Justification::centred, 1);
    g.setColour (juce::Colour (0xff8fa8c4));
    g.setFont (juce::Font (11.5f, juce::Font::bold));
    g.drawFittedText ("SEMITONES", band.translated (0, 28), juce::Justification::centred, 1);
    g.setColour (juce::Colour (0xff4d9eff));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawFittedText (describeInterval (shown), band.translated (0, -28), juce::Justification::centred, 1);

    // Keyboard panel and keys.
    g.setColour (juce::Colour (0xff10171f));
    g.fillRoundedRectangle (keyboardArea, 6.0f);
    g.setColour (juce::Colour (0xff2a3340));
    g.drawRoundedRectangle (keyboardArea, 6.0f, 1.0f);

    // The 36 white keys share the width left after 10 px of padding on each side, which is why
    // they start at 26. An iw of 740 gives 20 px per key.
    const auto whiteWidth = juce::jmax (iw - 20.0f, 0.0f) / 36.0f;
    const auto keysTop = keyboardArea.getY() + 14.0f;
    const auto whiteHeight = juce::jmax (keyboardHeight - 28.0f, 0.0f);
    const auto keys = layoutKeys (26.0f, keysTop, whiteWidth, whiteHeight);
    const auto keyOf = [&keys] (int note) { return keys[(size_t) (note - lowestNote)]; };

    for (int note = lowestNote; note <= highestNote; ++note)
    {
        if (isBlackKey (note))
            continue;
        const auto key = keyOf (note);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff0f3f7), 0.0f, key.getY(), juce::Colour (0xffc5cdd6), 0.0f, key.getBottom(), false));
        g.fillRoundedRectangle (key.getX() + 1.0f, key.getY(), key.getWidth() - 2.0f, key.getHeight(), 2.0f);
        if (whiteHeight > 0.0f)
        {
            g.setColour (juce::Colour (0xff4a525b));
            g.fillRect (std::floor (key.getRight()) - 1.0f, key.getY(), 1.0f, key.getHeight());
        }
    }
    // Black keys need a second pass: drawn in note order, the next white key would cover their
    // right half.
    for (int note = lowestNote; note <= highestNote; ++note)
    {
        if (! isBlackKey (note))
            continue;
        const auto key = keyOf (note);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1c2230), 0.0f, key.getY(), juce::Colour (0xff05080f), 0.0f, key.getBottom(), false));
        g.fillRoundedRectangle (key, 2.0f);
        g.setColour (juce::Colour (0xff111720));
        g.drawRoundedRectangle (key, 2.0f, 0.8f);
    }

    const auto target = targetNote (shown);
    highlightKey (g, keyOf (middleC), false, juce::Colour (0xffe6f0ff), 0.6f + 0.4f * smoothedInput);
    // Painted after middle C, so at zero shift, when both are the same key, the blue lies on top.
    highlightKey (g, keyOf (target), isBlackKey (target), juce::Colour (0xff4d9eff), 0.4f + 0.6f * smoothedOutput);

    if (target != middleC)
    {
        const auto x1 = keyOf (middleC).getCentreX(), x2 = keyOf (target).getCentreX();
        // The arc's lift grows with the distance, up to a cap of 60: keys 40 px apart give 34, and
        // from about 115 px on the cap holds.
        const auto lift = juce::jmin (0.35f * std::abs (x2 - x1) + 20.0f, 60.0f);
        juce::Path arrow;
        arrow.startNewSubPath (x1, keysTop - 4.0f);
        arrow.cubicTo (x1, keysTop - lift, x2, keysTop - lift, x2, keysTop - 4.0f);
        stroke (arrow, 5.0f, 0x404d9eff);
        stroke (arrow, 1.6f, 0xff8fc0ff);

        // side points back towards middle C, so the two strokes of the head trail behind its tip
        // whichever way the arrow goes.
        const auto side = x2 > x1 ? -1.0f : 1.0f;
        juce::Path head;
        head.startNewSubPath (x2 + 6.0f * side, keysTop - 10.0f);
        head.lineTo (x2, keysTop - 4.0f);
        head.lineTo (x2 + 6.0f * side, keysTop + 2.0f);
        g.setColour (juce::Colour (0xffb3d6ff));
        g.strokePath (head, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (juce::Colour (0xa68fa8c4));
    g.setFont (juce::Font (9.5f, juce::Font::bold));
    for (int note = lowestNote; note <= highestNote; note += 12)
    {
        const auto key = keyOf (note);
        // Note 60 is labelled C4 and note 36 C2.
        if (key.getWidth() > 0.0f && key.getHeight() > 0.0f)
            g.drawText ("C" + juce::String (note / 12 - 1), juce::Rectangle<float> (key.getX() + 1.0f, key.getBottom() - 15.0f, key.getWidth() - 2.0f, 14.0f),
                        juce::Justification::centred, true);
    }

    // Particles: young ones light blue, dying ones dark blue.
    for (const auto& particle : particles)
    {
        if (particle.life <= 0.0f)
            continue;
        // t is the share of life left, 1 at birth and 0 at the end; it drives both colour and
        // alpha.
        const auto t = juce::jmin (particle.life / juce::jmax (particle.maxLife, 0.0001f), 1.0f);
        const auto colour = juce::Colour (0xff8fc0ff).interpolatedWith (juce::Colour (0xff2452a8), 1.0f - t);
        g.setColour (withAlpha (colour, 0.85f * t));
        g.fillEllipse (particle.x - particle.size, particle.y - particle.size, 2.0f * particle.size, 2.0f * particle.size);
        const auto halo = 2.5f * particle.size;
        g.setColour (withAlpha (colour, 0.2f * t));
        g.fillEllipse (particle.x - halo, particle.y - halo, 2.0f * halo, 2.0f * halo);
    }

    // Title and readout.
    const juce::Rectangle<float> textArea (16.0f, 12.0f, iw, juce::jmax (height - 24.0f, 0.0f));
    g.setColour (juce::Colour (0xff8fa8c4));
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawText ("PITCH FIELD", textArea, juce::Justification::topLeft, false);

    const auto readout = formatReadout (engine.displayPitch.load(), engine.windowSamples.load (std::memory_order_relaxed),
                                        engine.sampleRate.load (std::memory_order_relaxed));
    g.setColour (juce::Colour (0xff7a8aa3));
    g.setFont (juce::Font (10.5f, juce::Font::plain));
    g.drawText (readout, textArea, juce::Justification::topRight, false);
}
