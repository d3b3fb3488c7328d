/*
 * Renders short blocks through the processor and compares the samples, voices and counters with
 * values worked out by hand. Most tests follow one path: load a WAV into a pad, set the pad's
 * fields, call prepareToPlay, then play a block of MIDI and inspect the result. Constant and ramp
 * samples are used so that a single output sample shows the gain or the read position. The last
 * test runs the audio callback on a second thread while samples and kits change on the first.
 */
#include "PQ1Fixture.h"
#include "Plugins/DrumSynthTesting/AudioMeasures.h"

#include <thread>

using PQ1Engine = PQ1Fixture;

TEST_F (PQ1Engine, NotesFindTheLowestPadWithThatNote)
{
    struct Case { int note, pad; };
    // Each pair is a note and the pad expected for it. Note 60 belongs to no pad and gives -1.
    const Case defaults[] { { 36, 0 }, { 38, 1 }, { 39, 2 }, { 37, 3 }, { 42, 4 }, { 46, 5 }, { 51, 6 }, { 49, 7 },
                            { 43, 8 }, { 47, 9 }, { 50, 10 }, { 56, 11 }, { 70, 12 }, { 54, 13 }, { 75, 14 }, { 76, 15 },
                            { 60, -1 } };
    for (const auto& testCase : defaults)
        EXPECT_EQ (processor.engine.padForMidiNote (testCase.note), testCase.pad) << testCase.note;

    // Pads 0 and 3 now share note 36, so the lower index wins, and note 37 is left without a pad.
    processor.engine.pads[3].midiNote = 36;
    EXPECT_EQ (processor.engine.padForMidiNote (36), 0);
    EXPECT_EQ (processor.engine.padForMidiNote (37), -1);
}

TEST_F (PQ1Engine, LoadsSamplesAsTwoChannelsCappedAtTenSeconds)
{
    auto& engine = processor.engine;
    // Each channel holds a tenth of its index, so reading 0.1 from channel 1 proves that the first
    // two channels are kept as they are and not mixed with the other four.
    ASSERT_TRUE (engine.loadPadSample (0, writeWav ("six.wav", 48000.0, 6, 1000, [] (int channel, int) { return 0.1f * (float) channel; })));
    const auto* six = engine.pads[0].getSample();
    ASSERT_NE (six, nullptr);
    EXPECT_EQ (six->sample.getNumChannels(), 2);
    EXPECT_NEAR (six->sample.getSample (1, 10), 0.1f, 1.0e-4f);
    EXPECT_EQ (engine.pads[0].displayName, "six");

    ASSERT_TRUE (engine.loadPadSample (1, writeWav ("long.wav", 8000.0, 1, 8000 * 30, [] (int, int) { return 0.25f; })));
    // 30 s at 8000 Hz is cut to 10 s: 8000 x 10 = 80000 frames. The cap counts seconds at the
    // file's own rate.
    EXPECT_EQ (engine.pads[1].getSample()->sample.getNumSamples(), 80000);
    // A mono file fills both channels with the same data.
    EXPECT_EQ (engine.pads[1].getSample()->sample.getSample (1, 5), engine.pads[1].getSample()->sample.getSample (0, 5));
    // A level that never crosses zero: each bucket's lowest value is the level itself.
    EXPECT_FLOAT_EQ (engine.pads[1].getSample()->overviewMin[100], 0.25f);
    EXPECT_FLOAT_EQ (engine.pads[1].getSample()->overviewMax[100], 0.25f);

    // A failed load keeps what the pad had.
    EXPECT_FALSE (engine.loadPadSample (1, home().getChildFile ("missing.wav")));
    // Three ways to fail: a missing file, a directory, and a file whose contents are not a WAV.
    EXPECT_FALSE (engine.loadPadSample (1, home()));
    const auto junk = home().getChildFile ("junk.wav");
    ASSERT_TRUE (junk.replaceWithText ("RIFF but not really"));
    EXPECT_FALSE (engine.loadPadSample (1, junk));
    EXPECT_EQ (engine.pads[1].getSample()->sample.getNumSamples(), 80000);

    // Overview of a short sample: every bucket covers at least one sample.
    ASSERT_TRUE (engine.loadPadSample (2, writeWav ("short.wav", 44100.0, 1, 10, [] (int, int frame) { return frame % 2 == 0 ? 0.5f : -0.5f; })));
    // Ten frames spread over 256 buckets means many buckets share a frame. Every frame is +0.5 or
    // -0.5, so a bucket that covered none would fail both comparisons.
    for (size_t bucket = 0; bucket < 256; ++bucket)
        EXPECT_TRUE (engine.pads[2].getSample()->overviewMax[bucket] > 0.4f || engine.pads[2].getSample()->overviewMin[bucket] < -0.4f) << bucket;
}

