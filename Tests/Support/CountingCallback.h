#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

namespace wirebank::test
{
    /** A device callback that counts the blocks it is asked for, remembers the
        last block's size and gives the device silence. */
    class CountingCallback final : public juce::AudioIODeviceCallback
    {
    public:
        std::atomic<int> blocks { 0 };
        std::atomic<int> lastBlockSize { 0 };

        void audioDeviceIOCallbackWithContext (const float* const*, int,
                                               float* const* outputs, int numOutputs,
                                               int numSamples,
                                               const juce::AudioIODeviceCallbackContext&) override
        {
            for (int channel = 0; channel < numOutputs; ++channel)
                if (outputs[channel] != nullptr)
                    juce::FloatVectorOperations::clear (outputs[channel], numSamples);

            lastBlockSize = numSamples;
            ++blocks;
        }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
    };
}
