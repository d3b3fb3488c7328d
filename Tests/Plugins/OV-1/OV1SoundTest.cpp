/*
 * Renders OV-1 offline and measures either the audio or the engine's own fields, from pitch and
 * envelope times to voice choice, effects and allocations. A test that looks at the voices alone
 * strips the effects first with makeDry. A render that prepares the processor also seeds it, so
 * two such renders can be compared sample by sample. Passing false for preparation continues with
 * the voices still sounding, and event times then count from the start of the new call. The echo
 * and the chorus are also run alone, without a processor.
 */
#include "OV1Render.h"

#include "Support/AllocationScope.h"
#include "Support/SignalMeasures.h"
#include "Support/SoundReference.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace OV1Render;

namespace
{
    constexpr double rates[] { 44100.0, 48000.0 };

    // Rounds instead of truncating, so a product just under a whole number does not lose a sample:
    // 0.002 s at 44100 Hz is 88.2, giving 88.
    int at (double seconds, double sampleRate) { return (int) std::lround (seconds * sampleRate); }

    // The strongest frequency within half a semitone of `expected`, in 1-cent steps.
    double strongestNear (const juce::AudioBuffer<float>& audio, double expected, double from, double length, double sampleRate)
    {
        // Starting below zero lets the first candidate win even in silence. The result is then the
        // lowest one, about 427.5 Hz for an expected 440, which lies outside the tolerances used
        // below.
        double best = 0.0, bestAmplitude = -1.0;
        for (int cents = -50; cents <= 50; ++cents)
        {
            const auto frequency = expected * std::pow (2.0, cents / 1200.0);
            const auto amplitude = SignalMeasures::amplitudeAt (audio.getReadPointer (0), at (from, sampleRate), at (length, sampleRate), frequency, sampleRate);
            if (amplitude > bestAmplitude)
            {
                bestAmplitude = amplitude;
                best = frequency;
            }
        }
        return best;
    }

    float rmsBetween (const juce::AudioBuffer<float>& audio, int channel, double from, double to, double sampleRate)
    {
        // The length is the difference of two rounded positions, so windows that share a border
        // neither overlap nor leave a gap.
        return SignalMeasures::rms (audio.getReadPointer (channel), at (from, sampleRate), at (to, sampleRate) - at (from, sampleRate));
    }
}

class OV1Sound : public TemporaryHomeTest {};

TEST_F (OV1Sound, PlaysNotesAndOctavesAtTheirPitch)
{
    struct Row { double sampleRate; int note, octave; double hz; };
    // The octave shifts the played note: 69 is 440 Hz and two octaves down gives 110, while 57
    // (220 Hz) one up and 45 (110 Hz) two up both give 440.
    const Row rows[] { { 44100.0, 69, 0, 440.0 }, { 48000.0, 69, -2, 110.0 }, { 44100.0, 57, 1, 440.0 }, { 48000.0, 45, 2, 440.0 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.sampleRate) + " Hz, note " + juce::String (row.note) + ", octave " + juce::String (row.octave));
        OV1AudioProcessor processor;
        makeDry (processor);
        set (processor, "octave", (float) row.octave);
        set (processor, "attack", 0.05f);
        const auto audio = render (processor, row.sampleRate, at (3.0, row.sampleRate), { on (0, row.note) });
        // Listening starts at 1 s, long after the short attack, and runs to the end of the render.
        // A tolerance of 0.3 percent is about 5 cents, well inside the 50 cents searched on each
        // side.
        EXPECT_NEAR (strongestNear (audio, row.hz, 1.0, 2.0, row.sampleRate), row.hz, row.hz * 0.003);
        // The sub sine an octave below is there too.
        EXPECT_NEAR (strongestNear (audio, row.hz / 2, 1.0, 2.0, row.sampleRate), row.hz / 2, row.hz * 0.003);
    }
}

