#pragma once

#include "graph/Module.h"
#include "graph/Pin.h"

#include <juce_events/juce_events.h>

/** A stand-alone output pin that feeds a module's input the way a cable would
    (the input pin holds its source). */
struct SourcePin
{
    explicit SourcePin (Terminal::TType type = Terminal::AUDIO) : pin (type) { pin.direction = Terminal::OUT; }

    void connectTo (Module& module, int input) { module.pins[(size_t) input]->connections.push_back (&pin); }

    /** Fills channel 0 of the buffer with one level. */
    void fill (float level) { pin.buffer->clear(); juce::FloatVectorOperations::fill (pin.buffer->getWritePointer (0), level, pin.buffer->getNumSamples()); }

    Pin pin;
};

inline void runMessageLoop (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
