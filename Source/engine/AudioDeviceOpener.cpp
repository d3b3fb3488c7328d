/*
 * Picks a device type, opens its default device and repeats the whole attempt after growing pauses
 * until one opens or the tries run out. Each attempt chooses the type afresh, so a type whose
 * devices appear in between can still be picked.
 */
#include "engine/AudioDeviceOpener.h"

namespace
{
bool typeHasDevices (juce::AudioIODeviceType& type)
{
    // JUCE's JACK scan connects with JackNoStartServer, so it never starts a server.
    type.scanForDevices();
    // The names are valid after a scan. Outputs (false) or inputs (true) alone are enough.
    return ! type.getDeviceNames (false).isEmpty() || ! type.getDeviceNames (true).isEmpty();
}

juce::String openOnce (juce::AudioDeviceManager& deviceManager, int numInputChannels, int numOutputChannels)
{
    const auto typeName = AudioDeviceOpener::chooseDeviceType (deviceManager);

    if (typeName.isEmpty())
        return {};

    // The type is set first because initialise() opens a device of the current type.
    deviceManager.setCurrentAudioDeviceType (typeName, true);
    const auto error = deviceManager.initialise (numInputChannels, numOutputChannels, nullptr, true);

    if (error.isNotEmpty() || deviceManager.getCurrentAudioDevice() == nullptr)
    {
        juce::Logger::writeToLog ("Audio device of type " + typeName + " could not be opened: " + error);
        return {};
    }

    return deviceManager.getCurrentAudioDeviceType();
}
}

juce::String AudioDeviceOpener::chooseDeviceType (juce::AudioDeviceManager& deviceManager)
{
    const auto& types = deviceManager.getAvailableDeviceTypes();

    // The names form the outer loop, so the preference does not depend on the order of the type
    // list.
    for (const auto* name : { "JACK", "ALSA" })
        for (auto* type : types)
            if (type != nullptr && type->getTypeName() == name && typeHasDevices (*type))
                return name;

    return {};
}

juce::String AudioDeviceOpener::open (juce::AudioDeviceManager& deviceManager, int numInputChannels, int numOutputChannels,
                                     int tries, int firstPauseMs)
{
    for (int attempt = 1;; ++attempt)
    {
        if (auto type = openOnce (deviceManager, numInputChannels, numOutputChannels); type.isNotEmpty())
            return type;

        // The last try returns without a pause; a count of 1 or less means a single try.
        if (attempt >= tries)
            return {};

        juce::Logger::writeToLog ("No audio device opened (try " + juce::String (attempt) + " of " + juce::String (tries)
                                  + "); trying again.");
        deviceManager.closeAudioDevice();
        // Blocks the calling thread. The defaults pause for 200, 400, 600 and 800 ms, two seconds
        // in all.
        juce::Thread::sleep (firstPauseMs * attempt);
    }
}

bool AudioDeviceOpener::hasOpenDevice (juce::AudioDeviceManager& deviceManager)
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->isOpen();
}
