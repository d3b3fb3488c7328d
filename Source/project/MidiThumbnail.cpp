/*
 * Keeps a lock-guarded, time-ordered copy of MIDI events together with the furthest position they
 * reach. Events arrive singly or as a whole replacement list, and readers get copies, so no
 * reference into the buffer leaves the lock. Each change then posts a repaint to the message
 * thread.
 */
#include "project/MidiThumbnail.h"

#include <algorithm>

void MidiThumbnail::addMessage (int samplePosition, const juce::MidiMessage& message)
{
    const juce::ScopedLock scope (lock);
    events.addEvent (message, samplePosition);
    // The mark starts at 0 and only rises here, so an event at a negative position leaves it
    // alone.
    highestPosition = juce::jmax (highestPosition, (juce::int64) samplePosition);
    lastPosition = (int) highestPosition;
    postRepaint();
}

void MidiThumbnail::removeAllMessages()
{
    const juce::ScopedLock scope (lock);
    events.clear();
    highestPosition = 0;
    lastPosition = 0;
    postRepaint();
}

void MidiThumbnail::setMessages (const std::vector<juce::MidiMessage>& messages)
{
    // Added one by one, each event would be placed by a scan from the
    // buffer's start (quadratic in the number of events). The events are
    // sorted once and written in the buffer's own layout: time (int32), size
    // (uint16), bytes, in time order.
    std::vector<std::pair<int, const juce::MidiMessage*>> ordered;
    ordered.reserve (messages.size());

    // Empty messages are skipped, and the cast drops the fraction: a time stamp of 99.7 is stored
    // at 99.
    for (const auto& message : messages)
        if (message.getRawDataSize() > 0)
            ordered.emplace_back ((int) message.getTimeStamp(), &message);

    // Stable, so events cut to the same position keep their list order, such as a note-off listed
    // before a note-on.
    std::stable_sort (ordered.begin(), ordered.end(),
                      [] (const auto& a, const auto& b) { return a.first < b.first; });

    juce::MidiBuffer filled;
    size_t bytes = 0;

    // A three-byte note message takes 4 + 2 + 3 = 9 bytes.
    for (const auto& entry : ordered)
        bytes += sizeof (juce::int32) + sizeof (juce::uint16) + (size_t) entry.second->getRawDataSize();

    filled.data.ensureStorageAllocated ((int) bytes);

    for (const auto& [position, message] : ordered)
    {
        juce::uint8 header[sizeof (juce::int32) + sizeof (juce::uint16)];
        const auto size = (juce::uint16) message->getRawDataSize();
        juce::writeUnaligned<juce::int32> (header, position);
        juce::writeUnaligned<juce::uint16> (header + sizeof (juce::int32), size);
        filled.data.addArray (static_cast<const juce::uint8*> (header), (int) sizeof (header));
        filled.data.addArray (static_cast<const juce::uint8*> (message->getRawData()), (int) size);
    }

    // Locked only from the swap on, so readers don't wait for the sort; the old events, now in
    // filled, are freed after the lock is released.
    const juce::ScopedLock scope (lock);
    events.swapWith (filled);
    highestPosition = ordered.empty() ? 0 : juce::jmax ((juce::int64) 0, (juce::int64) ordered.back().first);
    lastPosition = (int) highestPosition;
    postRepaint();
}

juce::MidiBuffer MidiThumbnail::copyEvents() const
{
    const juce::ScopedLock scope (lock);
    return events;
}

int MidiThumbnail::getLastPosition() const
{
    const juce::ScopedLock scope (lock);
    return lastPosition;
}

void MidiThumbnail::postRepaint()
{
    // The callback runs later, when the component may already be deleted, hence the safe pointer.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<MidiThumbnail> (this)]
    {
        if (safeThis != nullptr)
            safeThis->repaint();
    });
}

void MidiThumbnail::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::grey);
    g.drawRect (getLocalBounds(), 1);
    g.setColour (juce::Colours::orange);
    g.setFont (14.0f);
    g.drawText ("MidiThumbnail", getLocalBounds(), juce::Justification::centred, true);
}
