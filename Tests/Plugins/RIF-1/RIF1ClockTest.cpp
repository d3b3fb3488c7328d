/*
 * Checks when notes start and stop, and on which channel, by playing keys through the whole
 * processor and comparing absolute sample times. Each test builds a rig, sets the engine's fields
 * directly, queues its input and runs a span of samples before reading the recorded events. Where
 * settings change halfway, the test runs up to that point, makes the change and runs on. Unless a
 * test sets otherwise, a beat at 120 bpm and 48 kHz is 24000 samples and a 1/16 step is 6000.
 */
#include "ArpTestRig.h"

#include "Support/TemporaryHome.h"

#include <set>

using Event = ArpTestRig::Event;

class RIF1Clock : public TemporaryHomeTest {};

TEST_F (RIF1Clock, StepTimesAndNoteLengthsFollowTempoRateAndGate)
{
    // One row of the tempo table: what the host reports, the rate and gate, and the step and note
    // lengths expected in samples.
    struct TempoCase
    {
        const char* what;
        std::optional<double> hostBpm;
        bool hasPlayHead;
        bool playing;
        double sampleRate;
        int rate;
        float gate;
        int64_t stepSamples;
        int64_t noteLength;
    };

    // A 1/4T step at 140 bpm and 44.1 kHz is 18900 x 2/3 = 12600 samples. Note lengths are cut to
    // whole samples: 0.7f lies slightly below 0.7, so 0.7f x 6000 gives 4199 and not 4200.
    const TempoCase cases[] {
        { "1/16 at 120 bpm, 48 kHz",           120.0, true, true, 48000.0, 6, 0.7f, 6000, 4199 },
        { "1/8 at 90 bpm",                      90.0, true, true, 44100.0, 4, 0.5f, 14700, 7350 },
        { "1/4T at 140 bpm, full gate",        140.0, true, true, 44100.0, 2, 1.0f, 12600, 12600 },
        { "1/8. at 80 bpm",                     80.0, true, true, 48000.0, 3, 0.25f, 27000, 6750 },
        { "1/32 at 120 bpm, shortest gate",    120.0, true, true, 48000.0, 8, 0.05f, 3000, 150 },
        { "no play head: 120 bpm",             {},    false, true, 48000.0, 6, 0.7f, 6000, 4199 },
        { "a position without tempo: 120 bpm", {},    true, true, 48000.0, 6, 0.7f, 6000, 4199 },
        { "tempo 0: 120 bpm",                  0.0,   true, true, 48000.0, 6, 0.7f, 6000, 4199 },
        { "transport stopped: still running",  120.0, true, false, 48000.0, 6, 0.7f, 6000, 4199 },
    };

    for (const auto& testCase : cases)
    {
        ArpTestRig rig (testCase.sampleRate);
        rig.playHead.bpm = testCase.hostBpm;
        rig.playHead.present = testCase.hasPlayHead;
        rig.playHead.playing = testCase.playing;
        // The rig attaches its play head on construction, so this case has to detach it again.
        if (! testCase.hasPlayHead)
            rig.processor.setPlayHead (nullptr);
        rig.engine.rate = testCase.rate;
        rig.engine.gate = testCase.gate;

        // The key goes down at sample 300, off any grid counted from zero, to show that the steps
        // start with the key. It is released ten samples into the fifth note.
        rig.noteOn (300, 60);
        rig.noteOff (300 + 4 * testCase.stepSamples + 10, 60);
        // Runs past the sixth step's time, so a step played after the release would be recorded.
        rig.run (6 * testCase.stepSamples);

        const std::vector<int64_t> expectedTimes { 300, 300 + testCase.stepSamples, 300 + 2 * testCase.stepSamples,
                                                   300 + 3 * testCase.stepSamples, 300 + 4 * testCase.stepSamples };
        EXPECT_EQ (rig.noteOnTimes(), expectedTimes) << testCase.what;
        const auto lengths = rig.noteLengths();
        ASSERT_EQ (lengths.size(), 5u) << testCase.what;
        // The last note is left out because the key release, not the gate, ends it.
        for (size_t i = 0; i + 1 < lengths.size(); ++i)
            EXPECT_EQ (lengths[i], testCase.noteLength) << testCase.what << ", note " << i;
        EXPECT_EQ (lengths.back(), std::min<int64_t> (10, testCase.noteLength)) << testCase.what << ": the key release ends the last note";
        rig.expectEveryNoteSwitchedOff (testCase.what);
    }
}

