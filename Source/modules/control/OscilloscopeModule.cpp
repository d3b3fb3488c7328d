#include "modules/control/OscilloscopeModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

OscilloscopeModule::OscilloscopeModule (double sampleRateToUse, int bufferSizeToUse)
{
    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 320, 200, "Scope");
    PrefabSetup::labelAtTopLeft (*this);
    setInterceptsMouseClicks (false, true);
}

void OscilloscopeModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::AUDIO, "In", "", true },
                               { Terminal::IN, Terminal::VALUE, "P", "", true },
                               { Terminal::IN, Terminal::VALUE, "Xs", "", true },
                               { Terminal::IN, Terminal::VALUE, "Ys", "", true } });
}

void OscilloscopeModule::eventReceived (Event* event)   { delete event; }

juce::String OscilloscopeModule::getCategory()      { return "Controls"; }
juce::String OscilloscopeModule::getDescription()   { return "A simple oscilloscope"; }
Module::Layer OscilloscopeModule::getLayer()        { return CONTROLS; }

void OscilloscopeModule::setLocked (bool isLocked)
{
    Module::setLocked (isLocked);
    setInterceptsMouseClicks (isLocked, isLocked);
}

void OscilloscopeModule::setCurrentLayer (Layer layer)
{
    Module::setCurrentLayer (layer);
    setInterceptsMouseClicks (false, false);
}
