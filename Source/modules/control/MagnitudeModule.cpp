/*
 * Measures the peak of a linked signal's first channel in each processed block and writes it out
 * as a value.
 */
#include "modules/control/MagnitudeModule.h"

#include "modules/control/ControlPins.h"
#include "modules/control/ControlIcon.h"

void MagnitudeModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::AUDIO, "In" },
                               { Terminal::OUT, Terminal::VALUE, "Mag" } });
}

juce::String MagnitudeModule::getCategory()   { return "Audio"; }

void MagnitudeModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::draw (*this, g);
}

void MagnitudeModule::process()
{
    // This also guards the front() call below. On an early return the output keeps its last value.
    if (pins.size() < 2 || ! ControlPins::hasSingleSource (pins[0]))
        return;

    const auto* buffer = pins[0]->connections.front()->buffer.get();

    if (buffer == nullptr || buffer->getNumChannels() < 1)
        return;

    float peak = 0.0f;

    if (! buffer->hasBeenCleared())
    {
        // The block's own last (up to) 512 samples: the rest of the pin
        // buffer was not written in a shorter block.
        const auto frames = juce::jlimit (0, buffer->getNumSamples(), bufferSize);
        // With 2048 frames the scan starts at 1536; with 128 it starts at 0 and covers them all.
        const auto start = juce::jmax (0, frames - 512);
        const auto range = juce::FloatVectorOperations::findMinAndMax (buffer->getReadPointer (0) + start, frames - start);
        // The lowest sample counts by its size: a range of -0.8 to 0.5 gives 0.8.
        peak = juce::jmax (range.getEnd(), -range.getStart());
    }

    magnitude = peak;
    ControlPins::write (pins[1], peak);
}
