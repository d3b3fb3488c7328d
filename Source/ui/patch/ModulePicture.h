#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class Module;
class Pin;

/** The common look of a module on the patch canvas: its shadow, body, frame,
    instrument icon and pins with their names.

    The canvas repaints every module on every tick, but most of that picture
    stands still. What stands still (everything except the pins that glow or
    are selected) is kept in an image and drawn anew only when it changes: the
    size, the selection, the instrument flag and icon, the pins (place, name, type, and
    which of them rest) or the scale the canvas is drawn at. Pins that glow are
    drawn over it live, and the module's own kept drawing (see
    Module::paintKeptDrawing) over those, from a second image cut to what it
    covers. Message thread. */
class ModulePicture
{
public:
    /** Draws the module's common look onto g, from the kept image where it can. */
    void paint (Module& module, juce::Graphics& g);

    /** Draws the same look straight onto g, keeping nothing. */
    static void paintDirectly (Module& module, juce::Graphics& g);

    /** How many times the still part has been drawn into the image. */
    int getStillRenderCount() const noexcept { return stillRenders; }

    /** How many times the module's own kept drawing has been drawn into its image. */
    int getKeptRenderCount() const noexcept { return keptRenders; }

private:
    juce::uint64 describeStillLook (const Module& module, float scale) const;
    void renderStill (Module& module, float scale);
    void paintKeptDrawing (Module& module, juce::Graphics& g, float scale);
    void renderKeptDrawing (Module& module, float scale);
    static void drawAtScale (juce::Graphics& g, const juce::Image& image, juce::Point<int> topLeft, float scale);

    juce::Image still;
    juce::uint64 stillLook = 0;
    int stillRenders = 0;
    std::vector<float> activities;  // per pin, this paint's glow (0: the pin rests)
    std::vector<bool> resting;      // per pin: drawn into the still image

    juce::Image kept;               // the module's own drawing, cut to the pixels it covers
    juce::Point<int> keptTopLeft;   // where kept sits in the still image's pixels
    juce::uint64 keptLook = 0;
    int keptRenders = 0;
};
