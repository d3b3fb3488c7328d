/*
 * Times playback of a synthetic arrangement, automation on one track, and an offline stretch. The
 * two playback benchmarks fill an ArrangementRig with tracks and regions, bridge each track into
 * the patch, then call run(), which starts playback and pulls blocks from the engine. The
 * automation benchmark uses the rig just to own its track and calls that track directly, without
 * the engine. The stretch benchmark needs no rig at all.
 */
#include "engine/AudioEngine.h"
#include "engine/Mixer.h"
#include "engine/TrackIn.h"
#include "project/AudioRegion.h"
#include "project/AudioUtils.h"
#include "project/MidiRegion.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include "RealTimeFraction.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The arrangement's cost per 512-frame block at 44.1 kHz as the fraction of
// the block's real-time duration (11.6 ms) on one core ("realtime" counter):
// audio tracks played through their bridge modules, MIDI tracks dispatching
// dense regions, many automation lanes; and the offline stretch's speed in
// seconds of audio per second.
namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
constexpr double blockSeconds = blockSize / rate;

// An engine joined to a patch editor and a navigator, with playback driven by run() instead of an
// audio device.
struct ArrangementRig
{
    ArrangementRig()
    {
        // Creates the message manager if there is none yet, before the engine is prepared.
        juce::MessageManager::getInstance();
        engine.patchEditor = &editor;
        engine.arrangement = &navigator;
        engine.engineRunning = true;
        engine.prepareToPlay (blockSize, rate);
    }

    // The mixer is a singleton that outlives the rig, so its channels are cleared to keep them out
    // of the next benchmark.
    ~ArrangementRig()
    {
        navigator.setPlaying (false);
        Mixer::getInstance()->clearChannels();
    }

    // Puts a TrackIn module for the track into the root patch. Call it once per track before
    // run(), as the pins are configured and the track bound outside the timed loop.
    void bridge (Track& track)
    {
        auto* module = new TrackIn (0, &navigator, rate, blockSize);
        module->configurePins();
        editor.root->modules->push_back (module);
        module->bindTrack (&track);
    }

    void run (benchmark::State& state)
    {
        navigator.setPlaying (true);
        juce::AudioBuffer<float> block (2, blockSize);

        for (auto _ : state)
        {
            block.clear();
            engine.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, blockSize));

            // Rewinds after 500 s, or 22,050,000 samples. The last regions start at 39 * 12 = 468
            // s and end by 480 s, so a pass covers the whole arrangement plus a short empty
            // stretch.
            if (navigator.getSamplePosition() > 500 * (int) rate)
                navigator.setSamplePosition (0);
        }

        reportRealTimeFraction (state, blockSeconds);
    }

    // The engine is given pointers to the other two, so it is declared last and therefore
    // destroyed first.
    SynthEditor editor { rate, blockSize };
    TrackNavigator navigator;
    AudioEngine engine;
};

// Regions of 10 s start every 12 s, leaving 2 s gaps. The tracks share the same layout, so all
// sixteen have a region at the same moments.
void sixteenAudioTracksOfFortyRegions (benchmark::State& state)
{
    ArrangementRig rig;
    juce::AudioBuffer<float> audio (2, (int) rate * 10);

    // A sine of 0.01 radians per sample, about 70 Hz, identical in both channels.
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, i, std::sin ((float) i * 0.01f));

    for (int t = 0; t < 16; ++t)
    {
        auto* track = rig.navigator.addTrack (Track::AUDIO, rate);

        for (int r = 0; r < 40; ++r)
            track->addRegion (&audio, rate, (juce::int64) r * 12 * (juce::int64) rate, audio.getNumSamples());

        rig.bridge (*track);
    }

    rig.run (state);
}

