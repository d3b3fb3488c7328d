/*
 * Feeds a processor with queued MIDI and records the MIDI it returns, so tests can check events to
 * the sample. Tests queue notes and controllers at absolute sample times, then call run, which
 * cuts the span into blocks. Each block turns absolute times into offsets from the shared position
 * and turns output offsets back. Notes and other messages are collected separately, and the query
 * methods work on the notes recorded so far. Input must be queued before its block is run.
 */
#pragma once

#include "RIF1AudioProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

/** Drives a RIF1AudioProcessor block by block at a fake host position and
    collects what it sends, with absolute sample times. */
class ArpTestRig
{
public:
    struct Event
    {
        int64_t time;
        bool on;
        int note;
        int velocity;
        int channel;
    };

    class FakePlayHead : public juce::AudioPlayHead
    {
    public:
        /* An empty value gives a position without a tempo, while 0 is passed on as a tempo of 0,
           so tests can tell the two cases apart. */
        std::optional<double> bpm { 120.0 };
        bool playing = true;
        bool present = true;

        juce::Optional<PositionInfo> getPosition() const override
        {
            /* Without a position the tempo and playing flags are never looked at. */
            if (! present)
                return {};
            PositionInfo info;
            if (bpm)
                info.setBpm (*bpm);
            info.setIsPlaying (playing);
            return info;
        }
    };

    explicit ArpTestRig (double sampleRate = 48000.0, int blockSize = 512)
        : rate (sampleRate), block (blockSize)
    {
        /* The processor is already prepared when a test gets the rig, so engine settings changed
           afterwards take effect without another prepare unless the test calls one. */
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (rate, block);
    }

    /* The play head belongs to the rig, so the processor must not be left holding its pointer. */
    ~ArpTestRig() { processor.setPlayHead (nullptr); }

    void noteOn (int64_t time, int note, int velocity = 100, int channel = 1)
    {
        input.push_back ({ time, juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity) });
    }

    void noteOff (int64_t time, int note, int channel = 1)
    {
        input.push_back ({ time, juce::MidiMessage::noteOff (channel, note) });
    }

    void controller (int64_t time, int number, int value, int channel = 1)
    {
        input.push_back ({ time, juce::MidiMessage::controllerEvent (channel, number, value) });
    }

    /** Runs exactly the given number of samples, in blocks of the rig's size (the last one shorter). */
    void run (int64_t samples, bool bypassed = false)
    {
        const auto end = now + samples;
        while (now < end)
            runBlock ((int) std::min<int64_t> (block, end - now), bypassed);
    }

    void runBlock (int length, bool bypassed = false)
    {
        juce::AudioBuffer<float> audio (2, length);
        audio.clear();
        juce::MidiBuffer midi;
        /* The window is half open: with blocks of 512, an event at 512 goes into the second block
           at offset 0, so none is delivered twice. Events at the same sample keep the order in
           which they were queued. */
        for (const auto& [time, message] : input)
            if (time >= now && time < now + length)
                midi.addEvent (message, (int) (time - now));

        if (bypassed)
            processor.processBlockBypassed (audio, midi);
        else
            processor.processBlock (audio, midi);

        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            const auto time = now + metadata.samplePosition;
            /* JUCE counts a note-on with velocity 0 as a note-off here, so it is recorded with on
               set to false. */
            if (message.isNoteOnOrOff())
                events.push_back ({ time, message.isNoteOn(), message.getNoteNumber(), message.getVelocity(), message.getChannel() });
            else
                others.push_back ({ time, message });
        }
        /* Moves on only after the output was stamped, because both conversions above need the
           block's start. */
        now += length;
    }

    std::vector<Event> noteOns() const
    {
        std::vector<Event> ons;
        for (const auto& event : events)
            if (event.on)
                ons.push_back (event);
        return ons;
    }

    std::vector<int64_t> noteOnTimes() const
    {
        std::vector<int64_t> times;
        for (const auto& event : noteOns())
            times.push_back (event.time);
        return times;
    }

    /** Length of each note-on until its note's next note-off. */
    std::vector<int64_t> noteLengths() const
    {
        std::vector<int64_t> lengths;
        /* Keyed by note number alone, so channels are not told apart. Lengths come out in the
           order the notes end, and a note still sounding adds no entry. */
        std::map<int, int64_t> started;
        for (const auto& event : events)
        {
            if (event.on)
                started[event.note] = event.time;
            else if (started.count (event.note) != 0)
            {
                lengths.push_back (event.time - started[event.note]);
                started.erase (event.note);
            }
        }
        return lengths;
    }

    /** Every note-on is on channel 1 and is switched off before the same
        note starts again, and nothing is left sounding. */
    void expectEveryNoteSwitchedOff (const char* what) const
    {
        /* A note not seen before reads as false, so its first note-on passes. A note-off for a
           silent note is accepted too. */
        std::map<int, bool> sounding;
        for (const auto& event : events)
        {
            EXPECT_EQ (event.channel, 1) << what << " at " << event.time;
            if (event.on)
            {
                EXPECT_FALSE (sounding[event.note]) << what << ": note " << event.note << " on twice at " << event.time;
                sounding[event.note] = true;
            }
            else
            {
                sounding[event.note] = false;
            }
        }
        for (const auto& [note, isOn] : sounding)
            EXPECT_FALSE (isOn) << what << ": note " << note << " never switched off";
    }

    FakePlayHead playHead;
    RIF1AudioProcessor processor;
    /* Bound to a member of the processor, so it must stay declared after it. */
    RIF1::ArpEngine& engine = processor.engine;
    double rate;
    int block;
    int64_t now = 0;
    /* Entries are never removed; those timed before the current position are simply no longer
       matched. */
    std::vector<std::pair<int64_t, juce::MidiMessage>> input;
    std::vector<Event> events;
    std::vector<std::pair<int64_t, juce::MidiMessage>> others;
};
