#pragma once

#include "ArpEngine.h"
#include "BoundedMidiWriter.h"

#include <optional>

namespace RIF1
{
    /** The arpeggiator's block callback: turns the block's note and pedal
        input into held notes, runs the step clock at the given tempo and
        writes the arpeggio (MIDI channel 1) and every other input message into
        the output, then publishes the display snapshot. Works on an
        ArpEngine's fields only; audio thread, no locks, no allocation. */
    class ArpRenderer
    {
    public:
        explicit ArpRenderer (ArpEngine& engineToRun) noexcept : engine (engineToRun) {}

        /** The tempo the clock runs at: the host's when it reports one above
            1 bpm, otherwise the engine's fallback (120 bpm). */
        double resolveTempo (std::optional<double> hostBpm) const noexcept;

        /** One block of numSamples samples at the given tempo (resolveTempo). */
        void process (const juce::MidiBuffer& input, BoundedMidiWriter& output, int numSamples, double tempo) noexcept;

        /** A block the host bypasses: the arpeggio ends as if it was switched
            off (note-offs at offset 0, held notes forgotten) and the input
            passes through unchanged. */
        void processBypassed (const juce::MidiBuffer& input, BoundedMidiWriter& output) noexcept;

    private:
        struct BlockValues
        {
            double stepBeats = 0.25;
            double stepSamples = 1.0;
            double beatsPerSample = 0.0;
            int numSteps = 8;
            float gate = 0.7f;
            float swing = 0.0f;
            int direction = 0;
        };

        int recordInput (const juce::MidiBuffer& input, BoundedMidiWriter& output, int numSamples) noexcept;
        void sendOwedNoteOffs (BoundedMidiWriter& output) noexcept;
        void runDisabled (BoundedMidiWriter& output, int numEvents) noexcept;
        void releaseLatchedNotes (BoundedMidiWriter& output) noexcept;
        void applyEvent (const InputEvent& event, BoundedMidiWriter& output, int sample) noexcept;
        void noteOn (int note, float velocity) noexcept;
        void noteOff (int note) noexcept;
        void removeReleasedNotes() noexcept;
        void releasePassedThrough (int note, BoundedMidiWriter& output, int sample) noexcept;
        void sendDueNoteOffs (BoundedMidiWriter& output, int sample) noexcept;
        void startDueRepeats (BoundedMidiWriter& output, int sample) noexcept;
        void startStep (BoundedMidiWriter& output, int sample) noexcept;
        void playNote (BoundedMidiWriter& output, int note, int velocity, int gateSamples, int sample) noexcept;
        void switchOffSounding (BoundedMidiWriter& output, int note, int sample) noexcept;
        void stopOutput (BoundedMidiWriter& output, int sample) noexcept;
        double stepStartBeat (int64_t step) const noexcept;
        bool isDue (int64_t step) const noexcept;
        void updateNextDue() noexcept;
        void publishSnapshot() noexcept;

        ArpEngine& engine;
        BlockValues block;
        /** The earliest offAt / onAt of the sounding and pending lists. */
        int64_t nextDue = 0;
        /** The clock's beat at the block start (or where it restarted) and the samples counted since. */
        double clockBase = 0.0;
        int64_t clockSamples = 0;
    };
}
