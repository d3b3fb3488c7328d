#pragma once

#include <juce_core/juce_core.h>

/** The background thread on which samplers render pitch changes, so the audio
    thread never renders or allocates. Shared by all sampler modules through
    juce::SharedResourcePointer: it starts with the first user and stops with
    the last. */
class SampleRenderThread : public juce::TimeSliceThread
{
public:
    SampleRenderThread() : juce::TimeSliceThread ("Sample renderer") { startThread(); }
    ~SampleRenderThread() override { stopThread (4000); }
};
