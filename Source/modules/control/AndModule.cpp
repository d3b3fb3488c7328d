/*
 * Logical AND of two control values, with the result on one output and its complement on the
 * other. For example, 0.3 and 0.7 give Out 1 and Not 0, while 0.3 and -1 give Out 0 and Not 1.
 */
#include "modules/control/AndModule.h"

#include "modules/control/ControlPins.h"
#include "modules/control/ControlIcon.h"
#include "modules/sound/PrefabSetup.h"

AndModule::AndModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "And");
}

void AndModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "A" },
                               { Terminal::IN, Terminal::VALUE, "B" },
                               { Terminal::OUT, Terminal::VALUE, "Out" },
                               { Terminal::OUT, Terminal::VALUE, "Not" } });
}

juce::String AndModule::getCategory()   { return "Logic"; }

void AndModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::drawCentred (*this, g);
}

// An input is true when strictly above 0; NaN and unconnected inputs are false.
void AndModule::process()
{
    // Four pins are required because the code below indexes up to pins[3], in the order
    // configurePins adds them.
    if (pins.size() < 4)
        return;

    const bool both = ControlPins::readFirst (pins[0]) > 0.0f && ControlPins::readFirst (pins[1]) > 0.0f;
    ControlPins::write (pins[2], both ? 1.0f : 0.0f);
    ControlPins::write (pins[3], both ? 0.0f : 1.0f);
}
