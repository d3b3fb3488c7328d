#include "modules/control/InverterModule.h"

#include "modules/control/ControlPins.h"
#include "modules/control/ControlIcon.h"
#include "modules/sound/PrefabSetup.h"

InverterModule::InverterModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Invert value");
}

void InverterModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "A" },
                               { Terminal::OUT, Terminal::VALUE, "1/a" } });
}

juce::String InverterModule::getCategory()   { return "Math"; }

void InverterModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::draw (*this, g);
}

void InverterModule::process()
{
    if (pins.size() < 2)
        return;

    // 1/0 is +infinity (and 1/-0 -infinity), as IEEE division gives; readers
    // that turn values into integers guard against it.
    ControlPins::write (pins[1], 1.0f / ControlPins::readFirst (pins[0], 1.0f));
}
