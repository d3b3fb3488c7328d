#pragma once

#include "NB1AudioProcessor.h"

#include "Support/InstrumentTesting.h"

/** Offline rendering of an NB-1 processor with MIDI at absolute sample times
    (the processor applies each block's events at the block's start). */
namespace NB1Render
{
    using namespace InstrumentTesting;

    inline void set (NB1AudioProcessor& processor, const char* parameterId, float value)
    {
        InstrumentTesting::set (processor, parameterId, value);
    }

    /** Fixed seeds for the tables and the grains, then prepareToPlay: two
        processors prepared alike render alike. */
    inline void prepareSeeded (NB1AudioProcessor& processor, double sampleRate, int blockSize = 512)
    {
        processor.engine.random.setSeed (7);
        processor.engine.tableRandom.setSeed (11);
        processor.engine.sourcesReady = false;
        processor.prepareToPlay (sampleRate, blockSize);
    }

    inline juce::AudioBuffer<float> render (NB1AudioProcessor& processor, double sampleRate, int totalSamples,
                                            const std::vector<Event>& events, int blockSize = 512, bool prepare = true,
                                            const std::function<void (int)>& beforeBlock = {})
    {
        if (prepare)
            prepareSeeded (processor, sampleRate, blockSize);
        return renderPrepared (processor, totalSamples, events, blockSize, beforeBlock);
    }
}
