#include "modules/control/OrModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

OrModule::OrModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Or");
}

void OrModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "A" },
                               { Terminal::IN, Terminal::VALUE, "B" },
                               { Terminal::OUT, Terminal::VALUE, "C" } });
}

juce::String OrModule::getCategory()   { return "Logic"; }
