/*
 * Renders the NB-1 offline and checks both the audio and the engine state left behind. Note events
 * with absolute sample times go into render, which seeds and prepares the processor and then runs
 * it block by block; tests measure the returned buffer or read the engine's voices and grains. A
 * callback at each block start lets a test sample a level or change a parameter midway, and
 * passing false for prepare continues with the notes already held. Fixed seeds make two renders
 * with equal settings comparable sample by sample. The last test leaves the processor out and
 * drives GranularEngine directly.
 */
#include "NB1Render.h"

#include "Support/AllocationScope.h"
#include "Support/SignalMeasures.h"
#include "Support/SoundReference.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace NB1Render;

namespace
{
    constexpr double rates[] { 44100.0, 48000.0 };
    // Rounds to the nearest sample where a plain cast would cut downwards and could land one
    // sample early.
    int at (double seconds, double sampleRate) { return (int) std::lround (seconds * sampleRate); }
    using Voice = GranularEngine::Voice;
}

class NB1Sound : public TemporaryHomeTest {};

TEST_F (NB1Sound, NotesSetTheGrainsPlaybackRatio)
{
    struct Row { int note, octave; float pitch, ratio; };
    // The ratio is 2 to the power of (note - 60 + pitch) / 12 + octave. Note 67 with pitch -7
    // gives 2^0 = 1, and note 60 two octaves down gives 2^-2 = 0.25.
    const Row rows[] { { 60, 0, 0, 1.0f }, { 72, 0, 0, 2.0f }, { 48, 0, 0, 0.5f }, { 60, 1, 0, 2.0f }, { 60, -2, 0, 0.25f }, { 67, 0, -7, 1.0f } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.note) + ", octave " + juce::String (row.octave) + ", pitch " + juce::String (row.pitch));
        NB1AudioProcessor processor;
        // Random detune and reversed playback are off, so one exact, positive ratio is expected of
        // the grains.
        set (processor, "pitchspray", 0.0f);
        set (processor, "reverse", 0.0f);
        set (processor, "octave", (float) row.octave);
        set (processor, "pitch", row.pitch);
        set (processor, "attack", 0.05f);
        render (processor, 44100.0, 22050, { on (0, row.note) });
        int checked = 0;
        for (const auto& grain : processor.engine.grains)
            if (grain.active)
            {
                EXPECT_NEAR (grain.pitchRatio, row.ratio, 1.0e-4f);
                // The tables are built at the rendering rate, so the step through a table per
                // output sample is the pitch ratio itself, with no rate correction.
                EXPECT_NEAR (grain.increment, row.ratio, 1.0e-4);
                ++checked;
            }
        // Without an active grain the loop above would check nothing and still pass.
        EXPECT_GT (checked, 0);
    }
}

TEST_F (NB1Sound, TransposedGrainsSoundAnOctaveUp)
{
    // The Bell table's strongest partial is 220 Hz; note 72 plays it at 440 Hz.
    NB1AudioProcessor processor;
    // Turns off scatter, modulation and effects, which would spread or add to the two partials
    // being compared.
    for (const auto& [id, value] : { std::pair { "source", 3.0f }, { "pitchspray", 0.0f }, { "reverse", 0.0f }, { "spray", 0.0f },
                                     { "movement", 0.0f }, { "position", 0.02f }, { "grainsize", 400.0f }, { "density", 10.0f },
                                     { "space", 0.0f }, { "lushness", 0.0f }, { "drive", 0.0f } })
        set (processor, id, value);
    const auto audio = render (processor, 44100.0, 88200, { on (0, 72) });
    const auto* left = audio.getReadPointer (0);
    // Skips the first half second and measures one whole second. 220 Hz and 440 Hz both complete
    // whole cycles in that time, so neither leaks into the other's reading.
    const auto octaveUp = SignalMeasures::amplitudeAt (left, 22050, 44100, 440.0, 44100.0);
    EXPECT_GT (octaveUp, 3.0 * SignalMeasures::amplitudeAt (left, 22050, 44100, 220.0, 44100.0));
}

