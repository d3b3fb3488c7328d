#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

/** Offline audio routines used by audio regions. Message thread (they take
    time in proportion to the audio's length). */
namespace AudioUtils
{
    /** Stretches input in time by timeRatio and shifts its pitch by pitchRatio
        (a frequency factor) with Rubber Band, offline (study, then process).
        The result has exactly llround(N x timeRatio) frames aligned with the
        input; formants are preserved when the settings ask for it and the pitch
        changes. Ratios of 1 give an exact copy. Null for a ratio or rate not
        above 0, an empty input or a result shorter than one frame. */
    std::unique_ptr<juce::AudioBuffer<float>> rubberbandProcess (const juce::AudioBuffer<float>& input,
                                                                 double timeRatio, double pitchRatio, double sampleRate);
}
