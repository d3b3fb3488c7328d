/*
 * Runs a recorder module by hand, one 64-sample block per process call, and checks what it passes
 * on, meters, stores, saves and plays back. The Recorder fixture feeds constant levels into pins 0
 * and 1 and reads pins 2 and 3. A take is made by switching the transport to recording, calling
 * process and going back to idle, after which it can be saved or played. The save through saveTake
 * and the event handling are checked only after the message loop has run.
 */
#include "engine/AudioRecorderModule.h"
#include "graph/Event.h"
#include "MixerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    constexpr int blockSize = 64;
    // Take buffer size in samples, chosen off the block grid: 15 blocks give 960 samples and a
    // 16th would reach 1024, so the buffer fills up in the middle of a block.
    constexpr int capacity = 1000;

    // Sets up the pins first, then connects the two sources to inputs 0 and 1 by index. The
    // sources are declared after the module, so they are destroyed before it.
    struct Recorder
    {
        Recorder()
        {
            module.configurePins();
            left.connectTo (module, 0);
            right.connectTo (module, 1);
        }

        void feed (float leftLevel, float rightLevel)
        {
            left.fill (leftLevel);
            right.fill (rightLevel);
        }

        // Side 0 reads pin 2 and side 1 reads pin 3, since the two inputs come first.
        const juce::AudioBuffer<float>& out (int side) const { return *module.pins[(size_t) (2 + side)]->buffer; }

        AudioRecorderModule module { 48000.0, blockSize, nullptr, capacity };
        SourcePin left, right;
    };

    std::unique_ptr<juce::AudioFormatReader> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The stream's ownership passes to the reader. The true flag makes the format delete the
        // stream if it is no readable WAV, and the caller then gets null.
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
    }
}

TEST (AudioRecorderModule, HasItsPinsAndName)
{
    Recorder r;
    EXPECT_EQ (r.module.getName(), "Audio Recorder");
    EXPECT_EQ (r.module.getCategory(), "Audio");
    ASSERT_EQ (r.module.pins.size(), 5u);
    EXPECT_EQ (r.module.pins[4]->name, "Tr");
    EXPECT_EQ (r.module.pins[4]->getType(), Terminal::EVENT);
    EXPECT_EQ (r.module.pins[2]->direction, Terminal::OUT);
}

TEST (AudioRecorderModule, IdleMonitorsTheInputUnscaledAndMetersItScaled)
{
    Recorder r;
    r.module.setGain (0.5f);
    r.feed (0.8f, -0.4f);
    r.module.process();

    EXPECT_FLOAT_EQ (r.out (0).getSample (0, 10), 0.8f);
    EXPECT_FLOAT_EQ (r.out (1).getSample (0, 10), -0.4f);
    EXPECT_FLOAT_EQ (r.module.getLeftLevel(), 0.4f);
    EXPECT_FLOAT_EQ (r.module.getRightLevel(), 0.2f);
}

TEST (AudioRecorderModule, RecordsATakeThatReadsBackFromItsWavFile)
{
    Recorder r;
    r.module.setGain (0.5f);
    r.module.setTransportState (AudioRecorderModule::recording);

    r.feed (0.5f, -0.25f);
    r.module.process();
    r.feed (-1.0f, 1.0f);
    r.module.process();
    r.module.setTransportState (AudioRecorderModule::idle);

    ASSERT_EQ (r.module.getTakeLength(), 2 * blockSize);
    EXPECT_FLOAT_EQ (r.out (0).getSample (0, 0), -0.5f) << "recording passes the scaled input on";

    // TemporaryFile only picks a unique path and creates nothing, so the directory has to be made
    // before a file can go into it.
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto target = folder.getFile().getChildFile ("take.wav");

    juce::File written;
    const auto result = AudioRecorderModule::writeTake (r.module.getTakeBuffer(), r.module.getTakeLength(), 48000.0, target, written);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (written, target);

    auto reader = readWav (target);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    ASSERT_EQ (reader->lengthInSamples, 2 * blockSize);

    juce::AudioBuffer<float> back (2, 2 * blockSize);
    ASSERT_TRUE (reader->read (&back, 0, 2 * blockSize, 0, true, true));
    // One step of a 16-bit sample, the most that rounding may cost. The expected values are input
    // times gain: 0.5 * 0.5 = 0.25 in the first block, -1.0 * 0.5 = -0.5 from sample 64 on.
    constexpr float lsb = 1.0f / 32768.0f;
    EXPECT_NEAR (back.getSample (0, 0), 0.25f, lsb);
    EXPECT_NEAR (back.getSample (1, 0), -0.125f, lsb);
    EXPECT_NEAR (back.getSample (0, blockSize), -0.5f, lsb);
    EXPECT_NEAR (back.getSample (1, 2 * blockSize - 1), 0.5f, lsb);

    // A second save to the same name keeps the first file.
    const auto firstSize = target.getSize();
    juce::File second;
    // Saves one block instead of two, so an overwritten first file would show up as a changed size
    // below.
    ASSERT_TRUE (AudioRecorderModule::writeTake (r.module.getTakeBuffer(), blockSize, 48000.0, target, second).wasOk());
    EXPECT_NE (second, target);
    EXPECT_TRUE (second.existsAsFile());
    EXPECT_EQ (target.getSize(), firstSize);
}

