#include "project/AudioUtils.h"

#include "project/Settings.h"

#include <rubberband/RubberBandStretcher.h>

#include <cmath>
#include <limits>
#include <vector>

namespace AudioUtils
{

std::unique_ptr<juce::AudioBuffer<float>> rubberbandProcess (const juce::AudioBuffer<float>& input,
                                                             double timeRatio, double pitchRatio, double sampleRate)
{
    const int numChannels = input.getNumChannels();
    const int numFrames = input.getNumSamples();

    if (pitchRatio <= 0.0 || timeRatio <= 0.0 || sampleRate <= 0.0 || numChannels <= 0 || numFrames <= 0)
        return nullptr;

    const auto outLength = (long long) std::llround ((double) numFrames * timeRatio);

    if (outLength < 1 || outLength > std::numeric_limits<int>::max())
        return nullptr;

    if (std::abs (timeRatio - 1.0) < 1.0e-6 && std::abs (pitchRatio - 1.0) < 1.0e-6)
    {
        auto copy = std::make_unique<juce::AudioBuffer<float>> (numChannels, numFrames);
        copy->makeCopyOf (input, true);
        return copy;
    }

    using Stretcher = RubberBand::RubberBandStretcher;
    // Without threads of its own the stretcher has done all its work when a
    // call returns, so what it holds back can be drained to the last sample.
    Stretcher::Options options = Stretcher::OptionProcessOffline | Stretcher::OptionPitchHighQuality
                               | Stretcher::OptionThreadingNever;

    const bool shiftsPitch = std::abs (pitchRatio - 1.0) > 1.0e-9;

    if (shiftsPitch && Settings::getInstance().stretchFormantPreservation)
        options |= Stretcher::OptionFormantPreserved;

    Stretcher stretcher ((size_t) sampleRate, (size_t) numChannels, options, timeRatio, shiftsPitch ? pitchRatio : 1.0);
    stretcher.setExpectedInputDuration ((size_t) numFrames);

    constexpr int chunk = 4096;
    stretcher.setMaxProcessSize (chunk);

    std::vector<const float*> inputs ((size_t) numChannels);

    // Offline mode: the whole input is studied first, then processed.
    const auto study = [&]
    {
        for (int offset = 0; offset < numFrames; offset += chunk)
        {
            const int n = juce::jmin (chunk, numFrames - offset);

            for (int c = 0; c < numChannels; ++c)
                inputs[(size_t) c] = input.getReadPointer (c, offset);

            stretcher.study (inputs.data(), (size_t) n, offset + n >= numFrames);
        }
    };

    auto result = std::make_unique<juce::AudioBuffer<float>> (numChannels, (int) outLength);
    result->clear();
    int written = 0;
    std::vector<float*> outputs ((size_t) numChannels);

    // Frames the stretcher puts out ahead of the first one that belongs to the
    // input: none in offline mode, which aligns its output itself, but they
    // would shift the whole result later should the mode ever change.
    auto delay = (int) stretcher.getStartDelay();
    juce::AudioBuffer<float> discard (numChannels, chunk);

    // available() is 0 while the stretcher waits for more input and -1 once
    // the final input is processed and every frame has been retrieved.
    const auto drain = [&]
    {
        for (int available = stretcher.available(); available > 0 && written < outLength; available = stretcher.available())
        {
            if (delay > 0)
            {
                const int n = juce::jmin (available, delay, chunk);
                delay -= (int) stretcher.retrieve (discard.getArrayOfWritePointers(), (size_t) n);
                continue;
            }

            const int n = juce::jmin (available, (int) outLength - written);

            for (int c = 0; c < numChannels; ++c)
                outputs[(size_t) c] = result->getWritePointer (c, written);

            written += (int) stretcher.retrieve (outputs.data(), (size_t) n);
        }
    };

    study();

    for (int offset = 0; offset < numFrames; offset += chunk)
    {
        const int n = juce::jmin (chunk, numFrames - offset);

        for (int c = 0; c < numChannels; ++c)
            inputs[(size_t) c] = input.getReadPointer (c, offset);

        stretcher.process (inputs.data(), (size_t) n, offset + n >= numFrames);
        drain();
    }

    drain();
    return result;
}

} // namespace AudioUtils
