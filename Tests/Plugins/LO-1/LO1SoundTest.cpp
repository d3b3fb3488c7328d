/*
 * Renders MIDI events through the processor offline and measures pitch, level, timing and silence
 * in the result, sometimes also reading the voice's state and the processor's counters directly.
 * Many tests first reduce the patch to a plain sine and then set only the parameters they examine,
 * since harmonics or a sub would disturb zero-crossing and peak readings. Times are given in
 * seconds and turned into sample positions, so one check can serve several sample rates. By
 * default render prepares the processor, which clears the voice; a test that continues from an
 * earlier block passes false to skip that.
 */
#include "LO1Render.h"

#include "Support/AllocationScope.h"
#include "Support/SignalMeasures.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace LO1Render;

namespace
{
    constexpr double rates[] { 44100.0, 48000.0 };

    // Rounds to the nearest sample; a plain cast could lose one sample when a product lands just
    // below a whole number.
    int at (double seconds, double sampleRate) { return (int) std::lround (seconds * sampleRate); }

    double pitchBetween (const juce::AudioBuffer<float>& audio, double from, double to, double sampleRate)
    {
        const auto start = at (from, sampleRate);
        return SignalMeasures::zeroCrossingFrequency (audio.getReadPointer (0), start, at (to, sampleRate) - start, sampleRate);
    }

    // Peak over one window around each sample; the first sample from `from` on where it
    // crosses `level` (rising or falling as asked), in seconds.
    double timeEnvelopeCrosses (const juce::AudioBuffer<float>& audio, int from, float level, bool rising, double sampleRate)
    {
        // The 3 ms window (132 samples at 44.1 kHz) holds a full 2.27 ms cycle of the 440 Hz test
        // tone, so its peak follows the envelope and not the waveform.
        const auto window = at (0.003, sampleRate);
        const auto* samples = audio.getReadPointer (0);
        for (int i = from; i + window < audio.getNumSamples(); ++i)
        {
            const auto peak = SignalMeasures::peak (samples, i, window);
            // Reports the window's middle. A rising level is first met at the window's end and a
            // falling one is last held at its start, so the result can be about 1.5 ms off;
            // callers allow for that.
            if (rising ? peak >= level : peak <= level)
                return (i + window / 2 - from) / sampleRate;
        }
        // No crossing was found. A negative time lies far outside the tolerance of the positive
        // times the callers expect.
        return -1.0;
    }
}

class LO1Sound : public TemporaryHomeTest {};

TEST_F (LO1Sound, PlaysNotesAndOctavesAtTheirPitch)
{
    struct Row { double sampleRate; int note, octave; double hz; };
    // The octave shifts the note's pitch by doubling or halving: note 45 is 110 Hz and octave 1
    // makes it 220 Hz, while note 81 at 880 Hz with octave -1 gives 440 Hz.
    const Row rows[] {
        { 44100.0, 69, 0, 440.0 }, { 48000.0, 57, 0, 220.0 }, { 44100.0, 45, 1, 220.0 },
        { 48000.0, 81, -1, 440.0 }, { 44100.0, 33, 2, 220.0 }, { 48000.0, 40, 0, 82.407 },
        { 44100.0, 24, -2, 10.0 },   // 8.18 Hz is raised to the 10 Hz floor
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.sampleRate) + " Hz, note " + juce::String (row.note) + ", octave " + juce::String (row.octave));
        LO1AudioProcessor processor;
        makePlainSine (processor);
        set (processor, "octave", (float) row.octave);
        const auto audio = render (processor, row.sampleRate, at (2.5, row.sampleRate), { on (0, row.note) });
        // Starts 0.3 s in, past the attack, and uses the remaining 2.2 s because the slowest row
        // completes only 22 cycles in that time.
        EXPECT_NEAR (pitchBetween (audio, 0.3, 2.5, row.sampleRate), row.hz, row.hz * 0.002);
    }
}