TEST_F (NB1Sound, AttackAndReleaseRampAtTheirTimes)
{
    struct Row { double sampleRate; float attack, release; };
    const Row rows[] { { 44100.0, 1.0f, 2.0f }, { 48000.0, 0.5f, 1.0f } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.sampleRate);
        NB1AudioProcessor processor;
        set (processor, "attack", row.attack);
        set (processor, "release", row.release);
        auto& voice = processor.engine.voices[0];
        float levelAtHalfAttack = -1.0f, levelAtHalfRelease = -1.0f;
        // Holds the note one second longer than its attack, so the release starts from the full
        // level.
        const auto releaseAt = at (row.attack + 1.0, row.sampleRate);
        // Renders half a second past the release, which leaves time for the voice to reach idle.
        render (processor, row.sampleRate, releaseAt + at (row.release + 0.5, row.sampleRate), { on (0, 60), off (releaseAt, 60) }, 512, true,
                [&] (int start)
                {
                    // The level is taken once, at the first block start at or past the halfway
                    // point; -1 marks it as not yet taken. With a 1 s attack at 44100 Hz, halfway
                    // is sample 22050 and the next block starts at 22528, so the level is about
                    // 0.511. The tolerance of 0.02 covers this block rounding.
                    if (levelAtHalfAttack < 0.0f && start >= at (0.5 * row.attack, row.sampleRate))
                        levelAtHalfAttack = voice.level;
                    // The release begins at the start of the block that holds the note-off, here
                    // up to one block before releaseAt. In the first row it runs from 88064 to the
                    // reading at 132608, about 0.505 of the two seconds, which leaves a level near
                    // 0.495.
                    if (levelAtHalfRelease < 0.0f && start >= releaseAt + at (0.5 * row.release, row.sampleRate))
                        levelAtHalfRelease = voice.level;
                });
        // Linear ramps: up by 1 per attack time to the velocity's peak, down from the held level in the release time.
        EXPECT_NEAR (levelAtHalfAttack, 0.5f, 0.02f);
        EXPECT_NEAR (levelAtHalfRelease, 0.5f, 0.02f);
        EXPECT_EQ (voice.state, Voice::idle);
    }
}

TEST_F (NB1Sound, TheNinthNoteTakesTheQuietestVoiceAndARepeatedNoteItsOwn)
{
    NB1AudioProcessor processor;
    set (processor, "attack", 0.05f);
    std::vector<Event> eight;
    for (int i = 0; i < 8; ++i)
        eight.push_back (on (0, 50 + i));
    // Fills the eight voices in order, so note 50 + i sits on voice i. Half a second is far longer
    // than the 0.05 s attack, so they all reach the same level.
    render (processor, 44100.0, 22050, eight);
    auto& voices = processor.engine.voices;

    // From here on prepare is false, since preparing again would disturb the notes already held.
    render (processor, 44100.0, 512, { on (0, 70) }, 512, false);
    EXPECT_EQ (voices[0].note, 70) << "equal levels: the lowest index";

    // One block of release is enough to bring voice 3 below the seven held ones, so note 71 has to
    // choose it over the lowest index.
    render (processor, 44100.0, 512, { off (0, 53) }, 512, false);
    render (processor, 44100.0, 512, { on (0, 71) }, 512, false);
    EXPECT_EQ (voices[3].note, 71) << "the releasing voice is the quietest";

    render (processor, 44100.0, 512, { off (0, 55) }, 512, false);
    // Read while note 55 is fading, to show below that the repeated note carries on from near this
    // level and does not restart from zero.
    const auto levelBefore = voices[5].level;
    render (processor, 44100.0, 512, { on (0, 55) }, 512, false);
    EXPECT_EQ (voices[5].note, 55);
    EXPECT_TRUE (voices[5].state == Voice::attack || voices[5].state == Voice::sustain) << "a releasing note comes back on its own voice";
    EXPECT_GT (voices[5].level, 0.5f * levelBefore);
    // A repeated note that took a second voice would leave 55 sounding twice, once fading and once
    // rising.
    int holding55 = 0;
    for (const auto& voice : voices)
        holding55 += voice.note == 55 && voice.state != Voice::idle ? 1 : 0;
    EXPECT_EQ (holding55, 1);
}

TEST_F (NB1Sound, ANoteOnAndOffInOneBlockLeavesNoGrain)
{
    NB1AudioProcessor processor;
    // Both events lie in the first block and are applied at its start, before any sample is
    // rendered. The release therefore begins at level zero, with nothing to fade and no time for a
    // grain to start.
    render (processor, 44100.0, 512, { on (0, 60), off (100, 60) });
    EXPECT_EQ (processor.engine.voices[0].state, Voice::idle);
    EXPECT_EQ (processor.engine.activeGrainCount.load(), 0);
}

