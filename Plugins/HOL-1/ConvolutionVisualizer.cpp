/*
 * Turns a rendered impulse response and the engine's live input level into an animated picture.
 * Data comes in two ways: setImpulseResponse reduces the response to peak bins under dataLock, and
 * a timer feeds the input level to advance, which moves the level, playhead, peak hold and rings
 * one step. Both lead to a repaint, and paint draws whatever state the two have left behind. The
 * animation state has no lock, so advance and paint must stay on the same thread.
 */
#include "ConvolutionVisualizer.h"

#include <cmath>

namespace
{
    // The animation counts in steps of 1/32 s, not in measured time, so late timer callbacks slow
    // it down instead of making it jump.
    constexpr float tick = 0.03125f;   ///< seconds of animation per 31 ms timer tick

    // Splits the samples into numBins contiguous ranges and keeps the largest magnitude of each.
    // With 48000 samples a bin spans 66.67 of them, so bin 0 covers samples 0 to 65 and bin 1
    // covers 66 to 132. With fewer than 720 samples some ranges are empty and their bins stay 0.
    std::vector<float> peakBins (const float* samples, int length)
    {
        std::vector<float> bins ((size_t) ConvolutionVisualizer::numBins, 0.0f);
        const auto perBin = (double) length / (double) ConvolutionVisualizer::numBins;
        for (int i = 0; i < ConvolutionVisualizer::numBins; ++i)
        {
            const auto start = (int) (perBin * i);
            const auto end = juce::jmin ((int) (perBin * (i + 1)), length);
            for (int n = start; n < end; ++n)
                bins[(size_t) i] = juce::jmax (bins[(size_t) i], std::abs (samples[n]));
        }
        return bins;
    }
}

ConvolutionVisualizer::ConvolutionVisualizer (ConvolutionEngine& convolutionEngine)
    : engine (convolutionEngine)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    startTimer (31);
}

ConvolutionVisualizer::~ConvolutionVisualizer()
{
    stopTimer();
}

void ConvolutionVisualizer::setImpulseResponse (const juce::AudioBuffer<float>& ir, double sampleRate, const juce::String& description)
{
    const auto length = ir.getNumSamples();
    {
        // One lock spans the whole update, so paintImpulseResponse, which holds it while drawing,
        // never mixes one response's envelopes with another's name or length.
        const juce::ScopedLock lock (dataLock);
        if (length < 1 || ir.getNumChannels() < 1 || sampleRate <= 0.0)
        {
            envelopeLeft.clear();
            envelopeRight.clear();
            irLengthSeconds = 0.0f;
        }
        else
        {
            envelopeLeft = peakBins (ir.getReadPointer (0), length);
            envelopeRight = peakBins (ir.getReadPointer (ir.getNumChannels() > 1 ? 1 : 0), length);
            irLengthSeconds = (float) (length / sampleRate);
        }
        irName = description;
    }
    repaint();
}

std::vector<float> ConvolutionVisualizer::getEnvelopeLeft() const
{
    const juce::ScopedLock lock (dataLock);
    return envelopeLeft;
}

std::vector<float> ConvolutionVisualizer::getEnvelopeRight() const
{
    const juce::ScopedLock lock (dataLock);
    return envelopeRight;
}

float ConvolutionVisualizer::getIRLengthSeconds() const
{
    const juce::ScopedLock lock (dataLock);
    return irLengthSeconds;
}

juce::String ConvolutionVisualizer::getIRName() const
{
    const juce::ScopedLock lock (dataLock);
    return irName;
}

void ConvolutionVisualizer::timerCallback()
{
    advance (engine.inputLevel.load (std::memory_order_relaxed));
    repaint();
}

