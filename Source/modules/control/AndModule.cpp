#include "modules/control/AndModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

AndModule::AndModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "And");
}

void AndModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "A" },
                               { Terminal::IN, Terminal::VALUE, "B" },
                               { Terminal::OUT, Terminal::VALUE, "Out" },
                               { Terminal::OUT, Terminal::VALUE, "Not" } });
}

juce::String AndModule::getCategory()   { return "Logic"; }
