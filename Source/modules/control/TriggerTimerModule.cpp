#include "modules/control/TriggerTimerModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

TriggerTimerModule::TriggerTimerModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140);
}

void TriggerTimerModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::EVENT, "G", "Gate event in (use ADSR or Gate module for triggering.", true } });
    ControlPins::addGateOutputs (*this);
}

void TriggerTimerModule::eventReceived (Event* event)   { delete event; }
juce::String TriggerTimerModule::getCategory()   { return "MIDI"; }
