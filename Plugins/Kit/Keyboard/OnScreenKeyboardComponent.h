#pragma once

#include "OnScreenKeyboardState.h"

#include <juce_audio_utils/juce_audio_utils.h>

/** A synthesizer editor's on-screen keyboard: JUCE's keyboard playing an
    OnScreenKeyboardState, which also shows the notes the host plays (brought
    to the display on a timer of its own). Message thread. */
class OnScreenKeyboardComponent : public juce::MidiKeyboardComponent
{
public:
    OnScreenKeyboardComponent (OnScreenKeyboardState&, Orientation);
    ~OnScreenKeyboardComponent() override;

private:
    struct HostNotesTimer : juce::Timer
    {
        explicit HostNotesTimer (OnScreenKeyboardState& stateToShow) : state (stateToShow) {}
        void timerCallback() override { state.showHostNotes(); }
        OnScreenKeyboardState& state;
    };

    HostNotesTimer hostNotesTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnScreenKeyboardComponent)
};
