#pragma once

#include "graph/Module.h"
#include "project/ValueCallback.h"

#include <memory>

/** A single push pad on the patch and the control surface that plays one
    note as a gate, momentary or (with "Hold") latching. The pad takes clicks
    whether the patch is locked or not. Message thread; the audio thread only
    reads the gate value. */
class PadModule : public Module,
                  private juce::Button::Listener
{
public:
    static constexpr int velocity = 64;

    PadModule();
    ~PadModule() override;

    /** Gate value = velocity, note number = note; sends "gate on" to every
        pin linked to the event output. */
    void gateOn (int velocity, int noteNumber);

    /** Gate value = 0, note number = note; sends "gate off". */
    void gateOff (int noteNumber);

    /** Each stores the member and its property value (a channel below 2 becomes 1). */
    void setChannel (int newChannel);
    void setNote (int newNote);
    void setHold (bool shouldHold);

    int getChannel() const noexcept  { return channel; }
    int getNote() const noexcept     { return note; }
    bool getHold() const noexcept    { return hold; }
    bool isLatched() const noexcept  { return latched; }

    /** Takes the event over and, doing nothing with it, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;
    Layer getLayer() override;
    void paint (juce::Graphics& g) override;

    /** "channel" (1...16), "note" (0...127) and "Hold". */
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    /** Shows the name label except on the control surface. */
    void setCurrentLayer (Layer layer) override;

    juce::TextButton& getPadButton() noexcept { return *padButton; }

    juce::Value channelValue, noteValue, holdValue;

private:
    void buttonClicked (juce::Button*) override {}

    /** Momentary: down plays, any other state (over or normal) releases.
        Hold: each change to down toggles the latch; other changes do nothing. */
    void buttonStateChanged (juce::Button* button) override;

    int channel = 1;
    int note = 64;
    bool hold = false;
    bool latched = false;

    std::unique_ptr<juce::TextButton> padButton;
    std::unique_ptr<ValueCallback> channelListener, noteListener, holdListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadModule)
};
