#pragma once

#include <juce_graphics/juce_graphics.h>

/** The 64 x 64 icons that the sound modules draw in their box, drawn once and
    kept in JUCE's image cache (so every module shares one decoded image).
    Message thread. */
struct SoundIcons
{
    enum class Role
    {
        sineWave,
        sawWave,
        pulseWave,
        whiteNoise,
        envelope,
        random,
        sampler
    };

    static juce::Image get (Role role);

    /** A 64 x 64 white stroke of path, drawn on first use and kept in JUCE's
        image cache under cacheKey. Shared by every family of module icons. */
    static juce::Image strokedIcon (juce::int64 cacheKey, const juce::Path& path);

    /** Draws image unscaled at (25, 40) of a module box, skipping an invalid image
        or an empty clip region. */
    static void drawInBox (juce::Graphics& g, const juce::Image& image)
    {
        if (image.isValid() && ! g.getClipBounds().isEmpty())
            g.drawImageAt (image, 25, 40);
    }
};
