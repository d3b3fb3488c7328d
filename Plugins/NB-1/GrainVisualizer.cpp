/*
 * Draws the grain display over a field of state that advances one step per tick. A tick passes the
 * current width to the field and asks for a repaint; paint derives the geometry from the current
 * size, takes one snapshot and draws from back to front. Both panels use that same snapshot, so a
 * grain has the same position and fade in each. Painting leaves the field unchanged, so extra
 * repaints do not speed up the animation.
 */
#include "GrainVisualizer.h"

#include <cmath>

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
    const juce::Colour panelFill (0xff0a0f17), panelEdge (0xff1a2230), accent (0xff4d9eff);

    // One generator per thread, seeded on first use, so displays made on the same thread continue
    // one random sequence. The field draws from it only while it is being constructed.
    juce::Random& specksOfThisThread()
    {
        thread_local juce::Random random = []
        {
            juce::Random seeded;
            seeded.setSeedRandomly();
            return seeded;
        }();
        return random;
    }

    void fillCircle (juce::Graphics& g, float centreX, float centreY, float radius)
    {
        g.fillEllipse (centreX - radius, centreY - radius, 2.0f * radius, 2.0f * radius);
    }
}

GrainVisualizer::GrainVisualizer (const GranularEngine& engine)
    : GrainVisualizer (engine, specksOfThisThread())
{
}

GrainVisualizer::GrainVisualizer (const GranularEngine& engine, juce::Random& specks)
    : field (engine, specks)
{
    // The rounded corners leave parts of the bounds unpainted, so the parent has to show through.
    // Clicks pass to whatever lies beneath.
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    startTimer (22);
}

GrainVisualizer::~GrainVisualizer()
{
    // Ends the callbacks while field, which tick uses, still exists.
    stopTimer();
}

// Nothing to update here: paint computes its layout each time and the next tick hands on the new
// width.
void GrainVisualizer::resized() {}

void GrainVisualizer::tick()
{
    field.tick (getWidth());
    repaint();
}

// Stacks header, wave panel, gap and field panel between 18 pixel margins. A height of 300 leaves
// 264 for content and 242 below the header: the wave panel takes 40 to 155, the gap 12 pixels and
// the field panel 167 to 282.
GrainVisualizer::Layout GrainVisualizer::layoutFor (float width, float height)
{
    const auto content = std::max (height - 36.0f, 0.0f);
    const auto panelWidth = std::max (width - 28.0f, 0.0f);
    const auto header = std::min (content, 22.0f);
    const auto rest = content - header;
    const auto waveTop = 18.0f + header;
    const auto waveHeight = std::min (rest, (rest - 12.0f) / 2.0f);
    const auto gap = std::min (rest - waveHeight, 12.0f);
    const auto fieldTop = waveTop + waveHeight + gap;
    const auto fieldHeight = rest - waveHeight - gap;

    Layout layout;
    layout.wavePanel = { 14.0f, waveTop, panelWidth, waveHeight };
    layout.waveCentreY = waveTop + waveHeight / 2.0f;
    // Drawing starts at x = 18, four pixels inside the panel, so eight pixels come off the width
    // to leave the same margin on the right.
    layout.waveDrawWidth = panelWidth - 8.0f;
    layout.fieldPanel = { 14.0f, fieldTop, panelWidth, fieldHeight };
    layout.fieldInner = { 20.0f, fieldTop + 6.0f, std::max (panelWidth - 12.0f, 0.0f), std::max (fieldHeight - 12.0f, 0.0f) };
    return layout;
}

