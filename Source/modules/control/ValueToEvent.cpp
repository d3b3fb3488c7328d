#include "modules/control/ValueToEvent.h"

#include "modules/control/ControlPins.h"

void ValueToEvent::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "V" },
                               { Terminal::OUT, Terminal::EVENT, "E" } });
}

juce::String ValueToEvent::getCategory()   { return "MIDI"; }
