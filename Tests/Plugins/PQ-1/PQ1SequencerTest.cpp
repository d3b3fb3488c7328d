/*
 * Drives the PQ-1 processor's sequencer block by block and judges it by where clicks appear in the
 * audio and by the state it publishes. The fixture puts a one-sample click on pads 0 and 1 and
 * prepares the processor in sequencer mode; each test then sets steps and options directly, feeds
 * notes through play, and reads hit times, playing, currentStep or the engine's hit values. The
 * test that follows a host leaves sync at its initial value and attaches the fake play head, whose
 * position moves on only inside hitTimes or when the test sets it.
 */
#include "PQ1Fixture.h"

namespace
{
    /** A play head the test moves: tempo, position and transport. */
    class FakePlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            // The info is built from the fields at each call, so a change the test makes shows at
            // the next query.
            PositionInfo info;
            info.setBpm (bpm);
            info.setPpqPosition (quarterNotes);
            info.setIsPlaying (isPlaying);
            return info;
        }

        double bpm = 120.0, quarterNotes = 0.0;
        bool isPlaying = false;
    };
}

class PQ1Sequencer : public PQ1Fixture
{
protected:
    void SetUp() override
    {
        // Pad 0 answers track 0; a step's hit shows as a start of pad 0.
        const auto click = writeWav ("click.wav", 48000.0, 1, 8, [] (int, int frame) { return frame == 0 ? 1.0f : 0.0f; });
        for (int pad : { 0, 1 })
        {
            ASSERT_TRUE (processor.engine.loadPadSample (pad, click));
            // An attack ramp rising from zero could swallow the click, whose only nonzero sample
            // is its first.
            processor.engine.pads[(size_t) pad].attackMs = 0.0f;
        }
        processor.sequencer.enabled = true;
        // The rate equals that of the click file, and a block of 480 samples lasts exactly 10 ms.
        processor.prepareToPlay (48000.0, 480);
    }

    /** Runs `seconds` in 480-sample blocks and returns the sample index of
        every hit: each pad holds a single click, so every onset in the output
        is one voice start. */
    std::vector<juce::int64> hitTimes (double seconds, juce::MidiBuffer firstBlock = {})
    {
        std::vector<juce::int64> times;
        const auto blocks = (int) (seconds * 48000.0 / 480.0);
        // Starting above the threshold of 8 lets a hit at sample 0 count as an onset.
        int quietRun = 100;
        for (int block = 0; block < blocks; ++block)
        {
            const auto output = play (480, block == 0 ? firstBlock : juce::MidiBuffer());
            for (int i = 0; i < 480; ++i)
            {
                // A nonzero sample is a new hit only after at least 8 silent ones, so two clicks
                // less than 9 samples apart would count as one. The run carries over from block to
                // block.
                if (output.getSample (0, i) != 0.0f && quietRun >= 8)
                    times.push_back ((juce::int64) block * 480 + i);
                quietRun = output.getSample (0, i) == 0.0f ? quietRun + 1 : 0;
            }
            // Moves the host on to the start of the next block: at 120 BPM, 0.01 s * 120 / 60 =
            // 0.02 quarter notes.
            if (playHead.isPlaying)
                playHead.quarterNotes += 480.0 / 48000.0 * playHead.bpm / 60.0;
        }
        return times;
    }

    void trackOn (int track, std::initializer_list<int> stepIndices)
    {
        for (auto step : stepIndices)
            processor.sequencer.steps[(size_t) track][(size_t) step].on = true;
    }

    // Destroyed before the base fixture's members, so a test that attaches it must detach it with
    // setPlayHead (nullptr) before it ends.
    FakePlayHead playHead;
};

TEST_F (PQ1Sequencer, NoteTriggerGateRunsWhileANoteIsHeldAtEachRate)
{
    struct Case { int rate; double stepSeconds; };
    const Case cases[] { { 0, 0.5 }, { 1, 0.25 }, { 2, 1.0 / 6.0 }, { 3, 0.125 }, { 4, 1.0 / 12.0 }, { 5, 0.0625 } };
    trackOn (0, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 });
    processor.sequencer.sync = 1;

    for (const auto& testCase : cases)
    {
        processor.prepareToPlay (48000.0, 480);
        processor.sequencer.rate = testCase.rate;
        processor.engine.hitCounter = 0;
        const auto times = hitTimes (1.0, noteOn (60, 100));
        ASSERT_GE (times.size(), 2u) << testCase.rate;
        EXPECT_EQ (times[0], 0);
        EXPECT_NEAR ((double) (times[1] - times[0]) / 48000.0, testCase.stepSeconds, 0.0005) << testCase.rate;
        // Counts the steps that start within one second, including the one at 0: 0.125 s gives
        // floor (7.99...) + 1 = 8. The small subtraction keeps out a step that falls exactly at
        // 1.0 s.
        EXPECT_NEAR ((double) times.size(), std::floor (1.0 / testCase.stepSeconds - 1.0e-9) + 1.0, 1.0) << testCase.rate;
    }

    // Releasing the note stops it; MIDI plays no pad in sequencer mode.
    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    play (480, off);
    EXPECT_FALSE (processor.sequencer.playing.load());
    EXPECT_EQ (processor.sequencer.currentStep.load(), -1);
}

