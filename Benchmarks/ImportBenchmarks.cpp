#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/main/AutoArrangeAction.h"
#include "ui/main/BPMDetector.h"
#include "ui/main/FileImport.h"

#include <benchmark/benchmark.h>

// Tempo detection on ten minutes of stereo at 44.1 kHz ("x_realtime": seconds
// of audio per second, aim >= 1000); a standard MIDI file of a million events
// imported into a region (aim < 2 s); auto-arrange of 16 tracks of 8 regions
// into 13 blocks, perform and undo (aim < 50 ms).
namespace
{
constexpr double rate = 44100.0;

void detectTempoOfTenMinutes (benchmark::State& state)
{
    constexpr int seconds = 600;
    juce::AudioBuffer<float> audio (2, (int) rate * seconds);
    juce::Random random (3);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (channel, i, (i % 22050 < 64 ? 0.8f : 0.01f) * (random.nextFloat() - 0.5f));

    for (auto _ : state)
        benchmark::DoNotOptimize (BPMDetector::detectBPM (audio, rate));

    state.counters["x_realtime"] = benchmark::Counter (seconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (detectTempoOfTenMinutes)->Unit (benchmark::kMillisecond);

/** A one-track file of numEvents alternating note-ons and note-offs, one tick apart at 960 ticks per quarter note. */
juce::File writeDenseMidiFile (int numEvents)
{
    juce::MidiMessageSequence notes;

    for (int i = 0; i < numEvents; ++i)
        notes.addEvent (i % 2 == 0 ? juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, 60),
                        (double) i);

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (notes);

    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("wirebank-dense-import.mid");
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 0);
    return file;
}

void importMillionEventMidiFile (benchmark::State& state)
{
    juce::MessageManager::getInstance();
    const auto file = writeDenseMidiFile (1000000);
    TrackNavigator navigator;
    Project::getInstance()->trackLength = 600;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto* track = navigator.addTrack (Track::MIDI, rate);
        state.ResumeTiming();

        FileImport::importMidi ({ &navigator, rate, {} }, file);

        state.PauseTiming();
        if (track->getRegions().size() != 1 || track->getRegions().front()->getNumSamples() <= 0)
            state.SkipWithError ("the file was not imported");
        int index = 0;
        navigator.detachTrack (track, index).reset();
        state.ResumeTiming();
    }

    file.deleteFile();
}
BENCHMARK (importMillionEventMidiFile)->Unit (benchmark::kMillisecond)->Iterations (3);

void autoArrangeSixteenTracks (benchmark::State& state)
{
    juce::MessageManager::getInstance();
    TrackNavigator navigator;
    Project::getInstance()->trackLength = 600;
    const auto second = (juce::int64) rate;
    juce::AudioBuffer<float> audio (2, (int) second / 2);
    audio.clear();

    // Eight regions of half a second in a loop of four seconds, on each of
    // sixteen tracks, half audio and half MIDI.
    for (int t = 0; t < 16; ++t)
    {
        auto* track = navigator.addTrack (t % 2 == 0 ? Track::AUDIO : Track::MIDI, rate);

        for (int r = 0; r < 8; ++r)
        {
            const auto start = r * second / 2;

            if (t % 2 == 0)
                track->addRegion (&audio, rate, start, second / 2);
            else
                track->addMidiRegion (rate, start, second / 2);
        }
    }

    const std::vector<ArrangeSection> song { { "Intro", 1 }, { "Verse", 2 }, { "Chorus", 2 }, { "Verse", 2 },
                                             { "Chorus", 2 }, { "Bridge", 1 }, { "Chorus", 2 }, { "Outro", 1 } };

    for (auto _ : state)
    {
        AutoArrangeAction action (&navigator, 0, 4 * second, song, true, rate);

        if (! action.perform() || action.getCreated().size() != 16u * 8u * 12u)
            state.SkipWithError ("the song was not built");

        action.undo();
    }
}
BENCHMARK (autoArrangeSixteenTracks)->Unit (benchmark::kMillisecond);
}
