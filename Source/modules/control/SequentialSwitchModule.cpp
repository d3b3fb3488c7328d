#include "modules/control/SequentialSwitchModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

SequentialSwitchModule::SequentialSwitchModule (double sampleRateToUse, int bufferSizeToUse)
{
    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 120, 140, "Seq Switch");
}

void SequentialSwitchModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::AUDIO, "In", "Audio-Eingang. Wird in den jeweils aktiven Out kopiert.", true },
                               { Terminal::IN, Terminal::EVENT, "Clk", "Clock-Event. Rueckt den aktiven Out um 1 vor und wrappt am Ende.", true },
                               { Terminal::IN, Terminal::EVENT, "Rst", "Reset-Event. Setzt den aktiven Out auf 1 zurueck.", true },
                               { Terminal::OUT, Terminal::VALUE, "Step", "Aktueller Step-Index 0..N-1 als VALUE-Out (z.B. fuer LED/Display).", true } });

    for (int output = 1; output <= numOutputs; ++output)
        ControlPins::add (*this, { Terminal::OUT, Terminal::AUDIO, ("O" + juce::String (output)).toRawUTF8(), "", true });

    setSize (getWidth(), juce::jmax (140, 18 * numOutputs + 40));
}

void SequentialSwitchModule::eventReceived (Event* event)   { delete event; }

juce::String SequentialSwitchModule::getCategory()   { return "Audio"; }

juce::String SequentialSwitchModule::getDescription()
{
    return "1-zu-N Audio-Sequential-Switch. Pins: In (Audio), Clk (Event, rueckt den aktiven Out um 1 vor), "
           "Rst (Event, springt auf Out1). Out1..OutN bekommen das Eingangssignal sequentiell. "
           "Step (VALUE) gibt den aktuellen Index aus. Anzahl Outs per Property 2..16.";
}
