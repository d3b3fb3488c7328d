#include "modules/control/SlewLimiterModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

SlewLimiterModule::SlewLimiterModule (double sampleRateToUse, int bufferSizeToUse)
{
    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 120, 140, "Slew");
}

void SlewLimiterModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "In", "Eingangs-CV." },
                               { Terminal::IN, Terminal::VALUE, "R", "Rise-Zeit in Sekunden pro Einheit. Default 0.1 wenn nicht verbunden." },
                               { Terminal::IN, Terminal::VALUE, "F", "Fall-Zeit in Sekunden pro Einheit. Default 0.1 wenn nicht verbunden." },
                               { Terminal::OUT, Terminal::VALUE, "Out", "Geslewter Wert." } });
}

juce::String SlewLimiterModule::getCategory()   { return "Math"; }