TEST_F (RIF1Clock, RatchetsSwingAndVelocityShapeTheSteps)
{
    {
        ArpTestRig rig;
        rig.engine.numSteps = 1;
        // Three hits share the 6000-sample step, 2000 apart, and the gate applies to each hit:
        // 0.7f x 2000 is cut to 1399.
        rig.engine.steps[0].set (true, 0.5f, 3);
        rig.noteOn (0, 60, 127);
        rig.noteOff (5999, 60);
        // Stops just before sample 6000, where the next step would begin.
        rig.run (6000);
        EXPECT_EQ (rig.noteOnTimes(), (std::vector<int64_t> { 0, 2000, 4000 }));
        EXPECT_EQ (rig.noteLengths(), (std::vector<int64_t> { 1399, 1399, 1399 }));
        for (const auto& on : rig.noteOns())
            EXPECT_EQ (on.velocity, 64) << "0.5 x 127 rounds half away from zero";
        rig.expectEveryNoteSwitchedOff ("ratchets");
    }
    {
        ArpTestRig rig;
        rig.engine.rate = 4;
        // With 1/8 steps of 12000 samples, swing 0.5 delays every second step by half a step:
        // 12000 becomes 18000 and 36000 becomes 42000, while the steps between stay on the grid.
        rig.engine.swing = 0.5f;
        rig.noteOn (0, 60);
        rig.run (48000);
        const auto times = rig.noteOnTimes();
        ASSERT_GE (times.size(), 4u);
        EXPECT_EQ (std::vector<int64_t> (times.begin(), times.begin() + 4), (std::vector<int64_t> { 0, 18000, 24000, 42000 }));
    }
    {
        ArpTestRig rig;
        // The steps count from 0 here, so this rests the second step and makes the third one
        // quiet.
        rig.engine.steps[1].set (false, 0.8f, 1);
        rig.engine.steps[2].set (true, 0.1f, 1);
        rig.noteOn (0, 60, 64);
        rig.noteOn (0, 64, 100);
        rig.noteOn (0, 67, 127);
        rig.run (3 * 6000);
        const auto ons = rig.noteOns();
        ASSERT_EQ (ons.size(), 2u) << "step 2 is a rest";
        EXPECT_EQ (ons[0].note, 60);
        EXPECT_EQ (ons[0].velocity, 51) << "0.8 x 64/127, scaled back to MIDI";
        EXPECT_EQ (ons[1].note, 67) << "the rest skipped the order entry it would have played";
        // 0.1 x 127 is 12.7, rounded to 13.
        EXPECT_EQ (ons[1].velocity, 13);
    }
}

TEST_F (RIF1Clock, ChordAcrossABlockBoundaryJoinsWithoutRestartingTheClock)
{
    ArpTestRig rig;
    // With blocks of 512, the first key falls in one block and the other two in the next. Starting
    // the clock again for them would move the second step away from 6500.
    rig.noteOn (500, 60);
    rig.noteOn (520, 64);
    rig.noteOn (530, 67);
    rig.run (4 * 6000);

    ASSERT_GE (rig.noteOns().size(), 4u);
    const auto ons = rig.noteOns();
    EXPECT_EQ (ons[0].time, 500);
    EXPECT_EQ (ons[0].note, 60);
    EXPECT_EQ (ons[1].time, 6500);
    EXPECT_EQ (ons[1].note, 64);
    EXPECT_EQ (ons[2].time, 12500);
    EXPECT_EQ (ons[2].note, 67);
    EXPECT_EQ (ons[3].note, 60);
}

TEST_F (RIF1Clock, ReleasingTheLastKeyEndsTheArpeggioAtItsSample)
{
    ArpTestRig rig;
    rig.engine.numSteps = 1;
    // Four hits per step lie 1500 samples apart. The release at 6100 must cut the hit begun at
    // 6000 and also cancel those due at 7500, 9000 and 10500.
    rig.engine.steps[0].set (true, 0.8f, 4);
    rig.noteOn (0, 60);
    rig.noteOn (0, 64);
    rig.noteOff (6100, 60);
    rig.noteOff (6100, 64);
    rig.run (24000);

    EXPECT_EQ (rig.events.back().time, 6100);
    EXPECT_FALSE (rig.events.back().on);
    for (const auto& event : rig.events)
        EXPECT_LE (event.time, 6100);
    rig.expectEveryNoteSwitchedOff ("release");
}

