/*
 * Writes the sum of two control values to its third pin each time process runs, for example 2 and
 * 0.5 give 2.5.
 */
#include "modules/control/AddValueModule.h"

#include "modules/control/ControlPins.h"
#include "modules/control/ControlIcon.h"

void AddValueModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "A" },
                               { Terminal::IN, Terminal::VALUE, "B" },
                               { Terminal::OUT, Terminal::VALUE, "C" } });
}

juce::String AddValueModule::getCategory()   { return "Math"; }

void AddValueModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::draw (*this, g);
}

void AddValueModule::process()
{
    // The indexes below follow the order in configurePins, so both must change together.
    if (pins.size() < 3)
        return;

    ControlPins::write (pins[2], ControlPins::readFirst (pins[0]) + ControlPins::readFirst (pins[1]));
}
