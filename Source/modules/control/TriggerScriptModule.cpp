#include "modules/control/TriggerScriptModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

TriggerScriptModule::TriggerScriptModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 80, "Trigger Script");
    macroValue = juce::String();
}

void TriggerScriptModule::setMacroPath (const juce::String& path)
{
    if (path != macroPath)
    {
        macroPath = path;
        macroValue = path;
    }

    repaint();
}

void TriggerScriptModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::EVENT, "G", "Gate event input - gate-on fires the selected macro.", true } });
}

void TriggerScriptModule::eventReceived (Event* event)   { delete event; }

juce::String TriggerScriptModule::getCategory()   { return "MIDI"; }
