/*
 * Plays the arpeggio a block at a time, turning incoming MIDI into held notes and held notes into
 * timed output. process() first settles note-offs owed from a reset and records the input, then
 * walks the block sample by sample: input events, due note-offs, due ratchet repeats, new steps.
 * That order lets a key start its first step on its own sample and ends old notes before new ones
 * begin. Steps are timed in beats, while note-offs and repeats wait for absolute sampleClock
 * values and so carry over block boundaries. The disabled and bypassed paths silence the arpeggio,
 * let keys through and remember them for a later release.
 */
#include "ArpRenderer.h"

#include <algorithm>
#include <cmath>

namespace RIF1
{
    namespace
    {
        // The lower limit is 1 because a MIDI note-on with velocity 0 means note-off. A level of
        // 0.8 gives 101.6, rounded to 102.
        int midiVelocity (float level) noexcept
        {
            return juce::jlimit (1, 127, (int) std::lround ((double) level * 127.0));
        }

        // The % operator keeps the dividend's sign: -1 % 8 is -1, which becomes index 7 here.
        int64_t nonNegativeModulo (int64_t value, int64_t divisor) noexcept
        {
            const auto remainder = value % divisor;
            return remainder < 0 ? remainder + divisor : remainder;
        }
    }

    // A missing host tempo counts as 120. One that is present but not finite, or not above 1,
    // falls back to the engine's own bpm, so the divisions by tempo stay valid.
    double ArpRenderer::resolveTempo (std::optional<double> hostBpm) const noexcept
    {
        const auto tempo = hostBpm.value_or (120.0);
        if (! std::isfinite (tempo) || tempo <= 1.0)
            return engine.bpm;
        return tempo;
    }

    //==============================================================================
    void ArpRenderer::process (const juce::MidiBuffer& input, BoundedMidiWriter& output, int numSamples, double tempo) noexcept
    {
        numSamples = std::max (0, numSamples);
        // Comes before any new input, so a late note-off cannot cut a note that starts in this
        // block.
        sendOwedNoteOffs (output);
        const auto numEvents = recordInput (input, output, numSamples);

        if (! engine.enabled.load (std::memory_order_relaxed))
        {
            runDisabled (output, numEvents);
            publishSnapshot();
            return;
        }

        releaseLatchedNotes (output);

        // The settings are read once here, so a change from another thread cannot alter the timing
        // in the middle of a block. At 120 bpm, 1/16 and 44100 Hz a step lasts 0.5 * 0.25 * 44100
        // = 5512.5 samples.
        block.stepBeats = rateOption (engine.rate.load()).beats;
        block.stepSamples = std::max (1.0, (60.0 / tempo) * block.stepBeats * engine.sampleRate);
        block.beatsPerSample = tempo / 60.0 / engine.sampleRate;
        block.numSteps = juce::jlimit (1, maxSteps, engine.numSteps.load());
        block.gate = engine.gate.load();
        block.swing = engine.swing.load();
        block.direction = engine.direction.load();

        // A new rate counts its steps from the current beat, so the next step
        // falls on the new rate's next step time instead of its old index.
        if (engine.active && engine.clockStepBeats > 0.0 && engine.clockStepBeats != block.stepBeats)
            engine.stepCounter = (int64_t) std::ceil (engine.beatPosition / block.stepBeats - 1.0e-9);
        // For example, going from 1/16 to 1/8 at beat 1.1 gives ceil(2.2) = 3, and step 3 of the
        // new rate falls on beat 1.5. The small subtraction keeps a step that is due right now
        // from being skipped through rounding.
        engine.clockStepBeats = block.stepBeats;

        // The lists may have been emptied since the last block, so the earliest due time is worked
        // out afresh.
        updateNextDue();
        clockBase = engine.beatPosition;
        clockSamples = 0;
        int eventIndex = 0;

        for (int sample = 0; sample < numSamples; ++sample)
        {
            // The comparison is for equality, so it relies on offsets that ascend and lie within
            // the block; recordInput() clamps them for this.
            while (eventIndex < numEvents && engine.events[(size_t) eventIndex].offset == sample)
                applyEvent (engine.events[(size_t) eventIndex++], output, sample);

            // nextDue spares the list scans on samples where nothing can be due. It may be too
            // early, which costs a needless scan, but must not be too late.
            if (engine.sampleClock >= nextDue)
            {
                sendDueNoteOffs (output, sample);
                startDueRepeats (output, sample);
                updateNextDue();
            }

            if (engine.active && engine.orderLength > 0)
            {
                // Several steps can fall on one sample at very short step lengths. Steps beyond
                // the cap stay due, because the counter has not passed them, and start on the next
                // sample.
                for (int started = 0; started < maxStepsPerSample && isDue (engine.stepCounter); ++started)
                    startStep (output, sample);

                // Counted from the block's start beat rather than summed per
                // sample, so rounding does not move step times over long runs.
                engine.beatPosition = clockBase + (double) ++clockSamples * block.beatsPerSample;
            }

            // Runs on without held notes too, unlike the beat position.
            ++engine.sampleClock;
        }

        publishSnapshot();
    }

