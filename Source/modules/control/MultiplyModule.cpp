/*
 * Writes the product of the first values of inputs A and B to output C; process() finds the pins
 * by the order in which configurePins adds them.
 */
#include "modules/control/MultiplyModule.h"

#include "modules/control/ControlPins.h"
#include "modules/control/ControlIcon.h"

void MultiplyModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "A" },
                               { Terminal::IN, Terminal::VALUE, "B" },
                               { Terminal::OUT, Terminal::VALUE, "C" } });
}

juce::String MultiplyModule::getCategory()   { return "Math"; }

void MultiplyModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::draw (*this, g);
}

void MultiplyModule::process()
{
    // Before configurePins has run there is no pins[2] to write.
    if (pins.size() < 3)
        return;

    ControlPins::write (pins[2], ControlPins::readFirst (pins[0]) * ControlPins::readFirst (pins[1]));
}
