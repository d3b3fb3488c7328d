#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

/** The on-screen keyboard of a synthesizer, shared between its editor and its
    audio thread without a lock.

    The editor's juce::MidiKeyboardComponent plays and shows getDisplayState()
    on the message thread. The keys it presses and releases go to the audio
    thread through a single-producer, single-consumer queue and reach the synth
    at the start of the next block, in the order they were played; when the
    queue is full (no block ran for a long time), further presses are dropped
    rather than waited for. The notes the host plays are noted per key and
    channel in atomics, which showHostNotes() brings to the display on the
    message thread.

    processNextMidiBuffer runs on the audio thread; reset where processing is
    stopped (prepareToPlay); everything else on the message thread. */
class OnScreenKeyboardState : private juce::MidiKeyboardState::Listener
{
public:
    static constexpr int queueSize = 256;

    OnScreenKeyboardState();
    ~OnScreenKeyboardState() override;

    /** The state the on-screen keyboard plays and shows. Message thread only. */
    juce::MidiKeyboardState& getDisplayState() noexcept { return display; }

    /** Notes the host's note events in the block for the display, then adds
        the keys played since the last block at its first sample, in order.
        Audio thread; takes no lock. */
    void processNextMidiBuffer (juce::MidiBuffer& midi) noexcept;

    /** Lights and darkens the keys the host pressed and released since the last call. */
    void showHostNotes();

    /** Forgets the keys waiting for a block and the notes the host holds. Not
        while a block runs (call it from prepareToPlay). */
    void reset() noexcept;

    /** Keys played while the queue was full, which the synth never got. */
    int getDroppedKeyEvents() const noexcept { return droppedKeyEvents.load (std::memory_order_relaxed); }

private:
    struct KeyEvent
    {
        std::uint8_t bytes[3];
    };

    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void queue (const juce::MidiMessage&) noexcept;
    void noteHostEvent (const juce::MidiMessage&) noexcept;

    juce::MidiKeyboardState display;
    juce::AbstractFifo keyQueue { queueSize };
    std::array<KeyEvent, (size_t) queueSize> keyEvents {};
    std::atomic<int> droppedKeyEvents { 0 };

    // One bit per MIDI channel (bit 0 is channel 1) for every key the host holds.
    std::array<std::atomic<std::uint16_t>, 128> hostHeldChannels {};
    std::array<std::uint16_t, 128> hostChannelsShown {};   ///< message thread
    bool showingHostNotes = false;                          ///< message thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnScreenKeyboardState)
};