    // Sends the input on unchanged and notes which keys are still on, per channel, so that their
    // release can be matched once the arpeggiator takes over again.
    void ArpRenderer::processBypassed (const juce::MidiBuffer& input, BoundedMidiWriter& output) noexcept
    {
        sendOwedNoteOffs (output);
        for (int i = 0; i < engine.numSounding; ++i)
            output.noteOff (engine.sounding[(size_t) i].note, 0);
        // Cleared before the reset, which would otherwise book the same notes as owed and switch
        // them off a second time in the next block.
        engine.numSounding = 0;
        engine.resetRuntimeState();

        for (const auto metadata : input)
        {
            const auto* data = metadata.data;
            // A message that passThrough() reports as not sent leaves the record alone, and one
            // under three bytes cannot be a note.
            if (! output.passThrough (data, metadata.numBytes, std::max (0, metadata.samplePosition)) || metadata.numBytes < 3)
                continue;

            const auto kind = data[0] & 0xf0;
            // The low four bits of the status byte are the channel: 0x99 is a note-on on channel
            // 10 and sets bit 9.
            const auto channelBit = (juce::uint16) (1u << (data[0] & 0x0f));
            auto& channels = engine.passedThroughChannels[(size_t) (data[1] & 0x7f)];
            if (kind == 0x90 && data[2] > 0)
                channels |= channelBit;
            else if (kind == 0x80 || kind == 0x90)
                channels &= (juce::uint16) ~channelBit;
        }

        publishSnapshot();
    }

    //==============================================================================
    void ArpRenderer::sendOwedNoteOffs (BoundedMidiWriter& output) noexcept
    {
        // The flag saves scanning 128 entries in every block.
        if (! engine.hasOwedNoteOffs)
            return;

        for (int note = 0; note < 128; ++note)
        {
            if (engine.owedNoteOffs[(size_t) note])
            {
                output.noteOff (note, 0);
                engine.owedNoteOffs[(size_t) note] = false;
            }
        }
        engine.hasOwedNoteOffs = false;
    }

