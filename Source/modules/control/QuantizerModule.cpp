#include "modules/control/QuantizerModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

QuantizerModule::QuantizerModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Quantizer");
}

void QuantizerModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "In", "Eingangs-Pitch in Halbtoeneinheiten (MIDI-Range typisch)." },
                               { Terminal::IN, Terminal::VALUE, "S", "Skalen-Index. 0=Chromatisch (Pass-Through), 1=Dur, 2=Moll nat., ... 9=Ganzton." },
                               { Terminal::IN, Terminal::VALUE, "R", "Root-Note 0..11. Default 0 (= C)." },
                               { Terminal::OUT, Terminal::VALUE, "Out", "Gerasteter Pitch." } });
}

juce::String QuantizerModule::getCategory()   { return "Math"; }
