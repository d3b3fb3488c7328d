#include "modules/control/ClockDividerModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

ClockDividerModule::ClockDividerModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Clock Div");
}

void ClockDividerModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::EVENT, "Clk", "Clock-Eingang. Jedes Gate-On-Event wird gezaehlt.", true },
                               { Terminal::IN, Terminal::VALUE, "N", "Divisor. Default 4 wenn nicht verbunden. <=0 wird auf 1 geklemmt.", true },
                               { Terminal::OUT, Terminal::EVENT, "Out", "Geteilter Clock-Out. Jedes N-te In-Event wird durchgereicht.", true } });
}

void ClockDividerModule::eventReceived (Event* event)   { delete event; }
juce::String ClockDividerModule::getCategory()   { return "MIDI"; }
