#include "ui/patch/PinActivityMeter.h"

#include "engine/UncheckedReads.h"
#include "graph/Module.h"
#include "graph/Pin.h"


namespace
{
    /** The glow reads the samples of a block the audio thread may be writing
        at that moment, without a lock: the audio callback must never wait for
        the canvas. That is safe for a display: a pin's buffer is allocated
        once, at its full size, when the pin is made and never resized or
        freed before the pin, so only sample values can be torn, and a torn
        peak moves one glow for one tick. The thread sanitizer is told that
        these reads race on purpose. */
    float peakOf (const Pin& pin)
    {
        [[maybe_unused]] const UncheckedReads racyOnPurpose;
        const auto* buffer = pin.buffer.get();

        if (buffer == nullptr || buffer->getNumChannels() < 1 || buffer->getNumSamples() == 0 || buffer->hasBeenCleared())
            return 0.0f;

        const auto range = juce::FloatVectorOperations::findMinAndMax (buffer->getReadPointer (0), buffer->getNumSamples());
        return juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
    }
}

bool PinActivityMeter::update (Module& root)
{
    bool changed = false;

    for (auto* pin : root.pins)
    {
        if (pin == nullptr || pin->getType() != Terminal::AUDIO)
            continue;

        const auto peak = peakOf (*pin);
        const auto level = pin->activityLevel.load (std::memory_order_relaxed);

        const auto next = peak > level ? peak : (level * decay < floor ? 0.0f : level * decay);
        changed = changed || next != level;
        pin->activityLevel.store (next, std::memory_order_relaxed);
    }

    if (root.modules != nullptr)
        for (auto* child : *root.modules)
            if (child != nullptr)
                changed = update (*child) || changed;

    return changed;
}