TEST_F (LO1Sound, AttackAndReleaseFollowTheirTimes)
{
    struct Row { double sampleRate; float attackMs, releaseMs; };
    const Row rows[] { { 44100.0, 50.0f, 100.0f }, { 48000.0, 20.0f, 400.0f }, { 44100.0, 200.0f, 30.0f } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.sampleRate) + " Hz, attack " + juce::String (row.attackMs) + ", release " + juce::String (row.releaseMs));
        LO1AudioProcessor processor;
        makePlainSine (processor);
        set (processor, "ampAttack", row.attackMs);
        set (processor, "ampRelease", row.releaseMs);
        const auto releaseAt = at (1.5, row.sampleRate);
        const auto audio = render (processor, row.sampleRate, at (3.5, row.sampleRate), { on (0, 69), off (releaseAt, 69) });

        // Reads the full level from 1.2 to 1.4 s. Even the slowest attack, 200 ms, has run for six
        // time constants by then and is within about 0.3 % of its end, and sustain is at 1.0.
        const auto full = SignalMeasures::peak (audio.getReadPointer (0), at (1.2, row.sampleRate), at (0.2, row.sampleRate));
        ASSERT_GT (full, 0.1f);
        // One time constant: 63 % of the way up, 37 % of the way down.
        EXPECT_NEAR (timeEnvelopeCrosses (audio, 0, 0.632f * full, true, row.sampleRate) * 1000.0, row.attackMs, 0.05 * row.attackMs + 1.5);
        // Time counts from the release sample. The margin is 5 % plus the 1.5 ms of half a window,
        // so a 400 ms release may be 21.5 ms off.
        EXPECT_NEAR (timeEnvelopeCrosses (audio, releaseAt, 0.368f * full, false, row.sampleRate) * 1000.0, row.releaseMs, 0.05 * row.releaseMs + 1.5);
    }
}

TEST_F (LO1Sound, LegatoNotesGlideWithoutRestartingAndANewPhraseJumps)
{
    for (const auto sampleRate : rates)
    {
        SCOPED_TRACE (sampleRate);
        LO1AudioProcessor processor;
        makePlainSine (processor);
        set (processor, "glide", 100.0f);
        set (processor, "ampRelease", 50.0f);
        // Note 45 is held throughout while 57 comes and goes above it, so the pitch should go up
        // and back within one phrase. Everything is released at 2.8 s, leaving 0.7 s, or 14
        // release time constants, of decay before the new phrase at 3.5 s.
        const auto audio = render (processor, sampleRate, at (4.0, sampleRate),
                                   { on (0, 45), on (at (1.0, sampleRate), 57), off (at (2.0, sampleRate), 57),
                                     off (at (2.8, sampleRate), 45), on (at (3.5, sampleRate), 57) });

        EXPECT_NEAR (pitchBetween (audio, 0.02, 0.9, sampleRate), 110.0, 0.3) << "the first note starts at its pitch";
        // Measured 30 to 120 ms after the legato note. The bounds rule out both a pitch still
        // stuck at 110 Hz and an immediate jump to 220 Hz.
        const auto midGlide = pitchBetween (audio, 1.03, 1.12, sampleRate);
        EXPECT_GT (midGlide, 125.0);
        EXPECT_LT (midGlide, 210.0);
        EXPECT_NEAR (pitchBetween (audio, 1.6, 1.98, sampleRate), 220.0, 0.5) << "glides up to the newest note";
        EXPECT_NEAR (pitchBetween (audio, 2.6, 2.78, sampleRate), 110.0, 0.5) << "glides back to the note still held";

        // The envelope went on: no dip around the legato note.
        const auto* left = audio.getReadPointer (0);
        const auto before = SignalMeasures::peak (left, at (0.9, sampleRate), at (0.09, sampleRate));
        const auto across = SignalMeasures::peak (left, at (1.0, sampleRate), at (0.02, sampleRate));
        EXPECT_NEAR (across, before, 0.05f * before);

        EXPECT_LT (SignalMeasures::peak (left, at (3.4, sampleRate), at (0.09, sampleRate)), 1.0e-4f) << "released";
        // This window opens 5 ms after the note and closes at 60 ms, when a 100 ms glide from 110
        // Hz would still be clearly off pitch.
        EXPECT_NEAR (pitchBetween (audio, 3.505, 3.56, sampleRate), 220.0, 1.0) << "a new phrase does not glide";
    }
}

