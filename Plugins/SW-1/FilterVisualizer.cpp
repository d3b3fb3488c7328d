/*
 * Draws the filter's response curve, a cutoff marker and two small meters, reading values that the
 * audio thread publishes through atomics in the processor. A 33 ms timer asks for a repaint, and
 * paint then loads the six values, maps frequency and decibels to pixels with two lambdas, and
 * draws from back to front. The curve is computed here by magnitudeDb from a formula, so it
 * follows the settings and not the audio itself. The marker uses the same function and therefore
 * sits on the curve.
 */
#include "FilterVisualizer.h"

#include "SW1AudioProcessor.h"

#include <cmath>

namespace
{
    // The base-10 logarithm of 20, the left edge of the frequency axis. The axis spans three
    // decades, hence the factor 3 in xOf, in the curve loop and in the marker.
    constexpr float log20 = 1.30103f;
    const juce::Colour labelColour (0xff667084);
}

FilterVisualizer::FilterVisualizer (SW1AudioProcessor& owner) : processor (owner)
{
    // An opaque component must cover its whole area, because JUCE does not paint the parent behind
    // it. The fillAll in paint, with two full-alpha colours, keeps that promise.
    setOpaque (true);
    startTimer (33);
}

FilterVisualizer::~FilterVisualizer() = default;

// Evaluates the squared magnitude of a second-order filter at r, the frequency relative to the
// cutoff, and converts it to decibels. At r = 1 and resonance 0, low pass gives l = 2 and m = 0.5,
// about -3 dB.
float FilterVisualizer::magnitudeDb (float frequency, float cutoff, float resonance, int filterType, int slope)
{
    // Resonance 0..1 maps linearly to a Q of 0.7071..14, so 0.3 gives about 4.69. The lower limits
    // here and on the next lines keep the divisions and the logarithm away from zero.
    const auto q = juce::jmax (0.7071f + 13.2929f * resonance, 0.0001f);
    const auto fc = juce::jmax (cutoff, 1.0f);
    const auto r = juce::jmax (frequency, 1.0f) / fc;
    const auto a = (r / q) * (r / q);
    const auto b = 1.0f - r * r;
    const auto l = juce::jmax (a + b * b, 1.0e-12f);

    float m = 1.0f;
    // The numbers follow the order of the filterType choices in the processor's parameter layout.
    // Another value leaves m at 1, a flat 0 dB line.
    switch (filterType)
    {
        case 0: m = 1.0f / l; break;
        case 1: m = a / l; break;
        case 2: m = r * r * r * r / l; break;
        case 3: m = b * b / l; break;
        default: break;
    }
    // The factor is 10 and not 20 because m is already squared. At the notch's centre m is 0, so
    // the floor of 1e-12 yields -120 dB instead of minus infinity.
    auto d = 10.0f * std::log10 (juce::jmax (m, 1.0e-12f));
    // Doubling the decibels squares the magnitude, as two equal stages in series would.
    return slope == 1 ? 2.0f * d : d;
}

juce::String FilterVisualizer::cutoffText (float cutoff)
{
    if (cutoff >= 1000.0f)
        return juce::String (cutoff / 1000.0f, 2) + " kHz";

    // General notation with six significant digits, no trailing zeros.
    char text[32];
    std::snprintf (text, sizeof (text), "%g", (double) cutoff);
    return juce::String (text) + " Hz";
}

