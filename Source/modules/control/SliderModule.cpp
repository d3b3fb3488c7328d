#include "modules/control/SliderModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

SliderModule::SliderModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 60, 220);
}

void SliderModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::OUT, Terminal::VALUE, "V" },
                               { Terminal::OUT, Terminal::EVENT, "E" } });
}

juce::String SliderModule::getCategory()   { return "Controls"; }
Module::Layer SliderModule::getLayer()    { return CONTROLS; }

void SliderModule::setLocked (bool isLocked)
{
    Module::setLocked (isLocked);
    setInterceptsMouseClicks (isLocked, isLocked);
}

void SliderModule::setCurrentLayer (Layer layer)
{
    Module::setCurrentLayer (layer);
    // Clicks go to the patch editor until the next lock.
    setInterceptsMouseClicks (false, false);
}
