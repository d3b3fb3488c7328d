#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class Pin;

/** The record carried on event pins: a gate, note, controller, pitch-bend,
    clock, start or stop message. Always created on the heap; Pin::sendEvent
    gives every receiver its own copy and each receiver owns what it gets.
    Copies come from a lock-free pool (EventPool), so sending on the audio
    thread does not reach the system allocator; only a MIDI message longer
    than JUCE's inline storage (system exclusive) allocates its own data. */
class Event
{
public:
    enum Type
    {
        GATE = 0,
        NOTE = 1,
        CONTROLLER = 2,
        PITCH_BEND = 3,
        CLOCK = 4,
        START = 5,
        STOP = 6
    };

    Event() = default;

    /** Copies all fields of other, the MIDI message's data included. */
    explicit Event (const Event* other);

    Event (const Event&) = default;
    Event& operator= (const Event&) = default;
    ~Event() = default;

    static void* operator new (std::size_t bytes);
    static void operator delete (void* memory) noexcept;

    juce::MidiMessage message;
    int type = GATE;        // every creator sets it
    juce::String name;
    int number = 1;         // controller number
    int value = 0;          // velocity, note number, controller value or 14-bit bend
    int note = 0;           // note number of a gate; only 0...127 is a valid note
    Pin* source = nullptr;  // the pin that last sent the event
};