// Regions of 12 s follow each other without gaps, and each holds 96 * 3 = 288 messages, or 11,520
// per track.
void sixteenMidiTracksOfDenseRegions (benchmark::State& state)
{
    ArrangementRig rig;

    for (int t = 0; t < 16; ++t)
    {
        auto* track = rig.navigator.addTrack (Track::MIDI, rate);

        for (int r = 0; r < 40; ++r)
        {
            auto* region = track->addMidiRegion (rate, (juce::int64) r * 12 * (juce::int64) rate, (juce::int64) rate * 12);

            // A sixteenth-note stream at 120 bpm (5512 samples) with a controller between.
            for (int step = 0; step < 96; ++step)
            {
                const auto time = (juce::int64) step * 5512;
                // Notes run from 36 to 83 and repeat once. A note ends 2700 samples after it
                // starts, before the next step at 5512, and the last note-off at 95 * 5512 + 2700
                // = 526,340 still lies inside the 529,200-sample region.
                region->addMessageRaw (juce::MidiMessage::noteOn (1, 36 + step % 48, (juce::uint8) 100), time);
                region->addMessageRaw (juce::MidiMessage::controllerEvent (1, 1, step % 128), time + 100);
                region->addMessageRaw (juce::MidiMessage::noteOff (1, 36 + step % 48), time + 2700);
            }
        }

        rig.bridge (*track);
    }

    rig.run (state);
}

// Times the track's position update alone, with 64 send levels automated by 1000 points each.
void sixtyFourAutomationLanes (benchmark::State& state)
{
    ArrangementRig rig;
    auto* track = rig.navigator.addTrack (Track::AUDIO, rate);

    for (int lane = 0; lane < 64; ++lane)
    {
        track->addSend (lane, 0.0f);
        // The id names the send added just above: lane 5 gives "bus:5:send".
        auto* automation = track->automation.findOrCreate ("bus:" + juce::String (lane) + ":send");

        // Points lie half a second apart and their values climb from 0 to 0.9 before starting
        // again, so the level keeps changing throughout the run.
        for (int k = 0; k < 1000; ++k)
            automation->addPoint ({ (juce::int64) k * 22050, (float) (k % 10) / 10.0f, k % 3 == 0 ? 1 : 0 });
    }

    // Called once after all the points are in and before timing starts.
    track->automationChanged();
    juce::int64 position = 0;

    for (auto _ : state)
    {
        track->setSamplePosition (position, true, blockSize);
        // Wraps at 22,050,000 samples, just past the last point at 22,027,950. The remainder is
        // kept, so the first wrap lands on 304 rather than 0.
        position = (position + blockSize) % ((juce::int64) 22050 * 1000);
    }

    reportRealTimeFraction (state, blockSeconds);
}

void rubberBandStretchOfTenSecondsStereo (benchmark::State& state)
{
    juce::AudioBuffer<float> input (2, (int) rate * 10);

    // Two sines, about 440 Hz and 2.2 kHz, whose sum stays within 0.6 of zero.
    for (int i = 0; i < input.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            input.setSample (c, i, 0.5f * std::sin ((float) i * 0.0627f) + 0.1f * std::sin ((float) i * 0.31f));

    for (auto _ : state)
        benchmark::DoNotOptimize (AudioUtils::rubberbandProcess (input, 1.2, 1.0, rate));

    // Seconds of audio processed per second.
    state.counters["audioSecondsPerSecond"] = benchmark::Counter (10.0, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

BENCHMARK (sixteenAudioTracksOfFortyRegions)->Unit (benchmark::kMicrosecond);
BENCHMARK (sixteenMidiTracksOfDenseRegions)->Unit (benchmark::kMicrosecond);
BENCHMARK (sixtyFourAutomationLanes)->Unit (benchmark::kMicrosecond);
// Three iterations are fixed, and UseRealTime() bases the rate on wall-clock time: three runs
// taking 1.5 s in total would report 30 / 1.5 = 20 seconds of audio per second.
BENCHMARK (rubberBandStretchOfTenSecondsStereo)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
