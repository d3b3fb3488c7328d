/*
 * Makes test signals, sends them through an audio processor block by block and reduces the result
 * to numbers such as level, amplitude at one frequency or the presence of bad values. Signals are
 * plain float vectors with one vector per channel, so the output of a render can go straight into
 * the measures. The processor has to be prepared by the caller, and it keeps its state between
 * renders, so a second render begins with whatever tail the first one left.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <vector>

/** Rendering and measuring helpers shared by the effect plug-ins' tests:
    signals go through a real processor in host-sized blocks and are judged
    by level, frequency content and timing. */
namespace SignalMeasures
{
    using Signal = std::vector<float>;

    inline Signal sine (double frequency, double sampleRate, int length, float amplitude = 0.5f, double phase = 0.0)
    {
        Signal signal ((size_t) length);
        for (int i = 0; i < length; ++i)
            signal[(size_t) i] = amplitude * (float) std::sin (phase + juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
        return signal;
    }

    /** Amplitude of the component at one frequency (Goertzel over a Hann window). */
    inline double amplitudeAt (const Signal& signal, double frequency, double sampleRate, size_t start = 0, size_t length = 0)
    {
        /* A length of 0, or one reaching past the end, means everything from start on: 48000
           samples with start 4000 give 44000. The subtraction is unsigned, so start must not
           exceed the signal's size. */
        if (length == 0 || start + length > signal.size())
            length = signal.size() - start;

        const auto omega = juce::MathConstants<double>::twoPi * frequency / sampleRate;
        double real = 0.0, imaginary = 0.0, windowSum = 0.0;
        for (size_t i = 0; i < length; ++i)
        {
            /* Divides by length - 1, so the stretch needs at least two samples. The window fades
               both ends to zero, which keeps other frequencies from leaking into the result. */
            const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / (double) (length - 1));
            const auto value = (double) signal[start + i] * window;
            real += value * std::cos (omega * (double) i);
            imaginary -= value * std::sin (omega * (double) i);
            windowSum += window;
        }
        /* A sine of amplitude A adds up to about A * windowSum / 2, whatever its phase, because
           both parts are combined. With a window sum of 500, amplitude 0.5 gives 125, and 2 * 125
           / 500 is 0.5 again. */
        return 2.0 * std::sqrt (real * real + imaginary * imaginary) / windowSum;
    }

    /* The floor turns silence into -240 dB instead of minus infinity. */
    inline double decibels (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }

    inline double rms (const Signal& signal, size_t start = 0, size_t length = 0)
    {
        if (length == 0 || start + length > signal.size())
            length = signal.size() - start;
        double sum = 0.0;
        for (size_t i = start; i < start + length; ++i)
            sum += (double) signal[i] * signal[i];
        return length > 0 ? std::sqrt (sum / (double) length) : 0.0;
    }

    inline float peak (const Signal& signal, size_t start = 0)
    {
        float result = 0.0f;
        for (size_t i = start; i < signal.size(); ++i)
            result = std::max (result, std::abs (signal[i]));
        return result;
    }

    inline bool allFinite (const Signal& signal)
    {
        for (auto value : signal)
            if (! std::isfinite (value))
                return false;
        return true;
    }

    /* Zero is not subnormal, so a tail that has ended in true silence passes. */
    inline bool hasSubnormal (const Signal& signal)
    {
        for (auto value : signal)
            if (value != 0.0f && std::fpclassify (value) == FP_SUBNORMAL)
                return true;
        return false;
    }

    /** The per-channel output of a prepared processor fed with the given
        channels (one signal copied to every input when only one is given). */
    inline std::vector<Signal> render (juce::AudioProcessor& processor, const std::vector<Signal>& inputs, int blockSize = 512)
    {
        /* processBlock works in place, so the buffer needs room for the larger side: one input and
           two outputs take two channels. */
        const auto channels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        const auto length = (int) inputs.front().size();
        std::vector<Signal> outputs ((size_t) processor.getTotalNumOutputChannels(), Signal ((size_t) length));

        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += blockSize)
        {
            const auto count = juce::jmin (blockSize, length - start);
            /* The last block may be shorter: 1000 samples in blocks of 512 end with 488. The final
               argument keeps the memory already allocated. */
            buffer.setSize (channels, count, false, false, true);
            buffer.clear();
            for (int channel = 0; channel < processor.getTotalNumInputChannels(); ++channel)
            {
                /* When there are fewer signals than input channels, the last one is repeated. All
                   of them must be at least as long as the first, which sets the length. */
                const auto& input = inputs[(size_t) juce::jmin (channel, (int) inputs.size() - 1)];
                buffer.copyFrom (channel, 0, input.data() + start, count);
            }
            processor.processBlock (buffer, midi);
            for (size_t channel = 0; channel < outputs.size(); ++channel)
                std::copy (buffer.getReadPointer ((int) channel), buffer.getReadPointer ((int) channel) + count, outputs[channel].data() + start);
        }
        return outputs;
    }

    inline void setParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
    {
        /* The value is in plain units and is converted to the 0 to 1 range. The ID has to exist,
           since the assertion is absent from release builds and the pointer is used right after
           it. */
        auto* parameter = tree.getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}
