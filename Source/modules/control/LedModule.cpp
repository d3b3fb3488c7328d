#include "modules/control/LedModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

LedModule::LedModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 48, 48, "LED");
}

void LedModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "V" } });
}

juce::String LedModule::getCategory()   { return "Debug"; }
Module::Layer LedModule::getLayer()    { return CONTROLS; }