TEST_F (LO1Sound, NoteStackKeepsEachNoteOnceWithTheNewestOnTop)
{
    // Drives the voice directly, without a processor, to see the order of its held notes: index 0
    // is the oldest and the last index is the one that sounds.
    BassVoice voice;
    voice.prepare (44100.0);
    voice.noteOn (40, 1.0f);
    voice.noteOn (43, 1.0f);
    voice.noteOn (40, 1.0f);   // re-pressed: moves to the top
    ASSERT_EQ (voice.getNumHeldNotes(), 2);
    EXPECT_EQ (voice.getHeldNote (0), 43);
    EXPECT_EQ (voice.getHeldNote (1), 40);

    voice.noteOff (40);
    // Releasing the top note aims the pitch at the note below it and keeps the gate open; only an
    // emptied stack closes the gate and starts the release stage.
    EXPECT_FLOAT_EQ (voice.getTargetFrequency(), BassVoice::noteToFrequency (43));
    EXPECT_TRUE (voice.isGateOpen());
    voice.noteOff (99);   // not held: re-aims at the newest held note only
    EXPECT_TRUE (voice.isGateOpen());
    voice.noteOff (43);
    EXPECT_FALSE (voice.isGateOpen());
    EXPECT_EQ (voice.getAmpStage(), BassVoice::release);

    // Every note at once fits the fixed stack.
    for (int note = 0; note < 128; ++note)
        voice.noteOn (note, 1.0f);
    EXPECT_EQ (voice.getNumHeldNotes(), 128);
    EXPECT_EQ (voice.getHeldNote (127), 127);
}

TEST_F (LO1Sound, VelocityScalesTheLevelDownToItsFloor)
{
    struct Row { int velocity; float expectedRatio; };
    // Level is velocity / 127 but not below 0.05. Velocity 6 would give 0.047, so it gets the same
    // floor as velocity 1.
    const Row rows[] { { 127, 1.0f }, { 64, 64.0f / 127.0f }, { 6, 0.05f }, { 1, 0.05f } };

    for (const auto sampleRate : rates)
    {
        // Filled by the velocity 127 row, which therefore has to stay first; any row before it
        // would divide by zero.
        float fullLevel = 0.0f;
        for (const auto& row : rows)
        {
            SCOPED_TRACE (juce::String (sampleRate) + " Hz, velocity " + juce::String (row.velocity));
            LO1AudioProcessor processor;
            makePlainSine (processor);
            const auto audio = render (processor, sampleRate, at (0.6, sampleRate), { on (0, 57, row.velocity) });
            const auto level = SignalMeasures::rms (audio.getReadPointer (0), at (0.3, sampleRate), at (0.3, sampleRate));
            if (row.velocity == 127)
                fullLevel = level;
            EXPECT_NEAR (level / fullLevel, row.expectedRatio, 0.01f);
        }
    }

    LO1AudioProcessor processor;
    makePlainSine (processor);
    const auto audio = render (processor, 44100.0, 8192, { on (0, 57), { 100, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 0) } });
    EXPECT_EQ (processor.voice.getAmpStage(), BassVoice::release) << "velocity 0 is a note-off";
}

TEST_F (LO1Sound, StartsOnTheEventsSample)
{
    for (const auto sampleRate : rates)
        for (const auto start : { 0, 1, 300, 511, 512, 1000 })
        {
            SCOPED_TRACE (juce::String (sampleRate) + " Hz, start " + juce::String (start));
            LO1AudioProcessor processor;
            set (processor, "noiseLevel", 0.4f);   // noise sounds from the very first sample
            const auto audio = render (processor, sampleRate, 2048, { on (start, 40) });
            for (int i = 0; i < start; ++i)
                ASSERT_EQ (audio.getSample (0, i), 0.0f) << i;
            EXPECT_NE (audio.getSample (0, start), 0.0f);
        }
}

TEST_F (LO1Sound, BothChannelsCarryTheSameVoice)
{
    LO1AudioProcessor processor;
    EXPECT_TRUE (channelsAreIdentical (render (processor, 48000.0, 24000, { on (10, 36), on (9000, 43) })));
}

