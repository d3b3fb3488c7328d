/*
 * Writes the logical opposite of input A to output B, once per process() call: 0.5 gives 0, while
 * 0 and -1 give 1.
 */
#include "modules/control/NotModule.h"

#include "modules/control/ControlPins.h"
#include "modules/control/ControlIcon.h"
#include "modules/sound/PrefabSetup.h"

NotModule::NotModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Not");
    nameLabel->setVisible (false);
}

void NotModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "A" },
                               { Terminal::OUT, Terminal::VALUE, "B" } });
}

juce::String NotModule::getCategory()   { return "Logic"; }

void NotModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::drawCentred (*this, g);
}

// An input is true when strictly above 0; NaN and unconnected inputs are false.
void NotModule::process()
{
    // Both pins are indexed below, so with fewer nothing is written.
    if (pins.size() < 2)
        return;

    // A comparison with NaN is false, which selects 1.
    ControlPins::write (pins[1], ControlPins::readFirst (pins[0]) > 0.0f ? 0.0f : 1.0f);
}
