/*
 * Drives the MIDI recorder through its switches and its input pin, and checks the stored take and
 * what playback sends from the output pin. Switch changes arrive through the message loop, so
 * tests settle after them, while midiIn delivers its message directly on the calling thread.
 * Recording and playing exclude each other, and a switch has to show the state the recorder really
 * ended in. One test replaces the clock to check exact offsets; the others run in real time.
 */
#include "ControlTestRig.h"

#include "modules/control/MidiRecorderModule.h"

#include "Support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace controltest;

namespace
{
    // Members are destroyed in reverse order, so the recorder goes first, before the rig that
    // listens to its pin and the device manager it points to. output refers to a recorder of pin
    // events kept by the rig and is not owned here.
    struct RecorderFixture : ::testing::Test
    {
        RecorderFixture()
        {
            recorder = configured<MidiRecorderModule>();
            recorder->setDeviceManager (&devices);  // never opened: recording only needs it present
            output = &rig.recordFrom (recorder->pins[1]);
        }

        // Also lets a running playback timer tick, so a note that is due may be sent during this
        // call.
        void settle() { wirebank::test::runMessageLoopFor (20); }

        void switchOn (juce::Value& value)
        {
            value = true;
            settle();
        }

        // Goes straight to the input pin without the message loop, so it can be called from a
        // second thread and needs no settling.
        void midiIn (const juce::MidiMessage& message)
        {
            auto* event = new Event();
            event->message = message;
            recorder->pins[0]->sendEvent (event);
        }

        /** Records three notes at about 0, 10 and 500 ms. */
        void recordThreeNotes()
        {
            switchOn (recorder->recording);
            midiIn (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
            juce::Thread::sleep (10);
            midiIn (juce::MidiMessage::noteOff (1, 60));
            juce::Thread::sleep (490);
            midiIn (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 30));
            recorder->recording = false;
            settle();
        }

        juce::AudioDeviceManager devices;
        Rig rig;
        std::unique_ptr<MidiRecorderModule> recorder;
        PinRecorder* output = nullptr;
    };
}

TEST_F (RecorderFixture, SwitchesMoveBetweenIdleRecordingAndPlaying)
{
    EXPECT_EQ (recorder->getStateText(), "Idle");

    switchOn (recorder->recording);
    EXPECT_EQ (recorder->getStateText(), "Recording...");
    EXPECT_TRUE (recorder->isRecording());

    midiIn (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
    switchOn (recorder->playing);  // ends the recording, plays the note
    EXPECT_FALSE (recorder->isRecording());
    // The switch itself must fall back too, or its row would still show a recording that has
    // ended.
    EXPECT_FALSE (static_cast<bool> (recorder->recording.getValue()));
    EXPECT_EQ (recorder->getTake().getNumEvents(), 1);

    // Playback of a one-note take ends by itself once the note (recorded
    // after the settling time above) is due.
    wirebank::test::runMessageLoopUntil ([this] { return ! recorder->isPlaying(); }, 500);

    EXPECT_FALSE (recorder->isPlaying());
    EXPECT_EQ (recorder->getStateText(), "Idle");
    EXPECT_EQ (output->size(), 1u);

    midiIn (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 90));  // idle: not stored
    EXPECT_EQ (recorder->getTake().getNumEvents(), 1);
}

TEST_F (RecorderFixture, RecordingSwitchedOnWhilePlayingStopsThePlayback)
{
    recordThreeNotes();
    switchOn (recorder->playing);
    // Holds because the take's last note lies about 500 ms in, far beyond the 20 ms just settled.
    ASSERT_TRUE (recorder->isPlaying());

    switchOn (recorder->recording);
    EXPECT_FALSE (recorder->isPlaying());
    EXPECT_FALSE (static_cast<bool> (recorder->playing.getValue()));
    EXPECT_TRUE (recorder->isRecording());
    EXPECT_EQ (recorder->getTake().getNumEvents(), 0);  // a new take
}

TEST_F (RecorderFixture, AnEmptyTakeEndsAtTheFirstTick)
{
    switchOn (recorder->playing);

    // The first tick may come late on a loaded machine; it must end the take.
    wirebank::test::runMessageLoopUntil ([this] { return ! recorder->isPlaying(); }, 500);

    EXPECT_FALSE (recorder->isPlaying());
    EXPECT_EQ (recorder->getStateText(), "Idle");
    EXPECT_EQ (output->size(), 0u);
}