    // Sorts the input into events for the engine and messages for the output. Notes are recorded
    // and held back, pedal and all-notes-off controllers do both, and the rest passes straight
    // through. Returns the number of events stored, in input order; those beyond maxInputEvents
    // are not recorded.
    int ArpRenderer::recordInput (const juce::MidiBuffer& input, BoundedMidiWriter& output, int numSamples) noexcept
    {
        int numEvents = 0;
        const auto record = [this, &numEvents] (int offset, int type, int note, float velocity)
        {
            if (numEvents < maxInputEvents)
                engine.events[(size_t) numEvents++] = { offset, type, note, velocity };
        };

        for (const auto metadata : input)
        {
            const auto offset = juce::jlimit (0, std::max (0, numSamples - 1), metadata.samplePosition);
            const auto* data = metadata.data;
            // Short messages get kind 0, so the tests below do not read data bytes that are not
            // there.
            const auto kind = metadata.numBytes >= 3 ? (data[0] & 0xf0) : 0;

            if (kind == 0x90 && data[2] > 0)
            {
                // The floor lifts very soft keys: velocity 1 would be 0.008 and becomes 0.05.
                record (offset, InputEvent::noteOn, data[1], juce::jlimit (0.05f, 1.0f, (float) data[2] / 127.0f));
                continue;
            }

            // Also catches the note-on with velocity 0, which the branch above let fall through.
            if (kind == 0x80 || kind == 0x90)
            {
                record (offset, InputEvent::noteOff, data[1], 0.0f);
                continue;
            }

            // Controller 64 is the sustain pedal, down from 64 upwards; 123 is all notes off and
            // 120 all sound off.
            if (kind == 0xb0 && data[1] == 64)
                record (offset, data[2] >= 64 ? InputEvent::pedalDown : InputEvent::pedalUp, 0, 0.0f);
            else if (kind == 0xb0 && (data[1] == 123 || data[1] == 120))
                record (offset, InputEvent::allNotesOff, 0, 0.0f);

            output.passThrough (data, metadata.numBytes, offset);
        }

        return numEvents;
    }

    // Replays the recorded notes, since recordInput() kept them from the output. Pedal events need
    // nothing more here because they have already passed through.
    void ArpRenderer::runDisabled (BoundedMidiWriter& output, int numEvents) noexcept
    {
        for (int i = 0; i < engine.numSounding; ++i)
            output.noteOff (engine.sounding[(size_t) i].note, 0);
        // As in processBypassed(), emptied first so that the reset does not owe these note-offs
        // again.
        engine.numSounding = 0;
        engine.resetRuntimeState();

        for (int i = 0; i < numEvents; ++i)
        {
            const auto& event = engine.events[(size_t) i];
            auto& channels = engine.passedThroughChannels[(size_t) event.note];
            // The channel bit is set together with the note-on, so a note dropped for lack of room
            // leaves no release to send later.
            if (event.type == InputEvent::noteOn && output.hasRoomForNote())
            {
                output.noteOn (event.note, midiVelocity (event.velocity), event.offset);
                channels |= 1;
            }
            else if (event.type == InputEvent::noteOff)
            {
                output.noteOff (event.note, event.offset);
                channels &= (juce::uint16) ~1u;
            }
        }
    }

    // Switching hold off arrives as a changed setting and not as an event, so each block checks
    // for latched notes whose keys are up. The early returns leave the play order alone when
    // nothing was removed.
    void ArpRenderer::releaseLatchedNotes (BoundedMidiWriter& output) noexcept
    {
        if (engine.hold.load (std::memory_order_relaxed) || engine.sustain || engine.numHeld == 0)
            return;

        const auto before = engine.numHeld;
        removeReleasedNotes();
        if (engine.numHeld == before)
            return;

        const auto wasActive = engine.active;
        engine.rebuildOrder();
        engine.active = engine.numHeld > 0;
        if (wasActive && ! engine.active)
            stopOutput (output, 0);
    }

    //==============================================================================
    void ArpRenderer::applyEvent (const InputEvent& event, BoundedMidiWriter& output, int sample) noexcept
    {
        // The event changes the held notes first; order and active are then derived from them in
        // one place below.
        switch (event.type)
        {
            case InputEvent::noteOn:    noteOn (event.note, event.velocity); break;
            case InputEvent::noteOff:
                noteOff (event.note);
                // The key may have gone down while the engine was disabled or bypassed. Its note
                // is not in the sounding list, so without this it would hang.
                releasePassedThrough (event.note, output, sample);
                break;
            case InputEvent::pedalDown: engine.sustain = true; break;
            case InputEvent::pedalUp:
                engine.sustain = false;
                if (! engine.hold.load (std::memory_order_relaxed))
                    removeReleasedNotes();
                break;
            case InputEvent::allNotesOff:
                // Hosts send this when their transport stops: the arpeggio
                // ends there, latched notes included.
                engine.numHeld = 0;
                engine.keysDown = 0;
                break;
            default: break;
        }

        // Read before active is overwritten, to tell a start or a stop from a change within a
        // running arpeggio.
        const auto wasActive = engine.active;
        engine.rebuildOrder();
        engine.active = engine.numHeld > 0;

        if (! wasActive && engine.active)
        {
            // The first key restarts the clock at beat 0, where step 0 is due, so it sounds on
            // this very sample. Keys added later leave the clock alone and join the running
            // pattern.
            clockBase = 0.0;
            clockSamples = 0;
            engine.beatPosition = 0.0;
            engine.stepCounter = 0;
            engine.clockStepBeats = block.stepBeats;
        }
        else if ((wasActive && ! engine.active) || event.type == InputEvent::allNotesOff)
        {
            // All-notes-off also clears the output when nothing was active.
            stopOutput (output, sample);
        }
    }