TEST_F (RIF1Clock, RandomAndChordChooseTheirNotes)
{
    {
        ArpTestRig rig;
        rig.engine.direction = RIF1::randomNote;
        rig.noteOn (0, 62);
        // Twenty steps start at 0 to 114000, and the next one would fall on the first sample after
        // the run.
        rig.run (20 * 6000);
        const auto ons = rig.noteOns();
        ASSERT_EQ (ons.size(), 20u);
        for (const auto& on : ons)
            EXPECT_EQ (on.note, 62);
    }
    {
        ArpTestRig rig;
        rig.engine.direction = RIF1::randomNote;
        rig.engine.octaves = 2;
        rig.noteOn (0, 60);
        rig.noteOn (0, 64);
        // The 200 draws are there so that each of the four notes turns up, whatever the random
        // sequence.
        rig.run (200 * 6000);
        std::set<int> played;
        for (const auto& on : rig.noteOns())
            played.insert (on.note);
        EXPECT_EQ (played, (std::set<int> { 60, 64, 72, 76 }));
        // The keys are still down, but the last note starts at 1194000 and its gate closes 4199
        // samples later, before the run ends.
        rig.expectEveryNoteSwitchedOff ("random");
    }
    {
        ArpTestRig rig;
        rig.engine.direction = RIF1::chord;
        rig.engine.octaves = 2;
        rig.engine.steps[1].set (false, 0.8f, 1);
        rig.noteOn (0, 60);
        rig.noteOn (0, 64);
        rig.noteOn (0, 67);
        // One sample before the fourth step at 18000, so only the steps at 0 and 12000 sound, with
        // the rest between them.
        rig.noteOff (3 * 6000 - 1, 60);
        rig.noteOff (3 * 6000 - 1, 64);
        rig.noteOff (3 * 6000 - 1, 67);
        rig.run (4 * 6000);

        // Grouped by start time, so the order of the notes within one chord doesn't matter.
        std::map<int64_t, std::set<int>> chords;
        for (const auto& on : rig.noteOns())
            chords[on.time].insert (on.note);
        const std::set<int> six { 60, 64, 67, 72, 76, 79 };
        EXPECT_EQ (chords, (std::map<int64_t, std::set<int>> { { 0, six }, { 12000, six } }));
        rig.expectEveryNoteSwitchedOff ("chord");
    }
}

TEST_F (RIF1Clock, SwitchedOffItPassesNotesThroughOnChannelOne)
{
    ArpTestRig rig;
    rig.noteOn (0, 60);
    rig.noteOn (0, 64);
    // Ends after two blocks, while the first note, 4199 samples long, is still sounding.
    rig.run (1024);
    ASSERT_EQ (rig.noteOns().size(), 1u);

    // Keys 60 and 64 are still down and get no note-off in this test, which matters for the last
    // check.
    rig.engine.enabled = false;
    rig.noteOn (2048 + 7, 70, 3, 5);
    rig.noteOff (2048 + 9, 70, 5);
    // Queued after the note-off but timed before it; the block sorts events by time.
    rig.controller (2048 + 8, 64, 127, 5);
    rig.run (2048);

    const std::vector<Event> expected {
        { 0, true, 60, 80, 1 },          // velocity 100 scaled by the step's 0.8
        { 1024, false, 60, 0, 1 },       // switched off: the sounding note ends at the next block's start
        { 2048 + 7, true, 70, 6, 1 },    // velocity 3 is raised to 0.05 x 127
        { 2048 + 9, false, 70, 0, 1 },
    };
    ASSERT_EQ (rig.events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (rig.events[i].time, expected[i].time) << i;
        EXPECT_EQ (rig.events[i].on, expected[i].on) << i;
        EXPECT_EQ (rig.events[i].note, expected[i].note) << i;
        EXPECT_EQ (rig.events[i].channel, 1) << i;
        // Note-off velocities are not compared, so the zeros in the table expect nothing.
        if (expected[i].on)
        {
            EXPECT_EQ (rig.events[i].velocity, expected[i].velocity) << i;
        }
    }
    ASSERT_EQ (rig.others.size(), 1u);
    EXPECT_EQ (rig.others[0].first, 2048 + 8);
    EXPECT_TRUE (rig.others[0].second.isSustainPedalOn());
    EXPECT_EQ (rig.others[0].second.getChannel(), 5) << "controllers pass through unchanged";

    // Two steps' worth of samples is enough to hear a remembered key; the count stays at the two
    // note-ons from before.
    rig.engine.enabled = true;
    rig.run (12000);
    EXPECT_EQ (rig.noteOns().size(), 2u) << "keys held before switching on are forgotten";
}

