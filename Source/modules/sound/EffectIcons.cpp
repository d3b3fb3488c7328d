/*
 * Builds a line drawing for the requested role from computed points and has SoundIcons stroke it
 * into an image. The path is computed on each request, before the key is looked at.
 */
#include "modules/sound/EffectIcons.h"

#include "modules/sound/SoundIcons.h"

#include <cmath>

namespace
{
// The response of a filter drawn across the icon: gain 0 ... 1 at x 0 ... 1.
juce::Path responseCurve (bool highPass)
{
    juce::Path path;

    for (int i = 0; i <= 48; ++i)
    {
        const float x = (float) i / 48.0f;
        // Spans three decades on a logarithmic axis with the corner in the middle: x = 0 gives
        // about 0.032, 0.5 gives 1, and 1 gives about 31.6.
        const float ratio = std::pow (10.0f, 3.0f * (x - 0.5f));   // frequency over corner
        const float gain = highPass ? ratio / std::sqrt (1.0f + ratio * ratio)
                                    : 1.0f / std::sqrt (1.0f + ratio * ratio);
        // y grows downward, so gain 1 lies at y = 14 and gain 0 at y = 52.
        const juce::Point<float> p (8.0f + 48.0f * x, 52.0f - 38.0f * gain);

        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }

    return path;
}

juce::Path infinitySign()
{
    juce::Path path;

    for (int i = 0; i <= 64; ++i)
    {
        const float t = juce::MathConstants<float>::twoPi * (float) i / 64.0f;
        // The divisor runs from 1 to 2. The curve starts at the right tip (56, 32) and crosses the
        // centre (32, 32) after a quarter turn.
        const float d = 1.0f + std::sin (t) * std::sin (t);
        const juce::Point<float> p (32.0f + 24.0f * std::cos (t) / d, 32.0f + 24.0f * std::sin (t) * std::cos (t) / d);

        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }

    // Joins the last point to the first, so the stroke has no open ends.
    path.closeSubPath();
    return path;
}

// A pulse and its two fading echoes, once per channel.
juce::Path echoes()
{
    juce::Path path;

    for (int channel = 0; channel < 2; ++channel)
    {
        const float base = channel == 0 ? 28.0f : 56.0f;
        path.startNewSubPath (6.0f, base);

        for (int echo = 0; echo < 3; ++echo)
        {
            // Pulses start at x = 10, 28 and 46 in the upper row and at 10, 25 and 40 in the
            // lower, with heights 20, 12 and 7.2.
            const float x = 10.0f + (float) echo * (channel == 0 ? 18.0f : 15.0f);
            const float height = 20.0f * std::pow (0.6f, (float) echo);
            path.lineTo (x, base);
            path.lineTo (x, base - height);
            path.lineTo (x + 3.0f, base - height);
            path.lineTo (x + 3.0f, base);
        }

        path.lineTo (58.0f, base);
    }

    return path;
}

juce::Path pathFor (EffectIcons::Role role)
{
    switch (role)
    {
        case EffectIcons::Role::highPass:    return responseCurve (true);
        case EffectIcons::Role::lowPass:     return responseCurve (false);
        case EffectIcons::Role::infinity:    return infinitySign();
        case EffectIcons::Role::stereoDelay:
        default:                             return echoes();
    }
}
}

juce::Image EffectIcons::get (Role role)
{
    // Adding the role gives each icon its own key; with a shared key one role could receive
    // another's cached image.
    return SoundIcons::strokedIcon ((juce::int64) 0x4546464543540000 + (juce::int64) role, pathFor (role));
}
