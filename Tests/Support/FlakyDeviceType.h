#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace wirebank::test
{
/** A device that opens at 48 kHz with blocks of 256 frames and, once started,
    runs no thread: enough for a device manager and the callbacks it prepares. */
class SilentDevice : public juce::AudioIODevice
{
public:
    explicit SilentDevice (const juce::String& deviceTypeName, const juce::String& deviceName = "Silent")
        : juce::AudioIODevice (deviceName, deviceTypeName) {}
    ~SilentDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "out 1", "out 2" }; }
    juce::StringArray getInputChannelNames() override { return { "in 1", "in 2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double, int) override
    {
        activeInputs = inputs;
        activeOutputs = outputs;
        opened = true;
        return {};
    }

    void close() override { stop(); opened = false; }
    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (newCallback != nullptr && callback == nullptr)
        {
            newCallback->audioDeviceAboutToStart (this);
            callback = newCallback;
        }
    }

    void stop() override
    {
        if (auto* old = std::exchange (callback, nullptr))
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::BigInteger activeInputs, activeOutputs;
};

/** A device type under the name "JACK" that fails as libjack does while
    another process opens a client of the same name: its first scans find no
    server, its first device creations fail; after that it behaves. A
    negative count fails for ever. Given to a device manager before anything
    else, it is the only type the manager knows. */
class FlakyDeviceType final : public juce::AudioIODeviceType
{
public:
    FlakyDeviceType (int failingScansToUse, int failingCreationsToUse)
        : juce::AudioIODeviceType ("JACK"), failingScans (failingScansToUse), failingCreations (failingCreationsToUse)
    {
    }

    static FlakyDeviceType& addTo (juce::AudioDeviceManager& manager, int failingScans, int failingCreations)
    {
        auto type = std::make_unique<FlakyDeviceType> (failingScans, failingCreations);
        auto& added = *type;
        manager.addAudioDeviceType (std::move (type));
        return added;
    }

    void scanForDevices() override
    {
        ++scans;
        found = failingScans >= 0 && scans > failingScans;
    }

    juce::StringArray getDeviceNames (bool) const override
    {
        return found ? juce::StringArray ("Silent") : juce::StringArray();
    }

    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }

    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
    {
        ++creations;
        return failingCreations >= 0 && creations > failingCreations ? new SilentDevice (getTypeName()) : nullptr;
    }

    int failingScans, failingCreations;
    int scans = 0, creations = 0;

private:
    bool found = false;
};
} // namespace wirebank::test
