#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The reverb settings a pad engine starts from when it is prepared, before
    its parameters set wet, dry, room size and damping. */
juce::Reverb::Parameters startingReverbParameters();

/** OV-1's three-tap stereo chorus ("lushness"). Its lines are sized by
    prepare(); process() runs on the audio thread and allocates nothing. */
struct Chorus
{
    double sampleRate = 44100.0;
    std::vector<float> bufferLeft, bufferRight;
    int writeIndex = 0, length = 0;
    double phases[3] { 0.0, 0.33, 0.66 };
    float rate = 0.4f, depth = 0.004f, mix = 0.5f, spread = 1.0f;

    void prepare (double newSampleRate);
    void clear();
    void process (float* left, float* right, int numSamples) noexcept;
};

/** OV-1's cross-fed stereo echo ("delay"): the left input repeats on the
    right, then on the left, each repeat softened by a one-pole low-pass. */
struct Echo
{
    double sampleRate = 44100.0;
    std::vector<float> bufferA, bufferB;
    int writeIndex = 0, length = 0;
    float mix = 0.2f, feedback = 0.4f, spread = 0.85f;
    float dampA = 0.0f, dampB = 0.0f;

    void prepare (double newSampleRate);
    void clear();
    void process (float* left, float* right, int numSamples) noexcept;

    /** Delays of the right-to-left and the left-to-right path, in samples. */
    int delayA() const noexcept { return (int) (sampleRate * (0.3 + 0.16 * spread)); }
    int delayB() const noexcept { return (int) (sampleRate * (0.4 + 0.2 * spread)); }
};