void GrainVisualizer::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const juce::Rectangle<float> whole (0.0f, 0.0f, width, height);
    const auto layout = layoutFor (width, height);

    g.setGradientFill ({ juce::Colour (0xff0d1430), width / 2, 0.0f, juce::Colour (0xff05080f), width / 2, height, false });
    g.fillRoundedRectangle (whole, 10.0f);
    // Radial, clear in the centre and darkest at the corners. It is drawn before the specks and
    // panels so that it dims only the background.
    g.setGradientFill ({ juce::Colour (0x00000000), width / 2, height / 2, juce::Colour (0xaa000000), width, height, true });
    g.fillRoundedRectangle (whole, 10.0f);
    g.setColour (juce::Colour (0x224d9eff));
    g.drawRoundedRectangle ({ 1.0f, 1.0f, std::max (width - 2.0f, 0.0f), std::max (height - 2.0f, 0.0f) }, 10.0f, 1.0f);

    for (const auto& particle : field.particles)
    {
        // The sine moves the twinkle factor between 0.4 and 1, so a speck dims without vanishing;
        // one of size 0.8 peaks at an alpha of 0.52.
        const auto alpha = juce::jlimit (0.0f, 1.0f, particle.size * ((std::sin (particle.phase) * 0.5f + 0.5f) * 0.6f + 0.4f) * 0.65f);
        g.setColour (juce::Colours::white.withAlpha (alpha));
        fillCircle (g, particle.x * width, particle.y * height, particle.size * 1.4f + 0.5f);
    }

    GrainField::Snapshot snapshot;
    field.takeSnapshot (snapshot);
    drawWavePanel (g, layout, snapshot);
    drawField (g, layout, snapshot);
    drawLevelBars (g, whole);

    // The LFO dial: straight up at phase 0, turning clockwise.
    const juce::Point<float> dial (28.0f, height - 28.0f);
    g.setColour (juce::Colour (0xff10171f));
    fillCircle (g, dial.x, dial.y, 14.0f);
    g.setColour (juce::Colour (0xff202a38));
    g.drawEllipse (dial.x - 14.0f, dial.y - 14.0f, 28.0f, 28.0f, 1.0f);
    // The phase counts turns: 0.25 gives angle 0, pointing right, and 0.5 points down, because y
    // grows downwards.
    const auto angle = (float) field.engine.lfoPhaseFeed.load (std::memory_order_relaxed) * 2.0f * pi - pi / 2.0f;
    g.setColour (juce::Colour (0xd94d9eff));
    g.drawLine (dial.x, dial.y, dial.x + 10.0f * std::cos (angle), dial.y + 10.0f * std::sin (angle), 1.4f);
    g.setColour (juce::Colour (0xff76b4ff));
    fillCircle (g, dial.x, dial.y, 1.6f);
    g.setColour (juce::Colour (0xff8fa8c4));
    g.setFont (juce::Font (9.5f, juce::Font::bold));
    g.drawText ("LFO", juce::Rectangle<float> (14.0f, (float) (int) (height - 11.0f), 28.0f, 12.0f), juce::Justification::centred, true);

    const juce::Rectangle<float> headerArea (12.0f, 8.0f, std::max (width - 24.0f, 0.0f), std::max (height - 16.0f, 0.0f));
    // The title keeps the colour set for the LFO label; only the counts get their own.
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawText ("GRAIN FIELD", headerArea, juce::Justification::topLeft, true);
    g.setColour (juce::Colour (0xffaab8c8));
    g.setFont (juce::Font (10.5f, juce::Font::plain));
    g.drawText (field.getCountsText(), headerArea, juce::Justification::topRight, true);
}

