#include "modules/control/BinaryCounterModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

BinaryCounterModule::BinaryCounterModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Bin Cnt");
}

void BinaryCounterModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::EVENT, "Clk", "Clock-Event. Erhoeht den Zaehler um 1 (nur Gate-On).", true },
                               { Terminal::IN, Terminal::EVENT, "Rst", "Reset-Event. Setzt den Zaehler auf 0.", true },
                               { Terminal::OUT, Terminal::VALUE, "Val", "Aktueller Dezimalwert 0..(2^Bits-1) als VALUE-Out.", true } });

    for (int bit = 0; bit < numBits; ++bit)
    {
        const auto name = "B" + juce::String (bit);
        const auto help = "Bit " + juce::String (bit) + " (Wertigkeit " + juce::String (1 << bit) + ")";
        ControlPins::add (*this, { Terminal::OUT, Terminal::VALUE, name.toRawUTF8(), help.toRawUTF8(), true });
    }
}

void BinaryCounterModule::eventReceived (Event* event)   { delete event; }
juce::String BinaryCounterModule::getCategory()   { return "Logic"; }