TEST_F (OV1Sound, AnOctaveChangeReachesOnlyLaterNotes)
{
    OV1AudioProcessor processor;
    makeDry (processor);
    set (processor, "attack", 0.05f);
    // The callback receives block starts, so the position must be a multiple of 512: 22016 is 43
    // times 512, about 0.5 s in.
    const auto audio = render (processor, 44100.0, at (3.0, 44100.0), { on (0, 69) }, 512, true,
                               [&processor] (int start) { if (start == 22016) set (processor, "octave", -2.0f); });
    // The measured second and third seconds lie wholly after the change, so a held note that
    // followed it would be at 110 Hz. The engine's octave is checked too, to show that the change
    // did arrive.
    EXPECT_NEAR (strongestNear (audio, 440.0, 1.0, 2.0, 44100.0), 440.0, 1.5);
    EXPECT_EQ (processor.synth.params.octave, -2);
}

TEST_F (OV1Sound, AttackAndReleaseFollowTheirTimes)
{
    struct Row { double sampleRate; float attack, release; };
    const Row rows[] { { 44100.0, 1.0f, 2.0f }, { 48000.0, 0.5f, 1.0f }, { 44100.0, 2.0f, 0.5f } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.sampleRate) + " Hz, attack " + juce::String (row.attack) + ", release " + juce::String (row.release));
        const auto releaseAt = 4.0;
        // Three times the release setting is ten time constants, room enough for the fall to cross
        // its level: a release of 2 s gives a 10 s render.
        const auto length = at (releaseAt + 3.0 * row.release, row.sampleRate);
        const auto renderWith = [&] (float attack, bool release)
        {
            OV1AudioProcessor processor;
            makeDry (processor);
            set (processor, "attack", attack);
            set (processor, "release", row.release);
            std::vector<Event> events { on (0, 57) };
            if (release)
                events.push_back (off (at (releaseAt, row.sampleRate), 57));
            return render (processor, row.sampleRate, length, events);
        };

        // The same seed gives the same voices, so the ratio to a note with an
        // almost instant attack and no release is the envelope itself.
        const auto reference = renderWith (0.05f, false);
        const auto played = renderWith (row.attack, true);
        const auto window = 0.02;
        const auto envelopeAt = [&] (double t)
        {
            // Both renders hold the same waveform, beating and chorus included, so these cancel in
            // the ratio and only the level curve is left.
            return rmsBetween (played, 0, t, t + window, row.sampleRate) / rmsBetween (reference, 0, t, t + window, row.sampleRate);
        };
        const auto crossing = [&] (double start, float level, bool rising)
        {
            // Moves a 20 ms window in 2 ms steps and reports its centre, counted from start. The
            // bound keeps the window inside the render; a level that is never reached gives -1,
            // which no expected time comes near.
            for (double t = start; t < length / row.sampleRate - window; t += 0.002)
                if (rising ? envelopeAt (t) >= level : envelopeAt (t) <= level)
                    return t + window / 2 - start;
            return -1.0;
        };

        // The envelope's time constant is 0.3 times the parameter's seconds
        // (the note-off lands at the start of its block, up to 12 ms early).
        EXPECT_NEAR (envelopeAt (releaseAt - 0.2), 1.0, 0.01);
        // One time constant brings a rise to 1 - 1/e, or 0.632, and a fall to 1/e, or 0.368. An
        // attack of 1 s must therefore cross at 0.3 s, give or take 0.015 s.
        EXPECT_NEAR (crossing (0.0, 0.632f, true), 0.3 * row.attack, 0.03 * 0.3 * row.attack + 0.006);
        // At 44100 Hz the note-off at sample 176400 takes effect at its block's start, 176128,
        // about 6 ms early. Searching from 12 ms before the nominal time covers this, and the
        // wider tolerance absorbs it.
        EXPECT_NEAR (crossing (releaseAt - 0.012, 0.368f, false), 0.3 * row.release, 0.03 * 0.3 * row.release + 0.012);
    }
}

