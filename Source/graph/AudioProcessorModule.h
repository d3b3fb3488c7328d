#pragma once

/** A block-wise sample processor: reads numSamples from input and writes them
    to output. Called on the audio thread. */
class AudioProcessorModule
{
public:
    virtual void process (const float* input, float* output, int numSamples) = 0;
    virtual ~AudioProcessorModule() = default;
};
