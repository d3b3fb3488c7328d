#include "project/MidiThumbnail.h"

#include <algorithm>

namespace
{
/** The bytes a MidiBuffer keeps of a message: a system exclusive up to its
    end byte, a channel or system message its own length, nothing without a status. */
int eventLength (const juce::MidiMessage& m)
{
    const auto* d = m.getRawData();
    const int size = m.getRawDataSize();

    if (size <= 0 || d[0] < 0x80)
        return 0;

    if (d[0] == 0xF0 || d[0] == 0xF7)
    {
        int i = 1;

        while (i < size)
            if (d[i++] == 0xF7)
                break;

        return i;
    }

    if (d[0] == 0xFF)
        return size;

    return juce::jmin (size, juce::MidiMessage::getMessageLengthFromFirstByte (d[0]));
}
} // namespace

void MidiThumbnail::addMessage (int samplePosition, const juce::MidiMessage& message)
{
    const juce::ScopedLock scope (lock);
    events.addEvent (message, samplePosition);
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
    std::vector<std::pair<int, const juce::MidiMessage*>> ordered;
    ordered.reserve (messages.size());

    for (const auto& m : messages)
        ordered.push_back ({ (int) m.getTimeStamp(), &m });

    std::stable_sort (ordered.begin(), ordered.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    // MidiBuffer::addEvent searches from the start for each event; appending in
    // time order to its raw data (time, size, bytes per event) gives the same
    // buffer without the search.
    juce::MidiBuffer built;
    built.data.ensureStorageAllocated ((int) (ordered.size() * 9));
    juce::int64 highest = 0;

    for (const auto& [position, message] : ordered)
    {
        const int length = eventLength (*message);

        if (length <= 0)
            continue;

        const auto size = (juce::uint16) length;
        const auto start = built.data.size();
        built.data.insertMultiple (start, 0, (int) (sizeof (juce::int32) + sizeof (juce::uint16) + size));
        auto* d = built.data.begin() + start;
        juce::writeUnaligned<juce::int32> (d, position);
        juce::writeUnaligned<juce::uint16> (d + sizeof (juce::int32), size);
        std::memcpy (d + sizeof (juce::int32) + sizeof (juce::uint16), message->getRawData(), size);
        highest = juce::jmax (highest, (juce::int64) position);
    }

    {
        const juce::ScopedLock scope (lock);
        events.swapWith (built);
        highestPosition = highest;
        lastPosition = (int) highestPosition;
    }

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
