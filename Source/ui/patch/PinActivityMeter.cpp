#include "ui/patch/PinActivityMeter.h"

#include "graph/Module.h"
#include "graph/Pin.h"

namespace
{
    float peakOf (const Pin& pin)
    {
        const auto* buffer = pin.buffer.get();

        if (buffer == nullptr || buffer->getNumChannels() < 1 || buffer->getNumSamples() == 0 || buffer->hasBeenCleared())
            return 0.0f;

        const auto range = juce::FloatVectorOperations::findMinAndMax (buffer->getReadPointer (0), buffer->getNumSamples());
        return juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
    }
}

void PinActivityMeter::update (Module& root)
{
    for (auto* pin : root.pins)
    {
        if (pin == nullptr || pin->getType() != Terminal::AUDIO)
            continue;

        const auto peak = peakOf (*pin);
        const auto level = pin->activityLevel.load (std::memory_order_relaxed);

        if (peak > level)
        {
            pin->activityLevel.store (peak, std::memory_order_relaxed);
        }
        else
        {
            const auto decayed = level * decay;
            pin->activityLevel.store (decayed < floor ? 0.0f : decayed, std::memory_order_relaxed);
        }
    }

    if (root.modules != nullptr)
        for (auto* child : *root.modules)
            if (child != nullptr)
                update (*child);
}
