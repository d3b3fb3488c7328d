#include "modules/control/MidiGate.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

MidiGate::MidiGate()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140);
    channelValue = channel;
}

void MidiGate::setChannel (int newChannel)
{
    channel = juce::jmax (1, newChannel);
    channelValue = channel;
}

void MidiGate::configurePins()
{
    ControlPins::add (*this, { { Terminal::OUT, Terminal::VALUE, "G" },
                               { Terminal::OUT, Terminal::EVENT, "E" } });
}

juce::String MidiGate::getCategory()   { return "MIDI"; }