TEST_F (OV1Sound, VoicesAreTakenIdleFirstThenTheQuietest)
{
    OV1AudioProcessor processor;
    makeDry (processor);
    set (processor, "attack", 0.05f);
    set (processor, "release", 0.1f);
    auto& synth = processor.synth;

    // Notes 40 to 55 fill voices 0 to 15 in order. The steps below rely on this to find note 45 in
    // voice 5 and note 50 in voice 10.
    std::vector<Event> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back (on (0, 40 + i));
    render (processor, 44100.0, 44100, sixteen);
    // Stops the test if a voice is still rising, because the choice of the quietest voice below
    // needs equal levels.
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ (synth.voices[(size_t) i].stage, VelourPadSynth::Voice::Sustain) << i;

    // All sustain at one level: the seventeenth note takes the lowest index.
    render (processor, 44100.0, 512, { on (0, 80) }, 512, false);
    EXPECT_EQ (synth.voices[0].note, 80);

    // A releasing voice is the quietest: it is taken next.
    render (processor, 44100.0, 4096, { off (0, 45) }, 512, false);
    // The release time constant is 0.03 s, so after 4096 samples (93 ms) the voice is down to
    // about 5 percent: far quieter than the rest but not yet idle.
    ASSERT_EQ (synth.voices[5].stage, VelourPadSynth::Voice::Release);
    render (processor, 44100.0, 512, { on (0, 81) }, 512, false);
    EXPECT_EQ (synth.voices[5].note, 81);
    EXPECT_EQ (synth.voices[5].stage, VelourPadSynth::Voice::Attack);

    // A voice whose release has ended is idle again and comes first.
    render (processor, 44100.0, 44100, { off (0, 50) }, 512, false);
    // A full second is over 30 time constants, enough for the release to end and free the voice.
    ASSERT_EQ (synth.voices[10].stage, VelourPadSynth::Voice::Idle);
    render (processor, 44100.0, 512, { on (0, 82) }, 512, false);
    EXPECT_EQ (synth.voices[10].note, 82);
}

TEST_F (OV1Sound, OneNoteOffReleasesEveryVoiceOfItsNote)
{
    OV1AudioProcessor processor;
    render (processor, 44100.0, 2048, { on (0, 60), on (0, 60), on (0, 64) });
    auto& voices = processor.synth.voices;
    EXPECT_EQ (voices[0].note, 60);
    EXPECT_EQ (voices[1].note, 60);

    // A note-on with velocity 0 is MIDI's other form of note-off, so this one message must release
    // both voices of note 60 and leave note 64 alone.
    render (processor, 44100.0, 512, { { 0, juce::MidiMessage::noteOn (3, 60, (juce::uint8) 0) } }, 512, false);
    EXPECT_EQ (voices[0].stage, VelourPadSynth::Voice::Release);
    EXPECT_EQ (voices[1].stage, VelourPadSynth::Voice::Release);
    EXPECT_NE (voices[2].stage, VelourPadSynth::Voice::Release);
}

TEST_F (OV1Sound, VelocitySetsTheTargetLevel)
{
    struct Row { int velocity; float target; };
    // The target is 0.4 + 0.6 x velocity / 127, so even the softest note keeps 40 percent of the
    // level: velocity 64 gives 0.702 and velocity 1 gives 0.4047.
    const Row rows[] { { 127, 1.0f }, { 64, 0.4f + 0.6f * 64.0f / 127.0f }, { 1, 0.4047f } };
    for (const auto& row : rows)
    {
        OV1AudioProcessor processor;
        render (processor, 44100.0, 512, { on (0, 60, row.velocity) });
        EXPECT_NEAR (processor.synth.voices[0].targetLevel, row.target, 1.0e-3f) << row.velocity;
    }
}

TEST_F (OV1Sound, AllNotesOffAndAllSoundOffReleaseOnAnyChannel)
{
    // Controller 120 is All Sound Off and 123 All Notes Off; both are held to the same result
    // here, a release.
    for (const auto controller : { 120, 123 })
    {
        OV1AudioProcessor processor;
        // The bent pitch wheel and the pressed sustain pedal arrive in the second block, before
        // the controller. Neither may keep the notes from being released.
        render (processor, 44100.0, 1024, { on (0, 60), on (0, 67),
                                            { 600, juce::MidiMessage::pitchWheel (1, 0) },
                                            { 700, juce::MidiMessage::controllerEvent (1, 64, 127) } });
        render (processor, 44100.0, 512, { { 0, juce::MidiMessage::controllerEvent (9, controller, 0) } }, 512, false);
        // Unused voices are idle and pass as well; voice 0, which played, must be in its release.
        for (const auto& voice : processor.synth.voices)
            EXPECT_NE (voice.stage, VelourPadSynth::Voice::Attack) << controller;
        EXPECT_EQ (processor.synth.voices[0].stage, VelourPadSynth::Voice::Release) << controller;
    }
}

