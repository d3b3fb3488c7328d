#include "engine/AudioDeviceOpener.h"

namespace
{
bool typeHasDevices (juce::AudioIODeviceType& type)
{
    // JUCE's JACK scan connects with JackNoStartServer, so it never starts a server.
    type.scanForDevices();
    return ! type.getDeviceNames (false).isEmpty() || ! type.getDeviceNames (true).isEmpty();
}
}

juce::String AudioDeviceOpener::chooseDeviceType (juce::AudioDeviceManager& deviceManager)
{
    const auto& types = deviceManager.getAvailableDeviceTypes();

    for (const auto* name : { "JACK", "ALSA" })
        for (auto* type : types)
            if (type != nullptr && type->getTypeName() == name && typeHasDevices (*type))
                return name;

    return {};
}

juce::String AudioDeviceOpener::open (juce::AudioDeviceManager& deviceManager, int numInputChannels, int numOutputChannels)
{
    const auto typeName = chooseDeviceType (deviceManager);

    if (typeName.isEmpty())
        return {};

    deviceManager.setCurrentAudioDeviceType (typeName, true);
    const auto error = deviceManager.initialise (numInputChannels, numOutputChannels, nullptr, true);

    if (error.isNotEmpty() || deviceManager.getCurrentAudioDevice() == nullptr)
    {
        juce::Logger::writeToLog ("Audio device of type " + typeName + " could not be opened: " + error);
        return {};
    }

    return deviceManager.getCurrentAudioDeviceType();
}
