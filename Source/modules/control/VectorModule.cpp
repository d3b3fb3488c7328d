/*
 * Joins three value inputs into one vector in each block, keeps it in last and writes it to the
 * output pin.
 */
#include "modules/control/VectorModule.h"

#include "modules/control/ControlIcon.h"
#include "modules/control/ControlPins.h"

void VectorModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "X" },
                               { Terminal::IN, Terminal::VALUE, "Y" },
                               { Terminal::IN, Terminal::VALUE, "Z" },
                               { Terminal::OUT, Terminal::VECTOR, "V" } });
}

void VectorModule::process()
{
    if (pins.size() < 4)
        return;

    // Indices follow the order in configurePins(); reordering the pins there would swap components
    // here.
    last = { ControlPins::readSingle (pins[0], 0.0f),
             ControlPins::readSingle (pins[1], 0.0f),
             ControlPins::readSingle (pins[2], 0.0f) };
    pins[3]->vectorValue = last;
}

void VectorModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::draw (*this, g);
}

juce::String VectorModule::getCategory()   { return "Math"; }
