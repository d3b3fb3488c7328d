#include "modules/control/PitchBendModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

PitchBendModule::PitchBendModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Pitch bend");
}

void PitchBendModule::configurePins()
{
    // The bend output rests at 1.0, the factor of an unbent note.
    ControlPins::add (*this, { { Terminal::OUT, Terminal::VALUE, "P", "", true }, { Terminal::OUT, Terminal::EVENT, "E", "", true } });
    pins.front()->value = 1.0f;
}

void PitchBendModule::eventReceived (Event* event)   { delete event; }
juce::String PitchBendModule::getCategory()   { return "MIDI"; }