TEST_F (OV1Sound, WidthZeroGivesIdenticalChannels)
{
    for (const auto sampleRate : rates)
    {
        OV1AudioProcessor processor;   // "Velvet Pad", with its chorus, echo and reverb
        set (processor, "width", 0.0f);
        // Three notes, one entering later, keep several voices and the stereo effects busy, so a
        // single path that ignored the width would make the channels differ.
        EXPECT_TRUE (channelsAreIdentical (render (processor, sampleRate, at (1.5, sampleRate), { on (0, 48), on (0, 55), on (2000, 64) })));
    }
}

TEST_F (OV1Sound, VolumeChangesAlongAFortyMillisecondRamp)
{
    for (const auto sampleRate : rates)
    {
        SCOPED_TRACE (sampleRate);
        // A block start, so the callback's comparison is met exactly once and the ramp begins on
        // this very sample.
        const auto changeAt = 20 * 512;
        const auto renderWith = [&] (bool change)
        {
            OV1AudioProcessor processor;
            return render (processor, sampleRate, changeAt + 4096, { on (0, 57) }, 512, true,
                           [&] (int start) { if (change && start == changeAt) set (processor, "volume", -26.0f); });
        };
        const auto steady = renderWith (false);   // "Velvet Pad": -6 dB
        const auto ramped = renderWith (true);    // then -26 dB: a factor of 0.1
        // The ramp lasts 1764 samples at 44100 Hz and 1920 at 48000 Hz.
        const auto rampSteps = (int) std::floor (0.04 * sampleRate);

        for (const auto step : { 0, rampSteps / 4, rampSteps / 2, rampSteps - 1, rampSteps + 100 })
        {
            const auto i = changeAt + step;
            // Close to a zero crossing the quotient of two tiny samples says nothing about the
            // gain, so such points are skipped.
            if (std::abs (steady.getSample (0, i)) < 1.0e-3f)
                continue;
            // The gain falls in a straight line from 1 to 0.1 and has already moved on the first
            // sample, hence step + 1. At 44100 Hz step 0 expects 0.9995, step 882 about 0.549 and
            // step 1763 exactly 0.1.
            const auto expected = step >= rampSteps ? 0.1 : 1.0 - 0.9 * (step + 1) / (double) rampSteps;
            EXPECT_NEAR (ramped.getSample (0, i) / steady.getSample (0, i), expected, 1.0e-3) << step;
        }
        // Exact equality before the change shows that the two renders differ in nothing but the
        // volume, on which the quotients above depend.
        for (int i = 0; i < changeAt; ++i)
            ASSERT_EQ (ramped.getSample (0, i), steady.getSample (0, i));
    }
}

TEST_F (OV1Sound, DriveAboveItsThresholdShapesTheSound)
{
    const auto renderDrive = [] (float drive)
    {
        OV1AudioProcessor processor;
        makeDry (processor);
        set (processor, "drive", drive);
        set (processor, "volume", 6.0f);
        return render (processor, 44100.0, 22050, { on (0, 45), on (0, 52), on (0, 57) });
    };
    // A drive of 0.001 must be bypassed altogether, so its samples are compared for exact equality
    // with those at zero.
    const auto clean = renderDrive (0.0f), almost = renderDrive (0.001f), driven = renderDrive (1.0f);
    for (int i = 0; i < clean.getNumSamples(); ++i)
        ASSERT_EQ (almost.getSample (0, i), clean.getSample (0, i)) << i;

    float largestDifference = 0.0f;
    for (int i = 0; i < clean.getNumSamples(); ++i)
        largestDifference = std::max (largestDifference, std::abs (driven.getSample (0, i) - clean.getSample (0, i)));
    EXPECT_GT (largestDifference, 0.01f);
    EXPECT_LT (driven.getMagnitude (0, 0, driven.getNumSamples()), 2.0f * 1.0f + 0.1f);   // tanh keeps it within full scale before +6 dB
}