    void ArpRenderer::noteOn (int note, float velocity) noexcept
    {
        // With 60 64 67 latched and no key down, pressing 62 leaves 62 alone in the list; 65
        // pressed while 62 is down is added to it. The arpeggio counts as active throughout, so
        // its clock does not restart.
        if ((engine.hold.load (std::memory_order_relaxed) || engine.sustain) && engine.keysDown == 0)
            engine.numHeld = 0;   // a new chord replaces the latched one

        // A note already in the list is updated in place and keeps its position, so each note
        // number appears once.
        auto* end = engine.heldNotes.begin() + engine.numHeld;
        auto* found = std::find_if (engine.heldNotes.begin(), end, [note] (const HeldNote& held) { return held.note == note; });

        if (found != end)
            *found = { note, velocity, true };
        else if (engine.numHeld < maxHeld)
            engine.heldNotes[(size_t) engine.numHeld++] = { note, velocity, true };

        ++engine.keysDown;
    }

    // While hold or the pedal is on, the entry stays and is just marked as up. Otherwise the last
    // entry moves into its slot, so the list has no gaps.
    void ArpRenderer::noteOff (int note) noexcept
    {
        for (int i = 0; i < engine.numHeld; ++i)
        {
            auto& held = engine.heldNotes[(size_t) i];
            if (held.note != note)
                continue;

            // A latched note whose key is already up must not lower the key count a second time.
            if (held.down)
            {
                held.down = false;
                if (engine.keysDown > 0)
                    --engine.keysDown;
            }

            if (! engine.hold.load (std::memory_order_relaxed) && ! engine.sustain)
                held = engine.heldNotes[(size_t) --engine.numHeld];
            return;
        }
    }

    // Sends one note-off for each channel bit and clears it, so a second release sends nothing.
    // Bits 0x0201 stand for channels 1 and 10.
    void ArpRenderer::releasePassedThrough (int note, BoundedMidiWriter& output, int sample) noexcept
    {
        auto& channels = engine.passedThroughChannels[(size_t) (note & 0x7f)];
        for (int channel = 0; channels != 0 && channel < 16; ++channel)
        {
            if ((channels & (1u << channel)) != 0)
            {
                output.noteOff (note, sample, channel + 1);
                channels &= (juce::uint16) ~(1u << channel);
            }
        }
    }

    void ArpRenderer::removeReleasedNotes() noexcept
    {
        for (int i = 0; i < engine.numHeld;)
        {
            // The index stays put after a removal, because the entry moved into the slot has not
            // been looked at yet.
            if (! engine.heldNotes[(size_t) i].down)
                engine.heldNotes[(size_t) i] = engine.heldNotes[(size_t) --engine.numHeld];
            else
                ++i;
        }
    }

    //==============================================================================
    void ArpRenderer::updateNextDue() noexcept
    {
        // The maximum stands for nothing waiting, which sampleClock does not reach in practice.
        nextDue = std::numeric_limits<int64_t>::max();
        for (int i = 0; i < engine.numSounding; ++i)
            nextDue = std::min (nextDue, engine.sounding[(size_t) i].offAt);
        for (int i = 0; i < engine.numPending; ++i)
            nextDue = std::min (nextDue, engine.pending[(size_t) i].onAt);
    }

