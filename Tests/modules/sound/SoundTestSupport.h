#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <vector>

/** Measurements on rendered audio for the sound tests. */
namespace soundtest
{

/** Frequency from the rising zero crossings (linear interpolation between
    samples) of the signal minus its mean; 0 when fewer than two crossings. */
inline double frequencyOf (const std::vector<float>& signal, double sampleRate)
{
    if (signal.size() < 3)
        return 0.0;

    double mean = 0.0;
    for (auto s : signal)
        mean += s;
    mean /= (double) signal.size();

    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (size_t i = 1; i < signal.size(); ++i)
    {
        const double a = signal[i - 1] - mean, b = signal[i] - mean;
        if (a < 0.0 && b >= 0.0)
        {
            const double t = (double) (i - 1) + (-a / (b - a));
            if (crossings == 0)
                first = t;
            last = t;
            ++crossings;
        }
    }

    return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
}

inline float peakOf (const std::vector<float>& signal)
{
    float peak = 0.0f;
    for (auto s : signal)
        peak = std::max (peak, std::abs (s));
    return peak;
}

inline double rmsOf (const std::vector<float>& signal, size_t from = 0)
{
    double sum = 0.0;
    for (size_t i = from; i < signal.size(); ++i)
        sum += (double) signal[i] * signal[i];
    return signal.size() > from ? std::sqrt (sum / (double) (signal.size() - from)) : 0.0;
}

/** Writes a 16-bit WAV: a sine of frequency (or silence for 0), amplitude 0.5. */
inline bool writeSineWav (const juce::File& file, double sampleRate, int channels, int frames, double frequency)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)));

    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 16, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

} // namespace soundtest
