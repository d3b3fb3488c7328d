/*
 * Draws the sound modules' icons as white curves on a transparent 64 x 64 image. get() builds the
 * path for a role and passes it with that role's own key to strokedIcon(), which returns the
 * cached image or strokes the path and stores the result. The path is built on each call, even
 * when the cache already holds the picture.
 */
#include "modules/sound/SoundIcons.h"

#include <cmath>

namespace
{
// One curve across the icon: y(x) in -1 ... 1 for x in 0 ... 1.
template <typename Shape>
juce::Path traceCurve (Shape shape)
{
    juce::Path path;
    for (int i = 0; i <= 48; ++i)
    {
        const float x = (float) i / 48.0f;
        // The 49 points span 8 to 56 across and, for shape values in -1 ... 1, 12 to 52 down, so
        // the 3 pixel stroke stays inside the image. The shape is subtracted because pixel rows
        // grow downwards: a value of 1 lands at 12.
        const float px = 8.0f + 48.0f * x;
        const float py = 32.0f - 20.0f * shape (x);

        if (i == 0)
            path.startNewSubPath (px, py);
        else
            path.lineTo (px, py);
    }

    return path;
}

juce::Path pathFor (SoundIcons::Role role)
{
    using Role = SoundIcons::Role;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    switch (role)
    {
        case Role::sineWave:   return traceCurve ([twoPi] (float x) { return std::sin (twoPi * x); });
        case Role::sawWave:    return traceCurve ([] (float x) { return 1.0f - 4.0f * std::fmod (x, 0.5f); });
        case Role::pulseWave:  return traceCurve ([] (float x) { return std::fmod (x, 0.5f) < 0.25f ? 1.0f : -1.0f; });
        // A fixed formula, so the noise looks the same whenever it is drawn.
        case Role::whiteNoise: return traceCurve ([] (float x) { return std::sin (x * 517.0f) * std::cos (x * 91.0f); });
        case Role::random:     return traceCurve ([] (float x) { return std::sin (std::floor (x * 6.0f) * 2.7f); });
        case Role::envelope:
        {
            juce::Path path;
            path.startNewSubPath (8.0f, 52.0f);
            path.lineTo (18.0f, 12.0f);
            path.lineTo (28.0f, 26.0f);
            path.lineTo (44.0f, 26.0f);
            path.lineTo (56.0f, 52.0f);
            return path;
        }
        case Role::sampler:
        default:
            return traceCurve ([twoPi] (float x) { return std::sin (twoPi * 3.0f * x) * std::exp (-3.0f * x); });
    }
}
}

juce::Image SoundIcons::get (Role role)
{
    return strokedIcon ((juce::int64) 0x50554e44000 + (juce::int64) role, pathFor (role));
}

juce::Image SoundIcons::strokedIcon (juce::int64 cacheKey, const juce::Path& path)
{
    // Only the key decides a hit; the path is not compared, so different paths need different
    // keys.
    auto image = juce::ImageCache::getFromHashCode (cacheKey);

    if (! image.isValid())
    {
        image = juce::Image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.strokePath (path, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        juce::ImageCache::addImageToCache (image, cacheKey);
    }

    return image;
}
