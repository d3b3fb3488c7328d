#include "modules/control/MultiplyModule.h"

#include "modules/control/ControlPins.h"

void MultiplyModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "A" },
                               { Terminal::IN, Terminal::VALUE, "B" },
                               { Terminal::OUT, Terminal::VALUE, "C" } });
}

juce::String MultiplyModule::getCategory()   { return "Math"; }