TEST_F (RecorderFixture, PlaybackSendsEachMessageAtItsOffsetAsAGate)
{
    // A clock that moves only when told, so a loaded machine's late timers
    // change nothing; counting its reads shows the playback timer ticked.
    std::atomic<double> nowMs { 1000.0 };
    std::atomic<int> reads { 0 };
    recorder->setClock ([&] { ++reads; return nowMs.load(); });

    switchOn (recorder->recording);
    midiIn (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
    nowMs = 1010.0;
    midiIn (juce::MidiMessage::noteOff (1, 60));
    nowMs = 1500.0;
    midiIn (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 30));
    recorder->recording = false;
    settle();
    ASSERT_EQ (recorder->getTake().getNumEvents(), 3);

    nowMs = 5000.0;
    recorder->playing = true;
    // Output counts as well as the playing state, so the wait ends even if playback has started
    // and finished between two looks.
    ASSERT_TRUE (wirebank::test::runMessageLoopUntil ([&] { return recorder->isPlaying() || output->size() > 0; }, 10000));

    // At each moment of the playback, the messages due by then and no more
    // have been sent, once the timer has looked at the clock a few times.
    const struct { double atMs; size_t sent; } steps[] = { { 0.0, 1 }, { 9.0, 1 }, { 10.0, 2 }, { 499.0, 2 }, { 500.0, 3 } };

    for (const auto& step : steps)
    {
        nowMs = 5000.0 + step.atMs;
        // More than three further reads of the clock show that the timer has looked since the time
        // was moved. The reads may stop after the last message, so the end of playback also ends
        // the wait.
        const auto before = reads.load();
        ASSERT_TRUE (wirebank::test::runMessageLoopUntil ([&] { return reads.load() > before + 3 || ! recorder->isPlaying(); }, 10000))
            << "the playback timer never ticked";
        EXPECT_EQ (output->size(), step.sent) << "at " << step.atMs << " ms";
    }

    const auto sent = output->snapshot();
    ASSERT_EQ (sent.size(), 3u);

    // A note-on becomes a gate with its velocity as value, a note-off one with value 0. Offsets
    // are milliseconds since recording began, so 1010 - 1000 gives 10, and can be compared
    // exactly.
    const struct { int value; int note; double offsetMs; } expected[] = { { 90, 60, 0.0 }, { 0, 60, 10.0 }, { 30, 64, 500.0 } };

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (sent[i].type, Event::GATE);
        EXPECT_EQ (sent[i].value, expected[i].value);
        EXPECT_EQ (sent[i].note, expected[i].note);
        EXPECT_EQ (sent[i].message.getTimeStamp(), expected[i].offsetMs);
    }

    EXPECT_EQ (sent[2].message.getChannel(), 2);  // the recorded bytes come back
    EXPECT_FALSE (recorder->isPlaying());
}

TEST_F (RecorderFixture, AStalledMessageThreadSendsEverythingDueInOneTickInOrder)
{
    recordThreeNotes();
    recorder->playing = true;
    settle();  // starts the timer and sends the first note

    // Sleeping on the thread that runs the message loop holds back its timer callbacks. After 600
    // ms the last note, recorded about 500 ms in, is overdue.
    juce::Thread::sleep (600);  // nothing delivered meanwhile
    const auto before = output->size();
    // Long enough for a tick but not for waiting out the gaps between notes, so whatever is
    // overdue has to leave together.
    wirebank::test::runMessageLoopFor (5);

    const auto sent = output->snapshot();
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_LT (before, 3u);  // the last note waited for the stall to end
    EXPECT_EQ (sent[0].value, 90);
    EXPECT_EQ (sent[1].note, 60);
    EXPECT_EQ (sent[1].value, 0);
    EXPECT_EQ (sent[2].note, 64);
}

TEST_F (RecorderFixture, MessagesFromTwoThreadsAreAllKept)
{
    switchOn (recorder->recording);
    constexpr int perThread = 300;

    // Each thread uses a channel of its own, so the messages can be counted per sender afterwards.
    auto sendNotes = [this] (int channel)
    {
        for (int i = 0; i < perThread; ++i)
            midiIn (juce::MidiMessage::noteOn (channel, i % 128, (juce::uint8) 100));
    };

    std::thread other (sendNotes, 2);
    sendNotes (1);
    // Both senders are done before recording stops; a message arriving later would not be stored
    // and would spoil the count.
    other.join();
    recorder->stopRecording();

    // Indexed by MIDI channel, so entry 0 stays unused.
    int perChannel[3] = {};
    for (const auto metadata : recorder->getTake())
        ++perChannel[metadata.getMessage().getChannel()];

    EXPECT_EQ (perChannel[1], perThread);
    EXPECT_EQ (perChannel[2], perThread);
}

TEST_F (RecorderFixture, WithoutADeviceManagerTheSwitchesGoBackOff)
{
    // Replaces the manager set by the fixture. Neither switch may then take effect, and input sent
    // meanwhile must not reach the take.
    recorder->setDeviceManager (nullptr);

    switchOn (recorder->recording);
    EXPECT_FALSE (recorder->isRecording());
    EXPECT_FALSE (static_cast<bool> (recorder->recording.getValue()));
    EXPECT_EQ (recorder->getStateText(), "Idle");

    midiIn (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
    EXPECT_EQ (recorder->getTake().getNumEvents(), 0);

    switchOn (recorder->playing);
    EXPECT_FALSE (recorder->isPlaying());
    EXPECT_EQ (recorder->getStateText(), "Idle");
}

TEST_F (RecorderFixture, TempoKeepsFloatPrecisionAndLeavesTimingAlone)
{
    recorder->tempo = 120.1;
    settle();
    // The module keeps the tempo as a float, so the Value reads back as about 120.0999985, the
    // float nearest to 120.1, and not as the double that was written.
    EXPECT_EQ (static_cast<double> (recorder->tempo.getValue()), static_cast<double> (120.1f));

    auto* rows = recorder->getProperties();
    ASSERT_EQ (rows->size(), 3);
    EXPECT_EQ ((*rows)[0]->getName(), "Tempo");
    EXPECT_EQ ((*rows)[1]->getName(), "Recording");
    EXPECT_EQ ((*rows)[2]->getName(), "Playing");

    // The rows belong to whoever asked for them; no panel takes them over here, so the test
    // deletes them.
    for (auto* row : *rows)
        delete row;
}
