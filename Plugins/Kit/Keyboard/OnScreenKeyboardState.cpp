/*
 * Carries notes both ways between the display and the audio thread. Keys pressed on the display
 * arrive through the listener callbacks, wait in keyQueue and are added to the next block; host
 * notes found in a block set bits in hostHeldChannels, and showHostNotes plays the differences
 * into the display. Those changes call the same listener callbacks, so showingHostNotes keeps host
 * notes from being queued back to the synth.
 */
#include "OnScreenKeyboardState.h"

OnScreenKeyboardState::OnScreenKeyboardState()
{
    display.addListener (this);
}

OnScreenKeyboardState::~OnScreenKeyboardState()
{
    display.removeListener (this);
}

void OnScreenKeyboardState::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    // The display also turns keys on for the host's notes; those are not played again.
    if (! showingHostNotes)
        queue (juce::MidiMessage::noteOn (midiChannel, midiNoteNumber, velocity));
}

void OnScreenKeyboardState::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    if (! showingHostNotes)
        queue (juce::MidiMessage::noteOff (midiChannel, midiNoteNumber, velocity));
}

void OnScreenKeyboardState::queue (const juce::MidiMessage& message) noexcept
{
    // The scope publishes the event when it is destroyed, after the bytes below are written.
    const auto scope = keyQueue.write (1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
    {
        droppedKeyEvents.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    auto& event = keyEvents[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    const auto* raw = message.getRawData();
    for (size_t i = 0; i < 3; ++i)
        event.bytes[i] = raw[i];
}

void OnScreenKeyboardState::noteHostEvent (const juce::MidiMessage& message) noexcept
{
    const auto channel = message.getChannel();
    if (channel < 1 || channel > 16)
        return;   // not a channel message

    const auto channelBit = (std::uint16_t) (1u << (channel - 1));
    // A note-on with velocity 0 counts as a note-off here. Channel 10 uses bit 9, 0x200.
    if (message.isNoteOn())
        hostHeldChannels[(size_t) message.getNoteNumber()].fetch_or (channelBit, std::memory_order_relaxed);
    else if (message.isNoteOff())
        hostHeldChannels[(size_t) message.getNoteNumber()].fetch_and ((std::uint16_t) ~channelBit, std::memory_order_relaxed);
    else if (message.isAllNotesOff() || message.isAllSoundOff())
        for (auto& key : hostHeldChannels)
            key.fetch_and ((std::uint16_t) ~channelBit, std::memory_order_relaxed);
}

void OnScreenKeyboardState::processNextMidiBuffer (juce::MidiBuffer& midi) noexcept
{
    // Host events are noted before the queued keys are added, or the display's own keys would be
    // taken for the host's. Messages over three bytes hold no note, and copying them could
    // allocate.
    for (const auto metadata : midi)
        if (metadata.numBytes <= 3)
            noteHostEvent (metadata.getMessage());

    const auto scope = keyQueue.read (keyQueue.getNumReady());
    scope.forEach ([&] (int index) { midi.addEvent (keyEvents[(size_t) index].bytes, 3, 0); });
}

void OnScreenKeyboardState::reset() noexcept
{
    // The temporary scope ends at once, which frees the waiting entries unread.
    keyQueue.read (keyQueue.getNumReady());
    // hostChannelsShown stays as it is, so the next showHostNotes sees the difference and darkens
    // the keys still lit.
    for (auto& key : hostHeldChannels)
        key.store (0, std::memory_order_relaxed);
}

void OnScreenKeyboardState::showHostNotes()
{
    const juce::ScopedValueSetter<bool> showing (showingHostNotes, true);
    for (int note = 0; note < 128; ++note)
    {
        // Loaded once, so the comparison and the stored copy agree; a later change waits for the
        // next call.
        const auto held = hostHeldChannels[(size_t) note].load (std::memory_order_relaxed);
        auto& shown = hostChannelsShown[(size_t) note];
        if (held == shown)
            continue;

        // With held 0b101 and shown 0b110, channel 1 goes on, channel 2 goes off and channel 3 is
        // left alone.
        for (int channel = 1; channel <= 16; ++channel)
        {
            const auto bit = (std::uint16_t) (1u << (channel - 1));
            if ((held & bit) != 0 && (shown & bit) == 0)
                display.processNextMidiEvent (juce::MidiMessage::noteOn (channel, note, 1.0f));
            else if ((held & bit) == 0 && (shown & bit) != 0)
                display.processNextMidiEvent (juce::MidiMessage::noteOff (channel, note));
        }
        shown = held;
    }
}
