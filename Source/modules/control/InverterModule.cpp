#include "modules/control/InverterModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

InverterModule::InverterModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Invert value");
}

void InverterModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "A" },
                               { Terminal::OUT, Terminal::VALUE, "1/a" } });
}

juce::String InverterModule::getCategory()   { return "Math"; }