TEST_F (NB1Sound, AFullGrainPoolDropsDueGrains)
{
    NB1AudioProcessor processor;
    set (processor, "density", 160.0f);
    set (processor, "grainsize", 400.0f);
    set (processor, "attack", 0.05f);
    std::vector<Event> eight;
    for (int i = 0; i < 8; ++i)
        eight.push_back (on (0, 48 + i));
    int most = 0;
    // Reads the count before each block, so the peak reflects what the earlier blocks left active.
    render (processor, 48000.0, at (1.0, 48000.0), eight, 512, true,
            [&] (int) { most = std::max (most, processor.engine.activeGrainCount.load()); });
    // Equality checks both sides: the load really fills the pool, and the count never goes past it
    // when further grains fall due.
    EXPECT_EQ (most, GranularEngine::poolSize);
    // Counts the grains themselves, which would expose a running counter that had drifted from the
    // pool's real contents.
    EXPECT_EQ (processor.engine.countActiveGrains(), GranularEngine::poolSize);
}

TEST_F (NB1Sound, WidthZeroGivesIdenticalChannels)
{
    for (const auto sampleRate : rates)
    {
        NB1AudioProcessor processor;
        set (processor, "width", 0.0f);
        set (processor, "attack", 0.05f);
        EXPECT_TRUE (channelsAreIdentical (render (processor, sampleRate, at (1.0, sampleRate), { on (0, 60), on (0, 67) })));
    }
}

TEST_F (NB1Sound, VolumeChangesAlongAFortyMillisecondRamp)
{
    for (const auto sampleRate : rates)
    {
        SCOPED_TRACE (sampleRate);
        // The callback runs only at block starts, so the change must fall on a multiple of the
        // block size or start == changeAt would never be true.
        const auto changeAt = 40 * 512;
        // Both renders use the same seeds and events and differ only in the volume change, so
        // dividing one by the other sample by sample gives the gain ramp alone.
        const auto renderWith = [&] (bool change)
        {
            NB1AudioProcessor processor;
            set (processor, "attack", 0.05f);
            return render (processor, sampleRate, changeAt + 4096, { on (0, 60) }, 512, true,
                           [&] (int start) { if (change && start == changeAt) set (processor, "volume", -26.0f); });
        };
        const auto steady = renderWith (false);   // -6 dB
        const auto ramped = renderWith (true);    // then -26 dB: a factor of 0.1
        // 1764 samples at 44100 Hz and 1920 at 48000 Hz.
        const auto rampSteps = (int) std::floor (0.04 * sampleRate);
        for (const auto step : { 0, rampSteps / 3, rampSteps - 1, rampSteps + 50 })
        {
            const auto i = changeAt + step;
            // Near a zero crossing the division would magnify rounding errors past the tolerance.
            if (std::abs (steady.getSample (0, i)) < 1.0e-4f)
                continue;
            // The first sample after the change has already moved one step. At 44100 Hz, step 0
            // expects 1 - 0.9 / 1764 = 0.9995, step 588 expects 0.6995, and step 1763 lands
            // exactly on 0.1.
            const auto expected = step >= rampSteps ? 0.1 : 1.0 - 0.9 * (step + 1) / (double) rampSteps;
            EXPECT_NEAR (ramped.getSample (0, i) / steady.getSample (0, i), expected, 2.0e-3) << step;
        }
    }
}

TEST_F (NB1Sound, FallsSilentWithinTheReportedTail)
{
    for (const auto sampleRate : rates)
    {
        NB1AudioProcessor processor;   // release 1.8 s, reverb on
        const auto releaseAt = at (1.0, sampleRate);
        const auto tail = at (processor.getTailLengthSeconds(), sampleRate);
        const auto audio = render (processor, sampleRate, releaseAt + tail, { on (0, 60), on (0, 64), off (releaseAt, 60), off (releaseAt, 64) });
        // Makes sure the notes were heard at all, as a render that was silent throughout would
        // meet the limit below.
        EXPECT_GT (audio.getMagnitude (0, 0, releaseAt), 1.0e-3f);
        // Measures the last half second of the reported tail: 11.5 to 12 s after the release,
        // where the reverb must have died away too.
        EXPECT_LT (audio.getMagnitude (0, releaseAt + tail - at (0.5, sampleRate), at (0.5, sampleRate)), 1.0e-4f) << sampleRate;
        EXPECT_EQ (processor.engine.activeGrainCount.load(), 0);
    }
}

