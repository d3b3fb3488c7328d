#include "modules/control/MidiRecorderModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

MidiRecorderModule::MidiRecorderModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "MIDI Recorder");
}

void MidiRecorderModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::EVENT, "MIDI IN", "", true },
                               { Terminal::OUT, Terminal::EVENT, "MIDI OUT" } });
}

void MidiRecorderModule::eventReceived (Event* event)   { delete event; }
juce::String MidiRecorderModule::getCategory()   { return "MIDI"; }
