#include "modules/control/SampleAndHoldModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

SampleAndHoldModule::SampleAndHoldModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "S&H");
}

void SampleAndHoldModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "In", "Eingang. Wert wird auf Trigger gesampelt." },
                               { Terminal::IN, Terminal::EVENT, "T", "Trigger-Event. Jedes Gate-On / CLOCK-Event laesst das Modul den aktuellen In-Wert kapieren.", true },
                               { Terminal::OUT, Terminal::VALUE, "Out", "Zuletzt gesampelter Wert (gehalten)." } });
}

void SampleAndHoldModule::eventReceived (Event* event)   { delete event; }
juce::String SampleAndHoldModule::getCategory()   { return "Math"; }
