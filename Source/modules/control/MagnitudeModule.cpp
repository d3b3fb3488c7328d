#include "modules/control/MagnitudeModule.h"

#include "modules/control/ControlPins.h"

void MagnitudeModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::AUDIO, "In" },
                               { Terminal::OUT, Terminal::VALUE, "Mag" } });
}

juce::String MagnitudeModule::getCategory()   { return "Audio"; }