void GrainVisualizer::drawWavePanel (juce::Graphics& g, const Layout& layout, const GrainField::Snapshot& snapshot)
{
    const auto& panel = layout.wavePanel;
    const auto top = panel.getY(), panelHeight = panel.getHeight(), centreY = layout.waveCentreY, drawWidth = layout.waveDrawWidth;
    g.setColour (panelFill);
    g.fillRoundedRectangle (panel, 6.0f);
    g.setColour (panelEdge);
    g.drawRoundedRectangle (panel, 6.0f, 1.0f);
    // True only for panels wider than 8 pixels, so the centre line's width stays positive.
    if (panel.getWidth() + 10.0f > 18.0f)
        g.fillRect (juce::Rectangle<float> (18.0f, (float) (int) centreY, panel.getWidth() - 8.0f, 1.0f));

    // Without an envelope the panel shows just its frame and centre line; the window, cursor,
    // grain markers and source label are left out too.
    if (field.envelopeMax.empty() || field.envelopeMin.empty())
        return;

    const auto columns = (int) field.envelopeMax.size();
    // After a resize the envelope keeps its old column count until a tick rebuilds it; dividing
    // the current width by that count stretches it to fit meanwhile.
    const auto step = drawWidth / (float) columns;
    const auto amplitude = 0.42f * panelHeight;
    juce::Path wave;
    // The outline follows the maxima to the right and the minima back to the left, so closing it
    // gives one fillable shape. An amplitude of 0.42 leaves 8 % of the panel free above and below.
    wave.startNewSubPath (18.0f, centreY);
    for (int k = 0; k < columns; ++k)
        wave.lineTo (18.0f + (float) k * step, centreY - juce::jlimit (-1.0f, 1.0f, field.envelopeMax[(size_t) k]) * amplitude);
    for (int k = columns - 1; k >= 0; --k)
        wave.lineTo (18.0f + (float) k * step, centreY - juce::jlimit (-1.0f, 1.0f, field.envelopeMin[(size_t) k]) * amplitude);
    wave.closeSubPath();
    const auto middleX = 14.0f + panel.getWidth() / 2.0f;
    g.setGradientFill ({ juce::Colour (0x8c4d9eff), middleX, top, juce::Colour (0x73264c88), middleX, top + panelHeight, false });
    g.fillPath (wave);
    g.setColour (juce::Colour (0xccaad8ff));
    g.strokePath (wave, juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const auto position = juce::jlimit (0.0f, 1.0f, field.smoothPosition), spray = juce::jlimit (0.0f, 1.0f, field.smoothSpray);
    // The window is centred on the position and cut off at the table's ends, not shifted: position
    // 0.3 with spray 0.2 covers 0.2 to 0.4, but position 0 covers only 0 to 0.1.
    const auto left = juce::jlimit (18.0f, 18.0f + drawWidth, 18.0f + (position - spray / 2.0f) * drawWidth);
    const auto right = juce::jlimit (18.0f, 18.0f + drawWidth, 18.0f + (position + spray / 2.0f) * drawWidth);
    if (right > left + 0.5f)
    {
        const juce::Rectangle<float> window (left, top + 3.0f, right - left, panelHeight - 6.0f);
        g.setColour (juce::Colour (0x1a4d9eff));
        g.fillRoundedRectangle (window, 3.0f);
        g.setColour (juce::Colour (0x4c4d9eff));
        g.drawRoundedRectangle (window, 3.0f, 0.8f);
    }

    const auto cursorX = 18.0f + position * drawWidth;
    g.setColour (juce::Colour (0xd9e6f0ff));
    g.drawLine (cursorX, top + 4.0f, cursorX, top + panelHeight - 4.0f, 1.4f);
    g.setColour (accent);
    fillCircle (g, cursorX, centreY, 3.0f);

    // Markers come after the cursor and lie on top of it. As a grain ages its alpha falls from
    // 0.85 to 0 and its dot shrinks from a radius of 3 to 1.6.
    for (const auto& grain : snapshot)
    {
        if (! grain.active)
            continue;
        const auto life = GrainField::lifeOf (grain);
        const auto colour = GrainField::voiceColour (grain.voice);
        const auto x = 18.0f + juce::jlimit (0.0f, 1.0f, grain.position) * drawWidth;
        g.setColour (colour.withAlpha (0.85f * life));
        g.drawLine (x, top + 4.0f, x, top + panelHeight - 4.0f, 0.6f);
        g.setColour (colour.brighter (0.4f).withAlpha (0.85f * life));
        fillCircle (g, x, centreY, 1.4f * life + 1.6f);
    }

    g.setColour (juce::Colour (0xffaab8c8));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (field.getSourceLabel(), juce::Rectangle<float> (22.0f, (float) (int) top + 4.0f, 220.0f, 12.0f), juce::Justification::topLeft, true);
}

void GrainVisualizer::drawField (juce::Graphics& g, const Layout& layout, const GrainField::Snapshot& snapshot)
{
    g.setColour (panelFill);
    g.fillRoundedRectangle (layout.fieldPanel, 6.0f);
    g.setColour (panelEdge);
    g.drawRoundedRectangle (layout.fieldPanel, 6.0f, 1.0f);

    const auto& inner = layout.fieldInner;
    const auto x0 = inner.getX(), y0 = inner.getY(), w = inner.getWidth(), h = inner.getHeight();
    g.setColour (juce::Colour (0xff111a25));
    for (int k = 1; k <= 3; ++k)
        g.drawLine (x0 + w * (float) k / 4.0f, y0, x0 + w * (float) k / 4.0f, y0 + h, 0.6f);
    g.drawLine (x0, y0 + h / 3.0f, x0 + w, y0 + h / 3.0f, 0.6f);
    g.drawLine (x0, y0 + 2.0f * h / 3.0f, x0 + w, y0 + 2.0f * h / 3.0f, 0.6f);
    // This brighter line sits at height 0.5, where grains at the original pitch appear.
    g.setColour (juce::Colour (0x554d9eff));
    g.drawLine (x0, y0 + h / 2.0f, x0 + w, y0 + h / 2.0f, 0.8f);

    // A trail's y was inverted when it was stored, so it is used as it is, unlike the grain height
    // below. Trails go first to keep live grains on top.
    for (const auto& trail : field.trails)
    {
        g.setColour (GrainField::voiceColour (trail.voice).withAlpha (juce::jlimit (0.0f, 0.8f, 0.6f * trail.life)));
        fillCircle (g, x0 + trail.x * w, y0 + trail.y * h, 1.4f * trail.life + 1.5f);
    }

    for (const auto& grain : snapshot)
    {
        if (! grain.active)
            continue;
        const auto life = GrainField::lifeOf (grain);
        const auto colour = GrainField::voiceColour (grain.voice);
        const auto gx = x0 + juce::jlimit (0.0f, 1.0f, grain.position) * w;
        // A rate of 2 has height 0.75 and lands a quarter of the way down from the top.
        const auto gy = y0 + (1.0f - GrainField::pitchHeightOf (grain.rate)) * h;
        // core shrinks from 7 to 2.5 over the grain's life and the glow from 28 to 10. core is the
        // diameter of the white disc but the radius of the ring around it.
        const auto core = 4.5f * life + 2.5f, glow = 4.0f * core;

        // The end point lies glow away in both x and y, so the gradient's radius is 1.41 times
        // glow. The circle therefore ends while the colour still has about 29 % of its central
        // alpha.
        g.setGradientFill ({ colour.withAlpha (0.55f * life), gx, gy, colour.withAlpha (0.0f), gx + glow, gy + glow, true });
        fillCircle (g, gx, gy, glow);
        g.setColour (juce::Colours::white.withAlpha (0.85f * life));
        g.fillEllipse (gx - core / 2.0f, gy - core / 2.0f, core, core);
        g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, life)));
        g.drawEllipse (gx - core, gy - core, 2.0f * core, 2.0f * core, 1.0f);
    }

    g.setColour (juce::Colour (0xff5a6a80));
    g.setFont (juce::Font (9.0f, juce::Font::plain));
    g.drawText ("position", juce::Rectangle<float> (x0, (float) (int) (y0 + h - 12.0f), (float) (int) w, 12.0f),
                juce::Justification::centredBottom, true);
    {
        // Restores the unrotated transform at the end of the block; otherwise the level bars, dial
        // and header drawn next would be turned as well.
        const juce::Graphics::ScopedSaveState turned (g);
        // A quarter turn anticlockwise, so the label reads from bottom to top.
        g.addTransform (juce::AffineTransform::rotation (-pi / 2.0f, 28.0f, y0 + h / 2.0f));
        g.drawText ("pitch", juce::Rectangle<float> (-10.0f, (float) ((int) (y0 + h / 2.0f) - 6), 60.0f, 12.0f), juce::Justification::centred, true);
    }
}

