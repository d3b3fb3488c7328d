#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** The drum voices' time law: the per-sample factor that makes an
    exponential envelope fall by 60 dB (a factor of 1000) over a time in
    milliseconds, never shorter than `shortestMs`. */
inline float drumDecayFactor (float milliseconds, float sampleRate, float shortestMs = 0.3f) noexcept
{
    return std::exp (-6.9077554f / (juce::jmax (milliseconds, shortestMs) * 0.001f * sampleRate));
}

/** Renders a mono voice (renderSample()) into every channel of [start, start + count). */
template <typename Voice>
void renderMonoVoice (Voice& voice, juce::AudioBuffer<float>& buffer, int start, int count) noexcept
{
    const auto channels = buffer.getNumChannels();
    for (int i = start; i < start + count; ++i)
    {
        // The voice runs on even without channels to write.
        const auto sample = voice.renderSample();
        for (int channel = 0; channel < channels; ++channel)
            buffer.setSample (channel, i, sample);
    }
}