TEST_F (RIF1Clock, ARateChangeCountsStepsFromTheCurrentBeat)
{
    // One row per change of rate, given as rate numbers, with the sample at which the run is split
    // to make it.
    struct RateChange
    {
        const char* what;
        int fromRate, toRate;
        int64_t changeAt;             ///< sample of the block in which the new rate applies
    };

    // 120 bpm at 48 kHz: a beat is 24000 samples.
    const RateChange cases[] {
        { "1/16 to 1/4 after step 100", 6, 1, 100 * 6000 + 512 * 3 },
        { "1/4 to 1/16 at beat 24.5",   1, 6, 24 * 24000 + 12000 - 512 },
    };

    for (const auto& testCase : cases)
    {
        ArpTestRig rig;
        rig.engine.rate = testCase.fromRate;
        // Pressed at sample 0, so the step grid also starts there and the remainder test below
        // holds.
        rig.noteOn (0, 60);
        rig.run (testCase.changeAt);
        const auto onsBefore = rig.noteOns().size();
        rig.engine.rate = testCase.toRate;
        rig.run (30 * 24000);

        const auto ons = rig.noteOns();
        ASSERT_GT (ons.size(), onsBefore + 2) << testCase.what;
        const auto stepSamples = (int64_t) (RIF1::rateOption (testCase.toRate).beats * 24000);
        // The first note-on after the change. A step count carried over would go wrong both ways:
        // step 101 at the 1/4 rate lies at 2424000, far beyond the run, while step 25 at the 1/16
        // rate lies at 150000, long past.
        const auto firstAfter = ons[onsBefore].time;
        EXPECT_EQ (firstAfter % stepSamples, 0) << testCase.what << ": on the new rate's grid";
        EXPECT_GE (firstAfter, testCase.changeAt) << testCase.what;
        EXPECT_LT (firstAfter - testCase.changeAt, stepSamples) << testCase.what << ": the next step of the new grid, no silence";
        EXPECT_EQ (ons[onsBefore + 1].time - firstAfter, stepSamples) << testCase.what << ": no burst of overdue steps";
        // The key was held throughout, so it is released at the start of one more block before the
        // final check.
        rig.noteOff (rig.now, 60);
        rig.run (512);
        rig.expectEveryNoteSwitchedOff (testCase.what);
    }
}

TEST_F (RIF1Clock, AllNotesOffEndsTheArpeggioHoldIncluded)
{
    // Controller 123 is All Notes Off and 120 is All Sound Off; both must end the arpeggio.
    for (const auto number : { 123, 120 })
    {
        ArpTestRig rig;
        rig.engine.hold = true;
        rig.noteOn (0, 60);
        rig.noteOff (100, 60);      // latched by hold
        // Sent on channel 9 although the key came in on channel 1, so the message has to act
        // whatever its channel. It falls inside the note begun at 6000, which would otherwise last
        // to 10199.
        rig.controller (6100, number, 0, 9);
        rig.run (5 * 6000);

        EXPECT_EQ (rig.noteOnTimes(), (std::vector<int64_t> { 0, 6000 })) << number;
        EXPECT_EQ (rig.events.back().time, 6100) << number;
        EXPECT_FALSE (rig.events.back().on) << number;
        EXPECT_EQ (rig.engine.numHeld, 0) << number;
        ASSERT_EQ (rig.others.size(), 1u) << number;
        EXPECT_EQ (rig.others[0].second.getControllerNumber(), number) << "passed through";
        rig.expectEveryNoteSwitchedOff ("all notes off");
    }
}

TEST_F (RIF1Clock, ResetsAndBypassSwitchOffWhatSounds)
{
    enum class Interruption { prepare, release, bypass };
    for (const auto interruption : { Interruption::prepare, Interruption::release, Interruption::bypass })
    {
        ArpTestRig rig;
        rig.engine.direction = RIF1::chord;
        rig.noteOn (0, 60);
        rig.noteOn (0, 64);
        // Both chord notes last 4199 samples, so they still sound when the interruption comes at
        // 1024.
        rig.run (1024);
        ASSERT_EQ (rig.noteOns().size(), 2u);

        // Neither call has a MIDI buffer to write to, so the note-offs can only go out with the
        // next block, at its first sample.
        if (interruption == Interruption::prepare)
            rig.processor.prepareToPlay (48000.0, 512);
        if (interruption == Interruption::release)
            rig.processor.releaseResources();

        // A new key in the same block as the pending note-offs must not displace them.
        rig.noteOn (1024 + 3, 72, 90, 2);
        rig.run (512, interruption == Interruption::bypass);

        std::set<int> offsAtBlockStart;
        for (const auto& event : rig.events)
            if (! event.on && event.time == 1024)
                offsAtBlockStart.insert (event.note);
        EXPECT_EQ (offsAtBlockStart, (std::set<int> { 60, 64 })) << (int) interruption;

        // The general check is not used for a bypassed block, since it expects channel 1 and this
        // note stays on channel 2 without a release.
        if (interruption == Interruption::bypass)
        {
            ASSERT_EQ (rig.events.back().note, 72);
            EXPECT_EQ (rig.events.back().channel, 2) << "a bypassed block passes MIDI through unchanged";
            EXPECT_EQ (rig.events.back().time, 1024 + 3);
        }
        else
        {
            rig.noteOff (2000, 72, 2);
            rig.run (24000);
            rig.expectEveryNoteSwitchedOff ("reset");
        }
    }
}