TEST_F (OV1Sound, EchoRepeatsCrossTheChannelsAtTheirDelays)
{
    struct Row { double sampleRate; float width; double toRight, thenLeft; };
    const Row rows[] { { 44100.0, 0.0f, 0.4, 0.7 }, { 48000.0, 0.0f, 0.4, 0.7 }, { 44100.0, 1.0f, 0.6, 1.06 }, { 48000.0, 1.0f, 0.6, 1.06 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.sampleRate) + " Hz, width " + juce::String (row.width));
        Echo echo;
        // An impulse on the left alone makes each crossing visible. At full width it reaches the
        // right after 0.6 s and comes back to the left 0.46 s later, at 1.06 s; 1.3 s of buffer
        // holds both.
        echo.prepare (row.sampleRate);
        echo.spread = row.width;
        echo.mix = 1.0f;
        echo.feedback = 0.5f;
        const auto length = (int) (1.3 * row.sampleRate);
        std::vector<float> left ((size_t) length), right ((size_t) length);
        left[0] = 1.0f;
        echo.process (left.data(), right.data(), length);

        const auto firstAbove = [] (const std::vector<float>& samples, int from)
        {
            for (int i = from; i < (int) samples.size(); ++i)
                if (std::abs (samples[(size_t) i]) > 1.0e-6f)
                    return i;
            return -1;
        };
        // At 44100 Hz and width 0 the right channel first sounds near sample 17640 and the left
        // again near 30870.
        EXPECT_NEAR (firstAbove (right, 0), row.toRight * row.sampleRate, 1.0);
        // Starts at index 1 to skip the impulse itself, and allows one sample of rounding for each
        // of the two delays.
        EXPECT_NEAR (firstAbove (left, 1), row.thenLeft * row.sampleRate, 2.0);
        EXPECT_LT (SignalMeasures::peak (left.data(), 1, length - 1), 0.85f * 0.5f);
    }
}

TEST_F (OV1Sound, DelayLinesAreSizedForTheRate)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        OV1AudioProcessor processor;
        processor.prepareToPlay (sampleRate, 512);
        EXPECT_EQ (processor.synth.chorus.bufferLeft.size(), (size_t) (int) (0.05 * sampleRate));
        EXPECT_EQ (processor.synth.echo.bufferA.size(), (size_t) (int) (1.5 * sampleRate));
        // The longest chorus tap (1.1 x 26.5 ms) and echo delay (0.6 s) stay inside.
        EXPECT_LT (1.1 * (0.018 + 0.0085) * sampleRate, (double) processor.synth.chorus.length);
        EXPECT_LT ((double) processor.synth.echo.delayB(), (double) processor.synth.echo.length);
    }
}

TEST_F (OV1Sound, FallsSilentWithinTheReportedTail)
{
    for (const auto sampleRate : rates)
    {
        OV1AudioProcessor processor;   // "Velvet Pad": release 2.4 s, echo and reverb on
        const auto releaseAt = at (1.0, sampleRate);
        const auto tail = at (processor.getTailLengthSeconds(), sampleRate);
        const auto audio = render (processor, sampleRate, releaseAt + tail, { on (0, 48), on (0, 60), off (releaseAt, 48), off (releaseAt, 60) });
        // Makes sure the notes did sound, since otherwise the silence checked next would prove
        // nothing.
        EXPECT_GT (audio.getMagnitude (0, 0, releaseAt), 0.01f);
        // Only the last half second of the tail is measured. The voices are then about 16 time
        // constants into their release, so what could still be heard would come from the echo and
        // reverb.
        EXPECT_LT (audio.getMagnitude (0, releaseAt + tail - at (0.5, sampleRate), at (0.5, sampleRate)), 1.0e-4f) << sampleRate;
        for (const auto& voice : processor.synth.voices)
            EXPECT_EQ (voice.stage, VelourPadSynth::Voice::Idle);
    }
}

TEST_F (OV1Sound, AMonoBufferStaysSilent)
{
    OV1AudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> mono (1, 512);
    mono.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    processor.processBlock (mono, midi);
    EXPECT_EQ (mono.getMagnitude (0, 0, 512), 0.0f);
    // The note is accepted although nothing is rendered: its voice has entered the attack, while
    // its level has not left zero.
    EXPECT_EQ (processor.synth.voices[0].stage, VelourPadSynth::Voice::Attack);
    EXPECT_FLOAT_EQ (processor.synth.voices[0].level, 0.0f) << "no voice advanced";
}

