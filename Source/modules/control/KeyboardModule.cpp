#include "modules/control/KeyboardModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

KeyboardModule::KeyboardModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 340, 100);
    PrefabSetup::labelAtTopLeft (*this);
    nameLabel->setTopLeftPosition (2, 2);
    setInterceptsMouseClicks (false, true);
    channelValue = channel;
}

void KeyboardModule::gateOn (int velocity, int noteNumber)
{
    ControlPins::gateOn (*this, velocity, noteNumber);
}

void KeyboardModule::gateOff (int noteNumber)
{
    ControlPins::gateOff (*this, noteNumber);
}

void KeyboardModule::setChannel (int newChannel)
{
    channel = juce::jmax (1, newChannel);
    channelValue = channel;
}

void KeyboardModule::configurePins()
{
    ControlPins::addGateOutputs (*this);
}

void KeyboardModule::eventReceived (Event* event)   { delete event; }

juce::String KeyboardModule::getCategory()    { return "Controls"; }
Module::Layer KeyboardModule::getLayer()      { return CONTROLS; }

void KeyboardModule::setLocked (bool isLocked)
{
    Module::setLocked (isLocked);
    setInterceptsMouseClicks (isLocked, isLocked);
}

void KeyboardModule::setCurrentLayer (Layer layer)
{
    Module::setCurrentLayer (layer);
    setInterceptsMouseClicks (false, false);
}