TEST (AudioRecorderModule, ReportsAFailedWrite)
{
    Recorder r;
    const juce::TemporaryFile blocker;
    ASSERT_TRUE (blocker.getFile().replaceWithText ("not a folder"));

    juce::File written;
    // A plain text file stands where the parent folder should be, so the target cannot be created.
    // The error comes back in the Result, and the written file stays a default File.
    const auto result = AudioRecorderModule::writeTake (r.module.getTakeBuffer(), 10, 48000.0,
                                                        blocker.getFile().getChildFile ("take.wav"), written);
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (written, juce::File());
}

TEST (AudioRecorderModule, SavesOffTheAudioThreadAndRefusesWhileRecording)
{
    Recorder r;
    r.module.setTransportState (AudioRecorderModule::recording);
    r.feed (0.5f, 0.5f);
    r.module.process();

    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto target = folder.getFile().getChildFile ("saved.wav");

    bool refused = false;
    // The refusal has to reach the callback before saveTake returns, as the flag is checked
    // without running the message loop.
    r.module.saveTake (target, [&] (juce::Result result, juce::File) { refused = result.failed(); });
    EXPECT_TRUE (refused);

    r.module.setTransportState (AudioRecorderModule::idle);

    bool done = false;
    juce::Result outcome = juce::Result::fail ("not called");
    // Here the callback may come later, while the loop below runs. It writes to locals by
    // reference, so the test has to wait for it before they go out of scope.
    r.module.saveTake (target, [&] (juce::Result result, juce::File) { outcome = result; done = true; });

    // Up to ten seconds: the writer thread may wait long on two busy cores.
    for (int i = 0; i < 500 && ! done; ++i)
        runMessageLoop (20);

    ASSERT_TRUE (done);
    EXPECT_TRUE (outcome.wasOk()) << outcome.getErrorMessage();
    auto reader = readWav (target);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, blockSize);
}

// Twenty blocks offer 1280 samples to a buffer of 1000. The take ends 40 samples into the 16th
// block, and the remaining blocks must still reach the output.
TEST (AudioRecorderModule, StopsWritingWhenTheTakeBufferIsFull)
{
    Recorder r;
    r.module.setTransportState (AudioRecorderModule::recording);
    r.feed (0.5f, 0.5f);

    for (int block = 0; block < 20; ++block)
        r.module.process();

    EXPECT_EQ (r.module.getTakeLength(), capacity);
    EXPECT_FLOAT_EQ (r.out (0).getSample (0, 0), 0.5f) << "the input still passes";
}

TEST (AudioRecorderModule, PlaybackStopsAtTheEndUnlessItLoops)
{
    Recorder r;
    r.module.setTransportState (AudioRecorderModule::recording);
    r.feed (0.5f, 0.5f);
    r.module.process();
    r.module.setTransportState (AudioRecorderModule::idle);

    r.module.setTransportState (AudioRecorderModule::playing);
    r.module.process();
    EXPECT_FLOAT_EQ (r.out (0).getSample (0, 0), 0.5f);
    EXPECT_FALSE (r.module.isPlaying()) << "a take of one block ends within the next block";
    EXPECT_EQ (r.out (0).getSample (0, blockSize - 1), 0.0f);

    // The sources were last filled with 0.5, so zeros here show that the input is not passed on
    // after playback has run out, unlike in the idle test.
    r.module.process();
    EXPECT_EQ (r.out (0).getMagnitude (0, 0, blockSize), 0.0f) << "stopped playback stays silent";

    r.module.setLooping (true);
    r.module.setTransportState (AudioRecorderModule::playing);
    // Three blocks run over a take of one block, so playback has to wrap. The last sample of the
    // block is now 0.5, where the pass without looping gave zero.
    for (int block = 0; block < 3; ++block)
        r.module.process();
    EXPECT_TRUE (r.module.isPlaying());
    EXPECT_FLOAT_EQ (r.out (1).getSample (0, blockSize - 1), 0.5f);
}

TEST (AudioRecorderModule, GateOnAndStartToggleRecordingGateOffDoesNot)
{
    Recorder r;

    // Hands over a new event and then runs the message loop, so that a change passed on to the
    // message thread has taken effect before the check.
    auto send = [&] (int type, int value)
    {
        auto* event = new Event();
        event->type = type;
        event->value = value;
        r.module.eventReceived (event);
        runMessageLoop();
    };

    send (Event::GATE, 0);
    EXPECT_FALSE (r.module.isRecording());

    // Value 0 means gate off for GATE but does not matter for START, which toggles anyway. The
    // gate-on of 100 then toggles recording off again.
    send (Event::START, 0);
    EXPECT_TRUE (r.module.isRecording());

    send (Event::GATE, 100);
    EXPECT_FALSE (r.module.isRecording());
}

// Minutes are not padded and seconds have two digits: 75 is 1 * 60 + 15, giving 1:15.
TEST (AudioRecorderModule, FormatsTheRecordingTime)
{
    EXPECT_EQ (AudioRecorderModule::formatTime (75), "1:15");
    EXPECT_EQ (AudioRecorderModule::formatTime (9), "0:09");
    EXPECT_EQ (AudioRecorderModule::formatTime (0), "0:00");
}