TEST_F (PQ1Engine, PlaysAtTheSamplesPitchAtAnyHostRate)
{
    for (auto hostRate : { 22050.0, 44100.0, 48000.0, 96000.0 })
        for (auto semitones : { 0.0f, 12.0f })
        {
            // A fresh processor for each case keeps voices and settings from carrying over.
            PQ1AudioProcessor drums;
            ASSERT_TRUE (drums.engine.loadPadSample (0, sineWav (441.0)));
            drums.engine.pads[0].pitchSemis = semitones;
            drums.prepareToPlay (hostRate, 4096);
            juce::AudioBuffer<float> buffer (2, 4096);
            auto midi = noteOn (36, 127);
            drums.processBlock (buffer, midi);
            // The first 512 samples are left out so that the note's onset does not disturb the
            // frequency measurement.
            std::vector<float> left (buffer.getReadPointer (0) + 512, buffer.getReadPointer (0) + 4096);
            // Twelve semitones double the pitch: 441 Hz becomes 882 Hz, still inside the 200 to
            // 1000 Hz search range.
            const auto expected = 441.0 * std::pow (2.0, semitones / 12.0);
            EXPECT_NEAR (DrumRender::dominantFrequency (left, 0, left.size(), hostRate, 200.0, 1000.0), expected, 3.0)
                << hostRate << " " << semitones;
        }

    ASSERT_TRUE (processor.engine.loadPadSample (0, constantWav()));
    processor.prepareToPlay (48000.0, 64);
    play (64, noteOn (36, 127));
    // The increment is the number of source frames read per output sample: 44100 / 48000 =
    // 0.91875.
    EXPECT_NEAR (processor.engine.voices[0].increment, 0.91875, 1.0e-9);
}

TEST_F (PQ1Engine, GainPanAndVelocityShapeTheLevel)
{
    ASSERT_TRUE (processor.engine.loadPadSample (0, constantWav (0.5f)));
    processor.engine.masterGainDb = 0.0f;
    auto& pad = processor.engine.pads[0];
    // Without an attack the level is already full at the sample measured below.
    pad.attackMs = 0.0f;

    struct Case { float pan; int velocity; float gainDb; float expectedLeft, expectedRight; };
    // Panning keeps equal power: at the centre each side gets cos (pi / 4), about 0.707, while a
    // hard pan leaves one side at full level.
    const auto c = std::cos (juce::MathConstants<float>::pi / 4.0f);
    // Velocity 1 of 127 is raised to the floor of 0.05. The factor 0.3825 fits 0.35 + 0.65 x 0.05,
    // which also gives 1 at full velocity. A gain of -6.0206 dB halves 0.5 to 0.25.
    const Case cases[] {
        { 0.0f, 127, 0.0f, 0.5f * c, 0.5f * c },
        { -1.0f, 127, 0.0f, 0.5f, 0.0f },
        { 3.0f, 127, 0.0f, 0.0f, 0.5f },               // beyond +1 acts as +1
        { -1.0f, 1, 0.0f, 0.5f * 0.3825f, 0.0f },        // the velocity floor 0.05
        { -1.0f, 127, -6.0206f, 0.25f, 0.0f },
        { -1.0f, 127, -90.0f, 0.0f, 0.0f },
    };
    for (const auto& testCase : cases)
    {
        pad.pan = testCase.pan;
        pad.gainDb = testCase.gainDb;
        // Prepared again for each case, since a voice still sounding from the one before would add
        // to the level.
        processor.prepareToPlay (44100.0, 64);
        const auto block = play (64, noteOn (36, testCase.velocity));
        // Through the soft clip: out = tanh (0.85 x) x 1.18.
        EXPECT_NEAR (block.getSample (0, 32), std::tanh (0.85f * testCase.expectedLeft) * 1.18f, 2.0e-3f) << testCase.pan << " " << testCase.velocity;
        // For a side expected at 0.5: tanh (0.425) is about 0.401, and x 1.18 gives about 0.473.
        EXPECT_NEAR (block.getSample (1, 32), std::tanh (0.85f * testCase.expectedRight) * 1.18f, 2.0e-3f) << testCase.pan << " " << testCase.velocity;
    }
}

