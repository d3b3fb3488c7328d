#include "modules/control/DisplayValueModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

DisplayValueModule::DisplayValueModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 160, "Display value");
}

void DisplayValueModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "V" },
                               { Terminal::IN, Terminal::EVENT, "V", "", true } });
}

void DisplayValueModule::eventReceived (Event* event)   { delete event; }
juce::String DisplayValueModule::getCategory()   { return "Debug"; }