TEST_F (PQ1Sequencer, GateNeedsEveryNoteReleasedAndLatchToggles)
{
    trackOn (0, { 0 });
    processor.sequencer.sync = 1;
    juce::MidiBuffer two;
    two.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    two.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 5);
    play (480, two);
    juce::MidiBuffer oneOff;
    oneOff.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    play (480, oneOff);
    EXPECT_TRUE (processor.sequencer.playing.load());
    juce::MidiBuffer otherOff;
    otherOff.addEvent (juce::MidiMessage::noteOff (1, 62), 0);
    play (480, otherOff);
    EXPECT_FALSE (processor.sequencer.playing.load());

    processor.sequencer.hold = 1;
    // With hold at 1, one note-on starts the sequence and the next one stops it.
    play (480, noteOn (60, 100));
    play (480, oneOff);
    EXPECT_TRUE (processor.sequencer.playing.load());   // a note-off does nothing in Latch
    play (480, noteOn (60, 100));
    EXPECT_FALSE (processor.sequencer.playing.load());
}

TEST_F (PQ1Sequencer, SwingDelaysOddStepsAndTheLoopLengthWraps)
{
    trackOn (0, { 0, 1, 2, 3, 4, 5 });
    processor.sequencer.sync = 1;
    processor.sequencer.swing = 0.5f;
    processor.sequencer.numSteps = 4;
    const auto times = hitTimes (1.0, noteOn (60, 100));
    ASSERT_GE (times.size(), 4u);
    EXPECT_NEAR ((double) (times[1] - times[0]), 9000.0, 1.0);    // 0.125 s + 0.0625 s
    EXPECT_NEAR ((double) (times[2] - times[1]), 3000.0, 1.0);
    // Steps are 6000 samples long and odd ones come 3000 late, so hits fall at 0, 9000, 12000,
    // 21000, then the same again from 24000. The eighth, at 45000, is step 3 of the second pass,
    // which currentStep still shows at the end.
    EXPECT_EQ (times.size(), 8u);             // steps 4 and 5 never play with a 4-step loop
    EXPECT_EQ (processor.sequencer.currentStep.load(), 3);
}

TEST_F (PQ1Sequencer, HostSyncFollowsTheHostAndItsJumps)
{
    trackOn (0, { 0, 8 });
    trackOn (1, { 4 });
    processor.setPlayHead (&playHead);
    playHead.isPlaying = true;
    playHead.quarterNotes = 1.0;   // step 4 of the bar at 1/16

    auto times = hitTimes (0.5, noteOn (60, 100));
    ASSERT_FALSE (times.empty());
    EXPECT_EQ (times[0], 0);   // the host's step 4 fires at once: pad 1
    // The run ends as the host reaches 2.0 quarter notes, just before step 8 would play pad 0, so
    // pad 1 is still the last hit.
    EXPECT_EQ (processor.engine.lastHitPad.load(), 1);

    // The host jumps back to the bar's start: the sequence follows.
    playHead.quarterNotes = 0.0;
    processor.engine.hitCounter = 0;
    // No new note-on is needed, since the note of the first run was never released.
    play (480);
    EXPECT_EQ (processor.engine.hitCounter.load(), 1);
    EXPECT_EQ (processor.sequencer.currentStep.load(), 0);
    processor.setPlayHead (nullptr);
}

TEST_F (PQ1Sequencer, SwitchingSequencerModeOffStopsItAndMidiPlaysPadsAgain)
{
    trackOn (0, { 0 });
    processor.sequencer.sync = 1;
    play (480, noteOn (38, 100));
    EXPECT_TRUE (processor.sequencer.playing.load());
    EXPECT_EQ (processor.engine.lastHitPad.load(), 0);   // the step, not the snare pad

    // The note is still held here, so it is the mode switch and not a note-off that has to stop
    // the sequencer.
    processor.sequencer.enabled = false;
    play (480, noteOn (38, 100));
    EXPECT_FALSE (processor.sequencer.playing.load());
    EXPECT_EQ (processor.engine.lastHitPad.load(), 1);
}