TEST_F (PQ1Engine, StartPointReverseAndSampleEnd)
{
    // A ramp 0 .. 0.999 over 1000 samples shows where the voice reads.
    ASSERT_TRUE (processor.engine.loadPadSample (0, writeWav ("ramp.wav", 44100.0, 1, 1000, [] (int, int frame) { return (float) frame / 1000.0f; })));
    auto& pad = processor.engine.pads[0];
    pad.attackMs = 0.0f;
    pad.pan = -1.0f;
    processor.engine.masterGainDb = -60.0f;   // keeps the soft clip linear
    // -60 dB is a factor of 0.001. At that level tanh (x) is practically x, so dividing by this
    // gain gives back the ramp value.
    const auto gain = std::pow (10.0f, -3.0f) * 0.85f * 1.18f;

    pad.startPos = 0.5f;
    processor.prepareToPlay (44100.0, 2048);
    auto block = play (2048, noteOn (36, 127));
    // Half of 1000 frames is frame 500, read as 0.5. File and host rates match, so 100 samples
    // later the voice is at frame 600. After 500 samples the ramp is used up.
    EXPECT_NEAR (block.getSample (0, 0) / gain, 0.5f, 0.003f);
    EXPECT_NEAR (block.getSample (0, 100) / gain, 0.6f, 0.003f);
    EXPECT_EQ (block.getSample (0, 600), 0.0f);   // the sample's end ends the voice
    EXPECT_EQ (activeVoices(), 0);

    pad.reverse = true;
    processor.prepareToPlay (44100.0, 2048);
    block = play (2048, noteOn (36, 127));
    EXPECT_NEAR (block.getSample (0, 0) / gain, 0.999f, 0.003f);   // the start point does not apply backwards
    // Backwards the voice starts at frame 999 and 99 samples later reads frame 900.
    EXPECT_NEAR (block.getSample (0, 99) / gain, 0.9f, 0.003f);
    EXPECT_EQ (block.getSample (0, 1200), 0.0f);
}

