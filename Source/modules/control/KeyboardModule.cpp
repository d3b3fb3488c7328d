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
    ControlPins::sendGate (ControlPins::at (*this, 0), ControlPins::at (*this, 1), "gate on", velocity, noteNumber);
}

void KeyboardModule::gateOff (int noteNumber)
{
    ControlPins::sendGate (ControlPins::at (*this, 0), ControlPins::at (*this, 1), "gate off", 0, noteNumber);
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
