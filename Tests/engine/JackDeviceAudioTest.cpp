/*
 * Plays through JUCE's JACK device on a server started for this test and counts the blocks that
 * arrive. The steps depend on their order: server, scan, device, open, start.
 */
#include "Support/CountingCallback.h"
#include "Support/JackServer.h"

#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>

using wirebank::test::CountingCallback;

TEST (JackDevice, RunsACallbackOnThePrivateDummyServer)
{
    // Declared first and so destroyed last, after the device that is its client.
    ScopedJackServer server (44100, 512);
    ASSERT_TRUE (server.isRunning()) << server.getLog();

    juce::AudioIODeviceType* jack = nullptr;
    juce::OwnedArray<juce::AudioIODeviceType> types;
    types.add (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    jack = types.getFirst();
    ASSERT_NE (jack, nullptr);

    // JUCE wants a scan before it is asked for device names.
    jack->scanForDevices();
    const auto names = jack->getDeviceNames (false);
    ASSERT_FALSE (names.isEmpty()) << "JUCE saw no JACK server";

    std::unique_ptr<juce::AudioIODevice> device (jack->createDevice (names[0], jack->getDeviceNames (true)[0]));
    ASSERT_NE (device, nullptr);

    juce::BigInteger outputs;
    outputs.setRange (0, 2, true);
    // The empty set opens no input channels; bits 0 and 1 ask for a stereo output.
    const auto error = device->open ({}, outputs, 44100.0, 512);
    ASSERT_TRUE (error.isEmpty()) << error;
    EXPECT_EQ (device->getCurrentSampleRate(), 44100.0);

    CountingCallback callback;
    device->start (&callback);
    juce::Thread::sleep (1000);
    device->stop();
    device->close();

    // One second at 44.1 kHz in blocks of 512 frames is about 86 blocks; the
    // dummy backend paces itself, so allow for start-up and scheduling.
    EXPECT_GE (callback.blocks.load(), 60);
    EXPECT_LE (callback.blocks.load(), 100);
    EXPECT_EQ (callback.lastBlockSize.load(), 512);
}