TEST_F (LO1Sound, AllNotesOffOrAllSoundOffOnAnyChannelReleases)
{
    for (const auto controller : { 120, 123 })
    {
        SCOPED_TRACE (controller);
        LO1AudioProcessor processor;
        makePlainSine (processor);
        set (processor, "ampRelease", 50.0f);
        // Two notes are held when the controller arrives on channel 16 at 0.25 s, so it must empty
        // the whole stack and not just drop the newest note. The later reading comes 28975 samples
        // (657 ms) after that, about 13 time constants of the 50 ms release.
        const auto audio = render (processor, 44100.0, 44100,
                                   { on (0, 45), on (100, 52), { 11025, juce::MidiMessage::controllerEvent (16, controller, 0) } });
        EXPECT_EQ (processor.voice.getNumHeldNotes(), 0);
        EXPECT_GT (SignalMeasures::peak (audio.getReadPointer (0), 10000, 1000), 0.1f);
        EXPECT_LT (SignalMeasures::peak (audio.getReadPointer (0), 40000, 1000), 1.0e-3f);
    }
}

TEST_F (LO1Sound, FallsSilentWithinTheReportedTail)
{
    for (const auto sampleRate : rates)
    {
        SCOPED_TRACE (sampleRate);
        LO1AudioProcessor processor;   // "Init": release 220 ms
        const auto releaseAt = at (0.5, sampleRate);
        const auto tail = at (processor.getTailLengthSeconds(), sampleRate);
        const auto audio = render (processor, sampleRate, releaseAt + tail, { on (0, 36), off (releaseAt, 36) });
        EXPECT_GT (audio.getMagnitude (0, 0, releaseAt), 0.1f);
        // Looks at the last 512 samples of the tail the processor itself reports, so lengthening
        // the release of "Init" or shortening the reported tail can break this.
        EXPECT_LT (audio.getMagnitude (0, releaseAt + tail - 512, 512), 1.0e-5f);
    }
}

TEST_F (LO1Sound, DriveAddsOddHarmonicsAndKeepsItsPeak)
{
    // Returns the third harmonic relative to the 110 Hz sub, and the peak of the same stretch. The
    // 22050 samples are half a second, holding 55 whole cycles of 110 Hz and 165 of 330 Hz, so
    // neither reading leaks into the other.
    const auto thirdHarmonicRatio = [] (float drive)
    {
        LO1AudioProcessor processor;
        makePlainSine (processor);
        set (processor, "subLevel", 1.0f);   // the sub adds the loudest sine
        set (processor, "drive", drive);
        const auto audio = render (processor, 44100.0, 44100, { on (0, 57) });   // sub at 110 Hz
        const auto* left = audio.getReadPointer (0);
        const auto fundamental = SignalMeasures::amplitudeAt (left, 22050, 22050, 110.0, 44100.0);
        return std::make_pair (SignalMeasures::amplitudeAt (left, 22050, 22050, 330.0, 44100.0) / fundamental,
                               audio.getMagnitude (0, 22050, 22050));
    };

    const auto [clean, cleanPeak] = thirdHarmonicRatio (0.0f);
    const auto [driven, drivenPeak] = thirdHarmonicRatio (1.0f);
    // The added 0.01 keeps the demand meaningful when the clean ratio is almost zero, where four
    // times nearly nothing would pass too easily.
    EXPECT_GT (driven, 4.0 * clean + 0.01);
    EXPECT_LT (drivenPeak, 1.2f);
    EXPECT_LT (cleanPeak, 1.2f);
}

TEST_F (LO1Sound, OutputGainScalesTheVoice)
{
    const auto levelAt = [] (float outputDb)
    {
        LO1AudioProcessor processor;
        makePlainSine (processor);
        set (processor, "output", outputDb);
        const auto audio = render (processor, 44100.0, 22050, { on (0, 57) });
        return SignalMeasures::rms (audio.getReadPointer (0), 11025, 11025);
    };
    // Dividing by the level at 0 dB cancels the voice's own loudness, leaving the gain alone.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (levelAt (-24.0f) / levelAt (0.0f)), -24.0f, 0.05f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (levelAt (12.0f) / levelAt (0.0f)), 12.0f, 0.05f);
}

