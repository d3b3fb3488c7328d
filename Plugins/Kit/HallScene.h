#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The stylised hall the reverb displays share: a dark rounded panel, an arched
    hall in cross-section with a perspective floor, a glowing sound source and
    elliptical wavefronts spreading from it. Drawing only; the displays keep
    their own animation state. Message thread. */
namespace HallScene
{
    struct Geometry
    {
        float width = 0.0f;          ///< inner width of the scene
        float height = 0.0f;         ///< height of the scene
        float top = 0.0f;            ///< the scene's top (and left) margin
        float centreX = 0.0f;
        float floorTop = 0.0f;
        float floorBottom = 0.0f;
        float sourceY = 0.0f;
    };

    /** The scene in the upper 58 % of a display of that size, inset by margin. */
    Geometry layout (float displayWidth, float displayHeight, float margin) noexcept;

    /** The display's rounded background (radial from centreColour) and its border. */
    void drawBackground (juce::Graphics&, float displayWidth, float displayHeight, juce::Colour centreColour);

    /** The hall's arched outline with its glow, and seven floor lines, fainter far away. */
    void drawHall (juce::Graphics&, const Geometry&);

    /** The source: a glow three times the radius, then the bright core. */
    void drawSource (juce::Graphics&, const Geometry&, float radius);

    /** One wavefront at age / life of its way out, opacity scaled by strength; invisible ones draw nothing. */
    void drawWavefront (juce::Graphics&, const Geometry&, float age, float life, float strength);
}
