#include "modules/control/PadModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

PadModule::PadModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 140, 140);
    PrefabSetup::labelAtTopLeft (*this);
    nameLabel->setTopLeftPosition (2, 2);
    setInterceptsMouseClicks (false, true);

    channelValue = channel;
    noteValue = note;
    holdValue = hold;
}

void PadModule::gateOn (int velocity, int noteNumber)
{
    ControlPins::gateOn (*this, velocity, noteNumber);
}

void PadModule::gateOff (int noteNumber)
{
    ControlPins::gateOff (*this, noteNumber);
}

void PadModule::setChannel (int newChannel)
{
    channel = juce::jmax (1, newChannel);
    channelValue = channel;
}

void PadModule::setNote (int newNote)
{
    note = newNote;
    noteValue = newNote;
}

void PadModule::setHold (bool shouldHold)
{
    hold = shouldHold;
    holdValue = shouldHold;
}

void PadModule::configurePins()
{
    ControlPins::addGateOutputs (*this);
}

void PadModule::eventReceived (Event* event)   { delete event; }

juce::String PadModule::getCategory()    { return "Controls"; }
Module::Layer PadModule::getLayer()      { return CONTROLS; }

void PadModule::setCurrentLayer (Layer layer)
{
    Module::setCurrentLayer (layer);
    nameLabel->setVisible (layer != CONTROLS);
}
