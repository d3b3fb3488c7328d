#pragma once

#include "graph/Module.h"

/** Draws the audio signal at its input on the patch and the control surface.
    Message thread, except process() on the audio thread. */
class OscilloscopeModule : public Module
{
public:
    OscilloscopeModule (double sampleRateToUse, int bufferSizeToUse);

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;
    juce::String getDescription() override;
    Layer getLayer() override;

    /** Takes the mouse only while the patch is locked. */
    void setLocked (bool isLocked) override;

    /** Takes no clicks until the next lock. */
    void setCurrentLayer (Layer layer) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscilloscopeModule)
};
