#pragma once

#include "engine/RoutingModule.h"

/** Takes a stereo signal out of the patch to the device outputs. It does no
    work of its own: the audio callback and the export read the sources of its
    "L" and "R" pins and mix them through the mixer channel of its strip.

    Built and edited on the message thread; the audio thread reads its pins. */
class AudioOut : public RoutingModule
{
public:
    AudioOut();
    ~AudioOut() override;

    void paint (juce::Graphics& g) override;
    void configurePins() override;

    /** Draws the loudspeaker picture with its top-left corner at (x, y). */
    static void drawOutputIcon (juce::Graphics& g, float x, float y);

    /** Adds the audio inputs "L" and "R" (shared with AuxOut). */
    static void addStereoInputs (Module& module);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioOut)
};
