#pragma once

#include "graph/Module.h"
#include "graph/Pin.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

/** Fixtures for the filter and effect module tests: stand-alone output pins play
    the part of the modules a cable would come from (the input holds its source). */
namespace effecttest
{

/** An output pin whose channel 0 a generator fills, one block at a time. */
struct AudioSource
{
    explicit AudioSource (std::function<float (juce::int64)> generatorToUse = {})
        : generator (std::move (generatorToUse))
    {
        pin.direction = Terminal::OUT;
        pin.buffer->clear();
    }

    /** Writes the next n samples of the generator (silence without one). */
    void fill (int n)
    {
        auto* out = pin.buffer->getWritePointer (0);
        for (int i = 0; i < n; ++i)
            out[i] = generator ? generator (position + i) : 0.0f;
        position += n;
    }

    void connectTo (Module& module, int input) { module.pins[(size_t) input]->connections.push_back (&pin); }

    Pin pin { Terminal::AUDIO };
    std::function<float (juce::int64)> generator;
    juce::int64 position = 0;
};

struct ValueSource
{
    explicit ValueSource (float v = 0.0f)
    {
        pin.direction = Terminal::OUT;
        pin.value = v;
    }

    void connectTo (Module& module, int input) { module.pins[(size_t) input]->connections.push_back (&pin); }
    void set (float v) { pin.value = v; }

    Pin pin { Terminal::VALUE };
};

inline std::function<float (juce::int64)> sine (double frequency, double sampleRate, float amplitude = 0.5f)
{
    return [=] (juce::int64 i) { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate); };
}

inline std::function<float (juce::int64)> impulse (float level = 1.0f)
{
    return [=] (juce::int64 i) { return i == 0 ? level : 0.0f; };
}

/** Runs blocks: fills every source, processes the module and appends channel 0
    of each output pin to its signal. */
inline std::vector<std::vector<float>> render (Module& module, std::vector<AudioSource*> sources,
                                               std::vector<int> outputs, int blocks)
{
    std::vector<std::vector<float>> signals (outputs.size());

    for (int b = 0; b < blocks; ++b)
    {
        for (auto* source : sources)
            source->fill (module.bufferSize);

        module.process();

        for (size_t o = 0; o < outputs.size(); ++o)
        {
            const auto* data = module.pins[(size_t) outputs[o]]->buffer->getReadPointer (0);
            signals[o].insert (signals[o].end(), data, data + module.bufferSize);
        }
    }

    return signals;
}

inline double rmsOf (const std::vector<float>& signal, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) signal[i] * signal[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

inline double toDecibels (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

/** Gain in dB of a sine of amplitude 0.5 through one output, measured over the
    second half of about a second of signal (the first half lets the filter settle). */
inline double gainAt (Module& module, AudioSource& source, int output, double frequency)
{
    source.generator = sine (frequency, module.sampleRate);
    source.position = 0;
    const int blocks = (int) (module.sampleRate / module.bufferSize);
    const auto out = render (module, { &source }, { output }, blocks)[0];
    const size_t half = out.size() / 2;
    return toDecibels (rmsOf (out, half, out.size()) / (0.5 / std::sqrt (2.0)));
}

inline bool allZero (const std::vector<float>& signal)
{
    for (auto s : signal)
        if (s != 0.0f)
            return false;
    return true;
}

inline bool allFinite (const std::vector<float>& signal)
{
    for (auto s : signal)
        if (! std::isfinite (s))
            return false;
    return true;
}

/** Builds a module the way the catalogue does: constructor, index, pins, rate, block size. */
template <typename ModuleType>
std::unique_ptr<ModuleType> build (double sampleRate)
{
    auto module = std::make_unique<ModuleType> (sampleRate, 512);
    module->index = 7;
    module->configurePins();
    module->setSampleRate ((float) sampleRate);
    module->setBuffersize (512);
    return module;
}

} // namespace effecttest