TEST_F (NB1Sound, AMonoBufferStaysSilentAndHoldsTheGrains)
{
    NB1AudioProcessor processor;
    prepareSeeded (processor, 44100.0);
    juce::AudioBuffer<float> mono (1, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    // The note-on is still taken, which puts the voice in attack, but its level stays at zero: a
    // buffer without a second channel does not move the engine forward in time.
    processor.processBlock (mono, midi);
    EXPECT_EQ (mono.getMagnitude (0, 0, 512), 0.0f);
    EXPECT_EQ (processor.engine.voices[0].state, Voice::attack);
    EXPECT_EQ (processor.engine.voices[0].level, 0.0f);
}

TEST_F (NB1Sound, ProcessBlockAllocatesNothing)
{
    NB1AudioProcessor processor;
    set (processor, "density", 160.0f);
    prepareSeeded (processor, 44100.0);
    const auto allocations = allocationsDuringBlocks<AllocationCounter::Scope> (processor, 300, [&processor] (int block, juce::MidiBuffer& midi)
    {
        // Each block starts one of thirty notes and ends the one started fifteen blocks earlier,
        // so more notes are held than there are voices and voice stealing runs under the
        // allocation count as well.
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 30, 0.8f), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block + 15) % 30), 9);
        // Over the 300 blocks this steps through sources 0 to 5 while notes sound, so switching
        // tables is covered too.
        if (block % 50 == 0)
            set (processor, "source", (float) (block / 50 % 6));
    });
    EXPECT_EQ (allocations, 0u);
}

TEST_F (NB1Sound, SixteenHeldNotesSoundAsTheReferenceRender)
{
    // Eight busy voices and a full pool of long, dense grains, some reversed,
    // through drive, tone, chorus, reverb and width; half the notes let go.
    NB1AudioProcessor processor;
    for (const auto& [id, value] : { std::pair { "density", 160.0f }, { "grainsize", 400.0f }, { "attack", 0.05f }, { "reverse", 0.3f },
                                     { "drive", 0.4f }, { "tone", 0.7f }, { "pitchspray", 0.2f }, { "movement", 0.6f } })
        set (processor, id, value);
    std::vector<Event> events;
    // Sixteen notes start together on eight voices, so half of them must take a voice over from
    // another. Every second note is released after one second, and the last half second records
    // the fade.
    for (int note = 0; note < 16; ++note)
    {
        events.push_back (on (0, 48 + note, 100));
        if (note % 2 == 0)
            events.push_back (off (44100, 48 + note));
    }
    const auto audio = render (processor, 44100.0, 66150, events);
    // This works only because the seeds are fixed. Changing the number or order of the engine's
    // random draws alters the grains, and the render then no longer matches the stored file even
    // if it sounds just as good.
    EXPECT_TRUE (SoundReference::matches (audio, juce::File (NB1_REFERENCES_DIR).getChildFile ("sixteen-notes-44k.f32"), 16, 2.0e-5f));
}

TEST_F (NB1Sound, SettingsThatAreNotFiniteOrFarOutOfRangeNeverBecomeReadPositionsOrLengths)
{
    // The settings that place, pitch, size and time the grains, straight into the engine.
    GranularEngine engine;
    engine.random.setSeed (7);
    engine.tableRandom.setSeed (11);
    engine.prepare (44100.0);

    constexpr auto infinity = std::numeric_limits<float>::infinity();
    // NaN compares false with everything and so slips through a plain range check, while 1e30 is
    // finite but too large to convert to an int, which C++ leaves undefined. 65536 converts
    // without trouble but is still far outside the settings' usual values.
    for (const auto value : { std::numeric_limits<float>::quiet_NaN(), infinity, -infinity, 1.0e30f, -1.0e30f, 65536.0f })
    {
        SCOPED_TRACE (value);
        // One engine serves all six values, so each case starts from a reset and its own new note.
        engine.reset();
        for (auto* setting : { &engine.position, &engine.spray, &engine.pitchSpray, &engine.pitch, &engine.grainSize,
                               &engine.density, &engine.lfoRate, &engine.movement })
            *setting = value;
        engine.density = std::isfinite (value) ? 200.0f : value;   // many grains, unless density itself is the fault
        engine.handleMidi (juce::MidiMessage::noteOn (1, 60, 1.0f));

        std::vector<float> left (512), right (512);
        int nonFinite = 0;
        for (int block = 0; block < 100; ++block)
        {
            // Starting from zeros ties any bad sample counted below to this block's render.
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            engine.renderBlock (left.data(), right.data(), 512);
            // Counting gives one failure per value, where an expectation on each of the 51200
            // samples per channel would flood the log.
            for (size_t i = 0; i < left.size(); ++i)
                nonFinite += (std::isfinite (left[i]) ? 0 : 1) + (std::isfinite (right[i]) ? 0 : 1);
        }
        EXPECT_EQ (nonFinite, 0);
    }
}
