#pragma once

#include "graph/Module.h"

/** A single push pad on the patch and the control surface that plays one
    note as a gate. Message thread; the audio thread only reads the gate value. */
class PadModule : public Module
{
public:
    PadModule();

    /** Gate value = velocity, note number = note; sends "gate on" to every
        pin linked to the event output. */
    void gateOn (int velocity, int noteNumber);

    /** Gate value = 0, note number = note; sends "gate off". */
    void gateOff (int noteNumber);

    /** Each stores the member and its property value (a channel below 1 becomes 1). */
    void setChannel (int newChannel);
    void setNote (int newNote);
    void setHold (bool shouldHold);

    int getChannel() const noexcept  { return channel; }
    int getNote() const noexcept     { return note; }
    bool getHold() const noexcept    { return hold; }

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;
    Layer getLayer() override;

    /** Shows the name label except on the control surface. */
    void setCurrentLayer (Layer layer) override;

    juce::Value channelValue, noteValue, holdValue;

private:
    int channel = 1;
    int note = 64;
    bool hold = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadModule)
};
