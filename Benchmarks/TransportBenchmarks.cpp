#include "project/MidiRegion.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/TimeLine.h"
#include "ui/arrangement/TrackNavigator.h"

#include "RealTimeFraction.h"

#include <benchmark/benchmark.h>

// The transport's own work per 512-frame block at 44.1 kHz, as the fraction
// of the block's real-time duration (11.6 ms) on one core ("realtime"
// counter): the tracks' step before the block (16 MIDI tracks dispatching
// their regions) and the position step after it, with 64 markers on the
// ruler (every other one a loop marker) and a loop range.
namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

void transportStepSixteenTracksSixtyFourMarkers (benchmark::State& state)
{
    juce::MessageManager::getInstance();
    auto* project = Project::getInstance();
    project->sampleRate = rate;
    project->bufferSize = blockSize;

    TrackNavigator navigator;

    for (int t = 0; t < 16; ++t)
    {
        auto* track = navigator.addTrack (Track::MIDI, rate);

        for (int r = 0; r < 10; ++r)
        {
            auto* region = track->addMidiRegion (rate, (juce::int64) r * 13 * (juce::int64) rate, (juce::int64) rate * 12);

            for (int step = 0; step < 96; ++step)
            {
                const auto time = (juce::int64) step * 5512;
                region->addMessageRaw (juce::MidiMessage::noteOn (1, 36 + step % 48, (juce::uint8) 100), time);
                region->addMessageRaw (juce::MidiMessage::noteOff (1, 36 + step % 48), time + 2700);
            }
        }
    }

    for (int m = 0; m < 64; ++m)
    {
        navigator.addMarker (TimelineMarker::at (2.0 * (m + 1), "M" + juce::String (m),
                                                 m % 2 == 1 ? TimelineMarker::Loop : TimelineMarker::Normal, 2));
    }

    navigator.setLoopRange (0.0, 130.0, true);
    navigator.setPlaying (true);

    for (auto _ : state)
    {
        navigator.prepareBlock (blockSize, nullptr);
        navigator.advance (blockSize);
        benchmark::DoNotOptimize (navigator.getSamplePosition());
    }

    navigator.setPlaying (false);
    reportRealTimeFraction (state, blockSize / rate);
}
} // namespace

BENCHMARK (transportStepSixteenTracksSixtyFourMarkers)->Unit (benchmark::kMicrosecond);
