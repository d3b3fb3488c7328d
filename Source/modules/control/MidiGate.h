#pragma once

#include "graph/Module.h"
#include "modules/control/HeldNoteSet.h"
#include "project/ValueCallback.h"

#include <memory>

/** Stands for one MIDI channel of the live input: the notes played on it
    open and close the gate, set the gate value and send "gate on" / "gate
    off" events. Events handed to it directly pass when their MIDI channel is
    the gate's. The live notes arrive on the message thread; eventReceived
    runs on the sender's thread. */
class MidiGate : public Module
{
public:
    MidiGate();

    /** Stores the channel and its property value; values below 1 become 1. */
    void setChannel (int newChannel);
    int getChannel() const noexcept { return channel; }

    /** A live note-on (velocity above 0): holds the note, opens the gate,
        writes velocity and note into "G" and sends "gate on" through "E". */
    void liveNoteOn (int note, int velocity);
    /** A live note-off: releases the note and sends "gate off"; the last
        release closes the gate and sets "G" to 0. */
    void liveNoteOff (int note);

    bool isOpen() const noexcept { return gateActive; }
    const HeldNoteSet& getHeldNotes() const noexcept { return heldNotes; }

    /** Forwards a copy through "E" when the message's channel is the gate's;
        a message without channel counts as channel 1. Takes ownership. */
    void eventReceived (Event* event) override;

    void paint (juce::Graphics& g) override;
    void configurePins() override;
    juce::String getCategory() override;
    /** Only the gate's own "channel" slider (1 to 16); the property's value
        is taken as it is typed, below 2 becoming 1. */
    juce::Array<juce::PropertyComponent*>* getProperties() override;

    juce::Value channelValue;

private:
    std::atomic<int> channel { 1 };
    HeldNoteSet heldNotes;     // message thread
    bool gateActive = false;   // message thread; drawn by the lamp
    std::unique_ptr<ValueCallback> channelEdited;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiGate)
};
