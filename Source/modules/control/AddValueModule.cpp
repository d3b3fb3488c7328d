#include "modules/control/AddValueModule.h"

#include "modules/control/ControlPins.h"

void AddValueModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "A" },
                               { Terminal::IN, Terminal::VALUE, "B" },
                               { Terminal::OUT, Terminal::VALUE, "C" } });
}

juce::String AddValueModule::getCategory()   { return "Math"; }
