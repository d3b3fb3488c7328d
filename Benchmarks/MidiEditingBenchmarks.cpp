// The MIDI editors on a region of 10,000 notes (20,000 events): one paint of
// a 1600 x 900 piano roll at three zooms, with and without every note
// selected, as a fraction of the roll's 30 ms animation tick ("realtime"
// counter; the aim is below 0.25); select all and quantize; and rebuilding
// the event table of the 20,000 events. Notes are paired once per paint or
// operation, so each costs about n log n.

#include "RealTimeFraction.h"

#include "project/MidiRegion.h"
#include "ui/midi/MidiRegionEventEditor.h"
#include "ui/midi/PianoRollComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
constexpr double rate = 48000.0;
constexpr double beat = 24000.0;   // tempo 120
constexpr int numNotes = 10000;

/** Four sixteenth notes a beat on pitches 36..83 over 2,500 beats, in time order. */
MidiRegion::Messages tenThousandNotes()
{
    MidiRegion::Messages list;

    for (int i = 0; i < numNotes; ++i)
    {
        const double start = i * beat / 4.0;
        const int note = 36 + (i * 7) % 48;
        list.push_back (juce::MidiMessage (0x90, note, 40 + i % 80, start));
        list.push_back (juce::MidiMessage (0x80, note, 0, start + beat / 4.0 - 100.0));
    }

    return list;
}

struct Rig
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<MidiRegion> region;

    Rig()
    {
        region = std::make_unique<MidiRegion> (0, (juce::int64) (numNotes * beat / 4.0), rate, nullptr);
        region->setMessageList (tenThousandNotes());
    }
};

/** zoom: 0 the whole region in view, 1 the default, 2 close. */
void paintPianoRoll (benchmark::State& state)
{
    Rig rig;
    PianoRollComponent roll (rig.region.get(), rate);
    roll.setSize (1600, 900);
    roll.scrollY = -(127.0f - 84.0f) * 14.0f;   // the notes' pitches in view

    const double length = numNotes * beat / 4.0;
    const float zooms[] { (float) (1480.0 / length), 0.02f, 0.2f };
    roll.pixelsPerSample = zooms[state.range (0)];
    roll.scrollX = -(float) (length / 2.0 * (state.range (0) == 0 ? 0.0 : roll.pixelsPerSample));

    if (state.range (1) != 0)
        roll.selectAll();

    juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);

    {
        juce::Graphics g (image);   // fonts and the first layout outside the measurement
        roll.paintEntireComponent (g, true);
    }

    for (auto _ : state)
    {
        juce::Graphics g (image);
        roll.paintEntireComponent (g, true);
    }

    reportRealTimeFraction (state, 0.030);
    state.SetLabel ((juce::String (state.range (0) == 0 ? "whole region" : state.range (0) == 1 ? "default zoom" : "close")
                     + (state.range (1) != 0 ? ", all selected" : ", nothing selected")).toStdString());
}
BENCHMARK (paintPianoRoll)->ArgsProduct ({ { 0, 1, 2 }, { 0, 1 } })->Unit (benchmark::kMillisecond);

void selectAllAndQuantize (benchmark::State& state)
{
    Rig rig;
    PianoRollComponent roll (rig.region.get(), rate);
    const auto original = tenThousandNotes();

    for (auto _ : state)
    {
        state.PauseTiming();
        rig.region->setMessageList (original);
        state.ResumeTiming();

        roll.selectAll();
        roll.quantizeSelected (16);
    }
}
BENCHMARK (selectAllAndQuantize)->Unit (benchmark::kMillisecond);

void rebuildEventList (benchmark::State& state)
{
    Rig rig;
    MidiRegionEventEditor editor (rig.region.get(), rate);
    editor.setSize (800, 600);

    for (auto _ : state)
        editor.refreshEventList();

    state.SetItemsProcessed (state.iterations() * numNotes * 2);
}
BENCHMARK (rebuildEventList)->Unit (benchmark::kMillisecond);
} // namespace
