/*
 * Builds a two-input logic gate whose output is 1.0 when "A" or "B" is above 0 and 0.0 otherwise;
 * process() addresses the pins by the order in which configurePins() adds them.
 */
#include "modules/control/OrModule.h"

#include "modules/control/ControlPins.h"
#include "modules/control/ControlIcon.h"
#include "modules/sound/PrefabSetup.h"

OrModule::OrModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Or");
    nameLabel->setVisible (false);
}

void OrModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "A" },
                               { Terminal::IN, Terminal::VALUE, "B" },
                               { Terminal::OUT, Terminal::VALUE, "C" } });
}

juce::String OrModule::getCategory()   { return "Logic"; }

void OrModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::drawCentred (*this, g);
}

// An input is true when strictly above 0; NaN and unconnected inputs are false.
void OrModule::process()
{
    // Until configurePins() has added all three pins, the indices below would run past the end.
    if (pins.size() < 3)
        return;

    const bool a = ControlPins::readFirst (pins[0]) > 0.0f;
    const bool b = ControlPins::readFirst (pins[1]) > 0.0f;
    ControlPins::write (pins[2], a || b ? 1.0f : 0.0f);
}
