#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The drawing copy of a MIDI region's events at their stored times. Never
    shown by itself: the region keeps its bounds on the region's geometry and
    draws note bars from a copy of its events. Message thread; the buffer is
    guarded by a lock that the region's paint takes only to copy it. */
class MidiThumbnail : public juce::Component
{
public:
    explicit MidiThumbnail (double sampleRateToUse) : sampleRate (sampleRateToUse) {}
    ~MidiThumbnail() override = default;

    void addMessage (int samplePosition, const juce::MidiMessage& message);
    void removeAllMessages();
    /** Replaces every event with messages at their time stamps (as ints), with one repaint. */
    void setMessages (const std::vector<juce::MidiMessage>& messages);

    /** A copy of the events, taken under the lock. */
    juce::MidiBuffer copyEvents() const;
    int getLastPosition() const;
    double getSampleRate() const noexcept { return sampleRate; }

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    void postRepaint();

    juce::MidiBuffer events;
    const double sampleRate;
    int lastPosition = 0;
    juce::int64 highestPosition = 0;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiThumbnail)
};