void GrainVisualizer::drawLevelBars (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    const auto drawBar = [&g] (juce::Rectangle<float> bar, float value)
    {
        g.setColour (juce::Colour (0xff10171f));
        g.fillRoundedRectangle (bar, 2.0f);
        g.setColour (juce::Colour (0xff202a38));
        g.drawRoundedRectangle (bar, 2.0f, 0.8f);
        // The fill grows from the bottom: 0.25 in a bar 200 pixels high gives 50. The gradient
        // starts at the fill's own top, so the bright end follows the level.
        const auto filled = bar.getHeight() * juce::jlimit (0.0f, 1.0f, value);
        const juce::Rectangle<float> level (bar.getX(), bar.getBottom() - filled, 5.0f, filled);
        g.setGradientFill ({ accent.brighter (0.2f), level.getX(), level.getY(), accent.darker (0.4f), level.getX(), bar.getBottom(), false });
        g.fillRoundedRectangle (level, 2.0f);
    };
    // Leaves 14 pixels above and below. The two bars are 3 pixels apart and overlap the panels'
    // right edge, so they must be drawn after the panels.
    const auto barHeight = bounds.getHeight() - 28.0f;
    drawBar ({ bounds.getWidth() - 27.0f, 14.0f, 5.0f, barHeight }, field.smoothPeakLeft);
    drawBar ({ bounds.getWidth() - 19.0f, 14.0f, 5.0f, barHeight }, field.smoothPeakRight);
}
