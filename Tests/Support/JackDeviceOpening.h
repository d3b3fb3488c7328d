#pragma once

#include "Support/CountingCallback.h"
#include "Support/JackClientOpeningLock.h"
#include "Support/MessageLoop.h"
#include "engine/AudioDeviceOpener.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace wirebank::test
{
/** Opens JUCE's JACK device on the test's private server as the application
    does, trying a few times, and returns once the device has run a few blocks.
    Returns the device type opened, empty when every try failed.

    The tries: libjack fails to open a client on a running server ("Cannot
    open JuceJackDummy client") when another process opens a client of the
    same name on its own server at that moment (see JackClientOpeningLock,
    held here); a process that does not take that lock can still cause it,
    and a moment later the same open succeeds.

    The blocks: libjack ends a client's thread with an asynchronous cancel.
    Under the thread sanitizer, a thread cancelled while the runtime writes a
    report (also one a suppression then drops, like JUCE's race on its JACK
    device's channel masks, met in the first blocks) dies holding the runtime's
    locks, and the process hangs; a test that closed its device soon after
    opening it did. A block counted here began after that report was written. */
inline juce::String openJackDevice (juce::AudioDeviceManager& deviceManager, int numInputChannels, int numOutputChannels)
{
    constexpr int tries = 5;

    for (int attempt = 1;; ++attempt)
    {
        JackClientOpeningLock opening;
        // One try at a time: the lock is held only while a client opens.
        const auto type = AudioDeviceOpener::open (deviceManager, numInputChannels, numOutputChannels, 1);
        opening.release();

        if (type == "JACK")
        {
            CountingCallback counter;
            deviceManager.addAudioCallback (&counter);

            // JUCE's JACK device feeds only the outputs it saw connected, and
            // it looked once while opening, when a loaded server may not have
            // shown its own connections yet; it looks again on the message
            // thread when told of each connection. Until then an output (or
            // the whole callback, with no input) stays silent, so the loop
            // runs here until every output asked for is fed.
            const auto allFed = [&]
            {
                auto* device = deviceManager.getCurrentAudioDevice();
                return counter.blocks >= 3 && device != nullptr
                    && device->getActiveOutputChannels().countNumberOfSetBits() >= numOutputChannels;
            };
            runMessageLoopUntil (allFed, 10000);

            deviceManager.removeAudioCallback (&counter);
            return type;
        }

        if (attempt == tries)
            return type;

        deviceManager.closeAudioDevice();
        juce::Thread::sleep (200 * attempt);
    }
}
} // namespace wirebank::test
