#include "modules/control/VectorModule.h"

#include "modules/control/ControlPins.h"

void VectorModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "X" },
                               { Terminal::IN, Terminal::VALUE, "Y" },
                               { Terminal::IN, Terminal::VALUE, "Z" },
                               { Terminal::OUT, Terminal::VECTOR, "V" } });
}

juce::String VectorModule::getCategory()   { return "Math"; }