void ConvolutionVisualizer::advance (float inputLevel)
{
    // One-pole smoothing: an input of 1/18 (about 0.056) or more already counts as full scale, and
    // from rest the level then goes 0.18, 0.328 and on towards 1.
    level = level * 0.82f + juce::jlimit (0.0f, 1.0f, inputLevel * 18.0f) * 0.18f;

    if (inputLevel > 0.012f)
    {
        // A new burst restarts a sweep that is past 60 % of the IR.
        if (playhead > 0.6f)
            playhead = 0.0f;
        peakHold = juce::jmax (peakHold, level);
    }

    // Moves by the fraction of the response that one tick covers: at 2 s that is 0.015625, so 64
    // steps cross it. The 0.2 s floor avoids a division by zero before a response is loaded.
    // Parking at 1.1 leaves the playhead past 0.6, so the next burst starts a new sweep.
    playhead = juce::jmin (playhead + tick / juce::jmax (getIRLengthSeconds(), 0.2f), 1.1f);
    // From 1, the hold needs 113 steps, about 3.5 s, to fall below the 0.01 at which the playhead
    // is no longer drawn.
    peakHold *= 0.96f;

    // Credit grows by 0.125 a step in silence and by 0.5625 at full level; each whole unit buys
    // one ring, and the remainder carries over to the next step.
    spawnAccumulator = juce::jmin (spawnAccumulator + (level * 14.0f + 4.0f) * tick, maximumSpawnCredit);
    if (spawnAccumulator >= 1.0f && level > 0.03f)
    {
        // Rings live for 55 % of the response's length, within 0.6 to 6 s, so a 2 s response gives
        // 1.1 s.
        const auto life = juce::jlimit (0.6f, 6.0f, getIRLengthSeconds() * 0.55f);
        while (spawnAccumulator >= 1.0f)
        {
            rings[(size_t) nextRing] = { 0.0f, life, juce::jlimit (0.2f, 1.0f, level + 0.1f) };
            spawnAccumulator -= 1.0f;
            nextRing = (nextRing + 1) % numRings;
        }
    }

    for (auto& ring : rings)
        if (ring.age <= ring.life + 0.5f)
            ring.age += tick;
}

void ConvolutionVisualizer::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const auto scene = HallScene::layout (width, height, 10.0f);
    HallScene::drawBackground (g, width, height, juce::Colour (0xff0a1320));
    HallScene::drawHall (g, scene);
    HallScene::drawSource (g, scene, 5.0f + 9.0f * level);
    for (const auto& ring : rings)
        HallScene::drawWavefront (g, scene, ring.age, ring.life, ring.strength);

    // The panel takes the lower part: at a height of 300 it starts at 182 and is 110 high, which
    // leaves 8 below it.
    paintImpulseResponse (g, 0.58f * height + 8.0f, juce::jmax (0.42f * height - 16.0f, 0.0f), scene.width);

    g.setColour (juce::Colour (0xff8fa8c4));
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawText ("CONVOLUTION FIELD", juce::Rectangle<float> (14.0f, 8.0f, juce::jmax (width - 28.0f, 0.0f), juce::jmax (height - 16.0f, 0.0f)),
                juce::Justification::topLeft, false);
}

