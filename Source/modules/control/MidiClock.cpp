#include "modules/control/MidiClock.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

MidiClock::MidiClock()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Midi Clock");
}

void MidiClock::configurePins()
{
    ControlPins::addGateOutputs (*this);
}

void MidiClock::eventReceived (Event* event)   { delete event; }
juce::String MidiClock::getCategory()   { return "MIDI"; }
