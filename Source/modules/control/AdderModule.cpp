#include "modules/control/AdderModule.h"

#include "modules/control/ControlPins.h"

void AdderModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::AUDIO, "A" },
                               { Terminal::IN, Terminal::AUDIO, "B" },
                               { Terminal::OUT, Terminal::AUDIO, "C" } });
}

juce::String AdderModule::getCategory()   { return "Math"; }
