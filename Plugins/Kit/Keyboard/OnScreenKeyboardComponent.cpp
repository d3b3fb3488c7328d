/*
 * Binds JUCE's keyboard to the shared state's display and polls for host notes 20 times a second;
 * the state is held by reference and must outlive this component.
 */
#include "OnScreenKeyboardComponent.h"

namespace
{
    // As often as JUCE's keyboard looks at its state.
    constexpr int hostNotesPerSecond = 20;
}

OnScreenKeyboardComponent::OnScreenKeyboardComponent (OnScreenKeyboardState& keyboardState, Orientation keyboardOrientation)
    : juce::MidiKeyboardComponent (keyboardState.getDisplayState(), keyboardOrientation),
      hostNotesTimer (keyboardState)
{
    hostNotesTimer.startTimerHz (hostNotesPerSecond);
}

OnScreenKeyboardComponent::~OnScreenKeyboardComponent()
{
    hostNotesTimer.stopTimer();
}