TEST_F (PQ1Engine, AttackAndReleaseAreHeardSquared)
{
    ASSERT_TRUE (processor.engine.loadPadSample (0, constantWav (0.5f)));
    auto& pad = processor.engine.pads[0];
    pad.pan = -1.0f;
    pad.attackMs = 10.0f;
    pad.releaseMs = 20.0f;
    processor.engine.masterGainDb = -60.0f;
    const auto gain = 0.5f * std::pow (10.0f, -3.0f) * 0.85f * 1.18f;

    processor.prepareToPlay (44100.0, 2205);
    auto block = play (2205, noteOn (36, 127));
    // 10 ms at 44.1 kHz is 441 samples, so index 219 is about half way up.
    EXPECT_NEAR (block.getSample (0, 219) / gain, 0.25f, 0.01f);   // half way up: level 0.5, heard 0.25
    EXPECT_NEAR (block.getSample (0, 1000) / gain, 1.0f, 0.01f);

    juce::MidiBuffer off;
    // The note-off falls on the first sample of the second block, so indices in that block count
    // from the start of the release.
    off.addEvent (juce::MidiMessage::noteOff (1, 36), 0);
    block = play (2205, off);
    // 20 ms is 882 samples: index 440 is half way down, heard as 0.25, and by index 900 the voice
    // has ended and freed itself.
    EXPECT_NEAR (block.getSample (0, 440) / gain, 0.25f, 0.01f);
    EXPECT_EQ (block.getSample (0, 900), 0.0f);
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (PQ1Engine, ClosedHatChokesTheOpenHatWithinFourMilliseconds)
{
    // Pads 4 and 5 answer to notes 42 and 46, the closed and the open hat.
    ASSERT_TRUE (processor.engine.loadPadSample (4, constantWav (0.5f)));
    ASSERT_TRUE (processor.engine.loadPadSample (5, constantWav (0.5f)));
    processor.prepareToPlay (48000.0, 512);

    play (512, noteOn (46, 127));
    play (512, noteOn (46, 127));
    EXPECT_EQ (activeVoices(), 2);   // the same pad retriggers polyphonically

    play (512, noteOn (42, 127));
    EXPECT_EQ (activeVoices(), 1);   // 4 ms at 48 kHz = 192 samples: both open hats are gone
    for (const auto& voice : processor.engine.voices)
        if (voice.active)
        {
            // The survivor must be the closed hat, as a count of one alone would not show which
            // pad was choked.
            EXPECT_EQ (voice.padIndex, 4);
        }
}

TEST_F (PQ1Engine, TheThirtyThirdStartTakesOverVoiceZero)
{
    ASSERT_TRUE (processor.engine.loadPadSample (0, constantWav()));
    processor.prepareToPlay (44100.0, 64);
    juce::MidiBuffer midi;
    // Hits start one sample apart, at 0 to 32, so each voice has a different age.
    for (int hit = 0; hit < 33; ++hit)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), hit);
    play (64, midi);
    EXPECT_EQ (processor.engine.hitCounter.load(), 33);
    EXPECT_EQ (activeVoices(), 32);
    // Voice 0 was restarted at sample 32 and voice 1 has run since sample 1, so the smaller
    // position shows which one was taken over.
    EXPECT_LT (processor.engine.voices[0].position, processor.engine.voices[1].position);
}

TEST_F (PQ1Engine, EventsAtOneSampleApplyInTheirOrder)
{
    ASSERT_TRUE (processor.engine.loadPadSample (1, constantWav()));
    // With no release time the note-off ends the voice at once, so any sound in the block would
    // mean the events were applied in the wrong order.
    processor.engine.pads[1].releaseMs = 0.0f;
    processor.prepareToPlay (44100.0, 64);

    juce::MidiBuffer midi;
    // A MidiBuffer keeps events at the same position in the order they were added, so the note-on
    // stays ahead of the note-off.
    midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 10);
    midi.addEvent (juce::MidiMessage::noteOff (1, 38), 10);
    const auto block = play (64, midi);
    EXPECT_EQ (block.getMagnitude (0, 64), 0.0f);   // released before it made a sound
    // The hit still counts although nothing was heard.
    EXPECT_EQ (processor.engine.hitCounter.load(), 1);
}

TEST_F (PQ1Engine, PadHitRequestsWaitForASampleAndCollapse)
{
    ASSERT_TRUE (processor.engine.loadPadSample (2, constantWav()));
    processor.prepareToPlay (44100.0, 64);
    for (int request = 0; request < 3; ++request)
        processor.requestPadHit (2, 0.5f);
    // A block of zero samples must leave the requests pending, or hits made at that moment would
    // be lost.
    play (0);
    EXPECT_EQ (processor.padHitRequests[2].load(), 3);
    const auto block = play (64);
    // Three waiting requests for one pad become a single hit, which begins on the first sample of
    // the block.
    EXPECT_EQ (processor.engine.hitCounter.load(), 1);
    EXPECT_EQ (processor.engine.lastHitPad.load(), 2);
    EXPECT_GT (std::abs (block.getSample (0, 0)), 0.0f);
}

