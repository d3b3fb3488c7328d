#pragma once

#include <juce_graphics/juce_graphics.h>

/** The 64 x 64 icons that the filter and effect modules draw in their box, drawn
    once and kept in JUCE's image cache so every module shares one image.
    Message thread. */
class EffectIcons
{
public:
    enum class Role
    {
        highPass,
        lowPass,
        infinity,
        stereoDelay
    };

    static juce::Image get (Role role);
};
