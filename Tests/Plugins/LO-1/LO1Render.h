#pragma once

#include "LO1AudioProcessor.h"

#include "Support/InstrumentTesting.h"

/** Offline rendering of an LO-1 processor with MIDI at absolute sample times. */
namespace LO1Render
{
    using namespace InstrumentTesting;

    inline void set (LO1AudioProcessor& processor, const char* parameterId, float value)
    {
        InstrumentTesting::set (processor, parameterId, value);
    }

    /** A plain sine at the played pitch: no sub, noise, drive, filter sweep or tilt. */
    inline void makePlainSine (LO1AudioProcessor& processor)
    {
        for (const auto& [id, value] : { std::pair { "tone", 0.0f }, { "drive", 0.0f }, { "subLevel", 0.0f }, { "noiseLevel", 0.0f },
                                         { "cutoff", 14000.0f }, { "resonance", 0.0f }, { "envAmount", 0.0f }, { "warmth", 0.5f },
                                         { "glide", 0.0f }, { "ampAttack", 0.5f }, { "ampSustain", 1.0f } })
            set (processor, id, value);
    }

    /** Prepares (unless told not to) and renders totalSamples in blocks. */
    inline juce::AudioBuffer<float> render (LO1AudioProcessor& processor, double sampleRate, int totalSamples,
                                            const std::vector<Event>& events, int blockSize = 512, bool prepare = true)
    {
        if (prepare)
            processor.prepareToPlay (sampleRate, blockSize);
        return renderPrepared (processor, totalSamples, events, blockSize);
    }
}