void ConvolutionVisualizer::paintImpulseResponse (juce::Graphics& g, float panelTop, float panelHeight, float w)
{
    const auto panelBottom = panelTop + panelHeight;
    const auto mid = panelTop + panelHeight / 2.0f;
    const auto amp = 0.45f * panelHeight;
    const juce::Rectangle<float> panel (10.0f, panelTop, w, panelHeight);

    g.setColour (juce::Colour (0xff10171f));
    g.fillRoundedRectangle (panel, 5.0f);
    g.setColour (juce::Colour (0xff2a3340));
    g.drawRoundedRectangle (panel, 5.0f, 1.0f);

    g.setColour (juce::Colour (0xff1f2a36));
    for (int k = 1; k <= 7; ++k)
    {
        const auto x = 10.0f + w * (float) k / 8.0f;
        g.drawLine (x, panelTop + 4.0f, x, panelBottom - 4.0f, 1.0f);
    }
    if (w > 8.0f)
        g.fillRect (14.0f, std::floor (mid), w - 8.0f, 1.0f);

    const juce::ScopedLock lock (dataLock);
    if (envelopeLeft.empty())
    {
        g.setColour (juce::Colour (0xff445566));
        g.drawText ("Loading impulse response...", panel, juce::Justification::centred, false);
        return;
    }

    const auto n = (int) juce::jmin (envelopeLeft.size(), envelopeRight.size());
    const auto xAt = [&] (int i) { return 10.0f + (float) i / (float) juce::jmax (n - 1, 1) * w; };
    // Builds both paths in one pass: the outline follows the envelope, while the fill starts on
    // the centre line and walks back along it to close the shape. Direction -1 draws upwards
    // because y grows downwards.
    const auto envelopePaths = [&] (const std::vector<float>& envelope, float direction, juce::Path& outline, juce::Path& fill)
    {
        fill.startNewSubPath (10.0f, mid);
        for (int i = 0; i < n; ++i)
        {
            const juce::Point<float> point (xAt (i), mid + direction * envelope[(size_t) i] * amp);
            fill.lineTo (point);
            if (i == 0)
                outline.startNewSubPath (point);
            else
                outline.lineTo (point);
        }
        for (int i = n - 1; i >= 0; --i)
            fill.lineTo (xAt (i), mid);
        fill.closeSubPath();
    };

    juce::Path leftOutline, leftFill, rightOutline, rightFill;
    envelopePaths (envelopeLeft, -1.0f, leftOutline, leftFill);
    envelopePaths (envelopeRight, 1.0f, rightOutline, rightFill);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xcc8fc0ff), mid - amp, juce::Colour (0x222452a8), mid));
    g.fillPath (leftFill);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0x222452a8), mid, juce::Colour (0xccff66bb), mid + amp));
    g.fillPath (rightFill);
    const juce::PathStrokeType outlineStroke (1.2f);
    g.setColour (juce::Colour (0xffd6e6ff));
    g.strokePath (leftOutline, outlineStroke);
    g.setColour (juce::Colour (0xffffb8d8));
    g.strokePath (rightOutline, outlineStroke);

    // The decay in dB: 0 dB at the top of the left envelope's range, -60 dB just above the centre line.
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = juce::jmax (peak, envelopeLeft[(size_t) i], envelopeRight[(size_t) i]);
    // A silent response has no peak to divide by, so it gets no decay curve.
    if (peak > 0.0001f)
    {
        juce::Path decay;
        for (int i = 0; i < n; ++i)
        {
            const auto value = juce::jmax (envelopeLeft[(size_t) i], envelopeRight[(size_t) i]) / peak;
            // The floor of 0.00001 keeps log10 away from 0 for empty bins.
            const auto decibels = juce::jmax (20.0f * std::log10 (juce::jmax (value, 0.00001f)), -100.0f);
            const auto f = decibels < -60.0f ? 0.0f : juce::jmin (decibels, 0.0f) + 60.0f;
            // Scales 0 to 60 onto the range from mid - 4 up to mid - amp. With mid 237 and amp
            // 49.5, a bin at a tenth of the peak gives -20 dB, f = 40 and a y of about 202.7.
            const juce::Point<float> point (xAt (i), (mid - 4.0f) + ((mid - amp) - (mid - 4.0f)) * f / 60.0f);
            if (i == 0)
                decay.startNewSubPath (point);
            else
                decay.lineTo (point);
        }
        g.setColour (juce::Colour (0x553effa9));
        g.strokePath (decay, juce::PathStrokeType (1.0f));
    }

    // The playhead runs on to 1.1, so it is clamped here and waits at the right edge while the
    // hold fades.
    const auto sweep = juce::jlimit (0.0f, 1.0f, playhead);
    const auto hold = juce::jlimit (0.0f, 1.0f, peakHold);
    if (hold > 0.01f)
    {
        const auto x = 10.0f + sweep * w;
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4d9eff).withAlpha (hold * 0.85f), x, mid,
                                                 juce::Colour (0x004d9eff), x + 30.0f, mid, false));
        g.fillRect (x, panelTop + 2.0f, 4.0f, panelHeight - 4.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8fc0ff).withAlpha (hold), x, mid,
                                                 juce::Colour (0x004d9eff), x + 50.0f, mid, true));
        g.fillEllipse (x - 25.0f, mid - 25.0f, 50.0f, 50.0f);
    }

    g.setColour (juce::Colour (0xff7a8a9c));
    g.setFont (juce::Font (10.5f, juce::Font::plain));
    // Each label is 44 wide and centred on a grid line: a 2 s response shows 0.5s, 1.0s and 1.5s
    // at the quarter marks.
    for (const auto fraction : { 0.25f, 0.5f, 0.75f })
        g.drawText (juce::String (irLengthSeconds * fraction, 1) + "s",
                    juce::Rectangle<int> ((int) (10.0f + w * fraction - 22.0f), (int) (panelBottom - 16.0f), 44, 12),
                    juce::Justification::centred, false);

    const juce::Rectangle<float> text (20.0f, panelTop + 4.0f, juce::jmax (w - 20.0f, 0.0f), juce::jmax (panelHeight - 8.0f, 0.0f));
    g.setColour (juce::Colour (0xffb8c8dc));
    g.setFont (juce::Font (11.5f, juce::Font::bold));
    g.drawText (irName, text, juce::Justification::topLeft, true);
    g.setColour (juce::Colour (0xff8fa8c4));
    g.setFont (juce::Font (10.0f, juce::Font::plain));
    g.drawText ("L", text, juce::Justification::topRight, false);
    g.drawText ("R", text, juce::Justification::bottomRight, false);
}
