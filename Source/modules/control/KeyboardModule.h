#pragma once

#include "graph/Module.h"

/** An on-screen piano keyboard on the patch and the control surface; the
    keys played become gates. Its size is its component size, which the patch
    file keeps. Message thread; the audio thread only reads the gate value. */
class KeyboardModule : public Module
{
public:
    KeyboardModule();

    /** Gate value = velocity, note number = note; sends "gate on" to every
        pin linked to the event output. */
    void gateOn (int velocity, int noteNumber);

    /** Gate value = 0, note number = note; sends "gate off". */
    void gateOff (int noteNumber);

    /** Stores the channel and its property value; values below 1 become 1. */
    void setChannel (int newChannel);
    int getChannel() const noexcept { return channel; }

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;
    Layer getLayer() override;

    /** The keys take the mouse only while the patch is locked. */
    void setLocked (bool isLocked) override;

    /** Takes no clicks until the next lock. */
    void setCurrentLayer (Layer layer) override;

    juce::Value channelValue;

private:
    int channel = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardModule)
};