TEST_F (LO1Sound, ScopeFeedCarriesTheOutputAndRestartsOnPrepare)
{
    LO1AudioProcessor processor;
    // 17 blocks make 8704 samples, more than the 8192 slots indexed below, so the ring wraps and
    // the write position ends at 512.
    const auto audio = render (processor, 44100.0, 512 * 17, { on (0, 36) });
    const auto newest = processor.scopeWritePos.load();
    EXPECT_EQ (newest, (512 * 17) % LO1AudioProcessor::scopeBufferSize);
    // The write position names the newest sample's own slot, not the next free one. Adding 8192
    // keeps the index from going negative: 600 samples back from 512 is slot 8104.
    for (int back = 0; back < 1000; ++back)
        ASSERT_EQ (processor.scopeBuffer[(size_t) (newest - back + 8192) % 8192].load(), audio.getSample (0, 512 * 17 - 1 - back)) << back;

    processor.prepareToPlay (44100.0, 512);
    EXPECT_EQ (processor.scopeWritePos.load(), 0);
    for (const auto& slot : processor.scopeBuffer)
        ASSERT_EQ (slot.load(), 0.0f);
}

TEST_F (LO1Sound, CountsNoteOnsAndAuditionPressesOncePerBlock)
{
    LO1AudioProcessor processor;
    render (processor, 44100.0, 2048, { on (0, 40), on (600, 43), off (700, 43), on (1500, 45) });
    EXPECT_EQ (processor.noteOnCount.load(), 3);

    // Two presses before a block: one note.
    processor.auditionRequests += 1;
    processor.auditionRequests += 1;
    // The final false skips prepareToPlay, so the notes still held from the first render stay on
    // the stack beneath the audition note.
    render (processor, 44100.0, 512, {}, 512, false);
    EXPECT_EQ (processor.noteOnCount.load(), 4);
    EXPECT_EQ (processor.voice.getHeldNote (processor.voice.getNumHeldNotes() - 1), LO1AudioProcessor::auditionNote);

    // A press and release within one block: started and at once released.
    processor.prepareToPlay (44100.0, 512);
    processor.auditionRequests += 1;
    processor.auditionRelease = true;
    const auto quiet = render (processor, 44100.0, 512, {}, 512, false);
    EXPECT_EQ (processor.noteOnCount.load(), 5) << "the count survives prepareToPlay";
    EXPECT_FALSE (processor.voice.isGateOpen());
    EXPECT_EQ (processor.voice.getAmpStage(), BassVoice::release);

    // A release without a press is dropped.
    processor.auditionRelease = true;
    // Note 50 starts in the same block as the stray release, and the open gate shows that it was
    // not cut off.
    render (processor, 44100.0, 512, { on (0, 50) }, 512, false);
    EXPECT_TRUE (processor.voice.isGateOpen());
}

TEST_F (LO1Sound, AnEmptyBlockLeavesEverythingWaiting)
{
    LO1AudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    // A block of zero samples must consume nothing: the request stays at 1 for a later block, and
    // the note-on at sample 0 is neither counted nor played.
    processor.auditionRequests = 1;
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.auditionRequests.load(), 1);
    EXPECT_EQ (processor.noteOnCount.load(), 0);
    EXPECT_FALSE (processor.voice.isGateOpen());
}

TEST_F (LO1Sound, PrepareWhileAKeyIsHeldLeavesTheVoiceSilent)
{
    LO1AudioProcessor processor;
    render (processor, 44100.0, 4096, { on (0, 36) });
    ASSERT_TRUE (processor.voice.isGateOpen());
    // This render prepares again at a new rate with no note-off sent. The held key must be
    // forgotten, and the output must be exactly zero, not merely quiet.
    const auto after = render (processor, 48000.0, 4096, {});
    EXPECT_FALSE (processor.voice.isGateOpen());
    EXPECT_EQ (after.getMagnitude (0, 0, 4096), 0.0f);
}

TEST_F (LO1Sound, ProcessBlockAllocatesNothing)
{
    LO1AudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    const auto allocations = allocationsDuringBlocks<AllocationCounter::Scope> (processor, 200, [&processor] (int block, juce::MidiBuffer& midi)
    {
        // Notes run from 30 to 69 and each is released 20 blocks after it starts: block 25 starts
        // note 55 and releases 35, started in block 5. That keeps about 20 notes stacked, and the
        // first 20 blocks also send note-offs for notes that are not held.
        midi.addEvent (juce::MidiMessage::noteOn (1, 30 + block % 40, 0.8f), block % 512);
        midi.addEvent (juce::MidiMessage::noteOff (1, 30 + (block + 20) % 40), (block * 7) % 512);
        if (block % 50 == 0)
            processor.auditionRequests += 1;
    });
    EXPECT_EQ (allocations, 0u);
}
