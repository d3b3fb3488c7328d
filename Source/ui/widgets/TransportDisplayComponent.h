#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The transport display: time, bar, beat and tempo, and the metronome
    switch that gates the click while recording.

    The switch is set on the message thread and read by the audio callback.

    This form holds the metronome switch (off when made); the display itself,
    its buttons and its tempo field are added by the widgets' own work. */
class TransportDisplayComponent : public juce::Component
{
public:
    TransportDisplayComponent();
    ~TransportDisplayComponent() override;

    bool isMetronomeEnabled() const noexcept { return metronomeEnabled.load(); }
    void setMetronomeEnabled (bool shouldClick) noexcept { metronomeEnabled = shouldClick; }
    void toggleMetronome() noexcept { metronomeEnabled = ! metronomeEnabled.load(); }

private:
    std::atomic<bool> metronomeEnabled { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportDisplayComponent)
};
