#include "modules/control/NotModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

NotModule::NotModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Not");
}

void NotModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "A" },
                               { Terminal::OUT, Terminal::VALUE, "B" } });
}

juce::String NotModule::getCategory()   { return "Logic"; }
