#include "modules/control/MidiNote.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

MidiNote::MidiNote()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140);
}

void MidiNote::configurePins()
{
    // The pitch output is an audio pin made by the plain form of addPin.
    addPin (Terminal::OUT);
    pins.back()->name = "P";
    ControlPins::add (*this, { { Terminal::OUT, Terminal::VALUE, "V", "", true } });
}

void MidiNote::eventReceived (Event* event)   { delete event; }
juce::String MidiNote::getCategory()   { return "MIDI"; }