    void ArpRenderer::sendDueNoteOffs (BoundedMidiWriter& output, int sample) noexcept
    {
        for (int i = 0; i < engine.numSounding;)
        {
            // Less-or-equal rather than equal, so an entry that was passed over is still switched
            // off at the next scan.
            if (engine.sounding[(size_t) i].offAt <= engine.sampleClock)
            {
                output.noteOff (engine.sounding[(size_t) i].note, sample);
                engine.sounding[(size_t) i] = engine.sounding[(size_t) --engine.numSounding];
            }
            else
            {
                ++i;
            }
        }
    }

    void ArpRenderer::startDueRepeats (BoundedMidiWriter& output, int sample) noexcept
    {
        for (int i = 0; i < engine.numPending;)
        {
            // A copy, not a reference: the slot is overwritten before the note is played.
            const auto repeat = engine.pending[(size_t) i];
            if (repeat.onAt <= engine.sampleClock)
            {
                engine.pending[(size_t) i] = engine.pending[(size_t) --engine.numPending];
                playNote (output, repeat.note, std::min (127, repeat.velocity), repeat.gateSamples, sample);
            }
            else
            {
                ++i;
            }
        }
    }

    // Ends a note that is about to be struck again. This keeps note-ons and note-offs paired, and
    // drops the old off time, which would otherwise cut the new note short.
    void ArpRenderer::switchOffSounding (BoundedMidiWriter& output, int note, int sample) noexcept
    {
        for (int i = 0; i < engine.numSounding;)
        {
            if (engine.sounding[(size_t) i].note == note)
            {
                output.noteOff (note, sample);
                engine.sounding[(size_t) i] = engine.sounding[(size_t) --engine.numSounding];
            }
            else
            {
                ++i;
            }
        }
    }

    // Checks range and room before touching anything, so a note that cannot be played does not
    // silence one that is sounding.
    void ArpRenderer::playNote (BoundedMidiWriter& output, int note, int velocity, int gateSamples, int sample) noexcept
    {
        // Octave copies above the MIDI range are rests: a note number is never wrapped.
        if (note < 0 || note > 127 || ! output.hasRoomForNote())
            return;

        switchOffSounding (output, note, sample);
        output.noteOn (note, velocity, sample);
        // Since switchOffSounding() leaves one entry per note number, at most 128 of the 256 slots
        // are in use.
        if (engine.numSounding < maxSounding)
            engine.sounding[(size_t) engine.numSounding++] = { note, engine.sampleClock + gateSamples };
        // The new off time may be earlier than anything already waiting.
        nextDue = std::min (nextDue, engine.sampleClock + gateSamples);
    }

    // Ends sounding notes now and drops waiting repeats, which would otherwise play on after the
    // keys are gone.
    void ArpRenderer::stopOutput (BoundedMidiWriter& output, int sample) noexcept
    {
        for (int i = 0; i < engine.numSounding; ++i)
            output.noteOff (engine.sounding[(size_t) i].note, sample);
        engine.numSounding = 0;
        engine.numPending = 0;
        engine.currentStep = -1;
        engine.currentOrderIndex = -1;
        nextDue = std::numeric_limits<int64_t>::max();
    }

    // Swing delays the odd steps by a fraction of a step and leaves the even ones on the grid. At
    // 1/16 with swing 0.5, step 3 moves from beat 0.75 to 0.875.
    double ArpRenderer::stepStartBeat (int64_t step) const noexcept
    {
        auto beat = (double) step * block.stepBeats;
        if ((step & 1) != 0 && block.swing > 0.0f)
            beat += (double) block.swing * block.stepBeats;
        return beat;
    }

    bool ArpRenderer::isDue (int64_t step) const noexcept
    {
        // A step whose time lies within a billionth of a beat after this
        // sample's beat belongs to this sample.
        return engine.beatPosition >= stepStartBeat (step) - 1.0e-9;
    }

