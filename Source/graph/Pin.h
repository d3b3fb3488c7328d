#pragma once

#include "graph/AudioProcessorModule.h"
#include "graph/Terminal.h"
#include "graph/Vector3.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

class Event;
class EventListener;
struct Geometry;

/** One input or output of a module: the end point of cables and the place
    where audio blocks, values, per-note data and events pass between modules.

    Link rule: an event link is held by the OUTPUT pin (its targets), every
    other link by the INPUT pin (its source); see connections.

    Threads: the audio thread reads and writes values, buffers and per-note
    data while modules process and sends events; the message thread changes
    links under the AudioManager engine lock. Pins take no lock and never
    allocate audio memory after construction. */
class Pin : public juce::ChangeBroadcaster,
            public AudioProcessorModule,
            public Terminal,
            public juce::ChangeListener
{
public:
    /** Frames per channel in every pin buffer: the longest block a module may
        be handed. The engine must split longer device blocks. */
    static constexpr int maxBlockSize = 1024;
    static constexpr int numBufferChannels = 2;

    /** Entries of the per-note arrays, indexed by MIDI note number. */
    static constexpr int numNotes = 128;

    /** Terminal links only climb out of nested sub-patches; walks along them
        stop after this many steps, so a damaged patch whose links form a loop
        cannot hang the audio thread. */
    static constexpr int maxTerminalLinkHops = 256;

    static constexpr bool isValidNote (int note) noexcept { return note >= 0 && note < numNotes; }

    explicit Pin (Terminal::TType pinType);
    ~Pin() override;

    virtual juce::String getDescription();

    /** Does nothing: a pin itself does not process samples. */
    void process (const float* input, float* output, int numSamples) override;

    /** Takes the name of a component and the type of a terminal that it listens
        to (a container pin follows the terminal module standing for it). */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The value as seen through terminal links: follows each link whose pin has
        exactly one connection and returns the value where the walk stops. */
    float getValue() const noexcept;

    /** Sends the event to every linked pin and every listener, each getting a
        copy of its own, then deletes the event given. Takes ownership; null is
        ignored. Runs on the caller's thread. */
    void sendEvent (Event* event);

    /** Registers a receiver (no duplicate check; not owned). */
    void addEventListener (EventListener* listener);

    /** Per-note access that ignores notes outside 0...127. setNoteData returns
        false (and writes nothing) for such a note; the readers return 0/false. */
    bool setNoteData (int noteNumber, float noteValue, bool enabled) noexcept;
    float getNoteData (int noteNumber) const noexcept;
    bool isNoteEnabled (int noteNumber) const noexcept;

    int x = 0;
    juce::int64 index = 0;  // module index x 100 + position from 1
    int y = 0;
    Terminal::TDirection direction = Terminal::IN;

    std::vector<EventListener*> listeners;  // not owned

    std::atomic<float> value { 0.0f };
    float data[numNotes] {};          // per-note values
    bool dataEnabled[numNotes] {};    // per-note flags: the note is active

    bool selected = false;  // picked for wiring
    juce::String name;
    std::atomic<int> note { 0 };  // note number that goes with value

    Pin* terminalLink = nullptr;     // on pin 0 of a terminal module: the container pin it stands for
    std::vector<Pin*> connections;   // linked pins by the link rule; not owned

    std::unique_ptr<juce::AudioBuffer<float>> buffer;  // 2 x maxBlockSize, whatever the type

    // Vector and mesh pins: the producer writes its current result in every
    // block and consumers read it in theirs, all on the audio thread. A mesh
    // is shared: it stays alive while any pin or module still holds it, so a
    // replaced one is never freed under a reader and its address cannot come
    // back as a new mesh while an old holder compares against it.
    Vector3 vectorValue;
    std::shared_ptr<const Geometry> mesh;

    std::atomic<juce::int64> lastEventTime { 0 };  // millisecond counter at the last sendEvent
    std::atomic<float> activityLevel { 0.0f };     // audio peak kept by the patch editor for display

    juce::String description;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pin)
};