TEST_F (RIF1Clock, OctaveCopiesAboveTheMidiRangeAreSkipped)
{
    ArpTestRig rig;
    rig.engine.octaves = 2;
    rig.noteOn (0, 120);
    rig.noteOn (0, 100);
    // The releases fall on the very sample of the ninth step, which must then not play. The eight
    // steps before it run twice through 100, 120, 112 and the skipped 132.
    rig.noteOff (8 * 6000, 120);
    rig.noteOff (8 * 6000, 100);
    rig.run (9 * 6000);

    std::vector<int> played;
    for (const auto& on : rig.noteOns())
        played.push_back (on.note);
    EXPECT_EQ (played, (std::vector<int> { 100, 120, 112, 100, 120, 112 })) << "132 is a rest, never wrapped";
    for (const auto& event : rig.events)
        EXPECT_LE (event.note, 127);
    rig.expectEveryNoteSwitchedOff ("high notes");
}

TEST_F (RIF1Clock, SustainPedalKeepsReleasedKeysAndANewChordReplacesThem)
{
    ArpTestRig rig;
    // At full gate each note lasts until the next step, so the last one ends at 30000.
    rig.engine.gate = 1.0f;
    rig.controller (0, 64, 127);
    rig.noteOn (0, 60);
    rig.noteOff (100, 60);
    // The pedal keeps 60 sounding but doesn't count as a key held down, so 67 replaces it instead
    // of joining. The clock runs on, and 67 first plays at the next step, 12000.
    rig.noteOn (11000, 67);   // no key down: a new chord
    // Lifting the pedal must not end 67, whose key is still down.
    rig.controller (24000 + 10, 64, 0);
    // Exactly where the sixth step would start, so no further note may begin.
    rig.noteOff (30000, 67);
    rig.run (48000);

    std::vector<std::pair<int64_t, int>> played;
    for (const auto& on : rig.noteOns())
        played.push_back ({ on.time, on.note });
    EXPECT_EQ (played, (std::vector<std::pair<int64_t, int>> { { 0, 60 }, { 6000, 60 }, { 12000, 67 }, { 18000, 67 }, { 24000, 67 } }));
    EXPECT_EQ (rig.events.back().time, 30000);
    rig.expectEveryNoteSwitchedOff ("pedal");
}

TEST_F (RIF1Clock, AKeyPassedThroughWhileOffIsReleasedAfterSwitchingOn)
{
    // The two ways around the arpeggiator differ in channel: switched off, the note goes out on
    // channel 1, but a bypassed block leaves it on channel 3. The release has to follow the note
    // on its channel.
    for (const auto bypassed : { false, true })
    {
        ArpTestRig rig;
        rig.engine.enabled = bypassed;   // switched off, or bypassed by the host
        rig.noteOn (10, 62, 90, 3);
        rig.run (512, bypassed);
        rig.engine.enabled = true;
        rig.noteOff (2000, 62, 3);
        rig.run (4096);

        const auto outputChannel = bypassed ? 3 : 1;
        // Exactly two events also shows that the key, still down when the arpeggiator comes on, is
        // not picked up and arpeggiated.
        ASSERT_EQ (rig.events.size(), 2u) << bypassed;
        EXPECT_TRUE (rig.events[0].on);
        EXPECT_EQ (rig.events[0].channel, outputChannel);
        EXPECT_FALSE (rig.events[1].on) << "the release reaches the instrument";
        EXPECT_EQ (rig.events[1].note, 62);
        EXPECT_EQ (rig.events[1].channel, outputChannel);
        EXPECT_EQ (rig.events[1].time, 2000);
    }
}
