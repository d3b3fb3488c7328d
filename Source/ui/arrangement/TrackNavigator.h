#pragma once

#include "graph/EventListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The arrangement: its transport state and play position, which the audio
    callback reads every block and advances while playing or recording.

    The flags are set on the message thread and read on the audio thread; the
    position is written by the audio (or export) thread and read anywhere.

    This form holds what the engine relies on: the playing and recording flags
    and the play position. Lanes, tracks, the loop range and the views are
    added by the arrangement's own work. */
class TrackNavigator : public juce::Component,
                       public EventListener
{
public:
    TrackNavigator();
    ~TrackNavigator() override;

    /** Takes over the event and drops it: the arrangement does not react to
        pin events yet. */
    void eventReceived (Event* event) override;

    void setPlaying (bool shouldPlay) noexcept;
    void setRecording (bool shouldRecord) noexcept;
    bool isPlaying() const noexcept { return playing.load(); }
    bool isRecording() const noexcept { return recording.load(); }

    /** Stores the play position in samples. */
    void setSamplePosition (int position) noexcept;
    int getSamplePosition() const noexcept { return samplePosition.load(); }

private:
    std::atomic<bool> playing { false };
    std::atomic<bool> recording { false };
    std::atomic<int> samplePosition { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackNavigator)
};
