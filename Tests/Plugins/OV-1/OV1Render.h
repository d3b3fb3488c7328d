#pragma once

#include "OV1AudioProcessor.h"

#include "Support/InstrumentTesting.h"

/** Offline rendering of an OV-1 processor with MIDI at absolute sample times
    (the processor applies each block's events at the block's start). */
namespace OV1Render
{
    using namespace InstrumentTesting;

    inline void set (OV1AudioProcessor& processor, const char* parameterId, float value)
    {
        InstrumentTesting::set (processor, parameterId, value);
    }

    /** No drive, echo or reverb, full width, 0 dB: the voices and the (always-on) chorus. */
    inline void makeDry (OV1AudioProcessor& processor)
    {
        for (const auto& [id, value] : { std::pair { "drive", 0.0f }, { "delay", 0.0f }, { "space", 0.0f }, { "width", 1.0f },
                                         { "volume", 0.0f }, { "lushness", 0.0f }, { "texture", 0.0f }, { "movement", 0.0f } })
            set (processor, id, value);
    }

    /** Prepares with a fixed seed (unless told not to), so two renders compare
        sample by sample, and renders totalSamples in blocks. */
    inline juce::AudioBuffer<float> render (OV1AudioProcessor& processor, double sampleRate, int totalSamples,
                                            const std::vector<Event>& events, int blockSize = 512, bool prepare = true,
                                            const std::function<void (int)>& beforeBlock = {})
    {
        if (prepare)
        {
            processor.synth.random.setSeed (1234);
            processor.prepareToPlay (sampleRate, blockSize);
        }
        return renderPrepared (processor, totalSamples, events, blockSize, beforeBlock);
    }
}
