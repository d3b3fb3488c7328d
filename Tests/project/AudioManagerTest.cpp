/*
 * Checks the channel counts, the engine lock and the lifetime of the AudioManager singleton
 * without any audio hardware. A ChannelReportingDevice hands fixed channel names and activity
 * masks to setChannelsFrom, and the tests read the counts back from the manager. The fixture
 * deletes the instance after each test, so counts and device manager pointers do not carry over to
 * the next one.
 */
#include "project/AudioManager.h"

#include "project/ConcurrentCalls.h"

#include "Support/FlakyDeviceType.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // A device that only reports channel names and activity masks.
    class ChannelReportingDevice : public wirebank::test::SilentDevice
    {
    public:
        // The name counts and the masks are independent of each other, so a case can set any bits
        // it likes.
        ChannelReportingDevice (int inputs, int outputs, juce::BigInteger activeIn, juce::BigInteger activeOut)
            : wirebank::test::SilentDevice ("Test", "Channels"), numInputs (inputs), numOutputs (outputs),
              activeInputs (activeIn), activeOutputs (activeOut)
        {
        }

        juce::StringArray getOutputChannelNames() override { return names (numOutputs); }
        juce::StringArray getInputChannelNames() override { return names (numInputs); }
        juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override { return activeInputs; }

    private:
        static juce::StringArray names (int count)
        {
            juce::StringArray result;

            for (int i = 0; i < count; ++i)
                result.add ("ch " + juce::String (i + 1));

            return result;
        }

        int numInputs, numOutputs;
        juce::BigInteger activeInputs, activeOutputs;
    };

    // Takes bit positions, not a value: bits ({ 0, 2 }) is the number 5.
    juce::BigInteger bits (std::initializer_list<int> setBits)
    {
        juce::BigInteger result;

        for (auto bit : setBits)
            result.setBit (bit);

        return result;
    }

    class AudioManagerTest : public ::testing::Test
    {
    protected:
        // Pointers from getInstance are invalid after this, so each test fetches its own.
        void TearDown() override { AudioManager::deleteInstance(); }
    };
}

TEST_F (AudioManagerTest, StartsWithNoDeviceZeroCountsAndBasicFormats)
{
    auto* manager = AudioManager::getInstance();

    EXPECT_EQ (manager->getDeviceManager(), nullptr);
    EXPECT_EQ (manager->getInputChannelCount(), 0);
    EXPECT_EQ (manager->getOutputChannelCount(), 0);
    EXPECT_EQ (manager->getActiveInputChannelCount(), 0);
    EXPECT_EQ (manager->getActiveOutputChannelCount(), 0);
    ASSERT_NE (manager->getFormatManager(), nullptr);
    EXPECT_NE (manager->getFormatManager()->findFormatForFileExtension ("wav"), nullptr);
}

TEST_F (AudioManagerTest, CountsChannelNamesAndActiveChannels)
{
    struct Case { int inputs, outputs; juce::BigInteger activeIn, activeOut; int expectActiveIn, expectActiveOut; };

    // In the last case only bits 0 and 30 lie within channels 0 to 30, which gives 2 active
    // inputs. Bits 31 and 32 both lie outside, which gives 0 active outputs, while the name counts
    // stay at 40.
    const Case cases[] = {
        { 2, 8, bits ({ 0, 1 }), bits ({ 0, 1 }), 2, 2 },
        { 8, 8, bits ({ 0, 1 }), bits ({ 0, 1, 2, 3, 4, 5, 6, 7 }), 2, 8 },
        { 40, 40, bits ({ 0, 30, 31, 35 }), bits ({ 31, 32 }), 2, 0 },  // only the first 31 channels count
    };

    auto* manager = AudioManager::getInstance();

    // All cases use one manager, so each call has to replace the counts of the case before it.
    for (const auto& c : cases)
    {
        ChannelReportingDevice device (c.inputs, c.outputs, c.activeIn, c.activeOut);
        manager->setChannelsFrom (device);

        EXPECT_EQ (manager->getInputChannelCount(), c.inputs);
        EXPECT_EQ (manager->getOutputChannelCount(), c.outputs);
        EXPECT_EQ (manager->getActiveInputChannelCount(), c.expectActiveIn);
        EXPECT_EQ (manager->getActiveOutputChannelCount(), c.expectActiveOut);
    }
}

TEST_F (AudioManagerTest, WithoutAnOpenDeviceTheCountsStay)
{
    auto* manager = AudioManager::getInstance();
    ChannelReportingDevice device (2, 8, bits ({ 0 }), bits ({ 0, 1 }));
    manager->setChannelsFrom (device);

    EXPECT_FALSE (manager->setupChannels()) << "no device manager";

    // Never initialised, so it has no current device.
    juce::AudioDeviceManager deviceManager;
    manager->setDeviceManager (&deviceManager);
    EXPECT_FALSE (manager->setupChannels()) << "device manager without a device";

    EXPECT_EQ (manager->getOutputChannelCount(), 8);
    EXPECT_EQ (manager->getActiveOutputChannelCount(), 2);
    // The device manager is a local object and ends before TearDown deletes the singleton, so its
    // pointer is withdrawn first.
    manager->setDeviceManager (nullptr);
}

TEST_F (AudioManagerTest, EngineLockIsRecursiveAndExcludesOtherThreads)
{
    auto& lock = AudioManager::getInstance()->getEngineLock();

    const juce::ScopedLock outer (lock);
    ASSERT_TRUE (lock.tryEnter()) << "the same thread takes it again";

    bool otherThreadGotIt = true;
    // The attempt needs another thread, since this one would get the lock again. A lock that was
    // taken must be released by the thread that took it, hence the exit inside the lambda. The
    // join makes the flag readable afterwards.
    std::thread ([&] { otherThreadGotIt = lock.tryEnter(); if (otherThreadGotIt) lock.exit(); }).join();
    EXPECT_FALSE (otherThreadGotIt);

    // Balances the tryEnter above; the ScopedLock releases its own entry.
    lock.exit();
}

TEST_F (AudioManagerTest, ConcurrentFirstUseMakesOneInstanceAndDeletionWithdrawsIt)
{
    // Makes sure that the eight threads race to create the instance instead of finding one.
    AudioManager::deleteInstance();
    const auto seen = callFromThreads (8, [] { return AudioManager::getInstance(); });

    for (auto* manager : seen)
        EXPECT_EQ (manager, seen.front());

    AudioManager::deleteInstance();
    // getInstance would create a new instance here and hide the result of the deletion.
    EXPECT_EQ (AudioManager::getInstanceWithoutCreating(), nullptr);
}