    void ArpRenderer::startStep (BoundedMidiWriter& output, int sample) noexcept
    {
        // Advances even for a step that is off, so rests take up time. The same count drives
        // pattern and play order, which may differ in length: with 8 steps and 3 notes, count 8
        // plays step 0 with order entry 2.
        const auto k = engine.stepCounter++;
        const auto stepIndex = (int) nonNegativeModulo (k, block.numSteps);
        engine.currentStep = stepIndex;

        const auto& step = engine.steps[(size_t) stepIndex];
        if (! step.isOn())
        {
            engine.currentOrderIndex = -1;
            return;
        }

        const auto ratchets = juce::jlimit (1, 4, step.ratchetCount());
        // Each ratchet gets an equal share of the step and the gate applies to that share: 5512.5
        // samples with 4 ratchets give 1378.125, and gate 0.7 holds each note for 964. The minimum
        // of 1 puts the note-off at least a sample after its note-on.
        const auto slot = block.stepSamples / ratchets;
        const auto gateSamples = std::max (1, (int) (slot * block.gate));
        const auto stepVelocity = step.velocity();

        // A half-open range of order entries: the whole list for a chord, otherwise one entry.
        int first = 0, last = 0;
        if (block.direction == chord)
        {
            last = engine.orderLength;
            engine.currentOrderIndex = -1;
        }
        else
        {
            // nextInt() and the modulo both need a length above zero, which process() checks
            // before starting a step.
            first = block.direction == randomNote ? engine.random.nextInt (engine.orderLength)
                                                  : (int) nonNegativeModulo (k, engine.orderLength);
            last = first + 1;
            engine.currentOrderIndex = first;
        }

        for (int index = first; index < last; ++index)
        {
            const auto note = engine.order[(size_t) index];
            // A step at 0.8 and a key at 0.5 give 0.4, which is MIDI velocity 51.
            const auto velocity = midiVelocity (std::min (1.0f, stepVelocity * engine.orderVelocity[(size_t) index]));
            playNote (output, note, velocity, gateSamples, sample);

            // playNote() has skipped this octave copy, so its repeats would just take up waiting
            // slots.
            if (note > 127)
                continue;

            for (int repeat = 1; repeat < ratchets && engine.numPending < maxPending; ++repeat)
            {
                // Rounded from the step's start for each repeat, so errors do not add up: 1378.125
                // gives offsets 1378, 2756 and 4134.
                const auto onAt = engine.sampleClock + (int64_t) std::llround (slot * repeat);
                engine.pending[(size_t) engine.numPending++] = { note, velocity, onAt, gateSamples };
                nextDue = std::min (nextDue, onAt);
            }
        }
    }

    //==============================================================================
    void ArpRenderer::publishSnapshot() noexcept
    {
        // If the display is copying, the previous snapshot stays for another block, so the audio
        // thread does not wait.
        int expected = 0;
        if (! engine.snapshotLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
            return;

        auto& shown = engine.snapshot;
        shown.numHeld = std::min (engine.numHeld, maxHeld);
        for (int i = 0; i < shown.numHeld; ++i)
            shown.held[(size_t) i] = engine.heldNotes[(size_t) i].note;
        // Sorts the copy; heldNotes itself must keep its order for the as-played direction.
        std::sort (shown.held.begin(), shown.held.begin() + shown.numHeld);

        shown.orderLength = std::min (engine.orderLength, maxOrder);
        std::copy (engine.order.begin(), engine.order.begin() + shown.orderLength, shown.order.begin());

        if (shown.orderLength > 0)
        {
            // The order can hold octave copies above 127, since playNote() filters them and
            // rebuildOrder() does not.
            shown.lowNote = *std::min_element (shown.order.begin(), shown.order.begin() + shown.orderLength);
            shown.highNote = *std::max_element (shown.order.begin(), shown.order.begin() + shown.orderLength);
        }
        else
        {
            shown.lowNote = 60;
            shown.highNote = 72;
        }
        // Keeps the range at least one semitone wide: a lone note 60 gives 60 to 61.
        if (shown.highNote <= shown.lowNote)
            shown.highNote = shown.lowNote + 1;

        shown.currentStep = engine.currentStep;
        shown.currentOrderIndex = engine.currentOrderIndex;
        shown.active = engine.active;
        engine.publishedActive.store (engine.active);
        // Comes last, so its release makes all the fields above visible to the next reader that
        // takes the lock.
        engine.snapshotLock.exchange (0, std::memory_order_release);
    }
}
