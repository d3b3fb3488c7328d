#include "project/MidiThumbnail.h"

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
