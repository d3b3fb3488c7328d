#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MidiRegion;

/** Makers of the content of the arrangement's two MIDI editor panels, the
    piano roll and the event table. The MIDI editors register them where the
    application starts; until a maker is there, opening its panel says so in
    the log and shows nothing. Message thread. */
class MidiEditorPanels
{
public:
    /** What the piano roll is given of the arrangement. */
    struct PianoRollHooks
    {
        double tempo = 120.0;
        float gridBeats = 0.25f;
        std::function<void()> playStop;                          // start, or stop (recording too)
        std::function<void (juce::int64)> moveTo;                // a sample position in the region's own time
        std::function<void (int note, int velocity, bool on)> previewNote;
    };

    using PianoRollMaker = std::function<std::unique_ptr<juce::Component> (MidiRegion&, double sampleRate, const PianoRollHooks&)>;
    using EventEditorMaker = std::function<std::unique_ptr<juce::Component> (MidiRegion&, double sampleRate)>;

    static PianoRollMaker& pianoRollMaker();
    static EventEditorMaker& eventEditorMaker();

    MidiEditorPanels() = delete;
};
