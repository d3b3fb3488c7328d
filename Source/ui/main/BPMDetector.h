#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Estimates the tempo of a piece of audio from the spacing of its energy
    peaks: the energy of non-overlapping frames of 512 samples (all channels
    together), the frames that stand out above mean + 1.5 deviations and are
    louder than both neighbours, and the mean distance between those peaks.

    A pure computation on the caller's thread; it keeps no state. */
class BPMDetector
{
public:
    /** The tempo in beats per minute, 60 to 180 when peaks were found (tempos
        outside are clamped), 0 when none could be told: fewer than three
        frames, fewer than two peaks, no channels or no usable sample rate. */
    static float detectBPM (const juce::AudioBuffer<float>& buffer, double sampleRate);

    static constexpr int frameLength = 512;
    static constexpr float thresholdFactor = 1.5f;
    static constexpr float minTempo = 60.0f;
    static constexpr float maxTempo = 180.0f;
};
