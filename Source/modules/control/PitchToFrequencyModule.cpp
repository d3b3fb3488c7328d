#include "modules/control/PitchToFrequencyModule.h"

#include "modules/control/ControlPins.h"

void PitchToFrequencyModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "In" },
                               { Terminal::OUT, Terminal::VALUE, "Out" } });
}

juce::String PitchToFrequencyModule::getCategory()   { return "Math"; }
