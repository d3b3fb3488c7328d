/*
 * Turns a wheel position into a frequency factor and sends it out in two forms. liveBend() writes
 * the factor to the value pin and the raw position as an event to the event pin, relying on the
 * order in which configurePins() adds them.
 */
#include "modules/control/PitchBendModule.h"

#include "graph/Event.h"
#include "modules/control/ControlIcon.h"
#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"
#include "modules/sound/SoundPins.h"

#include <cmath>

PitchBendModule::PitchBendModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Pitch bend");
}

void PitchBendModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::draw (*this, g);
}

void PitchBendModule::configurePins()
{
    // The bend output rests at 1.0, the factor of an unbent note.
    ControlPins::add (*this, { { Terminal::OUT, Terminal::VALUE, "P", "", true }, { Terminal::OUT, Terminal::EVENT, "E", "", true } });
    pins.front()->value = 1.0f;
}

float PitchBendModule::factorFor (int bend) noexcept
{
    // 8191.5 is the middle of 0..16383, so both ends lie equally far out: 16383 gives about
    // +0.99994 and a factor of 1.2599, 0 gives -0.99994 and 0.7937.
    const auto semitoneShare = (float) ((bend - 8191.5) / 8192.0);
    return (float) std::pow (2.0, (double) (semitoneShare * 4.0f / 12.0f));
}

void PitchBendModule::liveBend (int bend)
{
    const float factor = factorFor (bend);

    if (auto* output = ControlPins::at (*this, 0))
    {
        for (auto& slot : output->data)
            slot = factor;
        SoundPins::writeValue (output, factor);
    }

    if (auto* events = ControlPins::at (*this, 1))
    {
        auto* event = new Event();
        event->name = "pitch";
        event->type = Event::PITCH_BEND;
        // The wheel value, so a MIDI output fed by this module repeats the wheel.
        event->value = bend;
        events->sendEvent (event);
    }
}

void PitchBendModule::eventReceived (Event* event)   { delete event; }
juce::String PitchBendModule::getCategory()   { return "MIDI"; }