void FilterVisualizer::paint (juce::Graphics& g)
{
    // Each value is loaded once, so the curve, marker and text of one frame agree. The six loads
    // are separate, though, and a frame may combine values from two neighbouring audio blocks
    // until the next repaint.
    const auto cutoff = processor.currentCutoff.load (std::memory_order_acquire);
    const auto resonance = processor.currentResonance.load (std::memory_order_acquire);
    const auto filterType = processor.currentFilterType.load (std::memory_order_acquire);
    const auto slope = processor.currentSlope.load (std::memory_order_acquire);
    const auto envelope = processor.currentEnvelope.load (std::memory_order_acquire);
    const auto lfo = processor.currentLfo.load (std::memory_order_acquire);

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto pw = juce::jmax (w - 20.0f, 0.0f), ph = juce::jmax (h - 20.0f, 0.0f);
    const auto right = 10.0f + pw, bottom = 10.0f + ph, floorY = bottom - 8.0f;
    // 20 Hz lands on the left edge, 200 Hz one third across and 20 kHz on the right edge.
    const auto xOf = [&] (float frequency) { return 10.0f + pw * (std::log10 (frequency) - log20) / 3.0f; };
    const auto yOf = [&] (float decibels)
    {
        // Clamping keeps steep slopes and high peaks inside the plot: -36 dB maps to floorY, 18 dB
        // to y = 18, and 0 dB two thirds of the way up.
        const auto d = juce::jlimit (-36.0f, 18.0f, decibels);
        return floorY + (18.0f - floorY) * (d + 36.0f) / 54.0f;
    };

    g.setGradientFill ({ juce::Colour (0xff1f242c), w / 2.0f, h / 2.0f, juce::Colour (0xff0f1216), w, h, true });
    g.fillAll();
    g.setColour (juce::Colour (0xff0a0c10));
    g.fillRoundedRectangle (10.0f, 10.0f, pw, ph, 8.0f);

    g.setColour (juce::Colour (0xff1c2128));
    for (const auto frequency : { 30.0f, 50.0f, 70.0f, 200.0f, 300.0f, 500.0f, 700.0f, 2000.0f, 3000.0f, 5000.0f, 7000.0f, 15000.0f })
        g.drawLine (xOf (frequency), 10.0f, xOf (frequency), bottom, 1.0f);

    g.setFont (juce::Font (10.0f, juce::Font::plain));
    const std::pair<float, const char*> majors[] { { 100.0f, "100" }, { 1000.0f, "1k" }, { 10000.0f, "10k" } };
    for (const auto& [frequency, label] : majors)
    {
        const auto x = xOf (frequency);
        g.setColour (juce::Colour (0xff2a323c));
        g.drawLine (x, 10.0f, x, bottom, 1.0f);
        g.setColour (labelColour);
        g.drawText (label, juce::Rectangle<int> ((int) (x - 14.0f), (int) (bottom - 14.0f), 28, 12), juce::Justification::centred, true);
    }

    const std::pair<float, const char*> levels[] { { -24.0f, "-24" }, { -12.0f, "-12" }, { 0.0f, "0" }, { 12.0f, "12" } };
    for (const auto& [decibels, label] : levels)
    {
        g.setColour (juce::Colour (0xff1c2128));
        g.drawLine (10.0f, yOf (decibels), right, yOf (decibels), 1.0f);
        g.setColour (labelColour);
        g.drawText (label, juce::Rectangle<int> (14, (int) yOf (decibels) - 8, 30, 12), juce::Justification::centredLeft);
    }

    // About one point per pixel; the minimum of 64 also keeps the divisor points - 1 above zero in
    // a very narrow component.
    const auto points = juce::jmax (64, (int) pw);
    juce::Path outline, area;
    for (int i = 0; i < points; ++i)
    {
        const auto u = (float) i / (float) (points - 1);
        const auto frequency = std::pow (10.0f, 3.0f * u + log20);
        const juce::Point<float> point (10.0f + u * pw, yOf (magnitudeDb (frequency, cutoff, resonance, filterType, slope)));
        if (i == 0)
        {
            outline.startNewSubPath (point);
            area.startNewSubPath (point.x, floorY);
        }
        else
        {
            outline.lineTo (point);
        }
        area.lineTo (point);
        if (i == points - 1)
            area.lineTo (point.x, floorY);
    }
    area.closeSubPath();

    g.setGradientFill ({ juce::Colour (0x884d9eff), 10.0f + pw / 2.0f, 18.0f, juce::Colour (0x114d9eff), 10.0f + pw / 2.0f, floorY, false });
    g.fillPath (area);
    const juce::PathStrokeType thick (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const juce::PathStrokeType thin (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (juce::Colour (0x664d9eff));
    g.strokePath (outline, thick);
    g.setColour (juce::Colour (0xffd0e7ff));
    g.strokePath (outline, thin);

    // The marker is held at the plot's edges. Testing for less than 20 first also keeps a cutoff
    // of zero out of the logarithm. About 632.5 Hz gives k = 0.5, the middle.
    const auto k = cutoff < 20.0f ? 0.0f : (std::log10 (juce::jmin (cutoff, 20000.0f)) - log20) / 3.0f;
    const auto markerX = 10.0f + pw * k;
    g.setColour (juce::Colour (0xaa4d9eff));
    g.drawLine (markerX, 10.0f, markerX, bottom, 1.0f);
    const auto markerY = yOf (magnitudeDb (juce::jmax (cutoff, 1.0f), cutoff, resonance, filterType, slope));
    g.setColour (juce::Colour (0x664d9eff));
    g.fillEllipse (markerX - 9.0f, markerY - 9.0f, 18.0f, 18.0f);
    g.setColour (juce::Colour (0xffe8f4ff));
    g.fillEllipse (markerX - 4.0f, markerY - 4.0f, 8.0f, 8.0f);

    g.setFont (juce::Font (12.0f, juce::Font::plain));
    g.setColour (juce::Colour (0xffaab8c8));
    g.drawText (cutoffText (cutoff), juce::Rectangle<int> ((int) (right - 90.0f), 16, 80, 18), juce::Justification::centredRight, true);

    g.setColour (juce::Colour (0x99334050));
    g.drawLine (10.0f, yOf (0.0f), right, yOf (0.0f), 1.0f);
    g.setColour (juce::Colour (0xff2a323c));
    g.drawRoundedRectangle (10.0f, 10.0f, pw, ph, 8.0f, 1.0f);

    g.setFont (juce::Font (10.0f, juce::Font::plain));
    g.setColour (juce::Colour (0xff1c2128));
    g.fillRoundedRectangle (18.0f, 18.0f, 70.0f, 8.0f, 4.0f);
    g.setColour (juce::Colour (0xff4d9eff));
    g.fillRoundedRectangle (18.0f, 18.0f, envelope < 0.0f ? 0.0f : 70.0f * juce::jmin (envelope, 1.0f), 8.0f, 4.0f);
    g.setColour (labelColour);
    g.drawText ("ENV", juce::Rectangle<int> (18, 6, 40, 10), juce::Justification::centredLeft);

    g.setColour (juce::Colour (0xff1c2128));
    g.fillRoundedRectangle (18.0f, 42.0f, 70.0f, 8.0f, 4.0f);
    // The bar grows from the centre at x = 53, that is 18 plus half of 70. An LFO value of -0.5
    // gives a width of 17.5, drawn from 35.5 to 53.
    const auto clampedLfo = juce::jlimit (-1.0f, 1.0f, lfo);
    const auto barWidth = 35.0f * std::abs (clampedLfo);
    g.setColour (juce::Colour (0xff4d9eff));
    g.fillRoundedRectangle (clampedLfo >= 0.0f ? 53.0f : 53.0f - barWidth, 42.0f, barWidth, 8.0f, 4.0f);
    g.setColour (labelColour);
    g.drawText ("LFO", juce::Rectangle<int> (18, 30, 40, 10), juce::Justification::centredLeft);
}
