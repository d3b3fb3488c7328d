#include "modules/control/TFlipFlopModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

TFlipFlopModule::TFlipFlopModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 100, "T-FF");
}

void TFlipFlopModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::EVENT, "T", "Toggle-Event. Bei jedem Gate-On wird Q invertiert.", true },
                               { Terminal::IN, Terminal::VALUE, "Tv", "Toggle-Value. Rising-Edge (0->1) invertiert Q. Zum Chainen: Q[n] -> Tv[n+1] = halbierter Takt.", true },
                               { Terminal::IN, Terminal::EVENT, "Rst", "Reset-Event. Setzt Q auf 0.", true },
                               { Terminal::IN, Terminal::VALUE, "Rv", "Reset-Value. Rising-Edge (0->1) setzt Q auf 0.", true },
                               { Terminal::OUT, Terminal::VALUE, "Q", "Aktueller Zustand 0 oder 1.", true },
                               { Terminal::OUT, Terminal::VALUE, "/Q", "Komplement von Q.", true } });
}

void TFlipFlopModule::eventReceived (Event* event)   { delete event; }
juce::String TFlipFlopModule::getCategory()   { return "Logic"; }
