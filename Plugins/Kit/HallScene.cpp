/*
 * Turns a display's size into one set of scene coordinates and paints the hall from them in
 * layers. The hall, source and wavefront drawing all read the Geometry that layout returns, so
 * they line up at whatever size the display has; the background takes the display size itself and,
 * as it fills the whole panel, has to be drawn first. Nothing is kept between calls, so the caller
 * passes a wavefront's age anew for each frame.
 */
#include "HallScene.h"

namespace HallScene
{
    // A 400 x 300 display with margin 10 gives width 380, height 0.58 * 300 - 20 = 154, a floor
    // from 94.7 to 164 and the source at about 105.1. A display smaller than its margins gets
    // extent 0, not a negative one.
    Geometry layout (float displayWidth, float displayHeight, float margin) noexcept
    {
        Geometry scene;
        scene.top = margin;
        scene.width = juce::jmax (displayWidth - 2.0f * margin, 0.0f);
        scene.height = juce::jmax (0.58f * displayHeight - 2.0f * margin, 0.0f);
        scene.centreX = margin + scene.width / 2.0f;
        scene.floorTop = margin + 0.55f * scene.height;
        scene.floorBottom = margin + scene.height;
        scene.sourceY = scene.floorTop + 0.15f * (scene.floorBottom - scene.floorTop);
        return scene;
    }

    void drawBackground (juce::Graphics& g, float displayWidth, float displayHeight, juce::Colour centreColour)
    {
        // The gradient's radius runs from the centre to a corner, so the dark colour is reached
        // just there.
        g.setGradientFill (juce::ColourGradient (centreColour, displayWidth / 2.0f, displayHeight / 2.0f,
                                                 juce::Colour (0xff020306), displayWidth, displayHeight, true));
        g.fillRoundedRectangle (0.0f, 0.0f, displayWidth, displayHeight, 10.0f);
        g.setColour (juce::Colour (0x224d9eff));
        g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (displayWidth - 2.0f, 0.0f), juce::jmax (displayHeight - 2.0f, 0.0f), 10.0f, 1.0f);
    }

    void drawHall (juce::Graphics& g, const Geometry& scene)
    {
        const auto cx = scene.centreX, w = scene.width, h = scene.height, top = scene.top;
        const auto halfWidth = 0.45f * w;

        // Mirrored about cx: left wall, three curves, right wall. The middle curve only leans
        // towards its control point at 0.13 h and peaks at 0.18 h.
        juce::Path hall;
        hall.startNewSubPath (cx - halfWidth, scene.floorBottom);
        hall.lineTo (cx - halfWidth, top + 0.75f * h);
        hall.quadraticTo (cx - 0.4f * w, top + 0.33f * h, cx - 0.2f * w, top + 0.23f * h);
        hall.quadraticTo (cx, top + 0.13f * h, cx + 0.2f * w, top + 0.23f * h);
        hall.quadraticTo (cx + 0.4f * w, top + 0.33f * h, cx + halfWidth, top + 0.75f * h);
        hall.lineTo (cx + halfWidth, scene.floorBottom);
        hall.closeSubPath();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x554d9eff), cx, top + 0.4f * h,
                                                 juce::Colour (0x001a2438), cx, scene.floorBottom, true));
        g.fillPath (hall);
        g.setColour (juce::Colour (0x664d9eff));
        g.strokePath (hall, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        const juce::uint32 floorColours[] { 0x154d9eff, 0x224d9eff, 0x2d4d9eff, 0x374d9eff, 0x404d9eff, 0x494d9eff, 0x514d9eff };
        for (int k = 1; k <= 7; ++k)
        {
            const auto y = scene.floorTop + (scene.floorBottom - scene.floorTop) * (float) k / 8.0f;
            const auto half = (halfWidth - 6.0f) * (float) k / 8.0f + 6.0f;
            g.setColour (juce::Colour (floorColours[k - 1]));
            g.drawLine (cx - half, y, cx + half, y, 1.0f);
        }
    }

    void drawSource (juce::Graphics& g, const Geometry& scene, float radius)
    {
        const auto cx = scene.centreX, cy = scene.sourceY;
        // The gradient turns transparent at exactly the ellipse's radius, so the glow ends without
        // a visible rim.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xd98fc0ff), cx, cy, juce::Colour (0x00ffffff), cx + 3.0f * radius, cy, true));
        g.fillEllipse (cx - 3.0f * radius, cy - 3.0f * radius, 6.0f * radius, 6.0f * radius);
        g.setColour (juce::Colour (0xffe6f0ff));
        g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
    }

    void drawWavefront (juce::Graphics& g, const Geometry& scene, float age, float life, float strength)
    {
        // Whatever passes this test has life > 0, so the division below never divides by zero.
        if (age <= 0.0f || age > life)
            return;
        const auto progress = age / life;
        const auto alpha = (1.0f - progress) * strength * 0.85f;
        if (alpha < 0.01f)
            return;
        g.setColour (juce::Colour (0xff8fc0ff).interpolatedWith (juce::Colour (0xff2452a8), progress).withAlpha (alpha));
        const auto rx = 0.48f * scene.width * progress;
        const auto ry = 0.92f * (scene.floorBottom - scene.sourceY) * progress;
        g.drawEllipse (scene.centreX - rx, scene.sourceY - ry, 2.0f * rx, 2.0f * ry, juce::jmax (2.5f * (1.0f - progress), 1.0f));
    }
}
