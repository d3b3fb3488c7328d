/*
 * Adds two audio inputs sample by sample into the buffer of its output pin. Only the first cable
 * of each input is used, and only channel 0 is summed.
 */
#include "modules/control/AdderModule.h"

#include "modules/control/ControlPins.h"
#include "modules/control/ControlIcon.h"

void AdderModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::AUDIO, "A" },
                               { Terminal::IN, Terminal::AUDIO, "B" },
                               { Terminal::OUT, Terminal::AUDIO, "C" } });
}

juce::String AdderModule::getCategory()   { return "Math"; }

void AdderModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::draw (*this, g);
}

void AdderModule::process()
{
    if (pins.size() < 3 || pins[2]->buffer == nullptr)
        return;

    auto& out = *pins[2]->buffer;
    // The block is capped by the output's own length: a bufferSize of 1024 with a 512-sample
    // buffer gives 512 frames.
    const auto frames = juce::jlimit (0, out.getNumSamples(), bufferSize);
    const auto* a = pins[0]->connections.empty() ? nullptr : pins[0]->connections.front();
    // An input shorter than frames counts as missing below, since adding would read past its end.
    const auto* b = pins[1]->connections.empty() ? nullptr : pins[1]->connections.front();

    // A missing input gives silence, never the samples of an earlier block.
    if (a == nullptr || b == nullptr || a->buffer == nullptr || b->buffer == nullptr
        || a->buffer->getNumSamples() < frames || b->buffer->getNumSamples() < frames)
    {
        out.clear (0, frames);
        return;
    }

    auto* target = out.getWritePointer (0);
    juce::FloatVectorOperations::add (target, a->buffer->getReadPointer (0), b->buffer->getReadPointer (0), frames);
}