TEST_F (PQ1Engine, SoftClipPeaksAtOnePointOneEightAndSilenceIsExact)
{
    ASSERT_TRUE (processor.engine.loadPadSample (0, constantWav (1.0f)));
    processor.engine.pads[0].attackMs = 0.0f;
    processor.engine.pads[0].pan = -1.0f;
    processor.prepareToPlay (44100.0, 256);

    auto block = play (256, noteOn (36, 127));
    EXPECT_NEAR (block.getSample (0, 100), std::tanh (0.85f) * 1.18f, 1.0e-3f);   // about 0.815

    // 24 dB is a factor of about 16, and with 16 hits at once tanh is driven to its limit of 1, so
    // the peak settles at 1.18.
    processor.engine.masterGainDb = 24.0f;
    juce::MidiBuffer many;
    for (int hit = 0; hit < 16; ++hit)
        many.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);
    block = play (256, many);
    EXPECT_LE (block.getMagnitude (0, 256), 1.18f);
    EXPECT_GT (block.getMagnitude (0, 256), 1.17f);

    processor.engine.masterGainDb = -100.0f;
    // -100 dB as a plain factor would leave a tiny signal, but exact zero is required here.
    EXPECT_EQ (play (256).getMagnitude (0, 256), 0.0f);

    // The gain goes back up first, so that the silence checked next comes from releaseResources
    // and not from the master level.
    processor.engine.masterGainDb = 0.0f;
    processor.releaseResources();
    EXPECT_EQ (play (256).getMagnitude (0, 256), 0.0f);
}

// Samples are loaded, cleared and applied while another thread plays hits
// and steps: the audio thread never reads a freed sample (run under ASan/TSan).
TEST_F (PQ1Engine, SamplesChangeWhileTheAudioThreadPlaysThem)
{
    const auto first = constantWav (0.3f, 20000);
    const auto second = writeWav ("second.wav", 44100.0, 2, 30000, [] (int, int frame) { return (float) (frame % 100) / 200.0f; });
    // Steps on pads 0 and 1 make the sequencer play the same pads whose samples are swapped below.
    processor.sequencer.steps[0][0].on = true;
    processor.sequencer.steps[1][2].on = true;
    processor.sequencer.sync = 1;
    processor.sequencer.enabled = true;
    processor.prepareToPlay (44100.0, 128);

    // Shared by both threads, hence atomic. The thread captures locals by reference, so it must be
    // joined before they go out of scope.
    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        // Note 60 belongs to no pad by default, so it starts the sequence without a hit of its
        // own. No note-off follows, which keeps it held.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);   // starts the sequence (Gate, held)
        juce::MidiBuffer none;
        int block = 0;
        while (running.load())
        {
            // Requests alternate between pads 0 and 1, so both are being hit while their samples
            // change.
            processor.requestPadHit (block++ % 2, 1.0f);
            processor.processBlock (buffer, none);
        }
    });

    // Runs at once, with the audio thread already playing: it loads pad 1 and captures a state
    // that includes that sample.
    const auto kit = [&]
    {
        processor.engine.loadPadSample (1, second);
        return processor.presetManager.captureState();
    }();
    for (int round = 0; round < 40; ++round)
    {
        processor.engine.loadPadSample (0, round % 2 == 0 ? first : second);
        processor.engine.clearPadSample (1);
        // Applying the kit gives pad 1 back the sample that was cleared just before, so every
        // round both removes and replaces it.
        processor.presetManager.applyState (kit);
        processor.engine.stopPad (0);
    }
    // The flag must fall before the join, or the audio loop would never end. No fatal assertion
    // belongs between starting the thread and here: returning with a joinable std::thread calls
    // std::terminate.
    running.store (false);
    audio.join();
    EXPECT_GT (processor.engine.hitCounter.load(), 10);
}
