#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

/** Ties the audio device to the module graph: holds the application's device
    manager (not owned), the engine lock that guards the module graph, the
    channel counts of the current device and the shared audio format manager.

    Code that changes the graph holds the engine lock; the audio callback only
    tries it and skips the graph for the block when it is taken. The singleton
    may be reached first from any thread: creation is serialised and a deleted
    instance is never handed out again (the pointer is cleared before the
    object goes). */
class AudioManager
{
public:
    AudioManager();  // use getInstance(); public only for the singleton holder
    ~AudioManager();

    /** The recursive graph lock (priority-inheriting on Linux). */
    juce::CriticalSection& getEngineLock() noexcept { return engineLock; }

    /** Shared format manager with JUCE's basic formats registered; owned. */
    juce::AudioFormatManager* getFormatManager() noexcept { return formatManager.get(); }

    /** The application's device manager; not owned, null until the main window stores it. */
    juce::AudioDeviceManager* getDeviceManager() const noexcept { return deviceManager.load(); }
    void setDeviceManager (juce::AudioDeviceManager* manager) noexcept { deviceManager.store (manager); }

    /** Reads the channel counts of the device manager's current device; with no
        open device the counts stay as they are. Returns false in that case. */
    bool setupChannels();

    int getInputChannelCount() const noexcept       { return inputChannelCount.load(); }
    int getOutputChannelCount() const noexcept      { return outputChannelCount.load(); }
    int getActiveInputChannelCount() const noexcept  { return activeInputCount.load(); }
    int getActiveOutputChannelCount() const noexcept { return activeOutputCount.load(); }

    /** Stores the counts of a device; setupChannels() uses it for the current one. */
    void setChannelsFrom (juce::AudioIODevice& device);

    JUCE_DECLARE_SINGLETON (AudioManager, false)

private:
    std::atomic<juce::AudioDeviceManager*> deviceManager { nullptr };
    juce::CriticalSection engineLock;
    std::atomic<int> inputChannelCount { 0 };
    std::atomic<int> outputChannelCount { 0 };
    std::atomic<int> activeInputCount { 0 };
    std::atomic<int> activeOutputCount { 0 };
    std::unique_ptr<juce::AudioFormatManager> formatManager;

    JUCE_DECLARE_NON_COPYABLE (AudioManager)
};
