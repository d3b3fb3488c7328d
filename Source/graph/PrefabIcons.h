#pragma once

#include <juce_graphics/juce_graphics.h>

/** The catalogue's icons by prefab id: the sound and effect modules' own
    pictures where they have one, otherwise a small drawn picture of the
    prefab's role. Every picture is drawn once and kept in JUCE's image cache,
    so every reader shares one image. Message thread. */
struct PrefabIcons
{
    /** The icon of a prefab; an invalid image for the ids without one
        (36, 113, 114, 115 and anything outside 36 ... 117). */
    static juce::Image forPrefab (int id);
};
