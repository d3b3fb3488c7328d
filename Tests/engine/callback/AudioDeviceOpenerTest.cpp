#include "Support/CapturedLog.h"
#include "Support/FlakyDeviceType.h"

#include "engine/AudioDeviceOpener.h"

#include <gtest/gtest.h>

using wirebank::test::FlakyDeviceType;

namespace
{
struct OpenCase
{
    const char* description;
    int failingScans, failingCreations;
    bool opens;
};
} // namespace

// A device that cannot be opened for a moment at start (libjack refusing a
// client while another process opens one of the same name) opens on a later
// try; one that never opens leaves the device manager without a device.
TEST (AudioDeviceOpener, TriesAgainUntilTheDeviceOpensOrTheTriesAreUsedUp)
{
    const OpenCase cases[] = {
        { "opens at once", 0, 0, true },
        { "the server is not found at first", 2, 0, true },
        { "the client is refused at first", 0, 5, true },   // one try makes up to four devices
        { "the server is never found", -1, 0, false },
        { "the client is always refused", 0, -1, false },
    };

    for (const auto& c : cases)
    {
        CapturedLog log;
        juce::AudioDeviceManager devices;
        auto& type = FlakyDeviceType::addTo (devices, c.failingScans, c.failingCreations);

        const auto opened = AudioDeviceOpener::open (devices, 2, 2, AudioDeviceOpener::defaultTries, 1);

        EXPECT_EQ (opened, c.opens ? "JACK" : "") << c.description;
        EXPECT_EQ (AudioDeviceOpener::hasOpenDevice (devices), c.opens) << c.description;
        EXPECT_EQ (devices.getCurrentAudioDevice() != nullptr, c.opens) << c.description;

        const auto retries = log.countStartingWith ("No audio device opened (try ");

        if (c.opens)
        {
            EXPECT_GE (type.creations, 1) << c.description;
            EXPECT_EQ (retries > 0, c.failingScans > 0 || c.failingCreations > 0) << c.description;
        }
        else
        {
            EXPECT_EQ (retries, AudioDeviceOpener::defaultTries - 1) << c.description;
            EXPECT_GE (type.scans, AudioDeviceOpener::defaultTries) << c.description;
        }

        devices.closeAudioDevice();
    }
}