TEST_F (OV1Sound, DisplayFeedsAreCurrentAfterEachBlock)
{
    OV1AudioProcessor processor;
    render (processor, 44100.0, 22050, { on (0, 62), on (0, 69) });
    const auto& synth = processor.synth;
    // Voices are taken in order, so the second note sits in voice 1. Each feed must equal the
    // engine's own value at the end of the last block.
    EXPECT_EQ (synth.voiceFeeds[1].note.load(), 69);
    EXPECT_EQ (synth.voiceFeeds[1].stage.load(), synth.voices[1].stage);
    EXPECT_FLOAT_EQ (synth.voiceFeeds[0].level.load(), synth.voices[0].level);
    EXPECT_FLOAT_EQ (synth.peakLeftFeed.load(), synth.peakLeft);
    EXPECT_GT (synth.outputLevelFeed.load(), 0.0f);
}

TEST_F (OV1Sound, ProcessBlockAllocatesNothing)
{
    OV1AudioProcessor processor;
    // Preparation allocates the delay lines, so it has to happen before the counted blocks.
    processor.prepareToPlay (44100.0, 512);
    const auto allocations = allocationsDuringBlocks<AllocationCounter::Scope> (processor, 200, [&processor] (int block, juce::MidiBuffer& midi)
    {
        // A note is released 18 blocks after it starts: note 36 begins in block 0 and ends in
        // block 18. More notes are therefore held than there are voices, and taking over a
        // sounding voice is covered too.
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 48, 0.7f), block % 512);
        midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (block + 30) % 48), 3);
        if (block % 40 == 0)
            set (processor, "brightness", (float) (block % 7) / 7.0f);   // a parameter refresh inside the block
    });
    EXPECT_EQ (allocations, 0u);
}

TEST_F (OV1Sound, SixteenHeldNotesSoundAsTheReferenceRender)
{
    // "Velvet Pad" with sixteen voices sounding, more drive, echo and a moving
    // filter; half the notes let go.
    OV1AudioProcessor processor;
    for (const auto& [id, value] : { std::pair { "drive", 0.5f }, { "delay", 0.4f }, { "movement", 0.8f }, { "lforate", 3.0f } })
        set (processor, id, value);
    std::vector<Event> events;
    for (int note = 0; note < 16; ++note)
    {
        // Notes 40 to 70 in whole tones, one for each voice; the eight with an even index are
        // released at about one second, leaving half a second in which held and fading voices mix.
        events.push_back (on (0, 40 + 2 * note, 100));
        if (note % 2 == 0)
            events.push_back (off (44100, 40 + 2 * note));
    }
    const auto audio = render (processor, 44100.0, 66150, events);
    // The match depends on the fixed seed set in render. A change in how the engine draws its
    // random numbers alters the sound and calls for a new reference.
    EXPECT_TRUE (SoundReference::matches (audio, juce::File (OV1_REFERENCES_DIR).getChildFile ("sixteen-notes-44k.f32"), 16, 2.0e-5f));
}

TEST_F (OV1Sound, TheChorusKeepsReadingInsideItsLinesWhateverItsSettings)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    for (const auto value : { std::numeric_limits<float>::quiet_NaN(), infinity, -infinity, 1.0e30f, -1.0e30f, 65536.0f })
    {
        SCOPED_TRACE (value);
        Chorus chorus;
        chorus.prepare (48000.0);
        // All four settings take the extreme value after preparation, so process itself has to
        // cope with them.
        chorus.rate = chorus.depth = chorus.mix = chorus.spread = value;

        juce::Random noise (1);
        std::vector<float> left (480), right (480);
        int nonFinite = 0;
        for (int block = 0; block < 100; ++block)
        {
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = noise.nextFloat() - 0.5f;
                right[i] = noise.nextFloat() - 0.5f;
            }
            // Processing works in place, which is why the buffers get fresh noise before every
            // block. One hundred blocks of 480 samples make one second.
            chorus.process (left.data(), right.data(), (int) left.size());
            for (size_t i = 0; i < left.size(); ++i)
                nonFinite += (std::isfinite (left[i]) ? 0 : 1) + (std::isfinite (right[i]) ? 0 : 1);
        }
        EXPECT_EQ (nonFinite, 0);
    }
}
