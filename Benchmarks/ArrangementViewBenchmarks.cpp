// The arrangement view's frame: 16 lanes holding 500 regions (audio and
// MIDI alternately), shown in a 1280 x 720 viewport. Each iteration scrolls
// one step, zooms one step and paints the visible view into an image, as a
// wheel gesture does; the "realtime" counter is the fraction of a 60 Hz frame
// (16.7 ms) on one core.

#include "RealTimeFraction.h"

#include "project/MidiRegion.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double rate = 44100.0;
constexpr int numTracks = 16, numRegions = 500;

void scrollZoomAndPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The lanes log each zoom; the benchmark measures drawing, not the log.
    struct Quiet : juce::Logger { void logMessage (const juce::String&) override {} } quiet;
    juce::Logger::setCurrentLogger (&quiet);

    {
        TrackNavigator navigator;
        juce::Viewport viewport;
        viewport.setBounds (0, 0, 1280, 720);
        viewport.setViewedComponent (&navigator, false);

        // Two seconds of a sine, a region every four seconds on each lane.
        juce::AudioBuffer<float> audio (2, (int) (2.0 * rate));

        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                audio.setSample (c, i, 0.5f * std::sin ((float) i * 0.02f));

        for (int t = 0; t < numTracks; ++t)
            navigator.addTrack (Track::AUDIO, rate);

        for (int r = 0; r < numRegions; ++r)
        {
            auto* track = navigator.getTrack (r % numTracks);
            const auto start = (juce::int64) (r / numTracks) * 4 * (juce::int64) rate;

            if (r % 2 == 0)
            {
                track->addRegion (&audio, rate, start, audio.getNumSamples());
            }
            else if (auto* midi = track->addMidiRegion (rate, start, (juce::int64) (2.0 * rate)))
            {
                for (int n = 0; n < 16; ++n)
                {
                    midi->addMessage (juce::MidiMessage::noteOn (1, 48 + n, (juce::uint8) 100), 0.0, start + (juce::int64) n * 4000);
                    midi->addMessage (juce::MidiMessage::noteOff (1, 48 + n), 0.0, start + (juce::int64) n * 4000 + 3000);
                }
            }
        }

        for (int t = 0; t < numTracks; ++t)
            navigator.getTrack (t)->setSize (navigator.getTrack (t)->getWidth(), 60);

        navigator.setZoom (40.0f);
        juce::Image frame (juce::Image::ARGB, 1280, 720, true);
        int step = 0;

        // The first text drawn in a process scans the system's fonts (several
        // hundred ms): a cost of starting the program, not of a frame.
        {
            juce::Graphics g (frame);
            viewport.paintEntireComponent (g, false);
        }

        for (auto _ : state)
        {
            ++step;
            viewport.setViewPosition ((step * 37) % 20000, 0);
            navigator.setZoom (step % 2 == 0 ? 40.0f : 44.0f);

            juce::Graphics g (frame);
            viewport.paintEntireComponent (g, false);
        }

        reportRealTimeFraction (state, 1.0 / 60.0);
        state.counters["regions"] = numRegions;
        viewport.setViewedComponent (nullptr, false);
    }

    juce::Logger::setCurrentLogger (nullptr);
}
} // namespace

BENCHMARK (scrollZoomAndPaint)->Unit (benchmark::kMillisecond);
